// The snapshot list: its class, its persistent form in the owner's
// dictionary, restoring, the check of file snapshots, and the container
// operations. Entries are copies: every operation clones the container it
// is handed, so callers keep and free their own.
#include "editing/snapshot_list.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editing/snapshot_file.h"
#include "tessel/files/fileusage.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_methods.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/lookups.h"
#include "tessel/runtime/post.h"

using tessel::editing::snapshotDictionaryEntry;

namespace {

// The event-context kind in which a saving owner wants its live state kept.
constexpr int32_t kSaveContextKind = 13;
// Marks a file id that the running validate pass has already met. It is compared as a symbol, by
// pointer, so gensym must be given exactly this text.
constexpr const char *kDuplicate = "##DUPLICATEXXDETECTOR##";

// Null until initClass has registered the class. snapshotlist_cast refuses each pointer while it
// is null, and a failed class_new leaves it null, so the next snapshotlist_new tries again.
t_class *listClass = nullptr;

t_symbol *empty() { return gensym(""); }

void freeContainer(t_dictionary *c) {
    if (c) object_free(c);
}

// Also runs for a list that snapshotlist_new gives up on. Each field is tested or may be null,
// because delete accepts null and object_free is only reached with a pointer. The owner is not
// freed: the list merely points at it.
void listFree(t_snapshotlist *x) {
    if (x->entries) {
        for (t_dictionary *c : *x->entries) freeContainer(c);
        delete x->entries;
    }
    x->entries = nullptr;
    delete x->fileids;
    x->fileids = nullptr;
    delete x->types;
    x->types = nullptr;
    if (x->momentary) object_free(x->momentary);
    x->momentary = nullptr;
}

// ---- the class's messages: direct calls with pointer-sized arguments ----

void *insertMessage(t_snapshotlist *x, t_dictionary *c, t_atom_long index, t_atom_long write) {
    snapshotlist_insertcontainer(x, c, index, write);
    return nullptr;
}
void *appendMessage(t_snapshotlist *x, t_dictionary *c, t_atom_long notify) {
    snapshotlist_appendcontainer(x, c, notify);
    return nullptr;
}
void *deleteMessage(t_snapshotlist *x, t_symbol *id) {
    snapshotlist_deletecontainerandfile(x, id);
    return nullptr;
}
void *moveMessage(t_snapshotlist *x, t_symbol *id, t_atom_long position) {
    snapshotlist_movecontainer(x, id, position);
    return nullptr;
}
void *nameMessage(t_snapshotlist *x, t_symbol *id, t_symbol *name) {
    snapshotlist_namecontainer(x, id, name);
    return nullptr;
}
void *replaceMessage(t_snapshotlist *x, t_symbol *id, t_dictionary *c) {
    snapshotlist_replacecontainer(x, id, c);
    return nullptr;
}
void *byIdMessage(t_snapshotlist *x, t_symbol *id) { return snapshotlist_getcontainerbyid(x, id); }
void *idMessage(t_snapshotlist *x, t_dictionary *c) { return snapshotlist_getcontainerid(x, c); }
// The position is packed into the returned pointer, so a caller must cast it back to an integer.
// Position 0 looks like a null pointer and -1 means not found, so a null test on the result tells
// nothing.
void *positionMessage(t_snapshotlist *x, t_symbol *id) {
    return reinterpret_cast<void *>(intptr_t(snapshotlist_getcontainerposition(x, id)));
}

// Runs at the start of each snapshotlist_new and does its work once. listClass is set last, after
// the methods are added and the class registered, so no list can be made from a half-built class.
void initClass() {
    if (listClass) return;
    t_class *c = class_new("snapshotlist", nullptr, reinterpret_cast<method>(listFree),
                           int32_t(sizeof(t_snapshotlist)), nullptr, 0);
    if (!c) return;
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    class_addmethod(c, M(insertMessage), "insertcontainer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(appendMessage), "appendcontainer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(deleteMessage), "deletecontainerandfile", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(moveMessage), "movecontainer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(nameMessage), "namecontainer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(replaceMessage), "replacecontainer", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(byIdMessage), "getcontainerbyid", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(idMessage), "getcontainerid", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(positionMessage), "getcontainerposition", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    listClass = c;
}

// Asks whether the reader's type is one the owner takes. allowList admits the list form as well;
// getpayload passes false because a single entry has to be a plain snapshot.
bool fits(t_snapshotlist *x, t_snapshotreader *r, bool allowList) {
    return snapshotreader_fitstype(r, t_atom_long(x->types->size()), x->types->data(), allowList ? 1 : 0) != 0;
}

// Makes the file id known with a null value, meaning "not met yet" to validate. Snapshots without
// a file id are left out, so the map never gets an entry under the empty symbol from here.
void registerFileId(t_snapshotlist *x, t_dictionary *container) {
    t_symbol *id = snapshot_getfileid(snapshot_contents(container));
    if (*id->s_name) (*x->fileids)[id] = nullptr;
}

// Writes the flag out as exactly 0 or 1, so that each stored snapshot carries an explicit "embed"
// entry. A container without a snapshot is left as it is.
void normalizeEmbed(t_dictionary *container) {
    if (t_dictionary *s = snapshot_contents(container))
        dictionary_appendlong(s, gensym("embed"), snapshot_getembed(s) ? 1 : 0);
}

// Finds an entry by its container ID, comparing symbols by pointer. Entries without an ID are
// passed over. A null or unknown id gives -1, which the callers treat as "do nothing".
t_atom_long positionOf(t_snapshotlist *x, t_symbol *id) {
    if (!id) return -1;
    for (size_t i = 0; i < x->entries->size(); ++i) {
        t_symbol *s = nullptr;
        if (dictionary_getsym((*x->entries)[i], gensym("ID"), &s) == KERNEL_ERR_NONE && s == id)
            return t_atom_long(i);
    }
    return -1;
}

// The owner's patcher: itself when it is one, else the one it is in.
t_object *patcherOf(t_object *owner) {
    // Gives null for a null owner, and also when the lookup of "#P" leaves p unset, so callers
    // must test the result.
    if (!owner) return nullptr;
    if (object_classname(owner) == gensym("jpatcher")) return owner;
    t_object *p = nullptr;
    object_obex_lookup(owner, gensym("#P"), &p);
    return p;
}

// Walks the whole chain of nested event contexts, not just the innermost, so a save is still
// recognised when another context was opened inside it.
bool inContextOfKind(int32_t kind) {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == kind) return true;
    return false;
}

// Whether the owner's search data allows the snapshot.
bool matchesSearchData(t_snapshotlist *x, t_dictionary *snapshot) {
    // The owner fills in only what it wants to restrict: a field left null matches anything. An
    // owner that does not touch the four variables therefore accepts each snapshot.
    t_symbol *name = nullptr, *origin = nullptr, *type = nullptr, *subtype = nullptr;
    object_method(x->owner, gensym("getsearchdata"), &name, &origin, &type, &subtype);
    if (origin && origin != snapshot_getorigin(snapshot)) return false;
    if (type && type != snapshot_gettype(snapshot)) return false;
    if (name && name != snapshot_getname(snapshot)) return false;
    if (subtype && subtype != snapshot_getsubtype(snapshot)) return false;
    return true;
}

// Judges each entry that has a file id and drops those that no longer belong. The caller holds
// busy during the pass, which silences the notice from each removal and stops a nested check if
// the owner calls back in.
void validate(t_snapshotlist *x) {
    t_symbol *duplicate = gensym(kDuplicate);
    auto &entries = *x->entries;
    for (t_atom_long i = 0; i < t_atom_long(entries.size());) {
        t_dictionary *s = snapshot_contents(entries[size_t(i)]);
        t_symbol *id = s ? snapshot_getfileid(s) : empty();
        // No snapshot or no file id means there is no file to check, so such entries stay whatever
        // else they hold.
        if (!s || !*id->s_name) {
            ++i;
            continue;
        }
        auto seen = x->fileids->find(id);
        bool keep = true;
        // A later entry with the same file id stays only if it is embedded. With two entries
        // sharing an id, the first is kept and marked; the second is removed at embed 0 and kept
        // at embed 1.
        if (seen != x->fileids->end() && seen->second == duplicate) {
            keep = snapshot_getembed(s) != 0;
        } else if (seen != x->fileids->end() && seen->second) {
            snapshot_setname(s, seen->second);
        } else {
            // An embedded snapshot does not depend on its file, so only one with embed 0 has to
            // have a file that can be found.
            if (!snapshot_getembed(s) && snapshot_locatefile(s, nullptr, nullptr) != KERNEL_ERR_NONE) {
                // A snapshot that still holds its payload is the user's state
                // whatever became of its file: it travels embedded from now on.
                if (snapshotDictionaryEntry(s, "snapshot")) dictionary_appendlong(s, gensym("embed"), 1);
                else keep = false;
            }
            if (keep) keep = matchesSearchData(x, s);
        }
        if (!keep) {
            // The next entry slides into slot i, so i must not advance here. With entries A, B, C
            // and B dropped at i = 1, the next turn looks at C, again at 1.
            snapshotlist_removeentry(x, i);
            continue;
        }
        (*x->fileids)[id] = duplicate;
        ++i;
    }
    // Clears the marks for the next pass. Left in place, they would make the first entry of each
    // id look like a repeat next time, and it would be removed unless embedded.
    for (auto &entry : *x->fileids) entry.second = nullptr;
}

void updateDeferred(t_snapshotlist *x, t_symbol *, int16_t, t_atom *) { snapshotlist_updatefilesnapshots(x); }

// The list form of the whole list, for the owner's dictionary.
t_dictionary *listForm(t_snapshotlist *x) {
    t_snapshotwriter *w = snapshotwriter_new(x->name, x->origin, "list", "Undefined", 1);
    if (!w) return nullptr;
    t_dictionary *payload = nullptr;
    // Having no usable current snapshot is no error: the form is then written with its list alone.
    // The writer keeps its own copy of the payload, so this one is freed right away.
    if (snapshotlist_getpayload(x, x->current, &payload) == KERNEL_ERR_NONE && payload) {
        snapshotwriter_addpayload(w, payload);
        object_free(payload);
    }
    t_dictionary *list = dictionary_new();
    t_atomarray *entries = atomarray_new(0, nullptr);
    if (list && entries) {
        atomarray_flags(entries, ATOMARRAY_FLAG_FREECHILDREN); // it owns the entries' copies
        dictionary_appendlong(list, gensym("current_snapshot"), x->current);
        for (t_dictionary *c : *x->entries) {
            t_dictionary *s = snapshot_contents(c);
            t_atom a;
            // An entry without contents is written as an empty dictionary rather than skipped, so
            // that the positions in "entries" still agree with "current_snapshot". With three
            // entries and current 2, dropping an empty entry 1 would leave index 2 pointing past
            // the end.
            atom_setobj(&a, s ? dictionary_clone(s) : dictionary_new());
            if (a.a_w.w_obj) atomarray_appendatom(entries, &a);
        }
        dictionary_appendatomarray(list, gensym("entries"), reinterpret_cast<t_object *>(entries));
        // The list dictionary holds the array from here on. Clearing the pointer keeps the cleanup
        // below from freeing it a second time, while that cleanup still catches the array when the
        // dictionary could not be made.
        entries = nullptr;
        snapshotwriter_addlist(w, list);
    }
    if (entries) object_free(entries);
    if (list) object_free(list);
    t_dictionary *out = nullptr;
    snapshotwriter_todictionary(w, &out);
    object_free(w);
    return out;
}

} // namespace

// The check that lets the functions taking a plain t_object accept any pointer to an object or
// null. The class must match exactly, and anything else gives null, which those functions treat as
// "no list".
t_snapshotlist *snapshotlist_cast(void *x) {
    return x && listClass && object_class(x) == listClass ? static_cast<t_snapshotlist *>(x) : nullptr;
}

// Finds the list through the reference that snapshotlist_new stores on the owner; null when there
// is none under that name or it is of another class.
t_snapshotlist *snapshotlist_of(t_object *owner) {
    t_object *list = nullptr;
    if (!owner || object_obex_lookup(owner, gensym("snapshotlist"), &list) != KERNEL_ERR_NONE) return nullptr;
    return snapshotlist_cast(list);
}

// Wraps a snapshot in a container with a fresh unique ID. It takes the snapshot over in every
// case, even on failure, so the caller must not free or use it as its own afterwards. A null
// snapshot gives a container with only an ID.
t_dictionary *snapshot_new(t_dictionary *snapshot) {
    t_dictionary *c = dictionary_new();
    if (!c) {
        if (snapshot) object_free(snapshot);
        return nullptr;
    }
    dictionary_appendsym(c, gensym("ID"), symbol_unique());
    if (snapshot) dictionary_appenddictionary(c, gensym("snapshot"), reinterpret_cast<t_object *>(snapshot));
    return c;
}

// Returns a dictionary that lives inside the container, so it must not be freed and goes away with
// the container.
t_dictionary *snapshot_contents(t_dictionary *container) { return snapshotDictionaryEntry(container, "snapshot"); }

t_object *snapshotlist_new(t_object *owner, t_symbol *name, t_symbol *origin, t_atom_long count, t_symbol **types) {
    initClass();
    if (!owner || !listClass) return nullptr;
    auto *x = static_cast<t_snapshotlist *>(object_alloc(listClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->name = name ? name : gensym("snapshotlist");
    x->origin = origin ? origin : empty();
    x->entries = new std::vector<t_dictionary *>;
    x->fileids = new std::map<t_symbol *, t_symbol *>;
    x->types = new std::vector<t_symbol *>;
    // "list" is filtered out because fits handles the list form through its own flag. If no type
    // remains, getpayload refuses each entry, since there is nothing to match against.
    for (t_atom_long i = 0; types && i < count; ++i)
        if (types[i] && types[i] != gensym("list")) x->types->push_back(types[i]);
    // -1 means that no entry is current. It is the state of a new list, and also the one
    // applyvalue sets when the owner's state comes from outside the entries.
    x->current = -1;
    x->snapshotvalid = 1;
    // An owner that cannot find its list could never free it.
    if (object_obex_storeflags(owner, gensym("snapshotlist"), x, COLLFLAG_REF) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    return &x->ob;
}

// Creates the list and loads what the owner's dictionary holds, but applies nothing to the owner:
// that is left to snapshotlist_initial_restore. The two unnamed symbols are ignored; the list is
// always named "snapshotlist" and its origin is the owner's class name.
t_object *snapshotlist_setup(t_object *owner, t_symbol *, t_symbol *, t_atom_long count, t_symbol **types,
                             t_dictionary *d, t_atom_long default_autosave) {
    if (!owner) return nullptr;
    t_object *list = snapshotlist_new(owner, gensym("snapshotlist"), object_classname(owner), count, types);
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x) return nullptr;
    snapshotlist_installcommands(owner);
    if (!d || dictionary_getattribute(d, gensym("embedsnapshot"), gensym("embedsnapshot"), owner) != KERNEL_ERR_NONE)
        x->autosave = default_autosave ? 1 : 0;
    if (!d || dictionary_getattribute(d, gensym("autosave"), gensym("autosave"), owner) != KERNEL_ERR_NONE)
        x->autosave = default_autosave ? 1 : 0;
    // Remembers that the key was present, so that snapshotlist_appendtodictionary writes it back
    // even if the list is empty and the setting is off.
    x->readautosave = d && dictionary_hasentry(d, gensym("autosave")) ? 1 : 0;
    if (t_dictionary *form = snapshotDictionaryEntry(d, "snapshot")) {
        if (t_snapshotreader *r = snapshotreader_from_dictionary(form)) {
            // A form of a type the owner does not take is passed over, and the list simply starts
            // empty.
            if (fits(x, r, true)) snapshotlist_fromreader(x, r, nullptr);
            object_free(r);
        }
    }
    return list;
}

t_atom_long snapshotlist_count(t_snapshotlist *x) { return x ? t_atom_long(x->entries->size()) : 0; }

// The range check that makes a stale or negative current harmless: readers go through here and get
// null for -1 or for an index past the end. The dictionary stays owned by the list.
t_dictionary *snapshotlist_entry(t_snapshotlist *x, t_atom_long index) {
    if (!x || index < 0 || index >= snapshotlist_count(x)) return nullptr;
    return (*x->entries)[size_t(index)];
}

// Silent while busy is set, so a pass that changes several entries can send a single notice, or
// none, when it is done.
void snapshotlist_notify(t_snapshotlist *x) {
    if (x && !x->busy) object_notify(x->owner, gensym("snapshotlistchanged"), nullptr);
}

void snapshotlist_setvalid(t_snapshotlist *x, char valid) {
    if (!x) return;
    // Through the attribute, so that the owner's clients hear of it.
    object_attr_setlong(x->owner, gensym("snapshotvalid"), valid ? 1 : 0);
    x->snapshotvalid = valid ? 1 : 0;
}

// Loads a parsed form. A list form replaces all entries, while a single snapshot is appended and
// becomes current. The reader stays with the caller, as everything kept is cloned. A dictionary
// returned through momentary belongs to the caller, who must free it.
void snapshotlist_fromreader(t_snapshotlist *x, t_snapshotreader *r, t_dictionary **momentary) {
    if (momentary) *momentary = nullptr;
    if (!x || !r) return;
    if (r->list) {
        for (t_dictionary *c : *x->entries) freeContainer(c);
        x->entries->clear();
        t_object *entries = nullptr;
        if (dictionary_getatomarray(r->list, gensym("entries"), &entries) == KERNEL_ERR_NONE && entries) {
            auto *array = reinterpret_cast<t_atomarray *>(entries);
            t_atom_long n = atomarray_getsize(array);
            for (t_atom_long i = 0; i < n; ++i) {
                t_atom a;
                t_dictionary *copy = nullptr;
                if (atomarray_getindex(array, i, &a) == KERNEL_ERR_NONE && a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj &&
                    object_classname(a.a_w.w_obj) == gensym("dictionary"))
                    copy = dictionary_clone(reinterpret_cast<t_dictionary *>(a.a_w.w_obj));
                // An array element that is not a dictionary still produces an entry, with empty
                // contents, so later entries keep the index that "current_snapshot" refers to. The
                // IDs are new on each load, so an ID must not be kept across one.
                t_dictionary *c = snapshot_new(copy ? copy : dictionary_new());
                if (!c) continue;
                registerFileId(x, c);
                normalizeEmbed(c);
                x->entries->push_back(c);
            }
        }
        dictionary_getdeflong(r->list, gensym("current_snapshot"), &x->current, 0);
        if (momentary)
            if (t_dictionary *m = snapshotDictionaryEntry(r->list, "momentary_snapshot")) *momentary = dictionary_clone(m);
        snapshotlist_notify(x);
        return;
    }
    if (r->payload) {
        // The whole form is cloned, not just its payload, because an entry's contents must be a
        // complete snapshot that a reader can parse again in getpayload.
        t_dictionary *c = snapshot_new(dictionary_clone(r->dictionary));
        if (!c) return;
        snapshotlist_appendcontainer(x, c, 1);
        // appendcontainer has stored its own clone, so this container is finished with.
        freeContainer(c);
        x->current = snapshotlist_count(x) - 1;
    }
}

void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x || !d) return;
    // An owner that never had snapshots nor the setting saves as it was
    // read: a file read and written back stays the same file.
    if (snapshotlist_count(x) > 0 || x->autosave || x->readautosave)
        dictionary_appendlong(d, gensym("autosave"), object_attr_getlong(x->owner, gensym("autosave")));
    // Captures the owner's live state just before writing, but only inside a saving context; other
    // callers get the entries as they stand.
    if (x->autosave && inContextOfKind(kSaveContextKind)) {
        // Chooses the slot to take: the current entry if there is one, else the first, else -1 for
        // an empty list. With two entries and current -1 the index is 0.
        t_atom_long index = x->current >= 0 ? x->current : (snapshotlist_count(x) > 0 ? 0 : -1);
        // Embedded when there is no current snapshot to take the place of.
        snapshotlist_takesnapshot(x, index, nullptr, 1, snapshotlist_hascurrent(x) ? 0 : 1, nullptr);
    }
    // Nothing is written for an empty list, so the owner's dictionary gets no "snapshot" key. The
    // test comes after the capture above, which may have added the first entry.
    if (snapshotlist_count(x) == 0) return;
    if (t_dictionary *form = listForm(x)) dictionary_appenddictionary(d, gensym("snapshot"), reinterpret_cast<t_object *>(form));
}

// Hands out a payload that the caller must free. *out is nulled first, so it is defined on each
// failure path: bad index, empty container, no accepted types, or a snapshot of another type.
t_max_err snapshotlist_getpayload(t_snapshotlist *x, t_atom_long index, t_dictionary **out) {
    if (out) *out = nullptr;
    t_dictionary *s = snapshot_contents(snapshotlist_entry(x, index));
    if (!s || !out || x->types->empty()) return KERNEL_ERR_GENERIC;
    t_snapshotreader *r = snapshotreader_from_dictionary(s);
    if (!r) return KERNEL_ERR_GENERIC;
    t_max_err err = fits(x, r, false) ? snapshotreader_getpayload(r, out) : t_max_err(KERNEL_ERR_GENERIC);
    object_free(r);
    return err;
}

t_atom_long snapshotlist_hascurrent(t_snapshotlist *x) {
    if (!x) return 0;
    // The check comes first because it can remove entries and shift current; looking up the entry
    // earlier could leave a pointer to a freed dictionary. Off the main thread the check is only
    // queued, and the answer describes the list as it is now.
    snapshotlist_updatefilesnapshots(x);
    t_dictionary *s = snapshot_contents(snapshotlist_entry(x, x->current));
    // Contents with no entries at all, as fromreader makes for unreadable elements, do not count
    // as a current snapshot.
    return s && dictionary_getentrycount(s) > 0;
}

t_atom_long snapshotlist_will_restore(t_object *list) {
    t_snapshotlist *x = snapshotlist_cast(list);
    return x && x->current >= 0 && snapshotlist_hascurrent(x);
}

t_atom_long snapshotlist_initial_restore(t_object *list) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x) return 0;
    t_atom_long restored = 0;
    if (snapshotlist_will_restore(list)) {
        snapshotlist_restoresnapshot(x, nullptr, 0, nullptr);
        restored = 1;
    }
    // Allows one more check of the file snapshots, since the one made while loading may have come
    // before the owner was complete.
    x->updated = 0;
    return restored;
}

namespace {

t_atom_long findFileId(t_snapshotlist *x, t_symbol *id) {
    for (size_t i = 0; i < x->entries->size(); ++i)
        if (snapshot_getfileid(snapshot_contents((*x->entries)[i])) == id) return t_atom_long(i);
    return -1;
}

// Reads a snapshot file and returns the index to restore, or -1. A single snapshot whose file is
// already in the list is not added twice: the id built from the located name, folder and origin is
// compared with those of the entries. Otherwise fromreader adds it, or replaces the whole list if
// the file holds one.
t_atom_long restoreFile(t_snapshotlist *x, t_symbol *name) {
    t_snapshotreader *r = snapshotreader_from_userpath(name);
    if (!r) return -1;
    if (!fits(x, r, true)) {
        object_free(r);
        return -1;
    }
    char located[MAX_PATH_CHARS] = {0};
    t_pathid folder = 0;
    if (snapshot_locateorask(name, name, located, &folder) == 0) {
        t_pathentry *e = path_indexlookup(folder);
        t_symbol *id = snapshot_makefileid(gensym(located), e && e->folder ? e->folder : empty(), r->origin, -1);
        t_atom_long index = findFileId(x, id);
        if (index >= 0) {
            object_free(r);
            return index;
        }
    }
    snapshotlist_fromreader(x, r, nullptr);
    object_free(r);
    return x->current;
}

} // namespace

void snapshotlist_restoresnapshot(t_snapshotlist *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!x) return;
    // Applying a payload runs the owner's code, which can ask for another restore. The flag stops
    // that one, so it has to be cleared on each way out below.
    if (x->restoring) {
        object_warn(x->owner, "recursive snapshot restore - cancelled");
        return;
    }
    x->restoring = 1;
    t_atom_long index = x->current;
    // A number selects an entry by index and a symbol names a file; no argument, or one of another
    // type, restores the current entry.
    if (argc > 0 && argv) {
        if (argv[0].a_type == ATOMTYPE_LONG) index = argv[0].a_w.w_long;
        else if (argv[0].a_type == ATOMTYPE_SYM) {
            index = restoreFile(x, argv[0].a_w.w_sym);
            if (index < 0) {
                object_error(x->owner, "could not read snapshot: %s", argv[0].a_w.w_sym->s_name);
                x->restoring = 0;
                return;
            }
        }
    }
    t_dictionary *payload = nullptr;
    if (snapshotlist_getpayload(x, index, &payload) == KERNEL_ERR_NONE && payload) {
        // Must come before setvalid: the owner may report changes while it applies the payload and
        // so mark the snapshot invalid, and the later call puts the valid state back. current also
        // moves only once there is a payload to apply.
        object_method(x->owner, gensym("applysnapshotpayload"), payload);
        object_free(payload);
        x->current = index;
        snapshotlist_setvalid(x, 1);
        snapshotlist_notify(x);
    }
    // Cleared before the next call, because snapshotlist_devalidatehub returns at once while a
    // restore is running.
    x->restoring = 0;
    snapshotlist_devalidatehub(x);
}

void snapshotlist_devalidatehub(t_snapshotlist *x) {
    if (!x || x->restoring) return;
    if (!object_attr_getlong(x->owner, gensym("parameter_enable"))) return;
    t_object *patcher = patcherOf(x->owner);
    // An owner that is itself the patcher is left out, so a patcher does not report to the hub
    // holder it contains.
    if (!patcher || patcher == x->owner) return;
    if (t_object *holder = jpatcher_get_hubholder(patcher)) object_method(holder, gensym("devalidatesnapshot"));
}

void snapshotlist_devalidate_snapshot(t_object *list) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x) return;
    if (x->snapshotvalid) {
        // With a current snapshot the change goes through the owner's attribute, so clients hear
        // of it. Without one there is nothing to differ from, and the flag is dropped quietly.
        if (snapshotlist_hascurrent(x)) snapshotlist_setvalid(x, 0);
        else x->snapshotvalid = 0;
    }
    snapshotlist_devalidatehub(x);
    // The cached dictionary stays allocated; clearing the flag makes
    // snapshotlist_momentary_snapshot build a new one at the next request.
    x->momentaryvalid = 0;
}

// Gives the owner's present state as an embedded snapshot, which the caller must free. It is built
// once and cached until momentaryvalid is cleared, so repeated requests do not make the owner
// serialise itself again.
t_max_err snapshotlist_momentary_snapshot(t_object *list, t_dictionary **out) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (out) *out = nullptr;
    if (!x || !out) return KERNEL_ERR_GENERIC;
    if (x->momentary && x->momentaryvalid) {
        *out = dictionary_clone(x->momentary);
        return KERNEL_ERR_NONE;
    }
    if (!object_method(x->owner, gensym("cansnapshot"))) return KERNEL_ERR_GENERIC;
    auto *name = static_cast<t_symbol *>(object_method(x->owner, gensym("snapshotname")));
    t_symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
    t_dictionary *payload = nullptr;
    // The owner fills these in and may leave any of them null. A payload it returns belongs to
    // this function, which frees it even when no writer could be made.
    object_method(x->owner, gensym("createsnapshotpayload"), &type, &subtype, &origin, &payload);
    t_snapshotwriter *w = snapshotwriter_new(name, origin, type ? type->s_name : "", subtype ? subtype->s_name : "", 1);
    if (payload) {
        if (w) snapshotwriter_addpayload(w, payload);
        object_free(payload);
    }
    if (!w) return KERNEL_ERR_GENERIC;
    t_dictionary *made = nullptr;
    snapshotwriter_todictionary(w, &made);
    object_free(w);
    if (!made) return KERNEL_ERR_GENERIC;
    *out = dictionary_clone(made);
    // The earlier cache is released only now that the new form exists, so the failures above leave
    // it intact. The caller got a clone, so its copy and the cached one can be freed
    // independently.
    if (x->momentary) object_free(x->momentary);
    x->momentary = made;
    x->momentaryvalid = 1;
    return *out ? KERNEL_ERR_NONE : KERNEL_ERR_OUT_OF_MEM;
}

t_max_err snapshotlist_getvalueof(t_object *list, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    t_dictionary *d = nullptr;
    // Having no state to give is reported as success without a value: *ac and *av stay as they
    // were, so the caller has to look at them and not only at the error code.
    if (snapshotlist_momentary_snapshot(list, &d) != KERNEL_ERR_NONE || !d) return KERNEL_ERR_NONE;
    // One atom is allocated only if the caller brought none; otherwise the value goes into the
    // first atom and *ac is left alone. The dictionary in the atom passes to the caller.
    if (!*ac || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            object_free(d);
            return KERNEL_ERR_OUT_OF_MEM;
        }
        *ac = 1;
    }
    atom_setobj(*av, d);
    return KERNEL_ERR_NONE;
}

t_max_err snapshotlist_setvalueof(t_object *list, t_atom_long ac, t_atom *av) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (x && ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ && av[0].a_w.w_obj &&
        object_classname(av[0].a_w.w_obj) == gensym("dictionary"))
        snapshotlist_applyvalue(x, reinterpret_cast<t_dictionary *>(av[0].a_w.w_obj));
    return KERNEL_ERR_NONE;
}

// Applies a state that comes from outside. A list form replaces the entries, and its momentary
// snapshot, if there is one, is preferred to the current entry. A single form is applied without
// joining the list.
void snapshotlist_applyvalue(t_snapshotlist *x, t_dictionary *d) {
    if (!x || !d) return;
    t_dictionary *payload = nullptr;
    if (t_snapshotreader *r = snapshotreader_from_dictionary(d)) {
        if (fits(x, r, true)) {
            if (r->list) {
                t_dictionary *momentary = nullptr;
                snapshotlist_fromreader(x, r, &momentary);
                if (momentary) {
                    if (t_snapshotreader *m = snapshotreader_from_dictionary(momentary)) {
                        snapshotreader_getpayload(m, &payload);
                        object_free(m);
                    }
                    object_free(momentary);
                    // The momentary state is none of the entries, so none may stay marked as
                    // current.
                    x->current = -1;
                } else {
                    snapshotlist_getpayload(x, x->current, &payload);
                }
            } else {
                snapshotreader_getpayload(r, &payload);
                x->current = -1;
            }
        }
        object_free(r);
    }
    if (payload) {
        object_method(x->owner, gensym("applysnapshotpayload"), payload);
        object_free(payload);
    }
    snapshotlist_setvalid(x, 1);
    snapshotlist_notify(x);
}

void snapshotlist_updatefilesnapshots(t_snapshotlist *x) {
    // The check runs once and is then skipped until updated is cleared, which keeps frequent
    // callers such as hascurrent cheap. busy turns away a call made from inside the check.
    if (!x || x->updated || x->busy) return;
    if (!systhread_ismainthread()) {
        // Only the request is queued. updated stays 0, so the check still happens when the
        // deferred call arrives on the main thread.
        defer_low(x, reinterpret_cast<method>(updateDeferred), nullptr, 0, nullptr);
        return;
    }
    x->busy = 1;
    // No search is run for file snapshots of the owner elsewhere: the
    // entries are checked as they are.
    validate(x);
    x->busy = 0;
    x->updated = 1;
    // Removing entries or changing their flags may have altered the list, so the cached momentary
    // form is no longer relied on.
    x->momentaryvalid = 0;
}

void snapshotlist_forceupdatefilesnapshots(t_object *list) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x) return;
    x->updated = 0;
    snapshotlist_updatefilesnapshots(x);
    // The check itself is silent because of busy, so the owner is told here, once, whether or not
    // something changed.
    snapshotlist_notify(x);
}

void snapshotlist_fileusage(t_object *list, void *collector) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x || !collector) return;
    for (t_dictionary *c : *x->entries) {
        char name[MAX_PATH_CHARS];
        t_pathid folder = 0;
        if (snapshot_locatefile(snapshot_contents(c), name, &folder) == KERNEL_ERR_NONE)
            fileusage_addfile(collector, 0, gensym(name), folder);
    }
}

// Removes one entry and frees it, but leaves its file on disk; deletecontainerandfile is the one
// that deletes the file. Pointers to the container or its contents are dead afterwards.
void snapshotlist_removeentry(t_snapshotlist *x, t_atom_long index) {
    if (!x || index < 0 || index >= snapshotlist_count(x)) return;
    t_dictionary *c = (*x->entries)[size_t(index)];
    // Read before the container is freed, since the id comes from its contents.
    t_symbol *id = snapshot_getfileid(snapshot_contents(c));
    if (*id->s_name) x->fileids->erase(id);
    x->entries->erase(x->entries->begin() + index);
    freeContainer(c);
    if (x->current == index) x->current = 0;
    else if (x->current > index) --x->current;
    if (x->current < 0) x->current = x->entries->empty() ? -1 : 0;
    snapshotlist_notify(x);
}

// Empties the list, trying to delete each snapshot's file as well. Each entry removed sends its
// own notice unless busy is set.
void snapshotlist_clear(t_object *list) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x) return;
    while (!x->entries->empty()) {
        t_symbol *id = nullptr;
        dictionary_getsym(x->entries->front(), gensym("ID"), &id);
        t_atom_long before = snapshotlist_count(x);
        snapshotlist_deletecontainerandfile(x, id);
        // An entry without an ID cannot be found by deletecontainerandfile. Removing it by index
        // guarantees that each turn shortens the list, without which the loop would never end.
        if (snapshotlist_count(x) == before) snapshotlist_removeentry(x, 0);
    }
}

// Gives the snapshots a new origin name and a matching file reference. Entries that already have
// this origin are skipped, so a second call with the same name changes nothing.
void snapshotlist_saveforpatcher(t_object *list, t_symbol *name) {
    t_snapshotlist *x = snapshotlist_cast(list);
    if (!x || !name) return;
    bool replaced = false;
    for (size_t i = 0; i < x->entries->size(); ++i) {
        t_dictionary *s = snapshot_contents((*x->entries)[i]);
        if (!s || snapshot_getorigin(s) == name) continue;
        bool untitled = std::strncmp(snapshot_getorigin(s)->s_name, "Untitled", 8) == 0;
        // There is nothing to copy from when a snapshot is not embedded and its file is gone, so
        // it keeps its old reference.
        if (!snapshot_getembed(s) && snapshot_locatefile(s, nullptr, nullptr) != KERNEL_ERR_NONE) continue;
        t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
        if (!w) continue;
        w->origin = name;
        // The old file name is kept only when the origin began with "Untitled". Otherwise it is
        // cleared, so the rewrite is not aimed at a file that was named for the earlier origin.
        if (!untitled) w->filename = gensym("");
        snapshotwriter_preparefile(w);
        t_dictionary *made = nullptr;
        snapshotwriter_todictionary(w, &made);
        object_free(w);
        if (!made) continue;
        // A file snapshot's new reference names a file that must exist.
        if (!snapshot_getembed(made) && snapshot_writefile(made) != KERNEL_ERR_NONE)
            dictionary_appendlong(made, gensym("embed"), 1);
        t_symbol *id = nullptr;
        dictionary_getsym((*x->entries)[i], gensym("ID"), &id);
        // snapshot_new assigns a new ID, so an ID held from before this pass no longer finds the
        // entry. It also takes made over, which is why there is no free on the failure path below.
        t_dictionary *c = snapshot_new(made);
        if (!c) continue;
        const char busy = x->busy;
        x->busy = 1; // one notice for the whole pass
        snapshotlist_replacecontainer(x, id, c);
        // The former value is restored rather than 0, in case the caller was already holding
        // notices back.
        x->busy = busy;
        freeContainer(c);
        replaced = true;
    }
    if (replaced) snapshotlist_notify(x);
}

// ---- container operations ----

void snapshotlist_insertcontainer(t_snapshotlist *x, t_dictionary *container, t_atom_long index, t_atom_long write) {
    if (!x || !container) return;
    t_dictionary *c = dictionary_clone(container);
    if (!c) return;
    registerFileId(x, c);
    normalizeEmbed(c);
    t_dictionary *s = snapshot_contents(c);
    // Tried only when no file can be found for the snapshot. One with embed 1 gets a prepared
    // reference but no file, and one whose file cannot be written is switched to embedded, so that
    // its state is not lost.
    if (write && s && snapshot_locatefile(s, nullptr, nullptr) != KERNEL_ERR_NONE) {
        if (t_snapshotwriter *w = snapshotwriter_fromsnapshot(s)) {
            snapshotwriter_preparefile(w);
            t_dictionary *made = nullptr;
            snapshotwriter_todictionary(w, &made);
            object_free(w);
            if (made) {
                if (!snapshot_getembed(made) && snapshot_writefile(made) != KERNEL_ERR_NONE)
                    dictionary_appendlong(made, gensym("embed"), 1);
                // Replaces the contents of c, so s must not be used from here on. The id is
                // registered again because the new reference can have a different one.
                dictionary_appenddictionary(c, gensym("snapshot"), reinterpret_cast<t_object *>(made));
                registerFileId(x, c);
            }
        }
    }
    // A negative index, or one at or past the count, appends. With three entries, -1, 3 and 10 all
    // give position 3.
    size_t at = index < 0 || index >= snapshotlist_count(x) ? x->entries->size() : size_t(index);
    x->entries->insert(x->entries->begin() + t_atom_long(at), c);
    // Keeps current on the same snapshot: with current 1, an insertion at 0 moves it to 2, while
    // one at 2 leaves it at 1.
    if (x->current >= t_atom_long(at)) ++x->current;
    snapshotlist_notify(x);
}

// Adds a clone at the end. It writes no file and leaves current alone, so a caller that wants the
// new entry current must set it, as fromreader does.
void snapshotlist_appendcontainer(t_snapshotlist *x, t_dictionary *container, t_atom_long notify) {
    if (!x || !container) return;
    t_dictionary *c = dictionary_clone(container);
    if (!c) return;
    registerFileId(x, c);
    normalizeEmbed(c);
    x->entries->push_back(c);
    // Only the low byte counts, so 1 notifies but 256 does not.
    if (notify & 0xff) snapshotlist_notify(x);
}

void snapshotlist_deletecontainerandfile(t_snapshotlist *x, t_symbol *id) {
    t_atom_long index = x ? positionOf(x, id) : -1;
    if (index < 0) return;
    // Must come before the removal, which frees the contents that name the file. The entry goes
    // whether or not a file was deleted.
    snapshot_deletefile(snapshot_contents((*x->entries)[size_t(index)]));
    snapshotlist_removeentry(x, index);
}

void snapshotlist_movecontainer(t_snapshotlist *x, t_symbol *id, t_atom_long position) {
    t_atom_long from = x ? positionOf(x, id) : -1;
    // The count itself is a valid position, meaning the end.
    if (from < 0 || position < 0 || position > snapshotlist_count(x)) return;
    t_dictionary *c = (*x->entries)[size_t(from)];
    // Remembered by pointer, because the erase and insert below can shift current in either
    // direction; it is looked up again afterwards.
    t_dictionary *current = snapshotlist_entry(x, x->current);
    x->entries->erase(x->entries->begin() + from);
    // The position applies to the list after the entry was taken out. Moving A in A, B, C to 1
    // gives B, A, C; position 3 is cut to 2, the new size, and puts A last.
    size_t at = std::min(size_t(position), x->entries->size());
    x->entries->insert(x->entries->begin() + t_atom_long(at), c);
    if (current) {
        auto where = std::find(x->entries->begin(), x->entries->end(), current);
        x->current = t_atom_long(where - x->entries->begin());
    }
    snapshotlist_notify(x);
}

void snapshotlist_namecontainer(t_snapshotlist *x, t_symbol *id, t_symbol *name) {
    t_atom_long index = x ? positionOf(x, id) : -1;
    t_dictionary *s = index >= 0 ? snapshot_contents((*x->entries)[size_t(index)]) : nullptr;
    if (!s) return;
    snapshot_setname(s, name);
    // The file reference carries the name too, so both are changed together. A snapshot without a
    // reference has only its own name.
    if (t_dictionary *ref = snapshotDictionaryEntry(s, "fileref")) dictionary_appendsym(ref, gensym("name"), name);
    snapshotlist_notify(x);
}

// The entry keeps its position but takes the ID found in the given container, so a caller that
// wants the old ID to go on working must pass a container that carries it.
void snapshotlist_replacecontainer(t_snapshotlist *x, t_symbol *id, t_dictionary *container) {
    t_atom_long index = x ? positionOf(x, id) : -1;
    if (index < 0 || !container) return;
    // Cloned before the old entry is freed, so the entry's own container, as returned by
    // getcontainerbyid, may be passed in.
    t_dictionary *c = dictionary_clone(container);
    if (!c) return;
    registerFileId(x, c);
    normalizeEmbed(c);
    freeContainer((*x->entries)[size_t(index)]);
    (*x->entries)[size_t(index)] = c;
    snapshotlist_notify(x);
}

// Returns the list's own container, not a copy. The caller must not free it, and it stops being
// valid once that entry is removed or replaced.
t_dictionary *snapshotlist_getcontainerbyid(t_snapshotlist *x, t_symbol *id) {
    t_atom_long index = x ? positionOf(x, id) : -1;
    return index >= 0 ? (*x->entries)[size_t(index)] : nullptr;
}

// Gives the empty symbol rather than null when there is no container or no ID, so the result can
// be used as a symbol without a test.
t_symbol *snapshotlist_getcontainerid(t_snapshotlist *, t_dictionary *container) {
    t_symbol *id = nullptr;
    if (!container || dictionary_getsym(container, gensym("ID"), &id) != KERNEL_ERR_NONE || !id) return empty();
    return id;
}

t_atom_long snapshotlist_getcontainerposition(t_snapshotlist *x, t_symbol *id) { return x ? positionOf(x, id) : -1; }
