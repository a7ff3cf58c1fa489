// What a snapshot owner answers once its list is set up: the attributes
// `autosave` and `snapshotvalid`, and the messages that take, add, restore,
// delete, rename, move and embed snapshots and query the list. A change
// made while the owner's user interface handles a snapshot command (an
// event context of kind 2, variant 772, naming the owner) goes through the
// editing controller of the owner's patcher and can be undone; any other
// changes the list directly.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <algorithm>

#include "editing/controller_edits.h"
#include "editing/snapshot_file.h"
#include "editing/snapshot_list.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/event_context.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_methods.h"
#include "tessel/patcher/accessors.h"

using tessel::editing::snapshotDictionaryEntry;

namespace {

// The variant with which the snapshot sidebar and menu mark their commands.
constexpr int32_t kSnapshotCommandVariant = 772;

// Stands in for a missing name or ID, so that callers can compare or pass on a symbol without a
// null check.
t_symbol *empty() { return gensym(""); }

t_snapshotlist *listOf(t_object *owner) { return snapshotlist_of(owner); }

// Containers are addressed by their "ID" and not by position, because an index shifts as soon as
// another snapshot is inserted, moved or deleted. A null container, or one without a readable ID,
// gives the empty symbol and never null.
t_symbol *idOf(t_dictionary *container) {
    t_symbol *id = nullptr;
    if (!container || dictionary_getsym(container, gensym("ID"), &id) != KERNEL_ERR_NONE || !id) return empty();
    return id;
}

// Carries an integer through the pointer that an untyped method returns or takes:
// getnumsnapshotsMessage answers a count of 3 as the pointer value 3, and nameInUse casts it back
// the same way. The result must never be dereferenced.
void *asResult(t_atom_long v) { return reinterpret_cast<void *>(intptr_t(v)); }

// ---- the attributes ----

t_max_err oneFlag(t_atom_long *ac, t_atom **av, t_atom_long value) {
    // Follows the getter convention for attribute values: a caller that brings its own atom
    // (non-zero count and non-null pointer) gets it filled in place, any other gets a newly
    // allocated one that it has to free, as resetBox does with the values it reads.
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (!*ac || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            // The count is already 0 here, so a caller that ignores the error code still reads no
            // atoms through the null pointer.
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, value);
    return KERNEL_ERR_NONE;
}

t_max_err autosaveGet(t_object *owner, t_object *, t_atom_long *ac, t_atom **av) {
    t_snapshotlist *x = listOf(owner);
    return oneFlag(ac, av, x ? x->autosave : 0);
}

t_max_err validGet(t_object *owner, t_object *, t_atom_long *ac, t_atom **av) {
    t_snapshotlist *x = listOf(owner);
    // An owner without a list reads as valid, which is also the default that
    // snapshotlist_installcommands gives the attribute.
    return oneFlag(ac, av, x ? x->snapshotvalid : 1);
}

t_max_err autosaveSet(t_object *owner, t_object *, t_atom_long ac, t_atom *av) {
    t_snapshotlist *x = listOf(owner);
    // Any non-zero number is stored as 1, so the field only ever receives 0 or 1 here. A value
    // that is not exactly one atom changes nothing, yet the setter still reports success.
    if (x && ac == 1 && av) x->autosave = atom_getlong(av) ? 1 : 0;
    return KERNEL_ERR_NONE;
}

t_max_err validSet(t_object *owner, t_object *, t_atom_long ac, t_atom *av) {
    t_snapshotlist *x = listOf(owner);
    if (x && ac == 1 && av) x->snapshotvalid = atom_getlong(av) ? 1 : 0;
    return KERNEL_ERR_NONE;
}

void addFlagAttribute(t_object *owner, const char *name, method get, method set) {
    // An attribute that is already there is kept, so setting up the same owner twice neither
    // replaces it nor adds a second one.
    if (object_attr_get(owner, gensym(name))) return;
    t_object *a = attribute_new(name, gensym("char"), 0, get, set);
    if (!a) return;
    // Once added, the attribute belongs to the owner; only when adding fails is it still ours to
    // free.
    if (object_addattr(owner, a) != KERNEL_ERR_NONE) object_free(a);
}

// The attribute parser splits its text at spaces. The quotes keep a label such as Autosave
// snapshot one symbol instead of two, and a translated label may hold spaces as well.
std::string quoted(t_symbol *s) { return "\"" + std::string(s->s_name) + "\""; }

// The names every set-up installs, for the reference pages.
const std::set<t_symbol *> &snapshotNames() {
    // Built once, on first use, and then shared. Symbols are unique per text, so the set compares
    // pointers, and a name looked up in it must come from gensym.
    static const std::set<t_symbol *> names = [] {
        std::set<t_symbol *> t;
        for (const char *n : {"autosave", "snapshotvalid", "snapshot", "restore", "addsnapshot", "deletesnapshot",
                              "setsnapshotname", "movesnapshot", "setembedsnapshot"})
            t.insert(gensym(n));
        return t;
    }();
    return names;
}

// ---- the arguments of "snapshot" and "addsnapshot" ----

struct TakeArgs {
    t_symbol *path = nullptr;
    // Kept apart from the index because 0 is a valid position: without the flag, "no index given"
    // and "the first snapshot" would look the same.
    bool hasIndex = false;
    t_atom_long index = 0;
    t_symbol *name = nullptr;
};

TakeArgs takeArgs(t_atom_long argc, t_atom *argv) {
    TakeArgs t;
    // Each is skipped when its atom is of another kind.
    t_atom_long i = 0;
    if (!argv) return t;
    if (i < argc && argv[i].a_type == ATOMTYPE_SYM) t.path = argv[i++].a_w.w_sym;
    if (i < argc && argv[i].a_type == ATOMTYPE_LONG) {
        t.hasIndex = true;
        t.index = argv[i++].a_w.w_long;
    }
    if (i < argc && argv[argc - 1].a_type == ATOMTYPE_SYM) t.name = argv[argc - 1].a_w.w_sym;
    return t;
}

// ---- replacing and inserting ----

// Puts the snapshot's file on disk when it is a file snapshot whose file
// is missing; a snapshot whose file cannot be written stays embedded.
void ensureFile(t_dictionary *snapshot) {
    if (!snapshot || snapshot_getembed(snapshot)) return;
    // With null outputs the lookup only tells whether the file can be found.
    if (snapshot_locatefile(snapshot, nullptr, nullptr) == KERNEL_ERR_NONE) return;
    if (snapshot_writefile(snapshot) != KERNEL_ERR_NONE) dictionary_appendlong(snapshot, gensym("embed"), 1);
}

// Turns the writer's state into a list container. The file reference has to be prepared before the
// dictionary is made from the writer, and the file must be dealt with before wrapping, because
// ensureFile may still mark the snapshot as embedded. Returns null when no dictionary results;
// otherwise the caller frees the container, as both callers below do.
t_dictionary *containerFrom(t_snapshotwriter *w) {
    snapshotwriter_preparefile(w);
    t_dictionary *made = nullptr;
    snapshotwriter_todictionary(w, &made);
    if (!made) return nullptr;
    ensureFile(made);
    return snapshot_new(made);
}

// Swaps the container at the index for a new one under the old one's ID, through the controller
// when the change is to be undoable and directly in the list otherwise. The current index is left
// alone.
void replaceAt(t_snapshotlist *x, t_snapshotwriter *w, t_atom_long index, t_object *controller) {
    t_dictionary *entry = snapshotlist_entry(x, index);
    t_symbol *id = idOf(entry);
    if (t_dictionary *s = snapshot_contents(entry)) {
        // A replaced snapshot keeps its file and its embedding.
        snapshotwriter_copyfileref(w, s);
        w->embed = snapshot_getembed(s);
    }
    // The file reference and the embed flag must be on the writer by now: containerFrom builds the
    // dictionary from them, and the flag decides whether a file is needed at all.
    t_dictionary *c = containerFrom(w);
    if (!c) return;
    if (controller) jpatchercontroller_replacesnapshot(controller, x->owner, id, c);
    else snapshotlist_replacecontainer(x, id, c);
    object_free(c);
}

// Adds a new container at the index and makes it the current one. A new snapshot starts out as a
// file snapshot whatever the writer was created with; it ends up embedded only if its file cannot
// be written. When no container can be made, the list and the current index stay as they were.
void insertAt(t_snapshotlist *x, t_snapshotwriter *w, t_atom_long index, t_object *controller) {
    w->embed = 0;
    t_dictionary *c = containerFrom(w);
    if (!c) return;
    if (controller) jpatchercontroller_addsnapshot(controller, x->owner, c, index);
    else snapshotlist_insertcontainer(x, c, index, 0);
    object_free(c);
    x->current = index;
}

// ---- the messages ----

void deferToMain(t_object *owner, method fn, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // The deferred functions take a 16-bit argument count where the messages take t_atom_long,
    // which is why each message has a small adapter below. The adapter calls the message again,
    // and this time its thread check passes.
    defer_low(owner, fn, s, int16_t(argc), argv);
}

void snapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv);
void addsnapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv);
void restoreMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv);
void deletesnapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv);

void deferredSnapshot(t_object *o, t_symbol *s, int16_t ac, t_atom *av) { snapshotMessage(o, s, ac, av); }
void deferredAdd(t_object *o, t_symbol *s, int16_t ac, t_atom *av) { addsnapshotMessage(o, s, ac, av); }
void deferredRestore(t_object *o, t_symbol *s, int16_t ac, t_atom *av) { restoreMessage(o, s, ac, av); }
void deferredDelete(t_object *o, t_symbol *s, int16_t ac, t_atom *av) { deletesnapshotMessage(o, s, ac, av); }

void snapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!systhread_ismainthread()) return deferToMain(owner, reinterpret_cast<method>(deferredSnapshot), s, argc, argv);
    t_snapshotlist *x = listOf(owner);
    if (!x) return;
    TakeArgs t = takeArgs(argc, argv);
    // Without an index the current snapshot is taken again. With 3 snapshots, index 1 replaces the
    // second, index 5 becomes 3 and appends, and a negative index, such as a current of -1 when
    // nothing is selected, becomes -1, which snapshotlist_takesnapshot also treats as appending.
    t_atom_long index = t.hasIndex ? t.index : x->current;
    const t_atom_long count = snapshotlist_count(x);
    bool replace = true;
    if (index >= count) {
        index = count;
        replace = false;
    } else if (index < 0) {
        index = -1;
        replace = false;
    }
    snapshotlist_takesnapshot(x, index, t.name, replace ? 1 : 0, 0, t.path);
    snapshotlist_notify(x);
}

void addsnapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!systhread_ismainthread()) return deferToMain(owner, reinterpret_cast<method>(deferredAdd), s, argc, argv);
    t_snapshotlist *x = listOf(owner);
    if (!x) return;
    TakeArgs t = takeArgs(argc, argv);
    const t_atom_long count = snapshotlist_count(x);
    t_atom_long index = t.hasIndex ? t.index : count;
    // The count itself is a valid place and means the end. With 3 snapshots, 3 is kept, while 7
    // and -2 both become 3. Unlike "snapshot", this message never replaces an entry.
    if (index > count || index < 0) index = count;
    snapshotlist_takesnapshot(x, index, t.name, 0, 0, t.path);
    snapshotlist_notify(x);
}

void restoreMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!systhread_ismainthread()) return deferToMain(owner, reinterpret_cast<method>(deferredRestore), s, argc, argv);
    snapshotlist_restoresnapshot(listOf(owner), s, argc, argv);
}

void deletesnapshotMessage(t_object *owner, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (!systhread_ismainthread()) return deferToMain(owner, reinterpret_cast<method>(deferredDelete), s, argc, argv);
    t_snapshotlist *x = listOf(owner);
    // The index has to be given as an integer; a delete without one is ignored instead of falling
    // back to the current snapshot.
    if (!x || argc < 1 || !argv || argv[0].a_type != ATOMTYPE_LONG) return;
    const t_atom_long index = argv[0].a_w.w_long;
    const t_atom_long newCurrent = argc > 1 && argv[1].a_type == ATOMTYPE_LONG ? argv[1].a_w.w_long : -1;
    t_dictionary *entry = snapshotlist_entry(x, index);
    if (!entry) return;
    // In a snapshot command the deletion goes through the controller. The payload is filled into
    // the dictionary before the deletion is recorded, because a file snapshot's dictionary may
    // hold no more than a reference to its file. Outside such a command the container and its file
    // are removed directly.
    if (t_object *controller = snapshotlist_undoablecontext(x)) {
        // Whole, so that undo puts it back with its payload.
        snapshot_setembedmode(snapshot_contents(entry), 2);
        jpatchercontroller_deletesnapshot(controller, owner, idOf(entry), index);
    } else {
        snapshotlist_deletecontainerandfile(x, idOf(entry));
    }
    // Runs after the deletion, so the limit is the new count: deleting one of 3 snapshots with a
    // new current of 2 gives 1. The -1 that stands for a missing argument leaves the current index
    // as it is.
    if (newCurrent > 0) x->current = std::min(newCurrent, snapshotlist_count(x) - 1);
}

void *setsnapshotnameMessage(t_object *owner, t_atom_long index, t_symbol *name) {
    t_snapshotlist *x = listOf(owner);
    t_dictionary *entry = snapshotlist_entry(x, index);
    if (!entry) return nullptr;
    if (!name) name = empty();
    // The controller gets the old name along with the new one, so it has to be read from the entry
    // before the renaming.
    if (t_object *controller = snapshotlist_undoablecontext(x))
        jpatchercontroller_namesnapshot(controller, owner, idOf(entry), snapshot_getname(snapshot_contents(entry)),
                                        name);
    else snapshotlist_namecontainer(x, idOf(entry), name);
    return nullptr;
}

void *movesnapshotMessage(t_object *owner, t_atom_long from, t_atom_long to) {
    t_snapshotlist *x = listOf(owner);
    const t_atom_long count = snapshotlist_count(x);
    // The target may equal the count, while the source may not: with 4 snapshots, from runs from 0
    // to 3 and to from 0 to 4. A move onto itself returns early and so leaves no empty step in the
    // undo history.
    if (!x || from == to || from < 0 || from >= count || to < 0 || to > count) return nullptr;
    t_symbol *id = idOf(snapshotlist_entry(x, from));
    if (t_object *controller = snapshotlist_undoablecontext(x))
        jpatchercontroller_movesnapshot(controller, owner, id, to);
    else snapshotlist_movecontainer(x, id, to);
    return nullptr;
}

void *setembedsnapshotMessage(t_object *owner, t_atom_long index, t_atom_long flag) {
    t_snapshotlist *x = listOf(owner);
    // The flag and the mode run in opposite directions: a non-zero flag asks for mode 0, which
    // embeds, and a zero flag for mode 1, which moves the payload out to a file.
    if (t_dictionary *s = snapshot_contents(snapshotlist_entry(x, index))) snapshot_setembedmode(s, flag ? 0 : 1);
    snapshotlist_notify(x);
    return nullptr;
}

void *filetypeMessage(t_object *, int16_t *count, t_fourcc **types, char *flag) {
    // Each output is optional. The type list is allocated for the caller, zeroed with room for 32
    // entries, of which only the first is filled; its characters are packed with the first one in
    // the highest byte.
    if (types) {
        *types = reinterpret_cast<t_fourcc *>(sysmem_newptrclear(32 * sizeof(t_fourcc)));
        if (*types) (*types)[0] = t_fourcc('t') << 24 | t_fourcc('s') << 16 | t_fourcc('@') << 8 | t_fourcc('s');
    }
    if (count) *count = 1;
    if (flag) *flag = 1;
    return nullptr;
}

void *setcurrentsnapshotMessage(t_object *owner, t_atom_long index) {
    if (t_snapshotlist *x = listOf(owner)) x->current = index;
    return nullptr;
}

void *getcurrentsnapshotMessage(t_object *owner) {
    t_snapshotlist *x = listOf(owner);
    if (!x) return asResult(-1);
    // The file snapshots are updated before the answer is read, here and in the count and name
    // queries, so that the index belongs to the list as it stands after that update.
    snapshotlist_updatefilesnapshots(x);
    return asResult(x->current);
}

void *getnumsnapshotsMessage(t_object *owner) {
    t_snapshotlist *x = listOf(owner);
    if (!x) return asResult(0);
    snapshotlist_updatefilesnapshots(x);
    return asResult(snapshotlist_count(x));
}

void *restoreenabledMessage(t_object *owner) {
    t_snapshotlist *x = listOf(owner);
    // Restoring is offered only when the list has entries and one of them is current; an owner
    // without a list answers 0.
    return asResult(x && snapshotlist_count(x) > 0 && snapshotlist_hascurrent(x) ? 1 : 0);
}

void *getsnapshotnameMessage(t_object *owner, t_atom_long index) {
    t_snapshotlist *x = listOf(owner);
    if (!x) return empty();
    snapshotlist_updatefilesnapshots(x);
    t_dictionary *s = snapshot_contents(snapshotlist_entry(x, index));
    return s ? snapshot_getname(s) : empty();
}

void *getembedsnapshotMessage(t_object *owner, t_atom_long index) {
    t_dictionary *s = snapshot_contents(snapshotlist_entry(listOf(owner), index));
    return asResult(s ? snapshot_getembed(s) : 0);
}

void *snapshotsupportedMessage(t_object *) { return asResult(1); }

// Answers 0 when the snapshot's file was found and -1 when there is no such snapshot or no file.
// The outputs are to be used only after a 0.
void *getfileinfoMessage(t_object *owner, t_atom_long index, char *name, t_pathid *folder) {
    t_dictionary *s = snapshot_contents(snapshotlist_entry(listOf(owner), index));
    if (!s || snapshot_locatefile(s, name, folder) != KERNEL_ERR_NONE) return asResult(-1);
    return asResult(0);
}

void *applysnapshotMessage(t_object *owner, t_dictionary *d) {
    snapshotlist_applyvalue(listOf(owner), d);
    return nullptr;
}

void *snapshotlistMessage(t_object *owner) { return listOf(owner); }

void *proposenameMessage(t_object *owner, t_atom_long index) { return snapshotlist_proposename(owner, index); }

void *updatefilesnapshotsMessage(t_object *owner) {
    snapshotlist_updatefilesnapshots(listOf(owner));
    return nullptr;
}

void *devalidatesnapshotMessage(t_object *owner) {
    if (t_snapshotlist *x = listOf(owner)) snapshotlist_devalidate_snapshot(&x->ob);
    return nullptr;
}

// Asks through the owner's own messages instead of reading the list, so the names compared are
// those the owner reports. Comparing pointers is enough because symbols are unique per text.
bool nameInUse(t_object *owner, t_symbol *name) {
    auto count = t_atom_long(intptr_t(object_method(owner, gensym("getnumsnapshots"))));
    for (t_atom_long i = 0; i < count; ++i)
        if (static_cast<t_symbol *>(object_method(owner, gensym("getsnapshotname"), asResult(i))) == name) return true;
    return false;
}

// A trailing "[n]" of a name: its length and n, or 0 when there is none.
size_t trailingCounter(const std::string &name, t_atom_long *counter) {
    if (name.empty() || name.back() != ']') return 0;
    // A bracket that no digit follows is passed over: in "x[a][4]" the one at 1 is skipped and the
    // one at 4 matches, giving the counter 4 and the length 3. For "Pad[12]" the counter is 12 and
    // the length 4.
    for (size_t open = name.find('['); open != std::string::npos; open = name.find('[', open + 1)) {
        if (open + 1 >= name.size() || !std::isdigit(static_cast<unsigned char>(name[open + 1]))) continue;
        std::string inside = name.substr(open + 1, name.size() - open - 2);
        bool digits = !inside.empty();
        for (char ch : inside) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
        // Up to 18 digits always fit a 64-bit integer. A longer number is not read as a counter,
        // so the caller's counter keeps the value it had.
        if (!digits || inside.size() > 18) return 0;
        *counter = std::strtoll(inside.c_str(), nullptr, 10);
        return name.size() - open;
    }
    return 0;
}

} // namespace

// Decides for every change whether it can be undone: returns the editing controller when it can,
// and null when the list is to be changed directly. An owner that is itself a patcher uses its own
// controller; any other finds its patcher through the "#P" entry.
t_object *snapshotlist_undoablecontext(t_snapshotlist *x) {
    if (!x) return nullptr;
    bool inside = false;
    // The whole chain of enclosing contexts is searched, not only the innermost, so a command
    // still counts when handling it has opened further contexts. Kind, variant and owner must all
    // match in the same context; a command for another owner does not count.
    for (t_eventcontext *ec = eventcontext_get(); ec && !inside; ec = ec->previous)
        inside = ec->kind == EVENTCONTEXT_CLASS_UI && ec->variant == kSnapshotCommandVariant && ec->object == x->owner;
    if (!inside) return nullptr;
    t_object *patcher = nullptr;
    if (object_classname(x->owner) == gensym("jpatcher")) patcher = x->owner;
    else object_obex_lookup(x->owner, gensym("#P"), &patcher);
    return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

// Captures the owner's state into a writer and puts the result into the list, replacing or
// inserting. The steps depend on their order: the name is settled before the writer is made, the
// payload and any file reference are on it before the container is built, and the list is marked
// valid only afterwards.
t_max_err snapshotlist_takesnapshot(t_snapshotlist *x, t_atom_long index, t_symbol *name, char replace, char embed,
                                    t_symbol *path) {
    if (!x) return KERNEL_ERR_GENERIC;
    std::string file, folder;
    const bool withPath = path && *path->s_name;
    if (withPath) {
        // At most 512 characters of the path are used. It is split at its last slash: "sets/a.b.x"
        // gives the folder sets and the file a.b.x; without a slash the folder stays empty.
        std::string text(path->s_name, strnlen(path->s_name, 512));
        size_t slash = text.rfind('/');
        if (slash == std::string::npos) file = text;
        else {
            file = text.substr(slash + 1);
            folder = text.substr(0, slash);
        }
    }
    // Asked before anything is created or changed, so a refusal leaves the list as it was.
    if (!object_method(x->owner, gensym("cansnapshot"))) return KERNEL_ERR_GENERIC;
    // A missing name comes from the first source that has one: the file name without its last
    // extension when there is a path (a.b.x gives a.b, and .x stays whole), otherwise the snapshot
    // already at this index, and finally the owner's proposal. Retaking a snapshot therefore keeps
    // its name.
    if (!name || !*name->s_name) {
        name = nullptr;
        if (withPath) {
            size_t dot = file.rfind('.');
            name = gensym((dot == std::string::npos || dot == 0 ? file : file.substr(0, dot)).c_str());
        } else if (t_dictionary *s = snapshot_contents(snapshotlist_entry(x, index))) {
            name = snapshot_getname(s);
        }
        if (!name || !*name->s_name) name = static_cast<t_symbol *>(object_method(x->owner, gensym("snapshotname")));
    }
    t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
    t_dictionary *payload = nullptr;
    object_method(x->owner, gensym("createsnapshotpayload"), &type, &subtype, &origin, &payload);
    t_snapshotwriter *w = snapshotwriter_new(name, origin, type ? type->s_name : "", subtype ? subtype->s_name : "",
                                             embed);
    if (w) snapshotwriter_addpayload(w, payload);
    // Released before the writer is checked, so the payload does not leak when no writer could be
    // made.
    if (payload) object_free(payload);
    if (!w) return KERNEL_ERR_GENERIC;
    // A snapshot taken to a given path is always inserted, even when a replacement was asked for,
    // so the entry at the index keeps its own file.
    if (withPath) {
        snapshotwriter_setfileref(w, gensym(file.c_str()), gensym(folder.c_str()), -1);
        replace = 0;
    }
    t_object *controller = snapshotlist_undoablecontext(x);
    // A negative index means the end of the list. It is overwritten with the real position in the
    // same call, because the code below may store it as the current index.
    if (index < 0) insertAt(x, w, index = snapshotlist_count(x), controller);
    else if (replace) replaceAt(x, w, index, controller);
    else insertAt(x, w, index, controller);
    if (x->current < 0) x->current = index;
    snapshotlist_setvalid(x, 1);
    if (withPath) snapshotlist_forceupdatefilesnapshots(&x->ob);
    object_free(w);
    return KERNEL_ERR_NONE;
}

// Mode 0 embeds the snapshot, mode 1 moves its payload out to a file, and mode 2 fills in the
// payload but leaves the embed flag alone. Other modes change nothing.
void snapshot_setembedmode(t_dictionary *snapshot, int mode) {
    if (!snapshot) return;
    // Read before mode 0 overwrites the flag: it tells an already embedded snapshot, which needs
    // no filling in, from one that still has to be filled from its reader.
    const char was = snapshot_getembed(snapshot);
    auto fillIn = [snapshot] {
        t_snapshotreader *r = snapshotreader_from_dictionary(snapshot);
        if (!r) return;
        t_dictionary *payload = nullptr, *list = nullptr;
        if (snapshotreader_getpayload(r, &payload) == KERNEL_ERR_NONE && payload)
            dictionary_appenddictionary(snapshot, gensym("snapshot"), reinterpret_cast<t_object *>(payload));
        if (snapshotreader_getlist(r, &list) == KERNEL_ERR_NONE && list)
            dictionary_appenddictionary(snapshot, gensym("snapshotlist"), reinterpret_cast<t_object *>(list));
        object_free(r);
    };
    if (mode == 0) {
        dictionary_appendlong(snapshot, gensym("embed"), 1);
        if (!was) fillIn();
    } else if (mode == 1) {
        if (!was) return;
        // The file version is built as a separate dictionary, so if any step fails the snapshot
        // stays embedded with its payload untouched.
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(snapshot);
        if (!w) return;
        w->embed = 0;
        snapshotwriter_preparefile(w);
        t_dictionary *made = nullptr;
        snapshotwriter_todictionary(w, &made);
        object_free(w);
        if (!made) return;
        // The payload leaves the snapshot only once its file holds it.
        bool onDisk = snapshot_locatefile(made, nullptr, nullptr) == KERNEL_ERR_NONE ||
                      snapshot_writefile(made) == KERNEL_ERR_NONE;
        if (onDisk) {
            // Cloned because the reference belongs to the temporary dictionary, which is freed
            // below.
            if (t_dictionary *ref = snapshotDictionaryEntry(made, "fileref"))
                dictionary_appenddictionary(snapshot, gensym("fileref"),
                                            reinterpret_cast<t_object *>(dictionary_clone(ref)));
            dictionary_appendlong(snapshot, gensym("embed"), 0);
            dictionary_deleteentry(snapshot, gensym("snapshot"));
            dictionary_deleteentry(snapshot, gensym("snapshotlist"));
        }
        object_free(made);
    } else if (mode == 2) {
        fillIn();
    }
}

// With a negative index, offers the owner's default name as it is when nobody uses it yet. Every
// other proposal gets a counter, also for an existing snapshot whose name is to be varied. Without
// any name to start from the result is the empty symbol.
t_symbol *snapshotlist_proposename(t_object *owner, t_atom_long index) {
    if (!owner) return empty();
    t_symbol *name = nullptr;
    if (index < 0) {
        name = static_cast<t_symbol *>(object_method(owner, gensym("snapshotname")));
        if (name && *name->s_name && !nameInUse(owner, name)) return name;
    } else {
        name = static_cast<t_symbol *>(object_method(owner, gensym("getsnapshotname"), asResult(index)));
    }
    if (!name || !*name->s_name) return empty();
    std::string base = name->s_name;
    t_atom_long counter = 1;
    // Counting goes on from the name's own counter instead of nesting brackets. From "Pad[3]" the
    // base is Pad and the first candidate Pad[3]; if that is taken, Pad[4] follows. A plain "Pad"
    // starts at Pad[1].
    if (size_t cut = trailingCounter(base, &counter)) base.resize(base.size() - cut);
    for (;; ++counter) {
        t_symbol *candidate = gensym((base + "[" + std::to_string(counter) + "]").c_str());
        if (!nameInUse(owner, candidate)) return candidate;
    }
}

// Answers 1 for the listed messages too, not only for the two attributes. Queries such as
// "getsnapshotname" are installed but not listed, so they give 0.
t_atom_long snapshotlist_issnapshotattr(t_symbol *name) { return snapshotNames().count(name) ? 1 : 0; }

void snapshotlist_installcommands(t_object *owner) {
    if (!owner) return;
    snapshotNames();
    // The attributes have to exist before their properties are set below, since those calls find
    // them by name.
    addFlagAttribute(owner, "autosave", reinterpret_cast<method>(autosaveGet), reinterpret_cast<method>(autosaveSet));
    addFlagAttribute(owner, "snapshotvalid", reinterpret_cast<method>(validGet), reinterpret_cast<method>(validSet));
    t_symbol *category = gensym("Snapshot"), *label = gensym("Autosave snapshot");
    object_attr_addattr_parse(owner, "autosave", "category", gensym("symbol"), 0, quoted(symbol_tr(category)).c_str());
    object_attr_addattr_parse(owner, "autosave", "style", gensym("symbol"), 0, "onoff");
    object_attr_addattr_parse(owner, "autosave", "label", gensym("symbol"), 0, quoted(symbol_tr(label)).c_str());
    object_attr_addattr_parse(owner, "autosave", "default", gensym("long"), 0, "1");
    object_attr_addattr_parse(owner, "autosave", "save", gensym("long"), 0, "1");
    object_attr_addattr_parse(owner, "snapshotvalid", "default", gensym("long"), 0, "1");
    object_attr_addattr_parse(owner, "snapshotvalid", "invisible", gensym("long"), 0, "1");
    // The GIMME rows take a symbol, a count and atoms, as a message from a patch delivers them.
    // The CANT rows have plain C parameters that differ from row to row, so the cast drops the
    // type and callers using object_method must pass exactly what the function declares.
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    struct Row {
        const char *name;
        method fn;
        int type;
    } const rows[] = {
        {"snapshot", M(snapshotMessage), ATOMTYPE_GIMME},
        {"addsnapshot", M(addsnapshotMessage), ATOMTYPE_GIMME},
        {"restore", M(restoreMessage), ATOMTYPE_GIMME},
        {"deletesnapshot", M(deletesnapshotMessage), ATOMTYPE_GIMME},
        {"setsnapshotname", M(setsnapshotnameMessage), ATOMTYPE_CANT},
        {"movesnapshot", M(movesnapshotMessage), ATOMTYPE_CANT},
        {"setembedsnapshot", M(setembedsnapshotMessage), ATOMTYPE_CANT},
        {"filetype", M(filetypeMessage), ATOMTYPE_CANT},
        {"setcurrentsnapshot", M(setcurrentsnapshotMessage), ATOMTYPE_CANT},
        {"getcurrentsnapshot", M(getcurrentsnapshotMessage), ATOMTYPE_CANT},
        {"getnumsnapshots", M(getnumsnapshotsMessage), ATOMTYPE_CANT},
        {"restoreenabled", M(restoreenabledMessage), ATOMTYPE_CANT},
        {"getsnapshotname", M(getsnapshotnameMessage), ATOMTYPE_CANT},
        {"getembedsnapshot", M(getembedsnapshotMessage), ATOMTYPE_CANT},
        {"snapshotsupported", M(snapshotsupportedMessage), ATOMTYPE_CANT},
        {"getfileinfo", M(getfileinfoMessage), ATOMTYPE_CANT},
        {"applysnapshot", M(applysnapshotMessage), ATOMTYPE_CANT},
        {"snapshotlist", M(snapshotlistMessage), ATOMTYPE_CANT},
        {"proposename", M(proposenameMessage), ATOMTYPE_CANT},
        {"updatefilesnapshots", M(updatefilesnapshotsMessage), ATOMTYPE_CANT},
        {"devalidatesnapshot", M(devalidatesnapshotMessage), ATOMTYPE_CANT},
    };
    for (const Row &r : rows) object_addmethod(owner, r.fn, r.name, r.type, 0);
}
