// The snapshot list in its first form: what an owner's dictionary held
// about its snapshots, kept and written back as it was read.
#include "editing/snapshot_list.h"

#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace {

struct SnapshotList {
    t_object ob;
    t_object *owner;
    t_atom_long autosave;
    uint8_t hasAutosave;
    t_dictionary *snapshot; // a copy of the owner's "snapshot" entry, or null
};

t_class *listClass = nullptr;

void listFree(SnapshotList *x) {
    if (x->snapshot) object_free(x->snapshot);
    x->snapshot = nullptr;
}

SnapshotList *asList(t_object *x) {
    return x && listClass && object_classname(x) == gensym("snapshotlist") ? reinterpret_cast<SnapshotList *>(x)
                                                                          : nullptr;
}

void initClass() {
    if (listClass) return;
    t_class *c = class_new("snapshotlist", nullptr, reinterpret_cast<method>(listFree),
                           int32_t(sizeof(SnapshotList)), nullptr, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    listClass = c;
}

} // namespace

t_object *snapshotlist_setup(t_object *owner, t_symbol *, t_symbol *, t_atom_long, t_symbol **, t_dictionary *d,
                             t_atom_long default_autosave) {
    initClass();
    if (!owner || !listClass) return nullptr;
    auto *x = static_cast<SnapshotList *>(object_alloc(listClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->autosave = default_autosave;
    if (d) {
        t_atom_long autosave = 0;
        if (dictionary_getlong(d, gensym("autosave"), &autosave) == KERNEL_ERR_NONE) {
            x->autosave = autosave;
            x->hasAutosave = 1;
        }
        t_object *snapshot = nullptr;
        if (dictionary_getdictionary(d, gensym("snapshot"), &snapshot) == KERNEL_ERR_NONE && snapshot)
            x->snapshot = reinterpret_cast<t_dictionary *>(object_clone(snapshot));
    }
    // An owner that cannot find its list could never free it.
    if (object_obex_storeflags(owner, gensym("snapshotlist"), x, COLLFLAG_REF) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    return &x->ob;
}

void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d) {
    SnapshotList *x = asList(list);
    if (!x || !d) return;
    if (x->hasAutosave) dictionary_appendlong(d, gensym("autosave"), x->autosave);
    if (x->snapshot)
        if (t_object *copy = object_clone(reinterpret_cast<t_object *>(x->snapshot)))
            dictionary_appenddictionary(d, gensym("snapshot"), copy);
}

void snapshotlist_devalidate_snapshot(t_object *list) {
    SnapshotList *x = asList(list);
    if (!x || !x->owner) return;
    if (object_attr_getlong(x->owner, gensym("snapshotvalid"))) object_attr_setlong(x->owner, gensym("snapshotvalid"), 0);
}
