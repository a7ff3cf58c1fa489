// The parameter object of a parameter-enabled box: everything the parameter
// system knows of one parameter apart from its value, which stays in the
// box. Shared by the files of the parameter system; boxes and plug-ins reach
// it through the object_parameter_* interface only.
#pragma once

#include <atomic>

#include "tessel/kernel/types.h"
#include "tessel/params/parameter.h"

struct _param_object;
typedef struct _param_object t_param_object;

namespace tessel::params {

// The object's method of that name; null when it has none (the object
// system answers its false stub for those).
method methodOf(void *x, t_symbol *s);

// Stale states of a parameter object (`parameter_bogus`).
enum ParamBogus : int32_t {
    kParamLive = 0,
    kParamDisabled = 1,  // the owner's parameter_enable is off
    kParamStale = 2,     // the owner was freed
    kParamReplaced = 3,  // the owner was freed by a replace or prototype edit
};

// Parameter event sources (the low bits of a kind-9 event context's code).
enum ParamSource : int32_t {
    kSourceNone = -1,
    kSourceObject = 0,   // the object itself set or reported its value
    kSourceValueof = 1,  // the value came in through the owner's "valueof"
    kSourceLive = 2,     // a live value is being applied to the owner
    kSourceDeliver = 3,  // the value is being delivered into "setvalueof"
    kSourceEndRestore = 4,
    kSourceFileRef = 5,
};
constexpr int32_t kParamEventKind = 9;
constexpr int32_t kParamEventCodeBase = 0x900;
constexpr int32_t kParamEventNotifyBit = 0x10000000;

// A looked-up object and whether the look-up was made.
struct ParamCache {
    t_object *object = nullptr;
    bool valid = false;
};

// A ramp of the automation or modulation value: the step per ms, when it
// last stepped and how long it still runs.
struct ParamRamp {
    double increment = 0;
    double start = 0;
    double left = 0;
};

} // namespace tessel::params

struct _param_object {
    t_object ob;
    void *obex;
    t_object *owner;   // null once the owner was freed
    char enabled;
    int32_t parameter_type;
    char parameter_type_enable;
    int32_t parameter_order;
    int32_t parameter_index;
    char parameter_linknames;
    t_symbol *parameter_longname;
    t_symbol *parameter_shortname;
    double parameter_mmin;
    double parameter_mmax;
    int32_t enum_count;
    t_atom *enum_items; // kernel block of symbol atoms
    double parameter_lmin;
    double parameter_lmax;
    double parameter_liveval;
    t_atomarray *stored_value;
    int32_t parameter_modmode;
    double parameter_modmin;
    double parameter_modmax;
    char parameter_initial_enable;
    t_atomarray *parameter_initial;
    char initial_taken;
    int32_t parameter_unitstyle;
    double parameter_exponent;
    int32_t parameter_steps;
    double parameter_speedlim;
    char parameter_defer;
    t_symbol *parameter_units;
    t_symbol *parameter_info;
    t_object *holder; // the patcher listened to
    t_symbol *hashname;
    t_qelem *load_qelem;
    char name_set;
    int32_t parameter_bogus;
    char text[256];
    char registered;
    char parameter_focus;
    t_symbol *parameter_annotation_name;
    char parameter_invisible;
    double hub_value;
    std::atomic<int32_t> modulating;
    char renaming_box;
    double parameter_automation_value;
    tessel::params::ParamRamp automation;
    double parameter_modulation_value;
    tessel::params::ParamRamp modulation;
    int32_t parameter_automation_state;
    char ramping;
    char parameter_dirty;
    t_symbol *parameter_assignment_text_midi;
    t_symbol *parameter_assignment_text_key;
    t_symbol *parameter_assignment_text_macro;
    int32_t parameter_mapping_index;
    int32_t parameter_learning_mode;
    t_symbol *parameter_fileref_path;
    t_symbol *parameter_fileref_displaypath;
    t_symbol *parameter_fileref_displayname;
    t_symbol *last_boxpath;
    int32_t cached_count;
    t_atom *cached_value;
    char in_file;
    char notify_flag;
    double last_output_time;
    t_object *speedlim_clock; // data clock
    t_object *defer_qelem;    // data queue element
    int32_t autoclients;
    char pending_restore;
    t_critical lock;
    char parameter_noblobcache;
    tessel::params::ParamCache hub;
    tessel::params::ParamCache host;
    tessel::params::ParamCache valueof_attr;
    int32_t hub_position;
    t_qelem *gesture_qelem;
};

namespace tessel::params {

// The record's constructor and destructor, and its life (param_object.cpp).
t_param_object *param_object_new(t_object *owner);
void param_object_free(t_param_object *x);
void param_object_ownerfreed(t_param_object *x, t_object *owner);
void param_object_clearcachedvalue(t_param_object *x);
void param_object_copyvalues(t_param_object *src, t_param_object *dst);
t_symbol *param_object_getboxpath(t_param_object *x);
t_max_err param_object_notify(t_param_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
void param_object_clearcaches(t_param_object *x);

// The class (param_object_class.cpp).
void param_object_initclass();
t_class *param_object_class();
bool isParamObject(const void *x);
// Reads a parameter object's stored type, bounds and counts.
inline bool isNumeric(const t_param_object *p) { return p->parameter_type <= PARAM_TYPE_ENUM; }
inline double effectiveLow(const t_param_object *p) {
    return p->parameter_type == PARAM_TYPE_ENUM ? 0.0 : p->parameter_mmin;
}
inline double effectiveHigh(const t_param_object *p) {
    return p->parameter_type == PARAM_TYPE_ENUM ? double(p->enum_count - 1) : p->parameter_mmax;
}

// Cached look-ups of the owner's hub, host device and "valueof" attribute
// (parameter_interface.cpp).
t_object *param_object_valueofattr_get(t_param_object *p);
t_object *param_object_plugdevice_get(t_param_object *p);
t_object *param_object_hub_get(t_param_object *p);
t_object *object_parameter_getplugdevice(t_object *x);
t_max_err parameter_enable_get(t_object *box, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err parameter_enable_set(t_object *box, t_object *attr, t_atom_long ac, t_atom *av);
// The box's parameter object when parameter_enable is on, else null.
t_param_object *enabledParam(t_object *box);
t_param_object *paramOf(t_object *box);

// Value operations and event contexts (param_values.cpp).
double param_object_constrain(t_param_object *x, double v);
double param_object_setliveval(t_param_object *x, double v);
void param_object_storevalue(t_param_object *x, t_atom_long ac, t_atom *av);
bool param_object_keepsstoredvalue(t_param_object *x);
void param_object_applyliveval(t_param_object *x, double v);
void param_object_valuechanged(t_param_object *x);
double param_object_stringtovalue(t_param_object *x, const char *text);
char *param_object_valuetostring(t_param_object *x, double v, char **place);
void param_atom_normalize(t_atom *src, t_atom *dst, t_atom_long freeflag);
void param_eventcontext_begin(t_param_object *x, int32_t source, bool notify);
void param_eventcontext_end();
int32_t param_eventcontext_source(t_param_object *x);
bool param_eventcontext_notifies(t_param_object *x);
void param_object_updateautomationstate(t_param_object *x);
long roundHalfAway(double v);

// The value path (param_value_path.cpp).
double parameter_curve_apply(t_param_object *p, double x);
double parameter_curve_invert(t_param_object *p, double x);
double parameter_normalized_to_real(t_param_object *p, double n);
double parameter_real_to_normalized(t_param_object *p, double r);
t_max_err param_object_livevalue_apply(t_param_object *p, double x);
void param_object_modulate(t_param_object *p, double t);
void param_object_timedupdate(t_param_object *p, double t, bool force);
void param_object_speedlim_tick(t_param_object *p, t_atom_long notify);
void param_object_deferupdate(t_param_object *p, t_atom_long notify);
void param_object_update_now(t_param_object *p, t_atom_long notify);
t_max_err parameter_valueof_get(t_object *box, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err parameter_valueof_set(t_object *box, t_object *attr, t_atom_long ac, t_atom *av);
// The hub's value entry: the value in its linear form.
void param_hub_setvalue(t_param_object *p, double linear, bool force);

// Unit styles (unit_styles.cpp).
t_max_err parameter_valuetostring_imp(t_param_object *p, double x, char *text);
t_max_err parameter_stringtovalue_imp(t_param_object *p, double *value, const char *text);
void parameter_notename(long note, char *text);
long parameter_parse_notename(const char *text);
void parameter_parse_numberunit(const char *text, double *value, char *unit);

// Box attributes (parameter_box_attrs.cpp).
t_max_err object_parameter_addvalueofattr(t_object *box, t_param_object *p);
t_param_object *parameter_attr_getparam(t_object *valueofattr);
void object_parameter_addshadowattrs(t_object *box);
void object_parameter_addshadowattr(t_object *box, t_object *valueofattr, t_symbol *name);
void object_parameter_removeshadowattrs(t_object *box);
char parameter_attr_iseditable(t_param_object *p, t_symbol *name);
void parameter_setattr_undoable(t_symbol *name, t_atom_long ac, t_atom *av, t_param_object *p);
// Sets an attribute-attribute of the owner's "valueof" disabled, and the
// owner's mirror attribute of the same setting.
void setSettingDisabled(t_param_object *p, t_symbol *setting, bool disabled);

// The hub's class (param_hub.cpp).
void param_hub_initclass();

// Registration in the hub (param_registration.cpp).
void param_object_loadfn(t_param_object *x);
t_symbol *param_hashname(t_object *patcher);
t_object *param_object_gethubholder(t_param_object *x);
bool param_object_isinfile(t_param_object *x);

// Method wrappers (method_wrappers.cpp).
void class_parameter_getmethods(t_object *x, t_symbol *s, bool enabled, method *real, method *pre, method *post);

// Colours (param_colours.cpp).
void param_global_initclass();
void param_global_free();

// Data clocks and queue elements (data_clock.cpp).
void dataclock_initclass();
t_object *dataclock_new(void *owner, method fn);
t_object *dataclock_new_withscheduler(void *owner, method fn, t_object *scheduler);
void dataclock_delay(t_object *c, double ms, t_atom_long data);
void dataclock_unset(t_object *c);
t_object *dataqelem_new(void *owner, method fn);
void dataqelem_set(t_object *q, t_atom_long data);

} // namespace tessel::params
