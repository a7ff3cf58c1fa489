// Snapshot edits as steps of the patcher's history: adding, replacing,
// deleting, moving and renaming a snapshot of an owner's list, and switching
// the owner's automatic snapshot saving. Each message names the owner by a
// reference dictionary, records its reversal and repetition, ends its step
// (category "snapshotlist", so the snapshot window can offer undo for its
// own edits), and then asks the list to make the change.
#include <vector>

#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "editing/snapshot_list.h"
#include "editing/undoable_command.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using tessel::editing::addRecord;
using tessel::editing::objectOf;

namespace {

// The empty symbol stands for "no id" or "no name" throughout, so the handlers below can pass the
// result on and read its s_name without a null test.
t_symbol *empty() { return gensym(""); }

// An id atom: a symbol, a string read as a symbol, anything else empty.
t_symbol *idOf(const t_atom *a) {
    // The null test comes first because a_type is read right after it. An atom holding a number,
    // or an object of a class other than "string", also ends as the empty symbol rather than as an
    // error, so a handler goes on with an empty id.
    if (!a) return empty();
    if (a->a_type == ATOMTYPE_SYM && a->a_w.w_sym) return a->a_w.w_sym;
    // String objects are turned into symbols because ids are passed and compared as symbols;
    // gensym gives one pointer per text, so the same id sent either way becomes the same symbol.
    if (a->a_type == ATOMTYPE_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == gensym("string"))
        return gensym(atom_getsym(a)->s_name);
    return empty();
}

// The class name is checked before the cast, since an object atom can hold an object of another
// class. Null covers both "no object" and "another kind of object". The result is the atom's own
// object, not a copy.
t_dictionary *dictionaryOf(const t_atom *a) {
    t_object *o = objectOf(a);
    return o && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// What a message works on. The list is looked up only after the controller and the owner were
// found, so a handler that has tested list may use c and owner without testing them too.
struct Edit {
    t_jpatchercontroller *c = nullptr;
    t_object *owner = nullptr;
    t_snapshotlist *list = nullptr;
};

// Turns the first atom into an owner and its list. On a missing controller, no atoms, or a first
// atom that is not an object, the Edit comes back with list null and the handler leaves without
// recording or changing anything. The handlers check their own argument counts afterwards, before
// they read further atoms.
Edit resolve(t_object *controller, t_atom_long argc, t_atom *argv) {
    Edit e;
    e.c = jpatchercontroller_cast(controller);
    if (!e.c || argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ) return e;
    e.owner = static_cast<t_object *>(jpatcher_resolveref(e.c->patcher, argv[0].a_w.w_obj));
    if (e.owner == argv[0].a_w.w_obj && dictionaryOf(&argv[0])) e.owner = nullptr; // a reference naming nothing
    if (e.owner) e.list = snapshotlist_cast(object_method(e.owner, gensym("snapshotlist")));
    return e;
}

// A record of one of the controller's snapshot messages: a new reference
// to the owner, then the atoms (the record takes over their objects).
t_invocation *record(const Edit &e, const char *selector, std::vector<t_atom> atoms) {
    // Each record gets a reference of its own instead of the caller's, because sendForm frees the
    // one it sent while the record stays in the history. The reference goes in front of the atoms,
    // which puts it at argv[0], where resolve looks for it on replay.
    t_atom ref;
    atom_setobj(&ref, jpatcher_makeref(e.c->patcher, e.owner));
    atoms.insert(atoms.begin(), ref);
    return invocation_cast(invocation_new(&e.c->ob, gensym(selector), t_atom_long(atoms.size()), atoms.data()));
}

t_atom symAtom(t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s ? s : empty());
    return a;
}
// Positions travel as integer atoms, the form the handlers read back with atom_getlong when a
// record is replayed.
t_atom longAtom(t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
// History holds clones, so later changes to the live container cannot alter what undo or redo puts
// back. Compare objAtom, which passes the caller's dictionary itself.
t_atom copyAtom(t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d ? dictionary_clone(d) : nullptr);
    return a;
}

// Opens (or joins) the step, files the two records, ends the step.
t_max_err recordStep(const Edit &e, const char *key, t_invocation *redo, t_invocation *undo) {
    // The transaction has to be begun before the open command is asked for, and both records must
    // be filed before it ends. Either record may be null, as when a delete or replace finds no old
    // container to restore.
    jpatchercontroller_begintransaction_tr(&e.c->ob, key);
    t_undoable_command *command = jpatchercontroller_opencommand(e.c);
    // A category is set on the whole command, so when this joins a step already open, that step
    // takes the category as well.
    if (command) command->category = gensym("snapshotlist");
    addRecord(command, command ? command->dolist : nullptr, redo);
    addRecord(command, command ? command->undolist : nullptr, undo);
    return jpatchercontroller_endtransaction(&e.c->ob);
}

// The atoms of a function form: a reference to the owner first; the
// reference is freed after the message ran.
template <typename... Atoms>
t_max_err sendForm(t_object *controller, t_object *owner, t_max_err (*handler)(t_object *, t_symbol *, t_atom_long, t_atom *),
                   const char *selector, Atoms... rest) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    // A missing controller or owner counts as nothing to do, not as a failure: the caller gets
    // KERNEL_ERR_NONE and no message is run.
    if (!c || !owner) return KERNEL_ERR_NONE;
    t_dictionary *ref = jpatcher_makeref(c->patcher, owner);
    if (!ref) return KERNEL_ERR_NONE;
    t_atom atoms[1 + sizeof...(rest)];
    atom_setobj(&atoms[0], ref);
    // The atoms after the reference are gathered in an array first so that they can be copied by
    // index; with a reference, an id and a position, the handler sees argc 3. At least one further
    // atom is needed, since an array cannot have zero elements.
    t_atom more[] = {rest...};
    for (size_t i = 0; i < sizeof...(rest); ++i) atoms[i + 1] = more[i];
    t_max_err result = handler(controller, gensym(selector), t_atom_long(1 + sizeof...(rest)), atoms);
    object_free(ref);
    return result;
}

// Lends the dictionary without cloning it. The handler that receives it makes clones for its
// records and hands this very pointer to the list.
t_atom objAtom(t_dictionary *d) {
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

} // namespace

t_max_err jpatchercontroller_namesnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    Edit e = resolve(controller, argc, argv);
    // Four atoms are needed: reference, id, old name, new name. The old name is taken from the
    // message, not asked from the list, so a caller passing a wrong one gets an undo that restores
    // that wrong name.
    if (!e.list || argc < 4) return KERNEL_ERR_NONE;
    t_symbol *id = idOf(&argv[1]), *oldName = idOf(&argv[2]), *newName = idOf(&argv[3]);
    t_max_err result = KERNEL_ERR_NONE;
    // Redo and undo are the same message with the two names exchanged. For a rename from "A" to
    // "B", redo carries (id, A, B) and undo (id, B, A), so replaying either one has its target
    // name in the last atom.
    if (jpatchercontroller_recording(e.c))
        result = recordStep(e, "snapshotname", record(e, "namesnapshot", {symAtom(id), symAtom(oldName), symAtom(newName)}),
                            record(e, "namesnapshot", {symAtom(id), symAtom(newName), symAtom(oldName)}));
    // The rename runs whether or not a step was recorded, which is what lets a replayed record
    // make the change without filing another. The returned error is that of the recording alone.
    snapshotlist_namecontainer(e.list, id, newName);
    return result;
}

t_max_err jpatchercontroller_movesnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    Edit e = resolve(controller, argc, argv);
    if (!e.list || argc < 3) return KERNEL_ERR_NONE;
    t_symbol *id = idOf(&argv[1]);
    const t_atom_long to = atom_getlong(&argv[2]);
    t_max_err result = KERNEL_ERR_NONE;
    if (jpatchercontroller_recording(e.c)) {
        // The old position has to be read before the move below; afterwards the list would answer
        // with the new one. Moving a snapshot from 4 to 1 records redo (id, 1) and undo (id, 4).
        const t_atom_long from = snapshotlist_getcontainerposition(e.list, id);
        result = recordStep(e, "snapshotmove", record(e, "movesnapshot", {symAtom(id), longAtom(to)}),
                            record(e, "movesnapshot", {symAtom(id), longAtom(from)}));
    }
    snapshotlist_movecontainer(e.list, id, to);
    return result;
}

t_max_err jpatchercontroller_deletesnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    Edit e = resolve(controller, argc, argv);
    if (!e.list || argc < 3) return KERNEL_ERR_NONE;
    t_symbol *id = idOf(&argv[1]);
    // The position serves only the two records. The deletion itself goes by id, so this value
    // decides where undo inserts the snapshot again, not which one is removed.
    const t_atom_long position = atom_getlong(&argv[2]);
    t_max_err result = KERNEL_ERR_NONE;
    if (jpatchercontroller_recording(e.c)) {
        // The container is fetched and cloned into the undo record before the list deletes it, as
        // nothing would be left to restore later. If the id is unknown there is no undo record,
        // but the redo record is still filed.
        t_dictionary *old = snapshotlist_getcontainerbyid(e.list, id);
        result = recordStep(e, "deletesnapshot", record(e, "deletesnapshot", {symAtom(id), longAtom(position)}),
                            old ? record(e, "addsnapshot", {copyAtom(old), longAtom(position)}) : nullptr);
    }
    snapshotlist_deletecontainerandfile(e.list, id);
    return result;
}

t_max_err jpatchercontroller_addsnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    Edit e = resolve(controller, argc, argv);
    t_dictionary *container = argc >= 2 ? dictionaryOf(&argv[1]) : nullptr;
    // The container must be a dictionary; a message with another kind of object, or without a
    // position, leaves the list and the history untouched.
    if (!e.list || argc < 3 || !container) return KERNEL_ERR_NONE;
    const t_atom_long position = atom_getlong(&argv[2]);
    const bool recording = jpatchercontroller_recording(e.c);
    t_max_err result = KERNEL_ERR_NONE;
    if (recording) {
        // The id is asked for before the insertion because the undo record names the snapshot by
        // it. Undo then deletes by that id, and its position is carried along so that the message
        // has its three atoms.
        t_symbol *id = snapshotlist_getcontainerid(e.list, container);
        result = recordStep(e, "snapshot", record(e, "addsnapshot", {copyAtom(container), longAtom(position)}),
                            record(e, "deletesnapshot", {symAtom(id), longAtom(position)}));
    }
    // A snapshot put back by undo or redo gets its file again when it lost it.
    snapshotlist_insertcontainer(e.list, container, position, recording ? 0 : 1);
    return result;
}

t_max_err jpatchercontroller_replacesnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    Edit e = resolve(controller, argc, argv);
    t_dictionary *container = argc >= 3 ? dictionaryOf(&argv[2]) : nullptr;
    if (!e.list || !container) return KERNEL_ERR_NONE;
    t_symbol *id = idOf(&argv[1]);
    t_max_err result = KERNEL_ERR_NONE;
    if (jpatchercontroller_recording(e.c)) {
        // Both ids matter: redo looks for the old id, but after the replacement the entry is found
        // under the new container's id. Replacing X by Y records redo (X, copy of Y) and undo (Y,
        // copy of old X). Both are read before the list changes.
        t_symbol *newId = snapshotlist_getcontainerid(e.list, container);
        t_dictionary *old = snapshotlist_getcontainerbyid(e.list, id);
        result = recordStep(e, "snapshot", record(e, "replacesnapshot", {symAtom(id), copyAtom(container)}),
                            old ? record(e, "replacesnapshot", {symAtom(newId), copyAtom(old)}) : nullptr);
    }
    snapshotlist_replacecontainer(e.list, id, container);
    return result;
}

t_max_err jpatchercontroller_autosavesnapshot(t_object *controller, t_symbol *, t_atom_long argc, t_atom *argv) {
    // The message does not go through resolve, because the setting is an attribute of the owner
    // and no snapshot list is needed for it.
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || argc < 2 || !argv) return KERNEL_ERR_NONE;
    t_object *owner = argv[0].a_type == ATOMTYPE_OBJ
                          ? static_cast<t_object *>(jpatcher_resolveref(c->patcher, argv[0].a_w.w_obj))
                          : nullptr;
    if (owner == argv[0].a_w.w_obj && dictionaryOf(&argv[0])) owner = nullptr;
    const t_atom_long flag = atom_getlong(&argv[1]);
    const bool recording = jpatchercontroller_recording(c);
    t_atom target;
    atom_setobj(&target, owner);
    if (recording) {
        // Unlike the list edits, the step stays open across the change: the attribute is recorded
        // once before and once after it is set, so the transaction can end only after the second
        // recording.
        jpatchercontroller_begintransaction_tr(controller, "autosavesnapshot");
        if (t_undoable_command *command = jpatchercontroller_opencommand(c)) command->category = gensym("snapshotlist");
        if (owner) jpatchercontroller_recordattrs(controller, 0, 1, &target, gensym("autosave"));
    }
    // The attribute is set outside the recording branches, so it also changes when nothing is
    // being recorded.
    if (owner) object_attr_setlong(owner, gensym("autosave"), flag);
    if (recording) {
        if (owner) jpatchercontroller_recordattrs(controller, 1, 1, &target, gensym("autosave"));
        jpatchercontroller_endtransaction(controller);
    }
    return KERNEL_ERR_NONE;
}

// ---- the function forms ----

t_max_err jpatchercontroller_namesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_symbol *oldname,
                                          t_symbol *newname) {
    // The handler shares its name with this function; sendForm's parameter type picks the overload
    // taking a symbol, a count and atoms. The other function forms rely on the same rule.
    return sendForm(controller, owner, jpatchercontroller_namesnapshot, "namesnapshot", symAtom(id), symAtom(oldname),
                    symAtom(newname));
}

t_max_err jpatchercontroller_movesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_atom_long position) {
    return sendForm(controller, owner, jpatchercontroller_movesnapshot, "movesnapshot", symAtom(id), longAtom(position));
}

t_max_err jpatchercontroller_deletesnapshot(t_object *controller, t_object *owner, t_symbol *id, t_atom_long position) {
    return sendForm(controller, owner, jpatchercontroller_deletesnapshot, "deletesnapshot", symAtom(id),
                    longAtom(position));
}

t_max_err jpatchercontroller_addsnapshot(t_object *controller, t_object *owner, t_dictionary *snapshot,
                                         t_atom_long position) {
    return sendForm(controller, owner, jpatchercontroller_addsnapshot, "addsnapshot", objAtom(snapshot),
                    longAtom(position));
}

t_max_err jpatchercontroller_replacesnapshot(t_object *controller, t_object *owner, t_symbol *id,
                                             t_dictionary *snapshot) {
    return sendForm(controller, owner, jpatchercontroller_replacesnapshot, "replacesnapshot", symAtom(id),
                    objAtom(snapshot));
}

t_max_err jpatchercontroller_autosavesnapshot(t_object *controller, t_object *owner, t_atom_long flag) {
    // The flag is narrowed to one signed byte before it is sent: 1 stays 1, 256 becomes 0 and 255
    // becomes -1.
    return sendForm(controller, owner, jpatchercontroller_autosavesnapshot, "autosavesnapshot",
                    longAtom(static_cast<signed char>(flag & 0xff)));
}

t_atom_long jpatchercontroller_removedependency(t_object *, t_atom_long) { return -1; }
