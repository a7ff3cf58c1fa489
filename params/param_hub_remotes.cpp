// The hub's remote objects: boxes of the class "loom.remote~" (a host's,
// outside this runtime) that enter the hub holder's remote table
// ("_remote_hash" in its extension table). The hub numbers them by their
// "lastindex" ("index" with each one's position), tells them to link again
// ("relink"), and saves and restores their numbers by box path. A remote
// freed while its set is current leaves a null slot, which every walk
// skips. Main thread only.
#include <algorithm>
#include <vector>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/resolve.h"

using tessel::M;

namespace tessel::params {

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Null slots and freed remotes both fail this one test, so a walk needs no separate null check
// before it sends to a remote.
bool live(const void *o) { return o && tessel::object::isLiveObject(o); }

// Gives null for a dead object or one with no patcher entry. Compared with the hub's owner, such
// an object therefore counts as belonging to another patcher.
t_object *patcherOf(t_object *o) {
    t_object *p = nullptr;
    if (live(o)) object_obex_lookup(o, psym().patcherKey, &p);
    return p;
}

// The table stays the property of the hub's owner; callers read it and never free it. A hub
// without an owner, or an owner without the entry, gives null.
t_hashtab *remoteTable(t_param_hub *h) {
    t_object *table = nullptr;
    if (!h->owner || object_obex_lookup(h->owner, sym("_remote_hash"), &table) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_hashtab *>(table);
}

// Copies the live objects out of the table, so callers can send messages while they walk the
// result. The order is simply that of the keys, which is why a gather sorts afterwards.
std::vector<t_object *> remotesOfTable(t_param_hub *h) {
    std::vector<t_object *> out;
    t_hashtab *table = remoteTable(h);
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (!table || hashtab_getkeys(table, &n, &keys) != KERNEL_ERR_NONE) return out;
    for (int32_t i = 0; i < n; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(table, keys[i], &o) == KERNEL_ERR_NONE && live(o)) out.push_back(o);
    }
    // The key array was allocated for this call and is released here; the objects in the vector
    // are only borrowed.
    if (keys) sysmem_freeptr(keys);
    return out;
}

// Compared as unsigned numbers: a remote never numbered (-1) sorts last.
uint64_t lastIndex(t_object *remote) { return uint64_t(object_attr_getlong(remote, sym("lastindex"))); }

// Sends one number, with -1 standing for no number. The remote's reply is ignored.
void sendIndex(t_object *remote, t_atom_long index) {
    t_atom a;
    atom_setlong(&a, index);
    t_atom rv;
    object_method_typed(remote, sym("index"), 1, &a, &rv);
}

// The number is the slot's position, and null slots are counted: with A, null, C the remotes
// receive 0 and 2. That keeps the numbers equal to what getRemoteIndex reports.
void numberRemotes(ParamSet &s) {
    for (size_t i = 0; i < s.remotes.size(); ++i)
        if (live(s.remotes[i])) sendIndex(s.remotes[i], t_atom_long(i));
}

// Reads an attribute from each element, so null slots must be gone before the call. The sort is
// stable: numbers 2, -1, 0, -1 become 0, 2, -1, -1, and the two unnumbered remotes keep their
// relative order.
void sortByLastIndex(std::vector<t_object *> &remotes) {
    std::stable_sort(remotes.begin(), remotes.end(),
                     [](t_object *a, t_object *b) { return lastIndex(a) < lastIndex(b); });
}

// A negative count marks a set whose remotes were not gathered yet. The gather prepares a set and
// the swap makes it current, so the order of the two calls matters. Callers still test h->current
// afterwards.
void ensureRemotes(t_param_hub *h) {
    if (!h->current || h->current->remote_count < 0) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
}

// ---- messages ----

t_max_err getRemoteCount(t_param_hub *h, int32_t *count) {
    if (!count) return KERNEL_ERR_GENERIC;
    // The count covers null slots too, because param_hub_forget_remote empties a slot without
    // lowering remote_count. It stays an upper bound for the positions in use.
    ensureRemotes(h);
    *count = h->current ? std::max<int32_t>(0, h->current->remote_count) : 0;
    return KERNEL_ERR_NONE;
}

// Looks only in the set that is current and starts no gather. An unknown path, or a box that is no
// remote, is not an error: the index is then -1.
t_max_err getRemoteIndex(t_param_hub *h, t_symbol *boxpath, int32_t *index) {
    if (!index) return KERNEL_ERR_GENERIC;
    *index = -1;
    t_object *box = h->owner && boxpath ? jpatcher_resolvebox_boxpath(h->owner, boxpath) : nullptr;
    if (!box || !h->current) return KERNEL_ERR_NONE;
    // The set may hold the object inside the box or the box itself, so the box stands in when it
    // has no separate object.
    t_object *o = jbox_get_object(box);
    if (!o) o = box;
    const std::vector<t_object *> &r = h->current->remotes;
    if (auto it = std::find(r.begin(), r.end(), o); it != r.end()) *index = int32_t(it - r.begin());
    return KERNEL_ERR_NONE;
}

t_max_err resendRemotes(t_param_hub *h) {
    if (!h->current) return KERNEL_ERR_NONE;
    for (t_object *r : h->current->remotes)
        if (live(r)) {
            t_atom rv;
            object_method_typed(r, sym("relink"), 0, nullptr, &rv);
        }
    return KERNEL_ERR_NONE;
}

// Writes box path to number. Remotes without a box or with an empty path are left out, since a
// restore could not find them again.
t_max_err saveRemotesToDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d) return KERNEL_ERR_GENERIC;
    ensureRemotes(h);
    if (!h->current) return KERNEL_ERR_GENERIC;
    for (t_object *r : h->current->remotes) {
        if (!live(r)) continue;
        t_object *box = nullptr;
        object_obex_lookup(r, psym().boxKey, &box);
        t_symbol *path = box ? jbox_get_boxpath(box) : nullptr;
        // The number comes from the remote itself, not from its position in the set, so it is the
        // same number that the next sort will use.
        if (path && path->s_name[0]) dictionary_appendlong(d, path, object_attr_getlong(r, sym("lastindex")));
    }
    return KERNEL_ERR_NONE;
}

t_max_err saveRemotesToJson(t_param_hub *h, t_handle *out) {
    return param_hub_save_json(h, saveRemotesToDictionary, out);
}

// Works in three steps: clear the numbers, hand out the saved ones, then put the current set in
// the new order and number it again.
t_max_err restoreRemotesFromDictionary(t_param_hub *h, t_dictionary *d) {
    if (!d || !h->owner) return KERNEL_ERR_GENERIC;
    // Without this reset, a remote missing from the dictionary would keep its old number and could
    // sort between the restored ones. With -1 it goes to the end.
    for (t_object *r : remotesOfTable(h)) sendIndex(r, -1);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < n; ++i) {
            t_object *box = jpatcher_resolvebox_boxpath(h->owner, keys[i]);
            if (!box) continue;
            t_object *o = jbox_get_object(box);
            t_atom_long index = -1;
            if (dictionary_getlong(d, keys[i], &index) == KERNEL_ERR_NONE) sendIndex(o ? o : box, index);
        }
        if (keys) dictionary_freekeys(d, n, keys);
    }
    // If no set has been gathered yet there is nothing to reorder; the next gather sorts by the
    // numbers just sent.
    if (h->current && h->current->remote_count >= 0) {
        std::vector<t_object *> &r = h->current->remotes;
        // Dead slots go first because the sort reads each remote's attribute. Here the gaps do
        // close, unlike in param_hub_forget_remote.
        r.erase(std::remove_if(r.begin(), r.end(), [](t_object *o) { return !live(o); }), r.end());
        sortByLastIndex(r);
        h->current->remote_count = int32_t(r.size());
        // Saved numbers only decide the order. Two remotes restored with 3 and 7 end up as 0 and
        // 1.
        numberRemotes(*h->current);
    }
    return KERNEL_ERR_NONE;
}

t_max_err restoreRemotesFromJson(t_param_hub *h, const char *text) {
    return param_hub_restore_json(h, restoreRemotesFromDictionary, text);
}

} // namespace

// Fills the target set but sends no numbers; that happens in param_hub_attach_remotes. A nonzero
// flag takes the owner's remotes from the current set instead of the table, provided that set was
// gathered.
void param_hub_gather_remotes(t_param_hub *h, ParamSet &target, t_atom_long flag) {
    std::vector<t_object *> remotes;
    const std::vector<t_object *> table = remotesOfTable(h);
    if (flag && h->current && h->current->remote_count >= 0) {
        // The top patcher's own remotes keep their order; the others join.
        for (t_object *r : h->current->remotes)
            if (live(r) && patcherOf(r) == h->owner) remotes.push_back(r);
        // The search keeps a remote stored under two keys from joining twice.
        for (t_object *r : table)
            if (patcherOf(r) != h->owner && std::find(remotes.begin(), remotes.end(), r) == remotes.end())
                remotes.push_back(r);
    } else {
        remotes = table;
    }
    // The order built above decides only among remotes with equal numbers, such as several at -1.
    sortByLastIndex(remotes);
    target.remotes = std::move(remotes);
    target.remote_count = int32_t(target.remotes.size());
}

// Makes the hub a client of each remote, so it hears their notifications, and only then sends the
// numbers.
void param_hub_attach_remotes(t_param_hub *h, ParamSet &s) {
    for (t_object *r : s.remotes)
        if (live(r)) object_attach_byptr_register(h, r, psym().nobox);
    numberRemotes(s);
}

// A remote that is no longer registered has no link to undo, so the registration is looked up
// before the detach.
void param_hub_detach_remotes(t_param_hub *h, ParamSet &s) {
    for (t_object *r : s.remotes) {
        t_symbol *ns = nullptr, *name = nullptr;
        if (live(r) && object_findregisteredbyptr(&ns, &name, r) == KERNEL_ERR_NONE) object_detach_byptr(h, r);
    }
}

// False means the object is not of the remote class and nothing was changed. Slots are emptied,
// not erased, so the positions of the other remotes stay valid, and both sets are treated because
// either may hold the pointer.
bool param_hub_forget_remote(t_param_hub *h, t_object *remote) {
    if (!remote || object_classname(remote) != psym().loom_remote) return false;
    t_symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, remote) == KERNEL_ERR_NONE) object_detach_byptr(h, remote);
    for (ParamSet *s : {&h->set_a, &h->set_b})
        std::replace(s->remotes.begin(), s->remotes.end(), remote, static_cast<t_object *>(nullptr));
    return true;
}

// The functions take different arguments, so they are added as ATOMTYPE_CANT: no argument checking
// takes place, and a caller must pass exactly the parameters of the function behind the name.
void param_hub_addremotemethods(t_class *c) {
    struct Entry {
        method m;
        const char *name;
    };
    const Entry entries[] = {
        {M(getRemoteCount), "getremotecount"},
        {M(getRemoteIndex), "getremoteindex"},
        {M(resendRemotes), "resendremotes"},
        {M(saveRemotesToDictionary), "saveremotestodictionary"},
        {M(saveRemotesToJson), "saveremotestojson"},
        {M(restoreRemotesFromDictionary), "restoreremotesfromdictionary"},
        {M(restoreRemotesFromJson), "restoreremotesfromjson"},
    };
    for (const Entry &e : entries) class_addmethod(c, e.m, e.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::params
