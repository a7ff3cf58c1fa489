// The class "param_object": its messages and its attributes with their
// setters' rules (an Int range at most 255 wide, a range given high-low
// ordered, clamped types and styles, Blob and File never automated), the
// start-up of the parameter system, and the enabling of box classes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_atoms.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "params/parameter_setup.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/object/typed_call_family.h"

using tessel::M;

namespace tessel::params {

namespace {

// Stays null until param_object_initclass has registered the class; isParamObject answers false
// for everything until then.
t_class *s_class = nullptr;

// Byte offset of a record field. addAttr takes -1 in its place for an attribute with no field
// behind it.
#define PO_OFFSET(f) int32_t(offsetof(t_param_object, f))

// Setters that begin with this guard treat an empty list as nothing to do and return no error. In
// setEnum, setUnits and setTypeEnable an empty list resets the setting instead.
bool hasAtoms(t_atom_long ac, const t_atom *av) { return ac > 0 && av; }

// The registration runs again under the new name, unless a class is being
// loaded (its constructor sets names before the box exists).
bool loadingClass() {
    // The whole chain is walked, innermost context first, because other contexts may be nested
    // inside the class loading.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == EVENTCONTEXT_CLASS_LOADING) return true;
    return false;
}

// Clearing registered reaches further than the queued work: while it is 0, setLiveval and
// reapplyLiveValue apply nothing, and setInitial writes the stored value as well. During class
// loading none of the fields change and nothing is queued.
void scheduleRegistration(t_param_object *x) {
    if (loadingClass()) return;
    x->registered = 0;
    x->name_set = 1;
    if (x->load_qelem) qelem_set(x->load_qelem);
}

// Rule R: a live value that the new bounds or steps no longer allow is
// applied again.
void reapplyLiveValue(t_param_object *x, bool compare) {
    // The bounds setters pass compare as true, so a live value of 50 that constrains to 50 is left
    // alone, while one that constrains to 40 is applied again. setType passes false, because a new
    // type calls for an apply even when the number stays the same.
    const double v = x->parameter_liveval;
    const double c = param_object_constrain(x, v);
    // A NaN on either side counts as a difference and goes on to the apply.
    if (compare && v == c && !std::isnan(v) && !std::isnan(c)) return;
    if (!x->owner || !x->registered) return;
    // The apply gets the unconstrained value; the constrained one serves for the comparison alone.
    // The change is reported only when the apply succeeded.
    if (param_object_livevalue_apply(x, v) == KERNEL_ERR_NONE) param_object_valuechanged(x);
}

// One text of the atoms, interned; null when it is empty.
t_symbol *textOf(t_atom_long ac, t_atom *av) {
    // The null pointer and zero size leave the allocation to atom_gettext, so the buffer has to be
    // freed here once the symbol is interned.
    char *text = nullptr;
    t_atom_long size = 0;
    if (atom_gettext(ac, av, &size, &text, 2) != KERNEL_ERR_NONE || !text) return nullptr;
    t_symbol *s = *text ? gensym(text) : nullptr;
    sysmem_freeptr(text);
    return s;
}

// --- setters ---

t_max_err setOrder(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    // An atom of another type, a float included, is ignored without an error.
    if (hasAtoms(ac, av) && atom_gettype(av) == ATOMTYPE_LONG) x->parameter_order = int32_t(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

// Empty text keeps the old name, but the registration is scheduled either way.
t_max_err setLongname(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    if (t_symbol *s = textOf(ac, av)) {
        x->parameter_longname = s;
        t_object *box = nullptr;
        // The varname to change is that of the box found through the owner's obex, not of the
        // owner itself. Without parameter_linknames or without a box, the parameter alone is
        // renamed.
        if (x->parameter_linknames && x->owner &&
            object_obex_lookup(x->owner, psym().boxKey, &box) == KERNEL_ERR_NONE && box) {
            // The flag is up for exactly as long as the varname changes, so code that runs in
            // response can tell that the rename started here.
            x->renaming_box = 1;
            object_attr_setsym(box, psym().varname, s);
            x->renaming_box = 0;
        }
    }
    scheduleRegistration(x);
    return KERNEL_ERR_NONE;
}

// Unlike setLongname, this schedules no registration.
t_max_err setShortname(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    if (t_symbol *s = textOf(ac, av)) x->parameter_shortname = s;
    return KERNEL_ERR_NONE;
}

// Declared ahead because setType runs this setter again.
t_max_err setInvisible(t_param_object *x, t_object *, t_atom_long ac, t_atom *av);

// Type-dependent enabling of the modulation-mode and visibility menus.
void setEnumEnabled(t_param_object *x, t_symbol *setting, const char *flags) {
    // The flags hold one number per menu item, in menu order: "1 0 0 0 1" leaves the first and
    // last of five items selectable. Without a "valueof" attribute nothing is done, and the
    // owner's mirror stays as it was too.
    t_object *valueof = param_object_valueofattr_get(x);
    if (!valueof) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, flags) != KERNEL_ERR_NONE) return;
    // The setting is itself an attribute of the "valueof" attribute. Its enumenabled is added the
    // first time and overwritten from then on.
    if (t_object *t = static_cast<t_object *>(object_attr_get(valueof, setting))) {
        if (object_attr_get(t, psym().enumenabled)) object_attr_setvalueof(t, psym().enumenabled, ac, av);
        else object_addattr_atoms(t, "enumenabled", psym().atomType, 0, ac, av);
    }
    // The owner's mirror carries the setting's name with a leading underscore, such as
    // _parameter_modmode. The notification follows the new flags, so a listener that reads them in
    // response finds the new state.
    std::string mirror = std::string("_") + setting->s_name;
    t_symbol *m = gensym(mirror.c_str());
    if (x->owner && object_attr_get(x->owner, m)) {
        object_attr_attr_setvalueof(x->owner, m, psym().enumenabled, ac, av);
        if (t_object *attr = object_attr_get(x->owner, m)) object_notify(x->owner, psym().attr_modified, attr);
    }
    sysmem_freeptr(av);
}

// Storing the type is followed by a rebuild of what depends on it: the linear bounds, the live
// value, the visibility, and which settings and menu items are enabled. setEnum sends the
// unchanged type through here for that very refresh, so an early return for an equal type would
// leave the bounds of a new item list stale.
t_max_err setType(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    const ParamSymbols &s = psym();
    t_atom_long t = atom_getlong(av);
    // A type out of range is pinned, not refused. The pinned value is also the index into modFlags
    // below.
    t = std::clamp<t_atom_long>(t, 0, PARAM_TYPE_FILE);
    const int32_t old = x->parameter_type;
    x->parameter_type = int32_t(t);
    // The values of an Enum are item indices, so three items give 0 to 2. Float and Int take over
    // the stored minimum and maximum; Blob and File leave the linear bounds as they were.
    if (t == PARAM_TYPE_ENUM) {
        object_attr_setfloat(x, s.parameter_lmin, 0.0);
        object_attr_setfloat(x, s.parameter_lmax, double(x->enum_count - 1));
    } else if (t <= PARAM_TYPE_INT) {
        object_attr_setfloat(x, s.parameter_lmin, x->parameter_mmin);
        object_attr_setfloat(x, s.parameter_lmax, x->parameter_mmax);
    }
    // Has to follow the new type and linear bounds, since the effective bounds depend on the type.
    if (t <= PARAM_TYPE_ENUM) reapplyLiveValue(x, false);
    t_atom vis;
    atom_setlong(&vis, x->parameter_invisible);
    // Setting the present visibility again applies the new type's rule to it: a 0 kept from a
    // Float becomes 1 when the type turns to Blob. The setter reads the type from the record, so
    // the type must already be stored.
    setInvisible(x, nullptr, 1, &vis);
    if (x->owner) {
        const bool numeric = t <= PARAM_TYPE_ENUM;
        for (t_symbol *n : {s.parameter_range, s.parameter_exponent, s.parameter_steps, s.parameter_speedlim,
                            s.parameter_defer, s.parameter_info})
            setSettingDisabled(x, n, !numeric);
        // The unit style is shown for Float and Int only: the stricter of
        // the two rules stands.
        setSettingDisabled(x, s.parameter_unitstyle, t > PARAM_TYPE_INT);
        // setUnitstyle holds the same rule for a change of style, as setModmode does for the
        // modulation range and a change of mode. A change to one of these rules belongs in both
        // places.
        setSettingDisabled(x, s.parameter_units,
                           !(x->parameter_unitstyle == PARAM_UNITSTYLE_CUSTOM && t < PARAM_TYPE_ENUM));
        setSettingDisabled(x, s.parameter_modmode, t > PARAM_TYPE_INT);
        setSettingDisabled(x, s.parameter_modrange,
                           !(t < PARAM_TYPE_ENUM && x->parameter_modmode == PARAM_MODMODE_ABSOLUTE));
    }
    // One row per type, one flag per modulation mode. The rows match what setModmode accepts: all
    // five modes for Float, 0 and 4 for Int, and 0 alone for Enum.
    static const char *const modFlags[] = {"1 1 1 1 1", "1 0 0 0 1", "1 0 0 0 0", "0 0 0 0 0", "0 0 0 0 0"};
    setEnumEnabled(x, s.parameter_modmode, modFlags[t]);
    // The first item is off for Blob and File, in line with setInvisible, which turns a 0 into 1
    // for them.
    setEnumEnabled(x, s.parameter_invisible, t <= PARAM_TYPE_ENUM ? "1 1 1" : "0 1 1");
    // What the range reads as depends on the type, as getRange shows, so the owner's mirror
    // attribute is touched although its own setter did not run.
    if (old != x->parameter_type && x->owner) object_attr_touch(x->owner, gensym("_parameter_range"));
    return KERNEL_ERR_NONE;
}

// For an Int the minimum is held within 255 of the current maximum: with a maximum of 127, a
// requested -200 becomes 127 - 255 = -128. A Float's minimum is stored as given.
t_max_err setMmin(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    double v = atom_getfloat(av);
    if (x->parameter_type == PARAM_TYPE_INT) v = std::max(v, x->parameter_mmax - 255.0);
    x->parameter_mmin = v;
    // An automation value below the new minimum is pulled up to it; setMmax pulls one down in the
    // same way.
    x->parameter_automation_value = std::max(x->parameter_automation_value, v);
    object_attr_setfloat(x, psym().parameter_lmin, v);
    reapplyLiveValue(x, true);
    return KERNEL_ERR_NONE;
}

t_max_err setMmax(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    double v = atom_getfloat(av);
    // The counterpart of the rule in setMmin: with a minimum of 10, a requested 300 becomes 10 +
    // 255 = 265.
    if (x->parameter_type == PARAM_TYPE_INT) v = std::min(v, x->parameter_mmin + 255.0);
    x->parameter_mmax = v;
    x->parameter_automation_value = std::min(x->parameter_automation_value, v);
    object_attr_setfloat(x, psym().parameter_lmax, v);
    reapplyLiveValue(x, true);
    return KERNEL_ERR_NONE;
}

// The list is replaced as a whole, and an empty one clears it.
t_max_err setEnum(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (x->enum_items) sysmem_freeptr(x->enum_items);
    x->enum_items = nullptr;
    x->enum_count = 0;
    if (hasAtoms(ac, av)) {
        x->enum_items = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * size_t(ac)));
        if (x->enum_items) {
            for (t_atom_long i = 0; i < ac; ++i) {
                char buf[1024];
                char *text = buf;
                t_atom_long size = sizeof buf;
                buf[0] = 0;
                atom_gettext(1, av + i, &size, &text, 3);
                // Items are kept as symbols whatever type they arrive in, so the number 3 becomes
                // the symbol "3".
                atom_setsym(x->enum_items + i, gensym(buf));
            }
            // The count is raised only after the block is allocated and filled. If the allocation
            // fails, a count of 0 and a null block still agree.
            x->enum_count = int32_t(ac);
        }
    }
    t_atom t;
    atom_setlong(&t, x->parameter_type);
    // Sends the unchanged type through setType, which derives the linear bounds from the new count
    // and applies the live value again. On an Enum with four items parameter_lmax becomes 3.
    return object_attr_setvalueof(x, psym().parameter_type, 1, &t);
}

// Two numbers for a range: neither of the first two atoms a symbol.
bool twoNumbers(t_atom_long ac, const t_atom *av) {
    return ac >= 2 && av && atom_gettype(av) != ATOMTYPE_SYM && atom_gettype(av + 1) != ATOMTYPE_SYM &&
           atom_gettype(av) != ATOMTYPE_OBJ && atom_gettype(av + 1) != ATOMTYPE_OBJ;
}

// The type decides how the atoms are read: two numbers for Float and Int, the item list for Enum.
// Blob and File ignore them, and a list that does not fit is dropped without an error.
t_max_err setRange(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    const ParamSymbols &s = psym();
    switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
        if (twoNumbers(ac, av)) {
            const double a = atom_getfloat(av), b = atom_getfloat(av + 1);
            // The minimum first: the maximum's rule then sees the new minimum.
            object_attr_setfloat(x, s.parameter_mmin, std::min(a, b));
            object_attr_setfloat(x, s.parameter_mmax, std::max(a, b));
        }
        break;
    case PARAM_TYPE_INT:
        if (twoNumbers(ac, av)) {
            const t_atom_long a = atom_getlong(av), b = atom_getlong(av + 1);
            // The pair may come in either order, and the upper end is cut to 255 above the lower:
            // 300 and 0 give 0 and min(300, 255) = 255.
            const t_atom_long lo = std::min(a, b), hi = std::min(std::max(a, b), lo + 255);
            x->parameter_mmin = double(lo);
            object_attr_setlong(x, s.parameter_mmin, lo);
            object_attr_setlong(x, s.parameter_mmax, hi);
        }
        break;
    case PARAM_TYPE_ENUM:
        // A single item is ignored here, though parameter_enum itself accepts one.
        if (ac >= 2 && av) object_attr_setvalueof(x, s.parameter_enum, ac, av);
        break;
    default:
        break;
    }
    return KERNEL_ERR_NONE;
}

t_max_err setLiveval(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    // Dropped without an error while the parameter has no owner or is not registered. Unlike
    // reapplyLiveValue, this does not call param_object_valuechanged afterwards.
    if (hasAtoms(ac, av) && x->owner && x->registered) param_object_livevalue_apply(x, atom_getfloat(av));
    return KERNEL_ERR_NONE;
}

t_max_err setModmode(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    t_atom_long m = std::clamp<t_atom_long>(atom_getlong(av), 0, 4);
    // Float takes modes 0 to 4, Int the two ends, and the other types 0: an Int asked for mode 2
    // ends up with 0.
    if (x->parameter_type == PARAM_TYPE_INT) m = (m == 0 || m == 4) ? m : 0;
    else if (x->parameter_type != PARAM_TYPE_FLOAT) m = 0;
    x->parameter_modmode = int32_t(m);
    setSettingDisabled(x, psym().parameter_modrange, m != PARAM_MODMODE_ABSOLUTE);
    // The value a mode starts from is 1.0 for unipolar and 0.0 for the others. Zeroing the
    // increment keeps the step of an earlier ramp from carrying over into the new mode.
    x->parameter_modulation_value = m == PARAM_MODMODE_UNIPOLAR ? 1.0 : 0.0;
    x->modulation.increment = 0;
    return KERNEL_ERR_NONE;
}

t_max_err setModBound(t_param_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    // One setter serves both bounds and tells them apart by the attribute's name. Under any name
    // but parameter_modmin it writes the maximum.
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, psym().getname));
    (name == psym().parameter_modmin ? x->parameter_modmin : x->parameter_modmax) = atom_getfloat(av);
    return KERNEL_ERR_NONE;
}

t_max_err setModrange(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!twoNumbers(ac, av)) return KERNEL_ERR_NONE;
    const double a = atom_getfloat(av), b = atom_getfloat(av + 1);
    // The pair is sorted, so 0.8 and 0.2 store 0.2 as the minimum. The fields are written
    // directly, without going through setModBound.
    x->parameter_modmin = std::min(a, b);
    x->parameter_modmax = std::max(a, b);
    return KERNEL_ERR_NONE;
}

t_max_err setInitialEnable(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    x->parameter_initial_enable = atom_getlong(av) != 0;
    // Once registered, switching the flag on takes the current value as the initial one, even if
    // the flag was on already. Before registration just the flag is stored, so an initial value
    // set during set-up stays as it is.
    if (x->registered && x->parameter_initial_enable && x->owner) object_parameter_current_to_initial(x->owner);
    return KERNEL_ERR_NONE;
}

t_max_err setInitial(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    // A whole atomarray is taken over as a clone, so the caller keeps its own. The old initial
    // value is freed only once the clone exists; if cloning fails, it stays. The stored value is
    // not written on this path.
    if (atom_gettype(av) == ATOMTYPE_OBJ && object_classname(atom_getobj(av)) == psym().atomarrayClass) {
        t_atomarray *clone = atomarray_clone(static_cast<t_atomarray *>(atom_getobj(av)));
        if (clone) {
            atomarray_flags(clone, 1);
            if (x->parameter_initial) object_free(x->parameter_initial);
            x->parameter_initial = clone;
        }
        return KERNEL_ERR_NONE;
    }
    // A numeric type keeps just the first atom: 0.5 0.7 stores 0.5. Blob and File keep the full
    // list.
    const t_atom_long n = isNumeric(x) ? 1 : ac;
    std::vector<t_atom> atoms(av, av + n);
    // The dictionary is cloned so that the initial value does not change when the caller later
    // edits its own dictionary.
    if (atom_gettype(&atoms[0]) == ATOMTYPE_OBJ && object_classname(atom_getobj(&atoms[0])) == psym().dictionaryClass)
        atom_setobj(&atoms[0], object_clone(static_cast<t_object *>(atom_getobj(&atoms[0]))));
    // Made before the old array is freed, so a failure here leaves the former initial value in
    // place.
    t_atomarray *fresh = atomarray_new(n, atoms.data());
    if (!fresh) return KERNEL_ERR_GENERIC;
    atomarray_flags(fresh, 1);
    if (x->parameter_initial) object_free(x->parameter_initial);
    x->parameter_initial = fresh;
    // Before registration the initial value also becomes the stored one. It is passed the caller's
    // own atoms, not the copy made above.
    if (!x->registered) param_object_storevalue(x, n, av);
    return KERNEL_ERR_NONE;
}

t_max_err setUnitstyle(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    // Without an owner the style is not even stored.
    if (!hasAtoms(ac, av) || !x->owner) return KERNEL_ERR_NONE;
    x->parameter_unitstyle = int32_t(std::clamp<t_atom_long>(atom_getlong(av), 0, 10));
    setSettingDisabled(x, psym().parameter_units,
                       !(x->parameter_unitstyle == PARAM_UNITSTYLE_CUSTOM && x->parameter_type <= PARAM_TYPE_INT));
    return KERNEL_ERR_NONE;
}

t_max_err setSteps(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av) || !param_object_valueofattr_get(x)) return KERNEL_ERR_NONE;
    t_atom_long n = atom_getlong(av);
    // A negative count becomes 0. The live value is then put through again, because the steps
    // decide which values are allowed.
    x->parameter_steps = int32_t(n < 0 ? 0 : n);
    param_object_applyliveval(x, x->parameter_liveval);
    return KERNEL_ERR_NONE;
}

// The atoms are joined into one text, cut to 4095 characters, and one trailing space is dropped,
// so "dB " becomes "dB".
t_max_err setUnits(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) {
        x->parameter_units = psym().empty;
        return KERNEL_ERR_NONE;
    }
    std::string text;
    for (t_atom_long i = 0; i < ac && text.size() < 4096; ++i) {
        char one[4096];
        one[0] = 0;
        atom_appendtext(av + i, one);
        text += one;
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() > 4095) text.resize(4095);
    x->parameter_units = gensym(text.c_str());
    return KERNEL_ERR_NONE;
}

t_max_err setInvisible(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    t_atom_long v = std::clamp<t_atom_long>(atom_getlong(av), 0, 2);
    // Blob and File cannot hold 0: 0 and 1 both end as 1, and 2 stays 2. getInvisible applies the
    // same rule when reading.
    if (!isNumeric(x)) v = v < 2 ? 1 : 2;
    x->parameter_invisible = char(v);
    // A mapping index can be edited only while the visibility is 0.
    setSettingDisabled(x, psym().parameter_mapping_index, v != 0);
    return KERNEL_ERR_NONE;
}

// An empty list counts as 0 here. Besides the record, the value goes to the attribute of the same
// name on the owner's "valueof" where there is one, and getTypeEnable prefers that copy.
t_max_err setTypeEnable(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    // The flag's own value is kept (0 fixed, 1 numeric types, 2 also Blob):
    // a kernel-enabled class's 2 must survive until "valueof" exists.
    x->parameter_type_enable = char(hasAtoms(ac, av) ? std::clamp<t_atom_long>(atom_getlong(av), 0, 2) : 0);
    if (x->owner)
        if (t_object *valueof = param_object_valueofattr_get(x)) {
            t_atom v;
            atom_setlong(&v, hasAtoms(ac, av) ? atom_getlong(av) : 0);
            object_attr_setvalueof(valueof, psym().parameter_type_enable, 1, &v);
        }
    return KERNEL_ERR_NONE;
}

t_max_err setMappingIndex(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av)) return KERNEL_ERR_NONE;
    // A wrong atom type is reported as an error here, where the other setters mostly ignore one.
    if (atom_gettype(av) != ATOMTYPE_LONG) return KERNEL_ERR_GENERIC;
    const t_atom_long index = atom_getlong(av);
    // Index 0 is never checked for duplicates, so several parameters can hold it.
    if (index != 0)
        if (t_object *hub = param_object_hub_get(x)) {
            t_atom_long exists = 0;
            // A hub without this method leaves exists at 0, and the index then counts as free.
            if (methodOf(hub, psym().automappingindexexists))
                object_method(hub, psym().automappingindexexists, reinterpret_cast<void *>(index), &exists);
            // A duplicate is warned about but still stored below. The warning is held back until
            // the parameter is registered.
            if (exists && x->owner && x->registered) object_warn(x->owner, "Automapping index exists.");
        }
    x->parameter_mapping_index = int32_t(index);
    return KERNEL_ERR_NONE;
}

t_max_err setFilerefPath(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!hasAtoms(ac, av) || atom_gettype(av) != ATOMTYPE_SYM) return KERNEL_ERR_NONE;
    // Stored before the hub is told, so a hub that reads the path from the record in response
    // finds the new one.
    x->parameter_fileref_path = atom_getsym(av);
    if (t_object *hub = param_object_hub_get(x))
        if (methodOf(hub, psym().updatefilerefs)) object_method(hub, psym().updatefilerefs, x);
    return KERNEL_ERR_NONE;
}

// --- getters ---

t_max_err getMmin(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    // An Enum reports 0 and its last item index, taken from the item list. The stored minimum and
    // maximum stay untouched beneath, so setType finds them again when the type goes back to Float
    // or Int.
    return x->parameter_type == PARAM_TYPE_ENUM ? giveLong(ac, av, 0) : giveFloat(ac, av, x->parameter_mmin);
}

t_max_err getMmax(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    return x->parameter_type == PARAM_TYPE_ENUM ? giveLong(ac, av, x->enum_count - 1)
                                                : giveFloat(ac, av, x->parameter_mmax);
}

t_max_err getEnum(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    return giveAtoms(ac, av, x->enum_count, x->enum_items);
}

t_max_err getRange(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom two[2];
    // The reply mirrors what setRange accepts: floats for Float, whole numbers for Int, the items
    // for Enum, and an empty list for Blob and File.
    switch (x->parameter_type) {
    case PARAM_TYPE_FLOAT:
        atom_setfloat(two, x->parameter_mmin);
        atom_setfloat(two + 1, x->parameter_mmax);
        return giveAtoms(ac, av, 2, two);
    case PARAM_TYPE_INT:
        atom_setlong(two, t_atom_long(x->parameter_mmin));
        atom_setlong(two + 1, t_atom_long(x->parameter_mmax));
        return giveAtoms(ac, av, 2, two);
    case PARAM_TYPE_ENUM:
        return giveAtoms(ac, av, x->enum_count, x->enum_items);
    default:
        return giveAtoms(ac, av, 0, nullptr);
    }
}

t_max_err getModmode(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    // A change of type does not rewrite the stored mode, so the reading is filtered here: a mode 2
    // set on a Float reads as 0 while the type is Int and as 2 again once it is back to Float.
    t_atom_long m = 0;
    if (x->parameter_type == PARAM_TYPE_FLOAT) m = x->parameter_modmode;
    else if (x->parameter_type == PARAM_TYPE_INT && (x->parameter_modmode == 0 || x->parameter_modmode == 4))
        m = x->parameter_modmode;
    return giveLong(ac, av, m);
}

t_max_err getModrange(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom two[2];
    atom_setfloat(two, x->parameter_modmin);
    atom_setfloat(two + 1, x->parameter_modmax);
    return giveAtoms(ac, av, 2, two);
}

t_max_err getInitial(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!x->parameter_initial) return giveAtoms(ac, av, 0, nullptr);
    int32_t n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(x->parameter_initial, &n, &atoms);
    return giveAtoms(ac, av, n, atoms);
}

t_max_err getInvisible(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom_long v = x->parameter_invisible;
    if (!isNumeric(x)) v = v < 2 ? 1 : 2;
    return giveLong(ac, av, v);
}

t_max_err getTypeEnable(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    // The copy on the owner's "valueof" wins; the record's own field answers while there is no
    // owner or no such attribute.
    if (t_object *valueof = x->owner ? param_object_valueofattr_get(x) : nullptr)
        if (object_attr_get(valueof, psym().parameter_type_enable))
            return object_attr_getvalueof(valueof, psym().parameter_type_enable, ac, av);
    return giveLong(ac, av, x->parameter_type_enable);
}

t_max_err getLearningMode(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom_long mode = 0;
    if (t_object *host = param_object_plugdevice_get(x)) {
        // The host's method fills in a colour along with the mode, so room for four numbers is
        // passed although the colour is not used. Without a host or without the method the mode
        // reads as 0.
        double colour[4] = {0, 0, 0, 0};
        if (method m = methodOf(host, psym().getlearningcolor)) {
            auto f = reinterpret_cast<t_atom_long (*)(t_object *, double *, t_atom_long *)>(m);
            f(host, colour, &mode);
        }
    }
    return giveLong(ac, av, mode);
}

t_max_err getMappingIndex(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    return giveLong(ac, av, x->parameter_mapping_index);
}

// F: the attribute-attribute of the same name on the owner's "valueof".
t_max_err forwardGet(t_param_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    // One getter serves several attributes: it asks the attribute for its name and looks that name
    // up on the owner's "valueof". If it is not there, the reading is an empty list.
    t_object *valueof = param_object_valueofattr_get(x);
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, psym().getname));
    if (!valueof || !name || !object_attr_get(valueof, name)) return giveAtoms(ac, av, 0, nullptr);
    return object_attr_getvalueof(valueof, name, ac, av);
}

t_max_err forwardSet(t_param_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    t_object *valueof = param_object_valueofattr_get(x);
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, psym().getname));
    // With nowhere to forward to, the value is dropped and no error is returned.
    if (!valueof || !name || !object_attr_get(valueof, name)) return KERNEL_ERR_NONE;
    return object_attr_setvalueof(valueof, name, ac, av);
}

// V: the owner's "valueof" itself, the parameter's current value.
t_max_err valueGet(t_param_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    // The owner is null once it was freed, and the value then reads as an empty list.
    if (!x->owner || !object_attr_get(x->owner, psym().valueof)) return giveAtoms(ac, av, 0, nullptr);
    return object_attr_getvalueof(x->owner, psym().valueof, ac, av);
}

t_max_err valueSet(t_param_object *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x->owner || !object_attr_get(x->owner, psym().valueof)) return KERNEL_ERR_NONE;
    return object_attr_setvalueof(x->owner, psym().valueof, ac, av);
}

// --- messages ---

void paramAutomate(t_param_object *x, void *data) {
    // Passed on to listeners only while clients are counted, which spares the notification when
    // nobody has signed up.
    if (x->autoclients) object_notify(x, psym().param_automate, data);
}

void paramModulate(t_param_object *x, void *data) {
    if (x->autoclients) object_notify(x, psym().param_modulate, data);
}

// A plain count without identities: each remove has to answer an earlier add, or the count no
// longer tells whether anybody listens.
void autoclientAdd(t_param_object *x) { ++x->autoclients; }
void autoclientRemove(t_param_object *x) { --x->autoclients; }

void *newParamObject(t_object *owner) { return param_object_new(owner); }

void addAttr(t_class *c, const char *name, t_symbol *type, int32_t offset, method get, method set,
             int32_t flags = 0) {
    // A negative offset makes an attribute without storage in the record, so what it reads and
    // writes comes from the accessors alone. With an offset, a null accessor leaves that direction
    // to the attribute's default access to the field.
    t_object *a = offset >= 0 ? attr_offset_new(name, type, flags, get, set, offset)
                              : attribute_new(name, type, flags, get, set);
    if (a) class_addattr(c, a);
}

void addAttributes(t_class *c) {
    const ParamSymbols &s = psym();
    t_symbol *lng = s.longType, *chr = s.charType, *f64 = s.float64Type, *sym = s.symbolType, *atm = s.atomType;
    t_symbol *i32 = gensym("int32"), *arr = gensym("atom");
    addAttr(c, "parameter_order", lng, PO_OFFSET(parameter_order), nullptr, M(setOrder));
    addAttr(c, "parameter_index", lng, PO_OFFSET(parameter_index), nullptr, nullptr, 0x300);
    addAttr(c, "parameter_linknames", chr, PO_OFFSET(parameter_linknames), nullptr, nullptr);
    addAttr(c, "parameter_longname", sym, PO_OFFSET(parameter_longname), nullptr, M(setLongname));
    addAttr(c, "parameter_scriptname", sym, -1, M(forwardGet), M(forwardSet));
    addAttr(c, "parameter_shortname", sym, PO_OFFSET(parameter_shortname), nullptr, M(setShortname));
    addAttr(c, "parameter_type", i32, PO_OFFSET(parameter_type), nullptr, M(setType));
    addAttr(c, "parameter_mmin", f64, PO_OFFSET(parameter_mmin), M(getMmin), M(setMmin));
    addAttr(c, "parameter_mmax", f64, PO_OFFSET(parameter_mmax), M(getMmax), M(setMmax));
    // Reads and writes the owner's current value, not a bound; the upper bound is parameter_mmax.
    addAttr(c, "parameter_maxval", atm, -1, M(valueGet), M(valueSet));
    addAttr(c, "parameter_enum", arr, -1, M(getEnum), M(setEnum));
    addAttr(c, "parameter_range", arr, -1, M(getRange), M(setRange));
    addAttr(c, "parameter_lmin", f64, PO_OFFSET(parameter_lmin), nullptr, nullptr);
    addAttr(c, "parameter_lmax", f64, PO_OFFSET(parameter_lmax), nullptr, nullptr);
    // Reading and writing take different routes: the getter forwards to the owner's "valueof",
    // while the setter applies the value and needs a registered parameter.
    addAttr(c, "parameter_liveval", f64, -1, M(forwardGet), M(setLiveval));
    addAttr(c, "parameter_modmode", i32, PO_OFFSET(parameter_modmode), M(getModmode), M(setModmode));
    addAttr(c, "parameter_modmin", f64, PO_OFFSET(parameter_modmin), nullptr, M(setModBound));
    addAttr(c, "parameter_modmax", f64, PO_OFFSET(parameter_modmax), nullptr, M(setModBound));
    addAttr(c, "parameter_modrange", arr, -1, M(getModrange), M(setModrange));
    addAttr(c, "parameter_initial_enable", chr, PO_OFFSET(parameter_initial_enable), nullptr, M(setInitialEnable));
    addAttr(c, "parameter_initial", arr, -1, M(getInitial), M(setInitial));
    addAttr(c, "parameter_initial_editable", chr, -1, M(forwardGet), M(forwardSet));
    addAttr(c, "parameter_unitstyle", i32, PO_OFFSET(parameter_unitstyle), nullptr, M(setUnitstyle));
    addAttr(c, "parameter_exponent", f64, PO_OFFSET(parameter_exponent), nullptr, nullptr);
    addAttr(c, "parameter_steps", lng, PO_OFFSET(parameter_steps), nullptr, M(setSteps));
    addAttr(c, "parameter_speedlim", f64, PO_OFFSET(parameter_speedlim), nullptr, nullptr);
    addAttr(c, "parameter_defer", chr, PO_OFFSET(parameter_defer), nullptr, nullptr);
    addAttr(c, "parameter_units", sym, PO_OFFSET(parameter_units), nullptr, M(setUnits));
    addAttr(c, "parameter_info", sym, PO_OFFSET(parameter_info), nullptr, nullptr);
    addAttr(c, "parameter_bogus", i32, PO_OFFSET(parameter_bogus), nullptr, nullptr);
    addAttr(c, "parameter_focus", chr, PO_OFFSET(parameter_focus), nullptr, nullptr);
    t_atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, "parameter_focus", "readonly", lng, 0, 1, &one);
    addAttr(c, "parameter_annotation_name", sym, PO_OFFSET(parameter_annotation_name), nullptr, nullptr);
    addAttr(c, "parameter_invisible", chr, PO_OFFSET(parameter_invisible), M(getInvisible), M(setInvisible));
    addAttr(c, "parameter_type_enable", chr, PO_OFFSET(parameter_type_enable), M(getTypeEnable), M(setTypeEnable));
    addAttr(c, "parameter_automation_value", f64, PO_OFFSET(parameter_automation_value), nullptr, nullptr);
    addAttr(c, "parameter_modulation_value", f64, PO_OFFSET(parameter_modulation_value), nullptr, nullptr);
    addAttr(c, "parameter_automation_state", i32, PO_OFFSET(parameter_automation_state), nullptr, nullptr);
    addAttr(c, "parameter_dirty", chr, PO_OFFSET(parameter_dirty), nullptr, nullptr);
    addAttr(c, "parameter_assignment_text_midi", sym, PO_OFFSET(parameter_assignment_text_midi), nullptr, nullptr);
    addAttr(c, "parameter_assignment_text_key", sym, PO_OFFSET(parameter_assignment_text_key), nullptr, nullptr);
    addAttr(c, "parameter_assignment_text_macro", sym, PO_OFFSET(parameter_assignment_text_macro), nullptr, nullptr);
    addAttr(c, "parameter_learning_mode", i32, -1, M(getLearningMode), nullptr, 0x202);
    addAttr(c, "parameter_mapping_index", lng, PO_OFFSET(parameter_mapping_index), M(getMappingIndex),
            M(setMappingIndex));
    addAttr(c, "parameter_fileref_path", sym, PO_OFFSET(parameter_fileref_path), nullptr, M(setFilerefPath), 0x200);
    addAttr(c, "parameter_fileref_displaypath", sym, PO_OFFSET(parameter_fileref_displaypath), nullptr, nullptr,
            0x202);
    addAttr(c, "parameter_fileref_displayname", sym, PO_OFFSET(parameter_fileref_displayname), nullptr, nullptr,
            0x202);
    addAttr(c, "parameter_noblobcache", chr, PO_OFFSET(parameter_noblobcache), nullptr, nullptr);
}

// The display labels, interned once so the translation active at start-up
// names them for the run.
void internLabels() {
    for (const char *label :
         {"Native (Type-based)", "Integer", "Floating-point", "Milliseconds", "Frequency (Hertz)",
          "Loudness (Decibels)", "Percent", "Stereo Pan", "Semitones", "Midi Note Names", "Exponential",
          "Scale & Offset", "Custom", "Float", "Int (0-255)", "Enum", "Blob", "File", "None", "Unipolar", "Bipolar",
          "Additive", "Absolute", "Automated and Stored", "Stored Only", "Hidden"})
        symbol_tr(gensym(label));
}

} // namespace

t_class *param_object_class() { return s_class; }

bool isParamObject(const void *x) {
    // Liveness is tested before object_class looks at the pointer, since callers may hand in one
    // whose object is gone.
    return x && s_class && tessel::object::isLiveObject(x) &&
           object_class(const_cast<void *>(x)) == s_class;
}

void param_object_initclass() {
    // A second call does nothing. After a failed class_new or class_register s_class is still
    // null, so a later call tries again, and the classes started at the end are not set up until
    // it succeeds.
    if (s_class) return;
    psym();
    internLabels();
    t_class *c = class_new("param_object", M(newParamObject), M(param_object_free), int32_t(sizeof(t_param_object)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    // Tells the object system where the record keeps its obex pointer.
    class_obexoffset_set(c, PO_OFFSET(obex));
    class_addmethod(c, M(param_object_notify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(paramAutomate), "param_automate", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(paramModulate), "param_modulate", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(autoclientAdd), "parameter_autoclient_add", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(autoclientRemove), "parameter_autoclient_remove", ATOMTYPE_CANT, 0);
    addAttributes(c);
    if (class_register(psym().nobox, c) != KERNEL_ERR_NONE) return;
    s_class = c;
    param_global_initclass();
    param_hub_initclass();
    dataclock_initclass();
}

void param_initclass() { param_object_initclass(); }

t_max_err object_parameter_setup(t_object *x) { return object_parameter_autoinit(x); }

} // namespace tessel::params

using namespace tessel::params;

void class_parameter_init(t_class *c) {
    if (!c) return;
    const ParamSymbols &s = psym();
    // Every attribute declared now is in the "Parameter" category.
    t_atom category;
    atom_setsym(&category, symbol_tr(s.Parameter));
    // The class takes over the sticky attribute on success; after a failure it is still owned here
    // and has to be freed.
    if (t_object *sticky = attribute_new_atoms("category", s.symbolType, 0, 1, &category))
        if (class_sticky(c, s.sticky_attr, s.category, sticky) != KERNEL_ERR_NONE) freeobject(sticky);
    if (t_object *a = attribute_new("parameter_enable", s.charType, 0, M(parameter_enable_get),
                                    M(parameter_enable_set))) {
        // The style, label, order and save settings are attached by the attribute's name, so they
        // can follow only once the class has accepted it.
        if (class_addattr(c, a) == KERNEL_ERR_NONE) {
            t_atom v;
            atom_setsym(&v, gensym("onoff"));
            class_attr_addattr_atoms(c, "parameter_enable", "style", s.symbolType, 0, 1, &v);
            atom_setsym(&v, symbol_tr(gensym("Parameter Mode Enable")));
            class_attr_addattr_atoms(c, "parameter_enable", "label", s.symbolType, 0, 1, &v);
            atom_setlong(&v, 1);
            class_attr_addattr_atoms(c, "parameter_enable", "order", s.longType, 0, 1, &v);
            class_attr_addattr_atoms(c, "parameter_enable", "save", s.longType, 0, 1, &v);
        } else {
            freeobject(a);
        }
    }
    // Ends the sticky category. Without this, attributes the class declares afterwards would land
    // in "Parameter" as well.
    class_sticky_clear(c, s.sticky_attr, s.category);
}
