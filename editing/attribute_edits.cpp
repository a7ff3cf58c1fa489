// Attribute changes as undoable edits: of boxes and cords ("setattr" and
// its visibility shortcuts), of the patcher ("setpatcherattr"), of a named
// global object ("setglobalattr", which records nothing) and of a parameter
// of the patcher's hub ("setparameterattr"). A record holds the value read
// from its one target and a reference to it; one transaction keeps the
// first undo value and the last do value of each attribute and target.
#include <cstdio>
#include <string>
#include <vector>

#include "editing/controller_edits.h"
#include "object/liveness.h"
#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/styles.h"
#include "tessel/patcher/resolve.h"
#include "tessel/patcher/styles.h"

using namespace tessel::editing;

namespace {

// The leading atoms of "setattr": attribute, inherit mark, value count.
constexpr t_atom_long kSetattrHead = 3;

// A symbol slot of a message: a string object gives its text; any other
// atom is the empty symbol.
t_symbol *symbolOf(const t_atom *a) {
    // A missing atom reads as the empty symbol, so callers reject it by testing for an empty name
    // rather than for null.
    if (!a) return gensym("");
    if (a->a_type == ATOMTYPE_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    return atom_getsym(a);
}

// Whether a styleable attribute's value came from the style chain, as a
// record brings it back; -1 (left alone) for any other attribute.
t_atom_long inheritMarkOf(t_object *x, t_symbol *attr) {
    return tessel::patcher::object_attr_isstyleable(x, attr) ? object_attr_getinherited(x, attr) : -1;
}
// Mark 1 tells the object's clients, so the box shows the style's value.
void setInheritMark(t_object *x, t_symbol *attr, t_atom_long mark) {
    object_attr_setinherited(x, attr, mark, mark == 1 ? 1 : 0);
}

// Two "setattr" records are of the same change: the same attribute on the
// same targets.
t_atom_long matchSetattr(t_invocation *existing, t_invocation *incoming) {
    // Symbols are interned, so one lookup serves all later calls and comparing pointers compares
    // names.
    static t_symbol *const setattr = gensym("setattr");
    if (existing->selector != setattr || incoming->selector != setattr) return 0;
    if (existing->argc < int32_t(kSetattrHead) || incoming->argc < int32_t(kSetattrHead)) return 0;
    if (symbolOf(existing->argv) != symbolOf(incoming->argv)) return 0;
    // The targets start after the head and the values: with a count of 2 and 6 atoms in all, they
    // start at index 5 and there is one of them. The two records may differ in value count, since
    // an attribute's length can change between edits, so each gets its own offset.
    const t_atom_long firstA = kSetattrHead + atom_getlong(existing->argv + 2);
    const t_atom_long firstB = kSetattrHead + atom_getlong(incoming->argv + 2);
    // A count that reaches past the record's own atoms gives no usable target position, so such a
    // record matches nothing.
    if (firstA > existing->argc || firstB > incoming->argc) return 0;
    if (existing->argc - firstA != incoming->argc - firstB) return 0;
    auto *c = jpatchercontroller_cast(existing->target);
    if (!c || !c->patcher) return 0;
    // Targets are compared pairwise in order, so the same targets listed in another order do not
    // match. The values and the inherit mark are left out of the comparison on purpose: they are
    // what differs between two edits of one attribute.
    for (t_atom_long i = 0; i < existing->argc - firstA; ++i) {
        const t_atom &a = existing->argv[firstA + i], &b = incoming->argv[firstB + i];
        if (!jpatcher_ref_equal(c->patcher, &a, &b)) return 0;
    }
    return 1;
}

// Goes with matchSetattr: records that match must hash alike, so only the attribute and the first
// target enter the sum. Records that share these but differ in later targets collide, and the
// match function tells them apart. Adding the values here would keep a later edit from finding the
// earlier one.
uint64_t hashSetattr(t_invocation *x) {
    if (x->argc < int32_t(kSetattrHead) + 1) return 0;
    auto *c = jpatchercontroller_cast(x->target);
    const t_atom_long first = kSetattrHead + atom_getlong(x->argv + 2);
    if (!c || first >= x->argc) return 0;
    t_object *target = resolveBoxAtom(c, x->argv[first]);
    return uint64_t(uintptr_t(symbolOf(x->argv))) + uint64_t(uintptr_t(target));
}

// The value the object's attribute holds now, as clones a record owns
// (object values cloned through their own "object_clone"); false when it
// cannot be read.
bool valueNow(t_object *x, t_symbol *attr, std::vector<t_atom> &out) {
    // A zero count and a null pointer ask the attribute getter to allocate the array itself, which
    // is why it is freed below.
    t_atom_long n = 0;
    t_atom *values = nullptr;
    const bool read = object_attr_getvalueof(x, attr, &n, &values) == KERNEL_ERR_NONE;
    t_atom_long cn = 0;
    t_atom *cloned = nullptr;
    if (read && n > 0 && values) cloneatoms(n, values, &cn, &cloned);
    sysmem_freeptr(values);
    // The atoms are copied before their array is freed, and the cloned objects they point to stay
    // alive with them. An attribute that reads well but is empty leaves an empty vector and still
    // returns true, so callers can tell it from a failed read.
    out.assign(cloned, cloned + cn);
    sysmem_freeptr(cloned);
    return read;
}

// A record of the value the patcher's attribute holds now.
t_invocation *patcherattrRecord(t_jpatchercontroller *c, t_symbol *attr) {
    // Lays the record out as setpatcherattr takes it, so that it can be sent back as a message:
    // attribute, count, then the values. A value of three atoms makes a record of five.
    std::vector<t_atom> values;
    if (!valueNow(c->patcher, attr, values)) return nullptr;
    std::vector<t_atom> atoms(2);
    atom_setsym(&atoms[0], attr);
    atom_setlong(&atoms[1], t_atom_long(values.size()));
    atoms.insert(atoms.end(), values.begin(), values.end());
    return invocation_cast(invocation_new(&c->ob, gensym("setpatcherattr"), t_atom_long(atoms.size()), atoms.data()));
}

// The value count of a message, kept within the atoms that follow it.
t_atom_long valueCount(const t_atom *count, t_atom_long available) {
    // With 3 atoms available, a count of 5 becomes 3 and a count of -2 becomes 0, so the caller
    // never reads past the message.
    t_atom_long n = atom_getlong(count);
    if (n > available) n = available;
    return n < 0 ? 0 : n;
}

// The parameter of the patcher's hub with that long name, or null. A long
// name names one parameter of a hub: the hub's name table, which its
// holder keeps beside the hub, answers for the hub's list.
t_object *parameterNamed(t_jpatchercontroller *c, t_symbol *name) {
    t_object *holder = c->patcher ? jpatcher_get_hubholder(c->patcher) : nullptr;
    t_object *hub = nullptr, *table = nullptr, *found = nullptr;
    // The tests run in order and stop at the first failure, so the table is searched only once the
    // holder has given both a hub and a table. The hub pointer serves only to show that a hub
    // exists.
    if (!holder || !name || object_obex_lookup(holder, gensym("_parameter_hub"), &hub) != KERNEL_ERR_NONE || !hub ||
        object_obex_lookup(holder, gensym("_parameter_hash"), &table) != KERNEL_ERR_NONE || !table ||
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), name, &found) != KERNEL_ERR_NONE)
        return nullptr;
    return found && tessel::object::isLiveObject(found) ? found : nullptr;
}

} // namespace

// Called once before a change for the undo list and once after it for the do list, both times
// reading the live value. Each target gets a record of its own even when one message names many,
// because their old values can differ and each must merge with its own earlier record.
t_max_err jpatchercontroller_recordattrs(t_object *controller, t_atom_long intoDo, t_atom_long objc, t_atom *objv,
                                         t_symbol *attr) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    t_undoable_command *command = jpatchercontroller_opencommand(c);
    if (!command || !attr || !objv || objc <= 0) return KERNEL_ERR_GENERIC;
    t_linklist *list = intoDo ? command->dolist : command->undolist;
    for (t_atom_long i = 0; i < objc; ++i) {
        t_object *target = resolveBoxAtom(c, objv[i]);
        std::vector<t_atom> values;
        // A target that does not resolve, or whose attribute cannot be read, is passed over
        // without failing the call, and the remaining targets are still recorded.
        if (!target || !valueNow(target, attr, values)) continue;
        std::vector<t_atom> atoms(kSetattrHead);
        atom_setsym(&atoms[0], attr);
        atom_setlong(&atoms[1], inheritMarkOf(target, attr));
        // Replay finds the target through this count. A value of four atoms fills indexes 3 to 6,
        // the target reference lands at 7, and the record has 8 atoms.
        atom_setlong(&atoms[2], t_atom_long(values.size()));
        atoms.insert(atoms.end(), values.begin(), values.end());
        atoms.push_back(referenceAtom(c, target));
        t_invocation *x =
            invocation_cast(invocation_new(&c->ob, gensym("setattr"), t_atom_long(atoms.size()), atoms.data()));
        if (x) undoable_command_add(command, list, UNDOABLE_REPLACE_IN_DO, x, matchSetattr, hashSetattr);
    }
    return KERNEL_ERR_NONE;
}

// Takes the same layout that jpatchercontroller_recordattrs writes, so a record can be replayed
// through here. A change to the order of the atoms has to be made in both, and in matchSetattr and
// hashSetattr as well.
t_max_err jpatchercontroller_setattr(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 4 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *attr = symbolOf(argv);
    const t_atom_long inherit = atom_getlong(argv + 1);
    const t_atom_long n = atom_getlong(argv + 2);
    // At least one target must remain after the values: 8 atoms with a count of 4 leave one, while
    // a count of 5 leaves none and is refused. The count is not trimmed here as valueCount would
    // do, since the atoms after the values are targets and the split between them must be exact.
    if (n < 0 || argc - n - kSetattrHead <= 0 || !attr || !*attr->s_name) return KERNEL_ERR_GENERIC;
    t_atom *values = argv + kSetattrHead;
    t_atom *targets = values + n;
    const t_atom_long count = argc - n - kSetattrHead;
    // Kept in a local so that the begin and the end of the transaction go by the same answer.
    const bool recording = jpatchercontroller_recording(c);
    if (recording) {
        jpatchercontroller_begintransaction(controller, "setattr");
        // Must come before the loop below, which overwrites the values that undo has to bring
        // back.
        jpatchercontroller_recordattrs(controller, 0, count, targets, attr);
    }
    for (t_atom_long i = 0; i < count; ++i) {
        t_object *target = resolveBoxAtom(c, targets[i]);
        if (!target) continue;
        object_attr_setvalueof(target, attr, n, values);
        // Set after the value, so the requested mark stands whatever setting the value did to it.
        // A mark of -1 leaves it untouched.
        if (inherit != -1) setInheritMark(target, attr, inherit);
    }
    if (recording) {
        // Reads the attributes again instead of storing the message's values, so redo restores
        // what each target really ended up with, for instance after the attribute limited the
        // value.
        jpatchercontroller_recordattrs(controller, 1, count, targets, attr);
        jpatchercontroller_endtransaction(controller);
    }
    return KERNEL_ERR_NONE;
}

// Packs its arguments into one setattr message, values first and targets after them. The atoms are
// copied as they are, so objects among the values still belong to the caller. A count of zero
// values is allowed, but at least one target is required.
t_max_err jpatchercontroller_setattrforobjects(t_object *controller, t_atom_long objc, t_atom *objv, t_symbol *attr,
                                               t_atom_long inherit, t_atom_long argc, t_atom *argv) {
    if (!attr || objc <= 0 || !objv || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> atoms(size_t(argc + objc) + kSetattrHead);
    atom_setsym(&atoms[0], attr);
    atom_setlong(&atoms[1], inherit);
    atom_setlong(&atoms[2], argc);
    for (t_atom_long i = 0; i < argc; ++i) atoms[size_t(i) + kSetattrHead] = argv[i];
    for (t_atom_long i = 0; i < objc; ++i) atoms[size_t(argc + i) + kSetattrHead] = objv[i];
    return jpatchercontroller_setattr(controller, gensym("setattr"), t_atom_long(atoms.size()), atoms.data());
}

// Spreads a dictionary over several attributes, one for each key: attribute "color" with key
// "angle" sets "color_angle". Every key goes through its own setattr message, and a key that fails
// does not stop the others or change the result.
t_max_err jpatchercontroller_setattrfromdictionary(t_object *controller, t_symbol *attr, t_dictionary *d, void *,
                                                   t_atom_long objc, t_atom *objv) {
    if (!attr || !d) return KERNEL_ERR_GENERIC;
    t_atom_long nkeys = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &nkeys, &keys) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    for (t_atom_long i = 0; i < nkeys; ++i) {
        t_atom_long n = 0;
        t_atom *values = nullptr;
        // The atoms returned here stay the dictionary's own and are not freed, unlike the key
        // array, which is released after the loop.
        if (dictionary_getatoms(d, keys[i], &n, &values) != KERNEL_ERR_NONE) continue;
        const std::string name = std::string(attr->s_name) + "_" + keys[i]->s_name;
        // Mark 0 rather than -1: the value now counts as the target's own and not as one from its
        // style.
        jpatchercontroller_setattrforobjects(controller, objc, objv, gensym(name.c_str()), 0, n, values);
    }
    dictionary_freekeys(d, nkeys, keys);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_recordpatcherattr(t_object *controller, t_atom_long intoDo, t_symbol *attr) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    t_undoable_command *command = jpatchercontroller_opencommand(c);
    if (!command || !attr || !c->patcher) return KERNEL_ERR_GENERIC;
    t_invocation *x = patcherattrRecord(c, attr);
    // An attribute that cannot be read leaves nothing to record, which is not treated as an error.
    if (!x) return KERNEL_ERR_NONE;
    t_linklist *list = intoDo ? command->dolist : command->undolist;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i) {
        t_invocation *old = invocation_cast(linklist_getindex(list, i));
        if (!old || old->selector != x->selector || old->argc < 1 || symbolOf(old->argv) != attr) continue;
        // In the do list the existing record takes over the new value and keeps its place, and the
        // old contents are freed with x. In the undo list x is simply dropped. Changing 1 to 2 and
        // then to 3 in one transaction thus leaves undo at 1 and redo at 3.
        if (intoDo) invocation_swapcontents(old, x);
        object_free(x);
        return KERNEL_ERR_NONE;
    }
    addRecord(command, list, x);
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->patcher || argc < 2 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *attr = symbolOf(argv);
    // No targets follow the values in this message, so the count can be trimmed to the atoms
    // present. It may be zero.
    const t_atom_long n = valueCount(argv + 1, argc - 2);
    const bool recording = jpatchercontroller_recording(c);
    if (recording) {
        jpatchercontroller_begintransaction_tr(controller, "patcherattrchange");
        jpatchercontroller_recordpatcherattr(controller, 0, attr);
    }
    object_attr_setvalueof(c->patcher, attr, n, argv + 2);
    if (recording) {
        jpatchercontroller_recordpatcherattr(controller, 1, attr);
        jpatchercontroller_endtransaction(controller);
    }
    return KERNEL_ERR_NONE;
}

t_max_err jpatchercontroller_setpatcherattrvalue(t_object *controller, t_symbol *attr, t_atom_long argc,
                                                 t_atom *argv) {
    if (!attr || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    t_atom_long cn = 0;
    t_atom *copy = nullptr;
    // Objects among the values are cloned, so releasing the message's objects after the call does
    // not touch the caller's.
    if (argc > 0) cloneatoms(argc, argv, &cn, &copy);
    std::vector<t_atom> atoms(size_t(cn) + 2);
    atom_setsym(&atoms[0], attr);
    atom_setlong(&atoms[1], cn);
    for (t_atom_long i = 0; i < cn; ++i) atoms[size_t(i) + 2] = copy[i];
    // Frees only the array. Its objects are now reached through the message atoms and must last
    // until the call below has returned.
    sysmem_freeptr(copy);
    const t_max_err err =
        jpatchercontroller_setpatcherattr(controller, gensym("setpatcherattr"), t_atom_long(atoms.size()), atoms.data());
    // The copies' objects are the message's own, as a recorded copy's are.
    for (t_atom_long i = 0; i < cn; ++i)
        if (atoms[size_t(i) + 2].a_type == ATOMTYPE_OBJ && atoms[size_t(i) + 2].a_w.w_obj)
            object_free(atoms[size_t(i) + 2].a_w.w_obj);
    return err;
}

t_max_err jpatchercontroller_setglobalattr(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!jpatchercontroller_cast(controller) || argc < 3 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *name = symbolOf(argv);
    t_symbol *attr = symbolOf(argv + 1);
    const t_atom_long n = atom_getlong(argv + 2);
    // The symbol's s_thing is the object bound to that name, and a name with nothing bound to it
    // is an error. A negative count is refused, whereas one that is too large is trimmed below: 5
    // atoms with a count of 4 give 2 values.
    if (n < 0 || !name || !*name->s_name || !attr || !*attr->s_name || !name->s_thing) return KERNEL_ERR_GENERIC;
    // Not an undoable step: the transaction ends empty and is dropped, so
    // the redo stack stays as it was.
    jpatchercontroller_begintransaction(controller, "setglobalattr");
    object_attr_setvalueof(name->s_thing, attr, valueCount(argv + 2, argc - 3), argv + 3);
    jpatchercontroller_endtransaction(controller);
    return KERNEL_ERR_NONE;
}

// Expects the parameter's long name, the attribute, a value count and the values. The parameter is
// looked up before a transaction is opened, so an unknown name fails without starting one.
t_max_err jpatchercontroller_setparameterattr(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 3 || !argv) return KERNEL_ERR_GENERIC;
    t_symbol *name = symbolOf(argv);
    t_symbol *attr = symbolOf(argv + 1);
    t_object *parameter = parameterNamed(c, name);
    if (!parameter || !attr) return KERNEL_ERR_GENERIC;
    const t_atom_long n = valueCount(argv + 2, argc - 3);
    const bool recording = jpatchercontroller_recording(c);
    std::vector<t_atom> old;
    if (recording) {
        jpatchercontroller_begintransaction_tr(controller, "parameterattrchange");
        // Has to be read before the set below, because the undo record is only built afterwards.
        valueNow(parameter, attr, old);
    }
    object_attr_setvalueof(parameter, attr, n, argv + 3);
    if (t_undoable_command *command = recording ? jpatchercontroller_opencommand(c) : nullptr) {
        std::vector<t_atom> undo(3);
        // The name is read after the change, because undo must find the parameter under the name
        // it has by then. If the long name itself goes from "gain" to "level", the undo record is
        // addressed to "level" and carries "gain", while the do record is addressed to "gain", the
        // name that holds again after an undo.
        atom_setsym(&undo[0], object_attr_getsym(parameter, gensym("parameter_longname")));
        atom_setsym(&undo[1], attr);
        atom_setlong(&undo[2], t_atom_long(old.size()));
        undo.insert(undo.end(), old.begin(), old.end());
        addRecord(command, command->undolist,
                  invocation_cast(invocation_new(controller, gensym("setparameterattr"), t_atom_long(undo.size()),
                                                 undo.data())));
        t_atom_long dn = 0;
        t_atom *again = nullptr;
        // The do record is a clone of the whole message, unlike in setattr, where the value is
        // read back from the target.
        cloneatoms(argc, argv, &dn, &again);
        addRecord(command, command->dolist,
                  invocation_cast(invocation_new(controller, gensym("setparameterattr"), dn, again)));
        sysmem_freeptr(again);
    }
    if (recording) jpatchercontroller_endtransaction(controller);
    return KERNEL_ERR_NONE;
}

// Packs the values into the message form and hands it to the other overload. With no values the
// message still has the 3 atoms that one requires.
t_max_err jpatchercontroller_setparameterattr(t_object *controller, t_symbol *name, t_symbol *attr,
                                              t_atom_long argc, t_atom *argv) {
    if (!name || !attr || argc < 0 || (argc > 0 && !argv)) return KERNEL_ERR_GENERIC;
    std::vector<t_atom> atoms(size_t(argc) + 3);
    atom_setsym(&atoms[0], name);
    atom_setsym(&atoms[1], attr);
    atom_setlong(&atoms[2], argc);
    for (t_atom_long i = 0; i < argc; ++i) atoms[size_t(i) + 3] = argv[i];
    return jpatchercontroller_setparameterattr(controller, gensym("setparameterattr"), t_atom_long(atoms.size()),
                                               atoms.data());
}

// The atoms of these messages are all targets; the attribute and its value come from the table.
// "hide" with two boxes becomes a setattr of "hidden" to 1 on both.
t_max_err jpatchercontroller_visibility(t_object *controller, t_symbol *s, t_atom_long argc, t_atom *argv) {
    struct Row {
        const char *message, *attr;
        t_atom_long value;
    };
    static const Row rows[] = {{"hide", "hidden", 1},
                               {"show", "hidden", 0},
                               {"ignoreclick", "ignoreclick", 1},
                               {"respondtoclick", "ignoreclick", 0},
                               {"addtopresentation", "presentation", 1},
                               {"removefrompresentation", "presentation", 0}};
    const Row *row = nullptr;
    for (const Row &r : rows)
        if (s == gensym(r.message)) row = &r;
    if (!row || !jpatchercontroller_cast(controller)) return KERNEL_ERR_GENERIC;
    // Opened around the setattr below, which begins one of its own when recording, so that the
    // step is begun under the message the user sent. From here on there is no early return: the
    // result is held until the transaction has ended, even when no targets were given and the call
    // fails.
    jpatchercontroller_begintransaction_command(controller, s);
    t_atom value;
    atom_setlong(&value, row->value);
    const t_max_err result =
        jpatchercontroller_setattrforobjects(controller, argc, argv, gensym(row->attr), -1, 1, &value);
    jpatchercontroller_endtransaction(controller);
    return result;
}

t_max_err jpatchercontroller_dependency(t_object *, t_symbol *, t_atom_long, t_atom *) {
    // A patcher's dependencies are its project's to keep; the history has
    // nothing to do with them.
    return KERNEL_ERR_GENERIC;
}
