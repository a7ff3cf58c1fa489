// The symbols the parameter system compares against, interned once at its
// start-up and compared by identity afterwards.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::params {

// Gives the parameter code one shared set of interned symbol pointers for attribute names, class
// names and message selectors. An interned name has a single t_symbol, so callers test a name with
// == on the pointer instead of comparing text, as settingGet does when it picks a setting. They
// reach the set through psym(), whose const reference keeps them from pointing a member elsewhere.
// A member's identifier need not match the text it stands for, so look up the text it was interned
// from before relating it to a string literal.
struct ParamSymbols {
    // Has to fill in each member declared below, because none of them has an initializer of its
    // own. A pointer left out would not hold its symbol: comparisons with it would fail quietly,
    // and methodOf answers a null selector with "no method", so a message would go unsent without
    // an error. A new symbol therefore takes two edits, the declaration and the constructor.
    ParamSymbols();
    // attribute names
    t_symbol *parameter_enable, *parameter_order, *parameter_index, *parameter_linknames, *parameter_longname,
        *parameter_scriptname, *parameter_shortname, *parameter_type, *parameter_mmin, *parameter_mmax,
        *parameter_maxval, *parameter_enum, *parameter_range, *parameter_lmin, *parameter_lmax, *parameter_liveval,
        *parameter_modmode, *parameter_modmin, *parameter_modmax, *parameter_modrange, *parameter_initial_enable,
        *parameter_initial, *parameter_initial_editable, *parameter_unitstyle, *parameter_exponent, *parameter_steps,
        *parameter_speedlim, *parameter_defer, *parameter_units, *parameter_info, *parameter_bogus, *parameter_focus,
        *parameter_annotation_name, *parameter_invisible, *parameter_type_enable, *parameter_automation_value,
        *parameter_modulation_value, *parameter_automation_state, *parameter_dirty, *parameter_assignment_text_midi,
        *parameter_assignment_text_key, *parameter_assignment_text_macro, *parameter_learning_mode,
        *parameter_mapping_index, *parameter_fileref_path, *parameter_fileref_displaypath,
        *parameter_fileref_displayname, *parameter_noblobcache, *parameter_owner, *parameter_path;
    // obex keys
    t_symbol *_parameter, *_parameter_dictionary, *_parameter_hub, *_parameter_hash, *sched, *patcherKey, *boxKey,
        *creationDict;
    // class names
    t_symbol *param_object, *param_hub, *loom_remote, *tfl_device, *loomowner, *tesseltilde_plugdevice, *tesselpcre,
        *jpatcher, *newobj, *nobox, *box, *sprintfClass;
    // messages
    t_symbol *notify, *param_automate, *param_modulate, *parameter_autoclient_add, *parameter_autoclient_remove,
        *loadbang_parameter, *getparameterstate, *attr_modified, *modified, *freeSel, *getname, *devicestatechanged,
        *getdevicestate, *wantsfocus, *execute, *getplugdevice, *getassoc, *getindex, *helpname, *valuetostring,
        *stringtovalue, *getargs, *eval, *contextmenu_items, *contextmenu_action, *begingesture, *getlearningcolor,
        *automappingindexexists, *updatefilerefs, *parameter_attr_override, *getscheduler, *getcachedvalsforboxpath,
        *substitute_curdata, *has_gathered, *param_valuechanged;
    // method-wrapper keys
    t_symbol *methods, *real_method, *pre_method, *post_method, *bang, *intSel, *floatSel, *list, *anything;
    // attribute-attributes
    t_symbol *save, *invisible, *order, *disabled, *label, *style, *deflt, *enumvals, *enumenabled, *focus,
        *inspector, *showforblob, *showforfile, *blobenable, *showonlyinLoom9, *readonly, *category,
        *hidefromquickref, *nofreeze, *dragdisabled, *attr_attr_save, *size;
    // other names
    t_symbol *valueof, *varname, *id, *filepath, *tesselclass, *sticky_attr, *empty, *annotation_name,
        *objectType, *atomType, *longType, *charType, *float64Type, *symbolType, *dictionaryClass, *atomarrayClass,
        *stringClass, *Parameter, *parameters, *param_add, *param_remove;
};

// Interned on first use, which the parameter system's class set-up makes.
const ParamSymbols &psym();

} // namespace tessel::params
