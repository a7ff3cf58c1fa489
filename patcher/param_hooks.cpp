// A patcher's part in three outside services: the parameter hub (values
// and their defaults), the snapshot list of a top-level patcher (what a
// snapshot of the patcher holds and how one is applied back), and the
// attribute definer, which gives the patcher its fixed "latency" attribute.
//
// Every patcher gets "latency" (always 0) unless a host object stored as
// "##attributedefiner##" defines its attributes; a top-level patcher gets the
// per-object snapshot methods, whose payload is the parameter hub's value
// dictionary (params/param_hub.cpp finds or makes the hub under
// "_parameter_hub") plus child payloads addressed by box-id paths. A
// parameter changed by hand ("param_valuechanged" with 1) invalidates the
// current snapshot.
#include "patcher/param_hooks.h"

#include <cstring>

#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/upper_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_methods.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/param_hooks.h"
#include "tessel/patcher/resolve.h"
#include "object/method_cast.h"

using tessel::M;

namespace tessel::patcher {

namespace {

// The key is spelled so in stored patchers' extension tables.
t_symbol *listKey() { return gensym("jpatcher_snaphotlist"); }

t_object *hubGet(t_jpatcher *x, t_atom_long create) {
    auto get = upperServices().parameterHub;
    return get ? get(&x->ob, create) : nullptr;
}

t_object *hubOf(t_jpatcher *x) { return hubGet(x, 0); }

// A dictionary value: an object whose class is "dictionary".
t_dictionary *dictionaryEntry(t_dictionary *d, const char *key) {
    t_atom a;
    if (!d || dictionary_getatom(d, gensym(key), &a) != KERNEL_ERR_NONE) return nullptr;
    if (a.a_type != ATOMTYPE_OBJ || !a.a_w.w_obj) return nullptr;
    if (object_classname(a.a_w.w_obj) != gensym("dictionary")) return nullptr;
    return reinterpret_cast<t_dictionary *>(a.a_w.w_obj);
}

// --- the fixed "latency" attribute: always 0 ---

t_max_err latencyGet(void *, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    if (!*ac || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return KERNEL_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, 0);
    return KERNEL_ERR_NONE;
}

t_max_err latencySet(void *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_NONE; }

void *defineattributesMethod(t_jpatcher *, t_object *target) {
    if (!target) return nullptr;
    t_object *attr = attribute_new("latency", gensym("long"), 0, M(latencyGet), M(latencySet));
    if (!attr) return nullptr;
    if (object_addattr(target, attr) != KERNEL_ERR_NONE) {
        // A target that is no object takes nothing; the attribute stays ours.
        object_free(attr);
        return nullptr;
    }
    object_attr_addattr_parse(target, "latency", "label", gensym("symbol"), 0, "\"Defined Latency\"");
    object_attr_addattr_parse(target, "latency", "invisible", gensym("long"), 0, "1");
    return nullptr;
}

void *saveattributesMethod(t_jpatcher *, void *, t_dictionary *d) {
    if (d) dictionary_appendlong(d, gensym("latency"), 0);
    return nullptr;
}

// --- parameter hub messages ---

void *backtodefaultMethod(t_jpatcher *x, t_symbol *) {
    t_object *hub = hubOf(x);
    return hub ? object_method(hub, gensym("backtodefault")) : nullptr;
}

void *gethubMethod(t_jpatcher *x, t_atom_long create) { return hubGet(x, create); }

// A bpatcher box to take the patcher's place: one that names the patcher's
// file, or, for a patcher without one, one that embeds its contents. The
// dictionary is built entry by entry, so a name is only ever a value.
void *transformToBpatcherMethod(t_jpatcher *x, t_symbol *, t_dictionary **out) {
    if (!out) return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    dictionary_appendsym(d, gensym("tesselclass"), gensym("bpatcher"));
    if (x->vol) {
        dictionary_appendsym(d, gensym("name"), x->name ? x->name : gensym(""));
    } else {
        dictionary_appendlong(d, gensym("embed"), 1);
        appendtodictionaryMethod(x, d);
    }
    *out = d;
    return nullptr;
}

// --- per-object snapshot methods of a top-level patcher ---

void *cansnapshotMethod(t_jpatcher *x) {
    t_object *hub = hubOf(x);
    return hub ? object_method(hub, gensym("hasparameters")) : nullptr;
}

void *snapshotnameMethod(t_jpatcher *x) { return x->name; }

void *getsearchdataMethod(t_jpatcher *x, void *, t_symbol **name, t_symbol **kind) {
    if (name) *name = x->name;
    if (kind) *kind = gensym("patcher");
    return nullptr;
}

void *createsnapshotpayloadMethod(t_jpatcher *x, t_symbol **kind, t_symbol **subtype, t_symbol **name,
                                  t_dictionary **payload) {
    t_object *hub = hubOf(x);
    if (!hub) {
        if (payload) *payload = nullptr;
        return nullptr;
    }
    if (!payload) return nullptr;
    t_dictionary *values = dictionary_new();
    t_dictionary *p = dictionary_new();
    if (!values || !p) {
        if (values) object_free(values);
        if (p) object_free(p);
        *payload = nullptr;
        return nullptr;
    }
    if (kind) *kind = gensym("patcher");
    if (subtype) *subtype = gensym("Undefined");
    if (name) *name = x->name;
    object_method(hub, gensym("getvaluedictionary"), values);
    dictionary_appenddictionary(p, gensym("valuedictionary"), reinterpret_cast<t_object *>(values));
    *payload = p;
    return nullptr;
}

// Each child payload names its box by a varname path from this patcher.
void applyChildren(t_jpatcher *x, t_dictionary *children) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(children, &n, &keys) != KERNEL_ERR_NONE) return;
    t_symbol *sApply = gensym("applysnapshot");
    for (t_atom_long i = 0; i < n; ++i) {
        t_dictionary *child = dictionaryEntry(children, keys[i]->s_name);
        t_symbol *path = nullptr;
        if (!child || dictionary_getsym(child, gensym("boxpath"), &path) != KERNEL_ERR_NONE || !path) continue;
        t_object *box = jpatcher_resolvebox_boxpath(&x->ob, path);
        // An unresolved path still sends, so the invalid receiver is reported.
        object_method(box ? jbox_get_object(box) : nullptr, sApply, child);
    }
    dictionary_freekeys(children, n, keys);
}

void markSnapshotValid(t_jpatcher *x, t_symbol *, int16_t, t_atom *) {
    object_attr_setlong(x, gensym("snapshotvalid"), 1);
}

void *applysnapshotpayloadMethod(t_jpatcher *x, t_dictionary *payload) {
    if (payload) {
        if (t_object *hub = hubOf(x))
            if (t_dictionary *values = dictionaryEntry(payload, "valuedictionary"))
                object_method(hub, gensym("setvaluedictionary"), values);
        if (t_dictionary *children = dictionaryEntry(payload, "childsnapshots")) applyChildren(x, children);
    }
    object_notify(x, gensym("aftersnapshotrestore"), nullptr);
    for (t_object *box : boxesOf(x)) jpatcher_box_aftersnapshotrestore(box);
    defer_low(x, M(markSnapshotValid), nullptr, 0, nullptr);
    return nullptr;
}

void *getsnapshotlistMethod(t_jpatcher *x) { return snapshotListOf(x); }

} // namespace

void addParamHookMessages(t_class *c) {
    class_addmethod(c, M(defineattributesMethod), "defineattributes", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(saveattributesMethod), "saveattributes", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(backtodefaultMethod), "backtodefault", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(gethubMethod), "gethub", ATOMTYPE_CANT, 0);
    if (auto add = upperServices().addTransform)
        add(c, M(transformToBpatcherMethod), "transform_tobpatcher", nullptr, "Patcher to Bpatcher");
}

t_object *snapshotListOf(t_jpatcher *p) {
    t_object *list = nullptr;
    if (!p || object_obex_lookup(p, listKey(), &list) != KERNEL_ERR_NONE) return nullptr;
    return list;
}

void snapshotDevalidate(t_jpatcher *p) {
    if (auto devalidate = upperServices().snapshotListDevalidate) devalidate(snapshotListOf(p));
}

void appendSnapshotList(t_jpatcher *p, t_dictionary *d) {
    if (auto append = upperServices().snapshotListAppend) append(snapshotListOf(p), d);
}

bool restoreCurrentSnapshot(t_jpatcher *p) {
    auto restore = upperServices().snapshotListRestore;
    t_object *list = snapshotListOf(p);
    return restore && list && restore(list) != 0;
}

void saveSnapshotsFor(t_jpatcher *p) {
    auto save = upperServices().snapshotListSaveFor;
    t_object *list = snapshotListOf(p);
    t_symbol *name = p->name && *p->name->s_name ? p->name : p->title;
    if (save && list && name && *name->s_name) save(list, name);
}

void freeSnapshotList(t_jpatcher *p) {
    t_object *list = snapshotListOf(p);
    if (!list) return;
    // The snapshots of a patcher that was never saved can never be found
    // again: their files go with it.
    if (auto clear = upperServices().snapshotListClear)
        if ((!p->filename || !*p->filename->s_name) && p->name && strncmp(p->name->s_name, "Untitled", 8) == 0)
            clear(list);
    object_obex_chuck(p, listKey());
    object_obex_chuck(p, gensym("snapshotlist"));
    object_free(list);
}

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_addsnapshothooks(t_object *po, t_dictionary *d) {
    t_jpatcher *x = asPatcher(po);
    if (!x) return;
    struct Hook {
        method fn;
        const char *name;
    } const hooks[] = {
        {M(cansnapshotMethod), "cansnapshot"},
        {M(snapshotnameMethod), "snapshotname"},
        {M(getsearchdataMethod), "getsearchdata"},
        {M(createsnapshotpayloadMethod), "createsnapshotpayload"},
        {M(applysnapshotpayloadMethod), "applysnapshotpayload"},
        {M(getsnapshotlistMethod), "getsnapshotlist"},
    };
    for (const Hook &h : hooks) object_addmethod(po, h.fn, h.name, ATOMTYPE_CANT, 0);
    if (snapshotListOf(x)) return; // installed once
    t_symbol *types[2] = {gensym("patcher"), gensym("list")};
    auto setup = upperServices().snapshotListSetup;
    t_object *list = setup ? setup(po, gensym("snapshotlist"), object_classname(po), 2, types, d, 0) : nullptr;
    if (!list) return;
    // The patcher frees the list it finds under its own key; one it could
    // not file there (no memory for the entry) would outlive it.
    if (object_obex_storeflags(po, listKey(), list, COLLFLAG_REF) != KERNEL_ERR_NONE) {
        object_obex_chuck(po, gensym("snapshotlist"));
        object_free(list);
    }
}

void jpatcher_box_aftersnapshotrestore(t_object *box) {
    if (!box) return;
    static t_symbol *const sAfter = gensym("aftersnapshotrestore");
    // zgetfn checks the object header and reports a corrupt one.
    if (method m = zgetfn(box, sAfter)) {
        m(box);
        return;
    }
    t_object *inner = jbox_get_object(box);
    if (inner && inner != box)
        if (method mi = zgetfn(inner, sAfter)) mi(inner);
}
