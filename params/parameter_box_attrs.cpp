// The parameter settings as the box shows and saves them: the box's value
// attribute "valueof" carries one attribute-attribute per setting, saved with
// the box and forwarding every get and set to the parameter object; each
// setting that applies to the parameter's type is mirrored on the box as
// "_parameter_<setting>" for the inspector. Also which settings the
// Parameters window may edit, and its undoable edit of one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/object/registry.h"
#include "tessel/object/typed_call_family.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"

using tessel::M;

namespace tessel::params {

namespace {

// Puts a parameter's settings on its box in two layers. Each setting is an attribute of the box's
// "valueof" attribute, and settingGet and settingSet serve them all, telling them apart by name.
// Settings fit for the inspector also get a mirror attribute on the box, whose accessors strip the
// underscore and go to the "valueof" layer. object_parameter_addvalueofattr builds the first layer
// and has to run before object_parameter_addshadowattrs, which reads it. The flags on a setting,
// such as inspector, invisible and disabled, decide both mirroring and editing.
t_symbol *nameOfAttr(t_object *attr) {
    return attr ? static_cast<t_symbol *>(object_method(attr, psym().getname)) : nullptr;
}

t_object *attrOf(t_object *x, t_symbol *name) { return static_cast<t_object *>(object_attr_get(x, name)); }

// Lets a caller tell a missing attribute from one that holds 0, by choosing what absent returns.
t_atom_long attrLong(t_object *x, t_symbol *name, t_atom_long absent) {
    return attrOf(x, name) ? object_attr_getlong(x, name) : absent;
}

void addLong(t_object *x, const char *name, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    object_addattr_atoms(x, name, psym().longType, 0, 1, &a);
}

void addSym(t_object *x, const char *name, t_symbol *v) {
    t_atom a;
    atom_setsym(&a, v);
    object_addattr_atoms(x, name, psym().symbolType, 0, 1, &a);
}

void addParsed(t_object *x, const char *name, const char *text) {
    object_addattr_parse(x, name, psym().atomType, 0, text);
}

// Sets an attribute of an attribute object, adding it when it has none.
void setOrAddLong(t_object *x, t_symbol *name, t_atom_long v) {
    if (attrOf(x, name)) object_attr_setlong(x, name, v);
    else addLong(x, name->s_name, v);
}

// "parameter_steps" becomes "_parameter_steps"; mirrorGet and mirrorSet undo this by skipping one
// character.
t_symbol *mirrorName(t_symbol *setting) {
    char buf[2048];
    std::snprintf(buf, sizeof buf, "_%s", setting->s_name);
    return gensym(buf);
}

bool beginsWith(t_symbol *s, const char *prefix) {
    return s && std::strncmp(s->s_name, prefix, std::strlen(prefix)) == 0;
}

// --- the forwarding accessors ---

enum class Form { StoredLong, StoredChar, StoredDouble, StoredSym, Through };

// Form says how a setting is served: the Stored forms are read straight from a field of the
// parameter object and written through its attribute with the matching type, while Through uses
// the object's attribute both ways.
struct Forward {
    t_symbol *name;
    Form form;
};

// Built on the first call, since it needs the interned symbols from psym().
const std::vector<Forward> &forwards() {
    static const std::vector<Forward> table = [] {
        const ParamSymbols &s = psym();
        return std::vector<Forward>{
            {s.parameter_order, Form::StoredLong},       {s.parameter_index, Form::StoredLong},
            {s.parameter_unitstyle, Form::StoredLong},   {s.parameter_steps, Form::StoredLong},
            {s.parameter_mapping_index, Form::StoredLong}, {s.parameter_type, Form::StoredLong},
            {s.parameter_initial_enable, Form::StoredChar}, {s.parameter_defer, Form::StoredChar},
            {s.parameter_invisible, Form::StoredChar},   {s.parameter_mmin, Form::StoredDouble},
            {s.parameter_mmax, Form::StoredDouble},      {s.parameter_lmin, Form::StoredDouble},
            {s.parameter_lmax, Form::StoredDouble},      {s.parameter_modmin, Form::StoredDouble},
            {s.parameter_modmax, Form::StoredDouble},    {s.parameter_exponent, Form::StoredDouble},
            {s.parameter_speedlim, Form::StoredDouble},  {s.parameter_info, Form::StoredSym},
            {s.parameter_annotation_name, Form::StoredSym}, {s.parameter_longname, Form::Through},
            {s.parameter_shortname, Form::Through},      {s.parameter_enum, Form::Through},
            {s.parameter_range, Form::Through},          {s.parameter_modmode, Form::Through},
            {s.parameter_modrange, Form::Through},       {s.parameter_initial, Form::Through},
            {s.parameter_units, Form::Through},
        };
    }();
    return table;
}

// Null means that the setting is not forwarded and has a branch of its own in settingGet and
// settingSet.
const Forward *forwardOf(t_symbol *name) {
    for (const Forward &f : forwards())
        if (f.name == name) return &f;
    return nullptr;
}

t_max_err storedGet(t_param_object *p, const Forward &f, t_atom_long *ac, t_atom **av) {
    const ParamSymbols &s = psym();
    switch (f.form) {
    case Form::StoredLong: {
        // The last branch stands for parameter_type without testing for it, so a new StoredLong
        // entry in the table needs a test here too, or it reports the type.
        t_atom_long v = 0;
        if (f.name == s.parameter_order) v = p->parameter_order;
        else if (f.name == s.parameter_index) v = p->parameter_index;
        else if (f.name == s.parameter_unitstyle) v = p->parameter_unitstyle;
        else if (f.name == s.parameter_steps) v = p->parameter_steps;
        else if (f.name == s.parameter_mapping_index) v = p->parameter_mapping_index;
        else v = p->parameter_type;
        return giveLong(ac, av, v);
    }
    case Form::StoredChar: {
        // As with the longs, the last case is untested and catches whatever is not named above it.
        t_atom_long v = f.name == s.parameter_initial_enable ? p->parameter_initial_enable
                        : f.name == s.parameter_defer        ? p->parameter_defer
                                                             : p->parameter_invisible;
        return giveLong(ac, av, v);
    }
    case Form::StoredDouble: {
        // The speed limit is the untested last case here.
        double v = f.name == s.parameter_mmin       ? p->parameter_mmin
                   : f.name == s.parameter_mmax     ? p->parameter_mmax
                   : f.name == s.parameter_lmin     ? p->parameter_lmin
                   : f.name == s.parameter_lmax     ? p->parameter_lmax
                   : f.name == s.parameter_modmin   ? p->parameter_modmin
                   : f.name == s.parameter_modmax   ? p->parameter_modmax
                   : f.name == s.parameter_exponent ? p->parameter_exponent
                                                    : p->parameter_speedlim;
        return giveFloat(ac, av, v);
    }
    case Form::StoredSym:
        return giveSym(ac, av, f.name == s.parameter_info ? p->parameter_info : p->parameter_annotation_name);
    case Form::Through:
        return object_attr_getvalueof(p, f.name, ac, av);
    }
    return KERNEL_ERR_NONE;
}

// parameter_type_enable lives in the type setting's "inspector" (the type
// may be chosen) and "blobenable" (Blob may be chosen).
t_atom_long typeEnableOf(t_object *valueof) {
    t_object *t = attrOf(valueof, psym().parameter_type);
    if (!t) return 0;
    // The two flags add up to the number that setTypeEnable takes: 0 for a fixed type, 1 for a
    // choice without Blob, 2 with Blob.
    return attrLong(t, psym().inspector, 0) + attrLong(t, psym().blobenable, 0);
}

// The path of the owner's box from the top patcher down, of box ids.
t_max_err pathOf(t_param_object *p, t_atom_long *ac, t_atom **av) {
    // Works from the inside out, putting each enclosing box's id in front. A box "obj-3" in a
    // patcher held by box "obj-7" gives "obj-7::obj-3".
    const ParamSymbols &s = psym();
    if (!p->owner) return KERNEL_ERR_GENERIC;
    t_object *box = nullptr, *patcher = nullptr;
    object_obex_lookup(p->owner, s.boxKey, &box);
    t_symbol *id = box ? object_attr_getsym(box, s.id) : nullptr;
    // A box without an id still gets a path, one that ends in the separator once an outer box is
    // added.
    std::string path = id && id != s.empty ? id->s_name : "";
    object_obex_lookup(p->owner, s.patcherKey, &patcher);
    while (patcher) {
        t_object *holding = jpatcher_get_box(patcher);
        bool indexed = false;
        if (!holding) {
            t_object *assoc = nullptr;
            // A patcher without a box of its own may belong to another object, which is asked for
            // through getassoc and whose box then takes the place of the holding one.
            if (methodOf(patcher, s.getassoc)) object_method(patcher, s.getassoc, &assoc);
            if (assoc) {
                object_obex_lookup(assoc, s.boxKey, &holding);
                // The associated object may have no box but carry an id itself, and then serves as
                // the box.
                if (!holding && object_attr_get(assoc, s.id)) holding = assoc;
                indexed = holding != nullptr;
            }
        }
        if (!holding) break;
        t_symbol *b = object_attr_getsym(holding, s.id);
        // Without an id the path cannot go further up; the part built so far is still returned.
        if (!b || b == s.empty) {
            object_error(p->owner, "error constructing path for parameter object");
            break;
        }
        char buf[2048];
        t_atom_long index = 0;
        if (indexed) {
            // The object inside the box is asked for the patcher's index if there is one, else the
            // box itself.
            t_object *held = static_cast<t_object *>(object_method(holding, gensym("getobject")));
            t_object *asker = held ? held : holding;
            if (methodOf(asker, s.getindex))
                index = t_atom_long(object_method(asker, s.getindex, patcher));
        }
        // An index above 0 follows the id after a dot: the second patcher of "obj-7" gives
        // "obj-7.2::obj-3". Index 0 leaves the plain form.
        if (indexed && index > 0) std::snprintf(buf, sizeof buf, "%s.%ld::%s", b->s_name, long(index), path.c_str());
        else std::snprintf(buf, sizeof buf, "%s::%s", b->s_name, path.c_str());
        path = buf;
        patcher = jpatcher_findparent(patcher);
    }
    return giveSym(ac, av, gensym(path.c_str()));
}

// Reads a setting for "valueof". When the parameter cannot be reached or the name is not handled,
// it returns without an error and leaves ac and av as they were.
t_max_err settingGet(t_object *valueof, t_object *attr, t_atom_long *ac, t_atom **av) {
    const ParamSymbols &s = psym();
    t_param_object *p = parameter_attr_getparam(valueof);
    t_symbol *n = nameOfAttr(attr);
    if (!p) return KERNEL_ERR_NONE;
    if (const Forward *f = forwardOf(n)) return storedGet(p, *f, ac, av);
    if (n == s.parameter_maxval) {
        // This setting shows the owner's current value, so without an owner the answer is an empty
        // list.
        if (!p->owner) return giveAtoms(ac, av, 0, nullptr);
        return object_attr_getvalueof(p->owner, s.valueof, ac, av);
    }
    if (n == s.parameter_liveval) return giveFloat(ac, av, p->parameter_liveval);
    if (n == s.parameter_path) return pathOf(p, ac, av);
    if (n == s.parameter_linknames) return giveLong(ac, av, p->parameter_linknames);
    if (n == s.parameter_scriptname) {
        t_object *box = nullptr;
        if (p->owner) object_obex_lookup(p->owner, s.boxKey, &box);
        t_symbol *v = box ? object_attr_getsym(box, s.varname) : nullptr;
        return giveSym(ac, av, v ? v : s.empty);
    }
    if (n == s.parameter_type_enable) return giveLong(ac, av, typeEnableOf(valueof));
    if (n == s.parameter_initial_editable) {
        // A missing setting or a missing inspector flag counts as editable.
        t_object *t = attrOf(valueof, s.parameter_initial);
        return giveLong(ac, av, t ? attrLong(t, s.inspector, 1) : 1);
    }
    return KERNEL_ERR_NONE;
}

// With atoms the box takes the name given. Without them a box that has a name keeps it, and one
// without gets a unique name built from its class.
void setScriptname(t_param_object *p, t_object *valueof, t_atom_long ac, t_atom *av) {
    const ParamSymbols &s = psym();
    t_object *box = nullptr;
    if (!p->owner || object_obex_lookup(p->owner, s.boxKey, &box) != KERNEL_ERR_NONE || !box) return;
    t_symbol *current = object_attr_getsym(box, s.varname);
    if (ac > 0 && av) {
        t_symbol *v = atom_getsym(av);
        // An unchanged name is not written again, which spares the box a needless attribute
        // change.
        if (v != current) object_attr_setsym(box, s.varname, v);
    } else if (current && current != s.empty) {
        // A box that has a name keeps it; linking only makes the names one.
    } else {
        t_symbol *base = object_attr_getsym(box, s.tesselclass);
        // "newobj" is the class of a general object box and says nothing about its content, so the
        // owner's help name or class is used as the base instead.
        if (!base || base == s.empty || base == s.newobj) {
            char help[256] = {0};
            if (methodOf(p->owner, s.helpname)) {
                object_method(p->owner, s.helpname, help);
                base = help[0] ? gensym(help) : object_classname(p->owner);
            } else {
                base = object_classname(p->owner);
            }
        }
        t_object *patcher = nullptr;
        object_obex_lookup(p->owner, s.patcherKey, &patcher);
        // The patcher makes the name unique among its boxes; without a patcher the base is used as
        // it is.
        t_symbol *unique = patcher ? jpatcher_uniqueboxname(patcher, base) : base;
        object_attr_setsym(box, s.varname, unique);
    }
    // Setting the link flag again makes setLinknames run, which copies the new scripting name into
    // the long name.
    if (p->parameter_linknames) object_attr_setlong(valueof, s.parameter_linknames, 1);
}

// Turning the link on brings the two names together at once; turning it off leaves both as they
// are.
void setLinknames(t_param_object *p, t_object *valueof, t_atom_long ac, t_atom *av) {
    const ParamSymbols &s = psym();
    p->parameter_linknames = char(atom_getlong(av) != 0);
    (void)ac;
    if (!p->parameter_linknames) return;
    t_symbol *script = object_attr_getsym(valueof, s.parameter_scriptname);
    // The scripting name wins when there is one. Otherwise the box is named after the long name,
    // and that write comes back here through setScriptname with the scripting name now filled in.
    if (script && script != s.empty) object_attr_setsym(valueof, s.parameter_longname, script);
    else object_attr_setsym(valueof, s.parameter_scriptname, p->parameter_longname);
}

// Takes c as 0 for a fixed type, 1 for a choice of types and more than 1 for a choice that
// includes Blob, and spreads it over two flags on the type setting.
void setTypeEnable(t_param_object *p, t_object *valueof, t_atom_long c) {
    const ParamSymbols &s = psym();
    t_object *t = attrOf(valueof, s.parameter_type);
    if (!t) return;
    // -1 stands for a missing flag, so it cannot be mistaken for one that holds 0.
    if (attrLong(t, s.inspector, -1) == c && attrLong(t, s.blobenable, -1) == (c > 1)) return;
    setOrAddLong(t, s.inspector, c != 0);
    setOrAddLong(t, s.blobenable, c > 1);
    if (!p->owner) return;
    if (c) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        // The style is an index into this list, so the order of the words has to follow the type
        // numbers.
        atom_setparse(&ac, &av, c > 1 ? "Float \"Int (0-255)\" Enum Blob" : "Float \"Int (0-255)\" Enum");
        if (attrOf(t, s.enumvals)) object_attr_setvalueof(t, s.enumvals, ac, av);
        else object_addattr_atoms(t, "enumvals", s.atomType, 0, ac, av);
        sysmem_freeptr(av);
        // Comes after the flags and the list are set, because the mirror is made only when
        // inspector is on and takes its copy of the list at that moment.
        object_parameter_addshadowattr(p->owner, valueof, s.parameter_type);
    } else if (object_attr_get(p->owner, gensym("_parameter_type"))) {
        object_deleteattr(p->owner, gensym("_parameter_type"));
    }
}

// Writes a setting that arrives on "valueof". Most go on to the parameter object's attribute of
// the same name; the others have side effects on the box or on other settings. Names that match
// nothing are ignored without an error.
t_max_err settingSet(t_object *valueof, t_object *attr, t_atom_long ac, t_atom *av) {
    const ParamSymbols &s = psym();
    t_param_object *p = parameter_attr_getparam(valueof);
    t_symbol *n = nameOfAttr(attr);
    if (!p) return KERNEL_ERR_NONE;
    // Tested before the check for empty input, because an empty scripting name is a request to
    // make one up.
    if (n == s.parameter_scriptname) {
        setScriptname(p, valueof, ac, av);
        return KERNEL_ERR_NONE;
    }
    if (ac <= 0 || !av) return KERNEL_ERR_NONE;
    if (const Forward *f = forwardOf(n)) {
        if (n == s.parameter_type) {
            t_object *t = attrOf(valueof, s.parameter_type);
            const t_atom_long v = atom_getlong(av);
            // The type may change only while its inspector flag is on, and types from Blob upward
            // also need blobenable. A refused change still returns no error.
            if (!t || attrLong(t, s.inspector, 0) == 0 || (v >= PARAM_TYPE_BLOB && attrLong(t, s.blobenable, 0) == 0))
                return KERNEL_ERR_NONE;
            return object_attr_setlong(p, n, v);
        }
        switch (f->form) {
        case Form::StoredLong:
        case Form::StoredChar:
            return object_attr_setlong(p, n, atom_getlong(av));
        case Form::StoredDouble:
            return object_attr_setfloat(p, n, atom_getfloat(av));
        case Form::StoredSym:
            return object_attr_setsym(p, n, atom_getsym(av));
        case Form::Through:
            return object_attr_setvalueof(p, n, ac, av);
        }
    }
    if (n == s.parameter_maxval) {
        if (!p->owner) return KERNEL_ERR_NONE;
        return object_attr_setvalueof(p->owner, s.valueof, ac, av);
    }
    if (n == s.parameter_liveval) {
        t_max_err r = param_object_livevalue_apply(p, atom_getfloat(av));
        if (r == KERNEL_ERR_NONE) {
            // A new live value also changes what parameter_maxval reports, so watchers of either
            // attribute are told.
            if (t_object *a = attrOf(valueof, s.parameter_liveval)) object_notify(p, s.attr_modified, a);
            if (t_object *a = attrOf(&p->ob, s.parameter_maxval)) object_notify(p, s.attr_modified, a);
        }
        return r;
    }
    if (n == s.parameter_linknames) setLinknames(p, valueof, ac, av);
    else if (n == s.parameter_type_enable) setTypeEnable(p, valueof, atom_getlong(av));
    else if (n == s.parameter_initial_editable && p->owner) {
        t_object *t = attrOf(valueof, s.parameter_initial);
        const t_atom_long v = atom_getlong(av);
        // The flag goes first: object_parameter_addshadowattr looks at inspector when it decides
        // whether to make the mirror.
        if (t) setOrAddLong(t, s.inspector, v);
        t_symbol *mirror = gensym("_parameter_initial");
        // Checking for the mirror first keeps a repeated call from adding it twice or deleting one
        // that is not there.
        if (v && !object_attr_get(p->owner, mirror)) object_parameter_addshadowattr(p->owner, valueof, s.parameter_initial);
        else if (!v && object_attr_get(p->owner, mirror)) object_deleteattr(p->owner, mirror);
    }
    return KERNEL_ERR_NONE;
}

// --- the table of settings on "valueof" ---

struct Extra {
    const char *name;
    char kind; // 'l' long, 's' symbol, 'p' parsed atoms
    // Used by kinds 's' and 'p'.
    const char *text;
    // Used by kind 'l'.
    t_atom_long value;
};

// One row describes one setting; makeSetting turns its columns into attributes of the setting's
// own attribute object. A new setting also needs a way to be served, through forwards() or a
// branch in settingGet and settingSet.
struct Setting {
    const char *name;
    const char *type;
    int32_t size;       // 0: one value
    // 0 differs from -1: it adds a save flag that is off, as the range row has it.
    int32_t save;       // -1: none
    const char *label;  // null: none
    // True gives the label as parsed atoms, false as one symbol.
    bool labelParsed;
    int32_t order;      // -1: none
    std::vector<Extra> extras;
    const char *deflt;  // parsed; null: none
};

// Flags in a row decide whether the setting gets a mirror. parameter_mmin is saved but invisible,
// so it gets none; parameter_range is not saved, yet its inspector flag brings it into view;
// parameter_index has neither flag and stays on "valueof" alone.
const std::vector<Setting> &settings() {
    static const std::vector<Setting> table = {
        {"parameter_order", "long", 0, 1, "Order", false, 2, {{"showforblob", 'l', nullptr, 1}, {"showforfile", 'l', nullptr, 1}}, "0"},
        {"parameter_linknames", "char", 0, 1, "Link to Scripting Name", false, 3, {{"style", 's', "onoff", 0}}, "0"},
        {"parameter_longname", "symbol", 0, 1, "Long Name", false, 4, {{"showforblob", 'l', nullptr, 1}, {"showforfile", 'l', nullptr, 1}}, nullptr},
        {"parameter_shortname", "symbol", 0, 1, "Short Name", false, 5, {{"showforblob", 'l', nullptr, 1}}, nullptr},
        {"parameter_index", "long", 0, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_path", "symbol", 0, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_type", "long", 0, 1, "Type", true, 6,
         {{"invisible", 'l', nullptr, 1}, {"inspector", 'l', nullptr, 0}, {"style", 's', "enumindex", 0},
          {"enumvals", 'p', "Float \"Int (0-255)\" Enum", 0}, {"blobenable", 'l', nullptr, 0}}, nullptr},
        {"parameter_type_enable", "char", 0, -1, nullptr, false, -1, {{"invisible", 'l', nullptr, 1}}, nullptr},
        {"parameter_mmin", "float64", 0, 1, "Min", false, 7, {{"invisible", 'l', nullptr, 1}}, "0"},
        {"parameter_mmax", "float64", 0, 1, "Max", false, 7, {{"invisible", 'l', nullptr, 1}}, "127"},
        {"parameter_maxval", "atom", 256, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_enum", "atom", 256, 1, "Enumeration Values", true, -1, {{"invisible", 'l', nullptr, 1}}, nullptr},
        {"parameter_range", "atom", 256, 0, "Range/Enum", true, 9, {{"inspector", 'l', nullptr, 1}}, nullptr},
        {"parameter_lmin", "float64", 0, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_lmax", "float64", 0, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_liveval", "float64", 0, -1, nullptr, false, -1, {}, nullptr},
        {"parameter_modmode", "long", 0, 1, "Modulation Mode", false, 10,
         {{"style", 's', "enumindex", 0}, {"enumvals", 'p', "None Unipolar Bipolar Additive Absolute", 0},
          {"enumenabled", 'p', "1 1 1 1 1", 0}}, "0"},
        {"parameter_modmin", "float64", 0, 1, "Modulation Min", false, 11, {{"invisible", 'l', nullptr, 1}}, "0"},
        {"parameter_modmax", "float64", 0, 1, "Modulation Max", false, 12, {{"invisible", 'l', nullptr, 1}}, "127"},
        {"parameter_modrange", "atom", 2, 0, "Modulation Range", true, 13,
         {{"inspector", 'l', nullptr, 1}, {"disabled", 'l', nullptr, 1}}, nullptr},
        {"parameter_initial_enable", "char", 0, 1, "Initial Enable", false, 14,
         {{"style", 's', "onoff", 0}, {"showforblob", 'l', nullptr, 1}, {"showforfile", 'l', nullptr, 1}}, "0"},
        {"parameter_initial", "atom", 256, 1, "Initial Value", true, 15,
         {{"showforblob", 'l', nullptr, 1}, {"showforfile", 'l', nullptr, 1}, {"inspector", 'l', nullptr, 1}}, nullptr},
        {"parameter_initial_editable", "char", 0, -1, nullptr, false, -1,
         {{"invisible", 'l', nullptr, 1}, {"inspector", 'l', nullptr, 0}}, nullptr},
        {"parameter_unitstyle", "long", 0, 1, "Unit Style", false, 16,
         {{"style", 's', "enumindex", 0},
          {"enumvals", 'p', "Int Float Time Hertz deciBel % Pan Semitones MIDI Custom Native", 0},
          {"enumenabled", 'p', "1 1 1 1 1 1 1 1 1 1 1", 0}}, "10"},
        {"parameter_units", "symbol", 0, 1, "Custom Units", false, 17, {}, "\"\""},
        {"parameter_exponent", "float64", 0, 1, "Exponent", false, 18, {}, "1"},
        {"parameter_steps", "long", 0, 1, "Steps", false, 19, {}, "0"},
        {"parameter_speedlim", "float64", 0, 1, "Update Limit (ms)", false, 20, {}, "1"},
        {"parameter_defer", "char", 0, 1, "Defer Automation Output", false, 21, {{"style", 's', "onoff", 0}}, "0"},
        {"parameter_info", "symbol", 0, 1, "Info View Text", false, 22, {{"invisible", 'l', nullptr, 1}}, "\"\""},
        {"parameter_invisible", "char", 0, 1, "Parameter Visibility", false, 23,
         {{"showforblob", 'l', nullptr, 1}, {"style", 's', "enumindex", 0},
          {"enumvals", 'p', "\"Automated and Stored\" \"Stored Only\" \"Hidden\"", 0},
          {"enumenabled", 'p', "1 1 1", 0}}, "0"},
        {"parameter_annotation_name", "symbol", 0, 1, "Annotation Name", true, 0, {{"invisible", 'l', nullptr, 1}}, "\"\""},
        {"parameter_scriptname", "symbol", 0, -1, nullptr, false, -1, {{"invisible", 'l', nullptr, 1}}, nullptr},
        {"parameter_mapping_index", "long", 0, 1, "Automapping Index", false, 24, {{"showonlyinLoom9", 'l', nullptr, 1}}, "0"},
    };
    return table;
}

t_object *makeSetting(const Setting &st) {
    const ParamSymbols &s = psym();
    // All settings share the same two accessors, so the name given here has to match the symbol
    // those accessors compare with.
    t_object *t = attribute_new(st.name, gensym(st.type), 0, M(settingGet), M(settingSet));
    if (!t) return nullptr;
    if (st.size > 0) addLong(t, "size", st.size);
    if (st.save >= 0) addLong(t, "save", st.save);
    if (st.label) {
        t_symbol *label = symbol_tr(gensym(st.label));
        if (st.labelParsed) {
            // Labels with a blank are quoted (the modulation range's and the
            // annotation name's) or parsed into several words.
            if (!std::strcmp(st.name, "parameter_modrange") || !std::strcmp(st.name, "parameter_annotation_name"))
                addParsed(t, "label", mayquote(label->s_name));
            else
                addParsed(t, "label", label->s_name);
        } else {
            addSym(t, "label", label);
        }
    }
    if (st.order >= 0) addLong(t, "order", st.order);
    for (const Extra &e : st.extras) {
        if (e.kind == 'l') addLong(t, e.name, e.value);
        else if (e.kind == 's') addSym(t, e.name, gensym(e.text));
        else addParsed(t, e.name, e.text);
    }
    if (st.deflt) addParsed(t, "default", st.deflt);
    (void)s;
    return t;
}

// --- mirror accessors ---

t_max_err mirrorGet(t_object *box, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_object *valueof = attrOf(box, psym().valueof);
    t_symbol *n = nameOfAttr(attr);
    if (!valueof || !beginsWith(n, "_parameter_")) return KERNEL_ERR_GENERIC;
    // The offset of 1 drops the leading underscore: "_parameter_steps" reads "parameter_steps".
    return object_attr_getvalueof(valueof, gensym(n->s_name + 1), ac, av);
}

// The mirror keeps no value of its own, so the write lands in settingSet, with the checks made
// there.
t_max_err mirrorSet(t_object *box, t_object *attr, t_atom_long ac, t_atom *av) {
    t_object *valueof = attrOf(box, psym().valueof);
    t_symbol *n = nameOfAttr(attr);
    if (!valueof || !beginsWith(n, "_parameter_")) return KERNEL_ERR_GENERIC;
    // The parameter is marked dirty only when it has an index; a negative one marks nothing.
    if (t_param_object *p = paramOf(box); p && p->parameter_index >= 0) object_attr_setlong(p, psym().parameter_dirty, 1);
    return object_attr_setvalueof(valueof, gensym(n->s_name + 1), ac, av);
}

// Reads the parameter object's field directly, not through "valueof", and gives the empty symbol
// while the box has no parameter.
t_max_err annotationGet(t_object *box, t_object *, t_atom_long *ac, t_atom **av) {
    t_param_object *p = paramOf(box);
    return giveSym(ac, av, p ? p->parameter_annotation_name : psym().empty);
}

// Empty input clears the name.
t_max_err annotationSet(t_object *box, t_object *, t_atom_long ac, t_atom *av) {
    if (t_param_object *p = paramOf(box)) p->parameter_annotation_name = ac > 0 && av ? atom_getsym(av) : psym().empty;
    return KERNEL_ERR_NONE;
}

} // namespace

// Finds the parameter the long way round, from "valueof" through its parameter_owner to the box.
// The box is held as a plain object pointer, so it is checked for life before it is used.
t_param_object *parameter_attr_getparam(t_object *valueof) {
    if (!valueof) return nullptr;
    t_object *box = static_cast<t_object *>(object_attr_getobj(valueof, psym().parameter_owner));
    if (!box || !tessel::object::isLiveObject(box)) return nullptr;
    return paramOf(box);
}

// Builds "valueof" and hangs the settings on it. An error is returned only when "valueof" itself
// cannot be made or added; a setting that fails is freed and left out.
t_max_err object_parameter_addvalueofattr(t_object *box, t_param_object *p) {
    const ParamSymbols &s = psym();
    t_object *valueof = attribute_new("valueof", s.float64Type, 0, M(parameter_valueof_get), M(parameter_valueof_set));
    if (!valueof) return KERNEL_ERR_GENERIC;
    // An attribute the box did not take still belongs to this method and has to be freed here.
    if (object_addattr(box, valueof) != KERNEL_ERR_NONE) {
        freeobject(valueof);
        return KERNEL_ERR_GENERIC;
    }
    object_attach_byptr_register(box, valueof, s.nobox);
    p->valueof_attr.object = valueof;
    p->valueof_attr.valid = true;
    addLong(valueof, "invisible", 1);
    addParsed(valueof, "label", symbol_tr(gensym("Parameter Value"))->s_name);
    addLong(valueof, "save", 0);
    addParsed(valueof, "default", "0");
    addParsed(valueof, "category", symbol_tr(s.Parameter)->s_name);
    addLong(valueof, "attr_attr_save", 1);
    // Must be there before any setting is read or written: parameter_attr_getparam finds the
    // parameter through it, and without it both accessors quietly do nothing.
    t_atom owner;
    atom_setobj(&owner, box);
    object_addattr_atoms(valueof, "parameter_owner", s.objectType, 0, 1, &owner);
    // "valueof" is already on the box at this point, as object_attr_addattr looks it up there by
    // name.
    for (const Setting &st : settings())
        if (t_object *t = makeSetting(st))
            if (object_attr_addattr(box, s.valueof, t) != KERNEL_ERR_NONE) freeobject(t);
    // The type-enable flag starts as the parameter object keeps it; the
    // initial value starts editable.
    {
        t_atom v;
        atom_setlong(&v, p->parameter_type_enable);
        setTypeEnable(p, valueof, p->parameter_type_enable);
        atom_setlong(&v, 1);
        settingSet(valueof, attrOf(valueof, s.parameter_initial_editable), 1, &v);
    }
    // Comes after the defaults, so that a box with this method finds the settings in place and can
    // change them.
    if (methodOf(box, s.parameter_attr_override)) object_method(box, s.parameter_attr_override, valueof);
    // This one sits on the box itself and is saved with it. Failure here does not undo "valueof".
    if (t_object *a = attribute_new("annotation_name", s.symbolType, 0, M(annotationGet), M(annotationSet))) {
        if (object_addattr(box, a) == KERNEL_ERR_NONE) {
            addSym(a, "label", symbol_tr(gensym("Annotation Name")));
            addSym(a, "category", symbol_tr(gensym("Description")));
            addLong(a, "save", 1);
        } else {
            freeobject(a);
        }
    }
    return KERNEL_ERR_NONE;
}

// Makes the box's mirror of one setting, if that setting is to be shown. The flags and lists are
// copied once, so a later change to the setting's own attributes does not reach the mirror by
// itself.
void object_parameter_addshadowattr(t_object *box, t_object *valueof, t_symbol *name) {
    const ParamSymbols &s = psym();
    t_object *t = attrOf(valueof, name);
    if (!t) return;
    // Saved and visible is enough, and so is the inspector flag alone. The type setting is saved
    // but invisible, so its mirror depends on inspector, which setTypeEnable switches.
    const bool shown = (attrLong(t, s.save, 0) && !attrLong(t, s.invisible, 0)) || attrLong(t, s.inspector, 0);
    if (!shown) return;
    t_symbol *mirror = mirrorName(name);
    // The mirror takes any atoms whatever the setting's own type, as it only passes them on.
    t_object *a = attribute_new(mirror->s_name, s.atomType, 0, M(mirrorGet), M(mirrorSet));
    if (!a) return;
    if (object_addattr(box, a) != KERNEL_ERR_NONE) {
        freeobject(a);
        return;
    }
    // Only a setting that has an order passes one on; it travels as text because the parsing call
    // is used.
    if (attrOf(t, s.order)) {
        char text[64];
        std::snprintf(text, sizeof text, "%lld", (long long)object_attr_getlong(t, s.order));
        object_attr_addattr_parse(box, mirror->s_name, "order", s.longType, 0, text);
    }
    if (attrOf(t, s.disabled) && object_attr_getlong(t, s.disabled)) object_attr_setdisabled(box, mirror, 1);
    // Each of these is passed on as a single symbol.
    for (t_symbol *k : {s.label, s.style})
        if (attrOf(t, k)) {
            t_atom v;
            atom_setsym(&v, object_attr_getsym(t, k));
            object_attr_addattr_atoms(box, mirror->s_name, k->s_name, s.symbolType, 0, 1, &v);
        }
    // These may hold several atoms, so they are copied as lists; an empty one is left out.
    for (t_symbol *k : {s.deflt, s.enumvals, s.enumenabled})
        if (attrOf(t, k)) {
            OwnedAtoms v;
            if (object_attr_getvalueof(t, k, &v.count, &v.atoms) == KERNEL_ERR_NONE && !v.empty())
                object_attr_addattr_atoms(box, mirror->s_name, k->s_name, s.atomType, 0, v.count, v.atoms);
        }
    t_atom v;
    atom_setsym(&v, symbol_tr(s.Parameter));
    object_attr_addattr_atoms(box, mirror->s_name, "category", s.symbolType, 0, 1, &v);
    atom_setlong(&v, 1);
    for (const char *k : {"hidefromquickref", "nofreeze", "dragdisabled"})
        object_attr_addattr_atoms(box, mirror->s_name, k, s.longType, 0, 1, &v);
}

// Walks the attributes of "valueof" and mirrors those that suit the parameter's type. The
// single-mirror method still has the last word on whether a setting is shown.
void object_parameter_addshadowattrs(t_object *box) {
    const ParamSymbols &s = psym();
    t_object *valueof = attrOf(box, s.valueof);
    t_param_object *p = paramOf(box);
    if (!valueof || !p) return;
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(valueof, &count, &names) != KERNEL_ERR_NONE || !names) return;
    const bool inLoom = object_parameter_is_in_Loom(box) != 0;
    for (t_atom_long i = 0; i < count; ++i) {
        // The prefix drops attributes such as label and category. parameter_owner passes it too,
        // but has neither a save nor an inspector flag by default, so no mirror is made of it.
        if (!beginsWith(names[i], "parameter_")) continue;
        t_object *t = attrOf(valueof, names[i]);
        if (!t) continue;
        const bool loomOnly = attrLong(t, s.showonlyinLoom9, 0) != 0;
        // Numeric parameters get all settings, while Blob and File get just those marked for them.
        // parameter_shortname is marked for Blob only, so a file parameter shows no short name.
        bool applies = isNumeric(p) || (p->parameter_type == PARAM_TYPE_BLOB && attrLong(t, s.showforblob, 0)) ||
                       (p->parameter_type == PARAM_TYPE_FILE && attrLong(t, s.showforfile, 0));
        if (applies && (!loomOnly || inLoom)) object_parameter_addshadowattr(box, valueof, names[i]);
    }
    sysmem_freeptr(names);
}

void object_parameter_removeshadowattrs(t_object *box) {
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(box, &count, &names) != KERNEL_ERR_NONE || !names) return;
    // The list of names was fetched beforehand, so deleting attributes in the loop does not
    // disturb it.
    for (t_atom_long i = 0; i < count; ++i)
        if (beginsWith(names[i], "_parameter_")) object_deleteattr(box, names[i]);
    sysmem_freeptr(names);
}

// Updates both layers, because the mirror has its own copy of the disabled flag; changing one
// alone would leave the inspector and parameter_attr_iseditable at odds.
void setSettingDisabled(t_param_object *p, t_symbol *setting, bool disabled) {
    if (!p || !p->owner) return;
    if (t_object *valueof = param_object_valueofattr_get(p))
        if (t_object *t = attrOf(valueof, setting)) setOrAddLong(t, psym().disabled, disabled);
    t_symbol *mirror = mirrorName(setting);
    if (object_attr_get(p->owner, mirror)) object_attr_setdisabled(p->owner, mirror, disabled);
}

// Answers for one setting n, from the general bans down to the rules of the type. The first test
// that fails ends it, so the flags on the setting can forbid an edit that the type would allow.
char parameter_attr_iseditable(t_param_object *p, t_symbol *n) {
    const ParamSymbols &s = psym();
    if (!p || p->parameter_bogus) return 0;
    // For a parameter marked in_file only the names and the order are open to editing.
    if (p->in_file && n != s.parameter_longname && n != s.parameter_shortname && n != s.parameter_order) return 0;
    if (n == s.parameter_mapping_index && !(p->owner && object_parameter_is_in_Loom(p->owner))) return 0;
    // Returns the flag itself, so a caller may see a value above 1 where Blob can be chosen too.
    // The type leaves here, before the tests on the setting's flags.
    if (n == s.parameter_type) return char(object_attr_getlong(p, s.parameter_type_enable));
    if (t_object *valueof = param_object_valueofattr_get(p))
        if (t_object *t = attrOf(valueof, n)) {
            // In these three tests a missing flag forbids nothing.
            if (attrOf(t, s.invisible) && object_attr_getlong(t, s.invisible)) return 0;
            if (attrOf(t, s.inspector) && !object_attr_getlong(t, s.inspector)) return 0;
            if (attrOf(t, s.disabled) && object_attr_getlong(t, s.disabled)) return 0;
        }
    // Values that are objects cannot be edited as atoms, so they are refused. An empty value may
    // be edited, since there is nothing in it to damage.
    auto valueTest = [&]() -> char {
        OwnedAtoms v;
        object_attr_getvalueof(p, n, &v.count, &v.atoms);
        if (v.empty()) return 1;
        return atom_gettype(v.atoms) == ATOMTYPE_OBJ ? 0 : 1;
    };
    // Numeric types allow whatever got this far; Blob and File have short lists, and for their
    // initial and current value the content decides.
    switch (p->parameter_type) {
    case PARAM_TYPE_FLOAT:
    case PARAM_TYPE_INT:
    case PARAM_TYPE_ENUM:
        return 1;
    case PARAM_TYPE_BLOB:
        if (n == s.parameter_shortname || n == s.parameter_longname || n == s.parameter_order ||
            n == s.parameter_linknames || n == s.parameter_invisible || n == s.parameter_initial_enable ||
            n == s.parameter_path)
            return 1;
        if (n == s.parameter_initial || n == s.parameter_maxval) return valueTest();
        return 0;
    case PARAM_TYPE_FILE:
        if (n == s.parameter_longname || n == s.parameter_order || n == s.parameter_linknames ||
            n == s.parameter_initial_enable)
            return 1;
        if (n == s.parameter_initial || n == s.parameter_maxval) return valueTest();
        return 0;
    default:
        return 0;
    }
}

// Sends the edit to the patcher's controller instead of setting the attribute here. The message
// holds the long name, the setting, a count and the values: setting the steps of "Cutoff" to 5
// sends Cutoff parameter_steps 1 5.
void parameter_setattr_undoable(t_symbol *n, t_atom_long ac, t_atom *av, t_param_object *p) {
    if (!p || !p->owner || !n) return;
    t_object *patcher = nullptr;
    object_obex_lookup(p->owner, psym().patcherKey, &patcher);
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    // Without a patcher or a controller the setting stays as it is; there is no direct write to
    // fall back on.
    if (!controller) return;
    // Three places are for the name, the setting and the count; a negative ac is treated as no
    // values.
    std::vector<t_atom> atoms(size_t(ac > 0 ? ac : 0) + 3);
    atom_setsym(&atoms[0], p->parameter_longname);
    atom_setsym(&atoms[1], n);
    atom_setlong(&atoms[2], ac > 0 ? ac : 0);
    for (t_atom_long i = 0; i < ac; ++i) atoms[size_t(i) + 3] = av[i];
    t_atom rv;
    object_method_typed(controller, gensym("setparameterattr"), t_atom_long(atoms.size()), atoms.data(), &rv);
}

} // namespace tessel::params
