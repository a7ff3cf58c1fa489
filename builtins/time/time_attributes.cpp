// Time attributes of classes: the attribute that shows and sets a time
// value in any unit, and its companions "lookahead", "defer", "transport"
// and "eventlist", which find their time value by their own attribute
// "timeobj" (the time attribute's name) in the owner's interface.
#include "builtins/time/time_value_record.h"
#include "builtins/time/transport_record.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::builtins::time;

namespace {

// Registers a time attribute on a class and serves reads and writes of it and its companions.
// class_time_addattr installs getter and setter pairs as method pointers, so the object system
// calls them later with an owner and the attribute. The main pair looks its t_time up by the
// attribute's own name, while lookahead, defer and eventlist go through companionValue, which
// follows the "timeobj" link that addCompanion stored. The transport pair works on the owner's
// interface instead, so a new transport moves the scheduled values in that interface's table
// together.
t_symbol *nameOfAttribute(t_object *attr) {
    return attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
}

// The time value a companion attribute serves: the one named by its
// "timeobj".
t_time *companionValue(t_object *owner, t_object *attr) {
    // For a class whose time attribute is "interval", a call for "defer" starts with the name
    // "defer", reads that attribute's own "timeobj", gets "interval", and returns the owner's
    // t_time of that name. A failure at any of these steps gives null, which the callers must
    // handle.
    t_symbol *name = nameOfAttribute(attr);
    if (!name) return nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(owner, name, gensym("timeobj"), &ac, &av) != KERNEL_ERR_NONE) return nullptr;
    t_symbol *timeobj = ac > 0 ? atom_getsym(av) : nullptr;
    // The atom array belongs to this function once the query succeeds, so it is freed here. The
    // symbol taken from it is interned and outlives the array.
    if (av) sysmem_freeptr(av);
    return timeobj ? time_getnamed(owner, timeobj) : nullptr;
}

// Returns one value through the getter protocol. The array behind ac and av is obtained first, and
// the value is copied into it, so callers can pass the address of a local atom.
t_max_err attributeAtomOut(t_atom_long *ac, t_atom **av, t_atom *value) {
    char alloc = 0;
    if (atom_alloc_array(1, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    **av = *value;
    return KERNEL_ERR_NONE;
}

// The answer of a getter that finds no time value: zero atoms and success, so reading such an
// attribute is not an error.
t_max_err noAttributeAtoms(t_atom_long *ac) {
    if (ac) *ac = 0;
    return KERNEL_ERR_NONE;
}

// Reduces setter arguments to one symbol and does not return null for missing or unsuitable input:
// no atoms, or an atom that is neither a symbol nor a string, gives the empty symbol. Atoms after
// the first are ignored.
t_symbol *attributeSymbolOf(t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return gensym("");
    if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym) return av->a_w.w_sym;
    if (atomisstring(av)) return atom_getsym(av);
    return gensym("");
}

t_max_err timeGet(t_object *owner, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_time *t = time_getnamed(owner, nameOfAttribute(attr));
    if (!t) return noAttributeAtoms(ac);
    // Both stored forms, ms and ticks, are handed over, and the unit decides which one is shown.
    // No tempo conversion between the two happens here.
    itm_format(time_getitm(t), t->ms, t->ticks, t->flags, t->unit, ac, av);
    return KERNEL_ERR_NONE;
}

// Unlike the getter, a missing time value is an error here, since there is nothing to store into.
// Reading the atoms is left to setValueFromAtoms.
t_max_err timeSet(t_object *owner, t_object *attr, t_atom_long ac, t_atom *av) {
    t_time *t = time_getnamed(owner, nameOfAttribute(attr));
    if (!t) return KERNEL_ERR_GENERIC;
    setValueFromAtoms(t, ac, av);
    return KERNEL_ERR_NONE;
}

t_max_err lookaheadGet(t_object *owner, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_time *t = companionValue(owner, attr);
    if (!t) return noAttributeAtoms(ac);
    t_atom a;
    atom_setfloat(&a, t->lookahead);
    return attributeAtomOut(ac, av, &a);
}

t_max_err lookaheadSet(t_object *owner, t_object *attr, t_atom_long ac, t_atom *av) {
    t_time *t = companionValue(owner, attr);
    // An empty argument list is refused, so the stored lookahead stays as it was instead of
    // falling to 0.
    if (!t || ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t->lookahead = atom_getfloat(av);
    return KERNEL_ERR_NONE;
}

t_max_err deferGet(t_object *owner, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_time *t = companionValue(owner, attr);
    if (!t) return noAttributeAtoms(ac);
    t_atom a;
    atom_setlong(&a, t->defer);
    return attributeAtomOut(ac, av, &a);
}

t_max_err deferSet(t_object *owner, t_object *attr, t_atom_long ac, t_atom *av) {
    t_time *t = companionValue(owner, attr);
    if (!t || ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t->defer = char(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

// Without a time value this still returns one atom, the empty symbol, where the lookahead and
// defer getters return none.
t_max_err eventlistGet(t_object *owner, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_time *t = companionValue(owner, attr);
    t_atom a;
    atom_setsym(&a, t ? t->eventlist : gensym(""));
    return attributeAtomOut(ac, av, &a);
}

t_max_err eventlistSet(t_object *owner, t_object *attr, t_atom_long ac, t_atom *av) {
    t_time *t = companionValue(owner, attr);
    if (!t) return KERNEL_ERR_GENERIC;
    // Clearing is allowed: an empty argument list stores the empty symbol, whereas the lookahead
    // and defer setters reject it.
    t->eventlist = attributeSymbolOf(ac, av);
    return KERNEL_ERR_NONE;
}

t_max_err transportGet(t_object *owner, t_object *, t_atom_long *ac, t_atom **av) {
    // Passing false looks the interface up without creating one, so merely reading the attribute
    // leaves the owner unchanged.
    TimeInterface *iface = interfaceOf(owner, false, nullptr);
    t_symbol *name = iface && iface->transport ? itm_getname(iface->transport) : gensym("");
    // The leftover name of the internal transport reads as the default.
    if (name == gensym("__masterclock__")) name = gensym("<default>");
    t_atom a;
    atom_setsym(&a, name);
    return attributeAtomOut(ac, av, &a);
}

t_max_err transportSet(t_object *owner, t_object *, t_atom_long ac, t_atom *av) {
    t_symbol *name = attributeSymbolOf(ac, av);
    TimeInterface *iface = interfaceOf(owner, false, nullptr);
    // An owner without an interface has no scheduled values to move, so the interface is created
    // directly on the named transport and the rest is skipped.
    if (!iface) return interfaceOf(owner, true, name) ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
    t_itm *next = itm_getfromarg(owner, name);
    // Choosing the current transport again ends here, so running clocks are not taken off and
    // rescheduled for nothing. A name that yields no transport also keeps the current one and
    // reports success.
    if (!next || next == iface->transport) return KERNEL_ERR_NONE;
    t_itm *previous = iface->transport;
    // The new transport is referenced and stored before the loop, because the owner's "reschedule"
    // method runs inside it and has to find the new timeline already in place.
    itm_reference(next);
    iface->transport = next;
    // Each scheduled value is taken off the old timeline; the owner sets it
    // again on the new one.
    auto values = *iface->table;
    // Walks a copy of the table, since the owner's method runs during the loop and a change it
    // makes to the table must not disturb the iteration.
    for (const auto &e : values) {
        t_time *t = e.second;
        // Values without a clock have nothing on the old timeline and are left alone.
        if (!t->tclock) continue;
        itmclock_unset(t->tclock);
        object_method(owner, gensym("reschedule"), t);
    }
    // The old transport is released last, after the clocks have been unset, so this interface's
    // reference holds while they still refer to it.
    if (previous) itm_dereference(previous);
    return KERNEL_ERR_NONE;
}

t_symbol *translatedLabel(const char *text) { return gensym(str_tr(text)); }

void addSymbolAttr(t_class *c, const char *attr, const char *key, t_symbol *value) {
    t_atom a;
    atom_setsym(&a, value);
    class_attr_addattr_atoms(c, attr, key, gensym("symbol"), 0, 1, &a);
}

void addLongAttr(t_class *c, const char *attr, const char *key, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, attr, key, gensym("long"), 0, 1, &a);
}

// Lists the unit names offered for the attribute. Tick units are tested first and win if both
// flags are set: they give 3 names, fixed units 4, and neither flag all 7. The atoms array is
// sized for the longest list and must grow with it.
void addUnits(t_class *c, const char *attr, int32_t flags) {
    static const char *const tickUnits[] = {"ticks", "bars.beats.units", "notevalues"};
    static const char *const fixedUnits[] = {"ms", "hh:mm:ss", "hz", "samples"};
    static const char *const allUnits[] = {"ms",         "hh:mm:ss", "ticks",  "bars.beats.units",
                                           "notevalues", "hz",       "samples"};
    const char *const *names = allUnits;
    int n = 7;
    if (flags & TIME_OPT_TICKUNITS) {
        names = tickUnits;
        n = 3;
    } else if (flags & TIME_OPT_FIXEDUNITS) {
        names = fixedUnits;
        n = 4;
    }
    t_atom atoms[7];
    for (int i = 0; i < n; ++i) atom_setsym(atoms + i, gensym(names[i]));
    class_attr_addattr_atoms(c, attr, "units", gensym("atom"), 0, n, atoms);
}

// A companion attribute: its label, the time attribute it serves and, when
// given, its category.
void addCompanion(t_class *c, t_object *attribute, const char *label, t_symbol *timeobj, bool timing) {
    t_symbol *name = nameOfAttribute(attribute);
    // The attribute joins the class before the calls below, which address it by class and name.
    class_addattr(c, attribute);
    addSymbolAttr(c, name->s_name, "label", translatedLabel(label));
    addSymbolAttr(c, name->s_name, "timeobj", timeobj);
    if (timing) addSymbolAttr(c, name->s_name, "category", translatedLabel("Timing"));
}

} // namespace

// Adds the time attribute, then one companion per option flag. The companions have fixed names
// such as "defer" and a single "timeobj" each, so the class attribute of that name serves one time
// attribute.
t_max_err class_time_addattr(t_class *c, const char *attrname, const char *attrlabel, int32_t flags) {
    if (!c || !attrname) return KERNEL_ERR_INVALID_PTR;
    // Runs before the attribute is made, and only after the arguments have been checked.
    ensureTimingClasses();
    t_object *attr = attribute_new(attrname, gensym("atom"), 0, reinterpret_cast<method>(timeGet),
                                   reinterpret_cast<method>(timeSet));
    if (!attr) return KERNEL_ERR_OUT_OF_MEM;
    class_addattr(c, attr);
    addSymbolAttr(c, attrname, "style", gensym("time"));
    if (attrlabel) addSymbolAttr(c, attrname, "label", translatedLabel(attrlabel));
    addUnits(c, attrname, flags);
    addSymbolAttr(c, attrname, "category", translatedLabel("Timing"));
    t_symbol *timeobj = gensym(attrname);
    if (flags & TIME_OPT_LOOKAHEAD) {
        addCompanion(c,
                     attribute_new("lookahead", gensym("float64"), 0, reinterpret_cast<method>(lookaheadGet),
                                   reinterpret_cast<method>(lookaheadSet)),
                     "Lookahead", timeobj, false);
        // Hides lookahead from display; it is also the companion added without the "Timing"
        // category.
        addLongAttr(c, "lookahead", "invisible", 1);
    }
    if (flags & TIME_OPT_DEFER) {
        addCompanion(c,
                     attribute_new("defer", gensym("float64"), 0, reinterpret_cast<method>(deferGet),
                                   reinterpret_cast<method>(deferSet)),
                     "Defer", timeobj, true);
        addSymbolAttr(c, "defer", "style", gensym("onoff"));
    }
    if (flags & TIME_OPT_TRANSPORT) {
        addCompanion(c,
                     attribute_new("transport", gensym("symbol"), 0, reinterpret_cast<method>(transportGet),
                                   reinterpret_cast<method>(transportSet)),
                     "Transport", timeobj, true);
    }
    if (flags & TIME_OPT_EVENTLIST) {
        addCompanion(c,
                     attribute_new("eventlist", gensym("symbol"), 0, reinterpret_cast<method>(eventlistGet),
                                   reinterpret_cast<method>(eventlistSet)),
                     "Event List", timeobj, true);
    }
    return KERNEL_ERR_NONE;
}
