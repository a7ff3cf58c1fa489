// The parameter hub of a hub holder (a patcher), kept in the holder's
// extension table under "_parameter_hub" beside the holder's name tables:
// the name table (long name -> parameter object, registered in the
// namespace "parameter" in double quotes under the holder's hash name) and
// the reverse table (parameter object -> long name, bound to that name).
// The hub keeps every parameter of the tree in a list sorted by order and
// long name, and gives the automatable ones dense indices (the automation
// table) for a host. Main thread, except the automation traffic of a
// host's timing thread, which meets the main thread only in the pending
// buffers (param_hub_automation.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_hub.h"
#include "params/param_object.h"
#include "params/param_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/params/hub.h"
#include "tessel/object/event_context.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/lookups.h"
#include "tessel/params/parameter.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

// Set by param_hub_initclass only after the class has registered. While it is null, newHub returns
// null and param_hub_initclass may be called again.
t_class *s_hubClass = nullptr;

t_symbol *parameterNamespace() {
    static t_symbol *const ns = gensym("\"parameter\"");
    return ns;
}

// Stale and replaced objects stand in the name table without being live parameters.
// param_hub_gather deletes and frees them, while counts and indices take kParamLive objects only.
bool isStaleState(const t_param_object *p) {
    return p->parameter_bogus == kParamStale || p->parameter_bogus == kParamReplaced;
}

// Tests a pointer that may be null or may have outlived its object. The hub keeps plain pointers
// to objects it does not own, so this test comes before many of the calls that use them.
bool live(const void *o) { return o && tessel::object::isLiveObject(o); }

// After this call the notifications of o arrive in hubNotify, so a null or dead object is passed
// over.
void attach(t_param_hub *h, void *o) {
    if (live(o)) object_attach_byptr_register(h, o, psym().nobox);
}

// Detaches only an object that is alive and still registered. A repeated detach, or one during the
// object's own teardown, therefore does nothing once the registration is gone.
void detach(t_param_hub *h, void *o) {
    t_symbol *ns = nullptr, *name = nullptr;
    if (live(o) && object_findregisteredbyptr(&ns, &name, o) == KERNEL_ERR_NONE) object_detach_byptr(h, o);
}

// Order: by order, equal orders by long name byte by byte (unsigned).
bool before(const t_param_object *a, const t_param_object *b) {
    // This is a strict ordering, as the sort requires: two entries with equal order and equal name
    // compare false both ways. For example, (1, "b") comes before (2, "a"), and (2, "Z") before
    // (2, "a").
    if (a->parameter_order != b->parameter_order) return a->parameter_order < b->parameter_order;
    return std::strcmp(a->parameter_longname->s_name, b->parameter_longname->s_name) < 0;
}

void sortList(ParamSet &s) { std::stable_sort(s.list.begin(), s.list.end(), before); }

// Empties a set for reuse as the next gather's target. A count of -1 means not gathered, which
// differs from 0, gathered with nothing to automate. Nothing is detached here, so detachMembers
// must run first, while the list still says whom to detach.
void releaseSet(ParamSet &s) {
    s.list.clear();
    s.hasList = false;
    s.table.clear();
    s.count = -1;
    s.filerefs.clear();
    s.remotes.clear();
    s.remote_count = -1;
    s.attached = false;
}

// Reads the list and the remotes of the set, so it has to run before releaseSet clears them.
void detachMembers(t_param_hub *h, ParamSet &s) {
    for (t_param_object *p : s.list) detach(h, p);
    param_hub_detach_remotes(h, s);
    s.attached = false;
}

// The hub itself is the sender: clients attach to the hub and hear about its parameters through
// it.
void notifyClients(t_param_hub *h, t_symbol *msg, void *data) { object_notify(h, msg, data); }

// The parameters of the name table, unsorted.
std::vector<t_param_object *> namesOf(t_param_hub *h) {
    // The result is a copy of the pointers, so a caller may delete entries from the table while it
    // walks the vector, as param_hub_gather does. It is empty when the holder or its table is
    // gone.
    std::vector<t_param_object *> out;
    t_hashtab *names = param_hub_names(h);
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (!names || hashtab_getkeys(names, &n, &keys) != KERNEL_ERR_NONE) return out;
    for (int32_t i = 0; i < n; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(names, keys[i], &o) == KERNEL_ERR_NONE && isParamObject(o))
            out.push_back(reinterpret_cast<t_param_object *>(o));
    }
    // The key array was allocated by hashtab_getkeys for the caller. The symbols in it are not
    // freed.
    if (keys) sysmem_freeptr(keys);
    return out;
}

// Three cases, decided by long name: an unknown name is inserted, the same object is just attached
// again, and a different object under a known name takes over the old one's place in the list and
// in the automation table.
void addParameter(t_param_hub *h, t_param_object *p) {
    // A parameter may arrive before the first gather, so there may be no current set yet.
    if (!h->current) h->current = &h->set_a;
    ParamSet &s = *h->current;
    s.hasList = true;
    auto same = std::find_if(s.list.begin(), s.list.end(),
                             [&](t_param_object *q) { return q->parameter_longname == p->parameter_longname; });
    if (same == s.list.end()) {
        // Only the order is compared: with orders 0, 1, 1, 3 a new parameter of order 1 goes in at
        // position 1. Names among equal orders are settled by the next sortList, in
        // param_hub_gather or after a change of parameter_order.
        auto at = std::find_if(s.list.begin(), s.list.end(),
                               [&](t_param_object *q) { return q->parameter_order >= p->parameter_order; });
        s.list.insert(at, p);
        attach(h, p);
        return;
    }
    if (*same == p) {
        attach(h, p);
        return;
    }
    // A placeholder giving way to the real object is the expected case. For anything else an error
    // is posted, and the replacement still goes ahead.
    t_param_object *old = *same;
    if (old->parameter_bogus < kParamStale)
        error("attempting to replace a non-bogus object in param_hub_add_parameter!");
    *same = p;
    attach(h, p);
    // The newcomer inherits the old object's slot and index, so an index the host already holds
    // goes on meaning the same long name.
    for (size_t i = 0; i < s.table.size(); ++i)
        if (s.table[i] == old) {
            s.table[i] = p;
            p->parameter_index = int32_t(i);
        }
}

void freeHub(t_param_hub *h);

// Walks the whole chain of event contexts, not just the innermost, since other events may be
// nested inside a class load.
bool loadingClass() {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == EVENTCONTEXT_CLASS_LOADING) return true;
    return false;
}

// Adapts the cleanup to the argument list that a deferred call passes.
void cleanupTask(t_param_hub *h, t_symbol *, t_atom_long, t_atom *) { param_hub_subpatcher_cleanup(h); }

// The holder's name tables must exist before this runs, or the hub has no table to attach to;
// param_hub_get makes them first.
void *newHub(t_object *patcher) {
    if (!s_hubClass) return nullptr;
    auto *h = static_cast<t_param_hub *>(object_alloc(s_hubClass));
    if (!h) return nullptr;
    // object_alloc runs no C++ constructors, so the members that need one are built in place here.
    // freeHub calls the matching destructors by hand, and a new member of this sort needs both.
    new (&h->set_a) ParamSet();
    new (&h->set_b) ParamSet();
    new (&h->pendingLock) std::mutex();
    new (&h->pending_a) PendingBuffer();
    new (&h->pending_b) PendingBuffer();
    // Must come before param_hub_names below, which finds the table through the owner.
    h->owner = patcher;
    if (patcher) object_attach_byptr_register(h, patcher, psym().nobox);
    h->valuechanged_qelem = qelem_new(h, reinterpret_cast<method>(param_hub_valuechanged_task));
    h->blobchanged_qelem = qelem_new(h, reinterpret_cast<method>(param_hub_blobchanged_task));
    // The interface counts only when its plugcontext is 1, and only then is a device looked for.
    // Having a plug_device changes later behaviour: a pupdate gathers without swapping, and focus
    // and state questions go to the device.
    t_object *iface = nullptr;
    if (patcher && object_obex_lookup(patcher, gensym("##pluginterface##"), &iface) == KERNEL_ERR_NONE && iface &&
        object_attr_getlong(iface, gensym("plugcontext")) == 1) {
        h->plug_interface = iface;
        t_object *device = nullptr;
        if (object_obex_lookup(patcher, gensym("##plugdevice##"), &device) == KERNEL_ERR_NONE) h->plug_device = device;
    }
    // Attaching to the name table is what brings hashtab_entry_new and hashtab_entry_free to
    // hubNotify, and so keeps the hub in step with parameters coming and going.
    if (t_hashtab *names = param_hub_names(h)) attach(h, names);
    // A hub made while a class loads cleans up at the holder's loadbang;
    // any other does once the main thread is idle.
    if (!loadingClass()) {
        // The flag tells the loadbang_start branch of hubNotify that the cleanup is already
        // queued, so it does not run there as well.
        h->deferred_cleanup = 1;
        defer_low(h, reinterpret_cast<method>(cleanupTask), nullptr, 0, nullptr);
    }
    return h;
}

// The holder's name tables, made on first demand.
void makeNameTables(t_object *patcher) {
    t_symbol *hash = param_hashname(patcher);
    // An existing registration under the hash name means both tables were set up earlier, so a
    // second call changes nothing.
    if (object_findregistered(parameterNamespace(), hash)) return;
    t_hashtab *names = hashtab_new(0);
    if (!names) return;
    // The table refers to parameter objects; it owns none of them.
    hashtab_flags(names, COLLFLAG_REF);
    object_register(parameterNamespace(), hash, names);
    object_obex_storeflags(patcher, psym()._parameter_hash, names, COLLFLAG_REF);
    t_hashtab *reverse = hashtab_new(0);
    if (reverse) hashtab_flags(reverse, COLLFLAG_DATA);
    // The hash symbol's s_thing is the only place here that holds the reverse table;
    // releaseNameTables finds it there again.
    hash->s_thing = reinterpret_cast<t_object *>(reverse);
}

// The holder's name tables go with it; their values stay.
void releaseNameTables(t_param_hub *h, t_object *patcher) {
    // Works through the owner: param_hub_names needs h->owner, so callers set the owner to null
    // only after this returns.
    t_symbol *hash = param_hashname(patcher);
    object_obex_chuck(patcher, psym()._parameter_hash);
    if (t_hashtab *names = param_hub_names(h)) {
        // The hub stops listening before the table is taken down, so it gets no entry
        // notifications from a dying table.
        detach(h, names);
        object_unregister(names);
        hashtab_chuck(names);
    }
    // The binding is checked for life before use, because a symbol's s_thing is a bare pointer
    // that may outlast its object.
    if (auto *reverse = reinterpret_cast<t_hashtab *>(hash->s_thing); reverse && live(reverse)) hashtab_chuck(reverse);
    hash->s_thing = nullptr;
}

// The hub's one inlet for news from the objects it is attached to: parameters, the name table, the
// holder, the window and remotes. What a message means depends on its sender, so most branches
// test both.
t_max_err hubNotify(t_param_hub *h, t_symbol *, t_symbol *msg, void *sender, void *data) {
    const ParamSymbols &s = psym();
    static t_symbol *const entryNew = gensym("hashtab_entry_new"), *const entryFree = gensym("hashtab_entry_free"),
                           *const pupdate = gensym("pupdate"), *const loadbangStart = gensym("loadbang_start");
    t_hashtab *names = param_hub_names(h);
    if (msg == s.attr_modified && isParamObject(sender)) {
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, s.getname)) : nullptr;
        // Changes of value are not passed on as param_modify, and neither are changes of
        // parameter_maxval. All other attributes reach the clients.
        if (name == s.parameter_liveval || name == s.valueof || name == s.parameter_maxval) return KERNEL_ERR_NONE;
        // Only the list is sorted again. The automation table and the indices stay as they are
        // until the next swap, so the host's numbering does not move under it.
        if (name == s.parameter_order && h->current) sortList(*h->current);
        // The record lives on this stack frame, so a client must copy what it needs before it
        // returns.
        ParamModify record{reinterpret_cast<t_param_object *>(sender), name, static_cast<t_object *>(data)};
        notifyClients(h, gensym("param_modify"), &record);
        return KERNEL_ERR_NONE;
    }
    if (msg == entryNew && sender == names) {
        t_object *o = nullptr;
        // For both entry messages data is the key, the long name, and the object is looked up
        // under it. Something other than a parameter object in the table is ignored.
        if (hashtab_lookup(names, static_cast<t_symbol *>(data), &o) == KERNEL_ERR_NONE && isParamObject(o)) {
            addParameter(h, reinterpret_cast<t_param_object *>(o));
            notifyClients(h, s.param_add, o);
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == entryFree && sender == names) {
        t_object *o = nullptr;
        if (hashtab_lookup(names, static_cast<t_symbol *>(data), &o) == KERNEL_ERR_NONE && isParamObject(o)) {
            // Only the attachment ends here. The object stays in the sets until the next gather
            // and swap, or until its own free message removes it.
            detach(h, o);
            notifyClients(h, s.param_remove, o);
        }
        return KERNEL_ERR_NONE;
    }
    if (msg == pupdate && sender == h->owner) {
        // Without a plug device the new set takes effect at once. With one it waits in the other
        // set, and the host goes on seeing the old indices until a swap is called.
        param_hub_gather(h, 1);
        if (!h->plug_device) param_hub_swap(h);
        return KERNEL_ERR_NONE;
    }
    if (msg == loadbangStart && sender == h->owner) {
        if (!h->deferred_cleanup) param_hub_subpatcher_cleanup(h);
        return KERNEL_ERR_NONE;
    }
    if (msg == s.freeSel) {
        if (sender && sender == h->owner) {
            detach(h, h->owner);
            // The order matters: the tables are found through the owner, so it is cleared last.
            releaseNameTables(h, h->owner);
            h->owner = nullptr;
        } else if (sender && sender == h->window) {
            detach(h, h->window);
            h->window = nullptr;
        } else if (isParamObject(sender)) {
            auto *p = reinterpret_cast<t_param_object *>(sender);
            detach(h, p);
            // A freed parameter leaves the sets: nothing may reach it again.
            for (ParamSet *set : {&h->set_a, &h->set_b}) {
                set->list.erase(std::remove(set->list.begin(), set->list.end(), p), set->list.end());
                // The slot is set to null rather than erased, which keeps the other indices valid.
                // If index 1 of three parameters is freed, 0 and 2 still name the same ones, and
                // slot() answers null for 1.
                std::replace(set->table.begin(), set->table.end(), p, static_cast<t_param_object *>(nullptr));
                set->filerefs.erase(std::remove(set->filerefs.begin(), set->filerefs.end(), p), set->filerefs.end());
            }
            // The pending buffers may still refer to the parameter from automation traffic, so it
            // has to leave them as well as the sets.
            param_hub_forget_pending(h, p);
            notifyClients(h, s.param_remove, p);
            if (h->focused == p) h->focused = nullptr;
        } else if (sender) {
            // A sender that is neither the holder, the window nor a parameter is taken for a
            // remote.
            param_hub_forget_remote(h, static_cast<t_object *>(sender));
        }
    }
    return KERNEL_ERR_NONE;
}

// Ends the hub but leaves the holder's name tables alone; those go through releaseNameTables, when
// the holder is freed or the hub of a subpatcher is dropped.
void freeHub(t_param_hub *h) {
    if (h->window && live(h->window)) object_free(h->window);
    h->window = nullptr;
    if (h->owner) detach(h, h->owner);
    // Only the current set has attached members, since param_hub_swap detaches the old set before
    // it releases it. The list must still be full when detachMembers runs.
    if (h->current) {
        detachMembers(h, *h->current);
        releaseSet(*h->current);
        h->current = nullptr;
    }
    if (h->restore_table) object_free(h->restore_table);
    if (h->applying_table) object_free(h->applying_table);
    if (h->cached_parameters) object_free(h->cached_parameters);
    if (h->last_blob) sysmem_freeptr(h->last_blob);
    if (h->restore_blob) sysmem_freeptr(h->restore_blob);
    if (h->valuechanged_qelem) qelem_free(h->valuechanged_qelem);
    if (h->blobchanged_qelem) qelem_free(h->blobchanged_qelem);
    // These mirror the placement constructions in newHub; the kernel releases the memory without
    // running destructors. Nothing may touch the sets or the pending buffers after this.
    h->set_a.~ParamSet();
    h->set_b.~ParamSet();
    h->pending_a.~PendingBuffer();
    h->pending_b.~PendingBuffer();
    h->pendingLock.~mutex();
}

// --- messages ---

t_object *getOwner(t_param_hub *h) { return h->owner; }
t_object *getScheduler(t_param_hub *h) { return h->owner ? scheduler_fromobject(h->owner) : nullptr; }

// Looks at the list, not the automation table, so a live parameter that is hidden from automation
// counts too.
t_atom_long hasParameters(t_param_hub *h) {
    if (!h->current) return 0;
    for (t_param_object *p : h->current->list)
        if (p->parameter_bogus == kParamLive) return 1;
    return 0;
}

// True once a swap has put a gathered set in place, even an empty one, whose count is 0.
t_atom_long hasGathered(t_param_hub *h) { return h->current && h->current->count >= 0; }

// The list is read afresh from the name table, so fresh must be entered there before this call. In
// the automation table it takes over the slot of old, and the other slots keep their places.
void substituteCurdata(t_param_hub *h, t_param_object *old, t_param_object *fresh) {
    if (!h->current) return;
    h->current->list = namesOf(h);
    h->current->hasList = true;
    for (t_param_object *&slot : h->current->table)
        if (slot == old) {
            slot = fresh;
            break;
        }
}

// Host queries of one slot of the automation table.
t_param_object *slot(t_param_hub *h, t_atom_long index) {
    // Every index from a host passes through here. An ungathered set, with count -1, rejects any
    // index, and the table size is tested as well as the count.
    if (!h->current || index < 0 || index >= h->current->count || size_t(index) >= h->current->table.size())
        return nullptr;
    t_param_object *p = h->current->table[size_t(index)];
    // A freed parameter leaves a null slot, so an index within range can still answer null; each
    // caller must allow for it.
    return live(p) ? p : nullptr;
}

// Builds the automation table on demand, so a query by name works before the patcher has sent its
// first pupdate.
void ensureTable(t_param_hub *h) {
    if (!h->current || h->current->count < 0) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
}

t_max_err getParamCount(t_param_hub *h, int32_t *count) {
    if (!count) return KERNEL_ERR_GENERIC;
    // A host may ask for the count before anything has been gathered, so the first set is built
    // here.
    if (!h->current) {
        param_hub_gather(h, 0);
        param_hub_swap(h);
    }
    *count = h->current ? h->current->count : 0;
    return KERNEL_ERR_NONE;
}

// The text belongs to the symbol: the caller may read it but must not free or change it.
t_max_err getParamName(t_param_hub *h, t_atom_long index, const char **text) {
    t_param_object *p = slot(h, index);
    if (!p || !text) return KERNEL_ERR_GENERIC;
    *text = p->parameter_longname->s_name;
    return KERNEL_ERR_NONE;
}

t_max_err getParamShortName(t_param_hub *h, t_atom_long index, const char **text) {
    t_param_object *p = slot(h, index);
    if (!p || !text) return KERNEL_ERR_GENERIC;
    *text = p->parameter_shortname->s_name;
    return KERNEL_ERR_NONE;
}

// An empty slot still writes -1 to type before the error is returned, so the caller's variable is
// set either way.
t_max_err getParamType(t_param_hub *h, t_atom_long index, int32_t *type) {
    t_param_object *p = slot(h, index);
    if (!type) return KERNEL_ERR_GENERIC;
    *type = p ? p->parameter_type : -1;
    return p ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err getParamValueRange(t_param_hub *h, t_atom_long index, float *lo, float *hi) {
    t_param_object *p = slot(h, index);
    if (!p || !lo || !hi) return KERNEL_ERR_GENERIC;
    *lo = float(effectiveLow(p));
    *hi = float(effectiveHigh(p));
    return KERNEL_ERR_NONE;
}

t_max_err getParamModMode(t_param_hub *h, t_atom_long index, int32_t *mode) {
    t_param_object *p = slot(h, index);
    if (!p || !mode) return KERNEL_ERR_GENERIC;
    // A float parameter reports its own mode. An integer one reports 4 for absolute and 0 for any
    // other mode, and the remaining types report 0.
    if (p->parameter_type == PARAM_TYPE_FLOAT) *mode = p->parameter_modmode;
    else if (p->parameter_type == PARAM_TYPE_INT) *mode = p->parameter_modmode == PARAM_MODMODE_ABSOLUTE ? 4 : 0;
    else *mode = 0;
    return KERNEL_ERR_NONE;
}

t_max_err getParamModRange(t_param_hub *h, t_atom_long index, float *lo, float *hi) {
    t_param_object *p = slot(h, index);
    if (!p || !lo || !hi) return KERNEL_ERR_GENERIC;
    *lo = float(p->parameter_modmin);
    *hi = float(p->parameter_modmax);
    return KERNEL_ERR_NONE;
}

t_max_err getParamDefault(t_param_hub *h, t_atom_long index, float *value, int32_t *has) {
    t_param_object *p = slot(h, index);
    if (!p || !value || !has) return KERNEL_ERR_GENERIC;
    *value = float(parameter_curve_invert(p, p->parameter_liveval));
    *has = 1;
    return KERNEL_ERR_NONE;
}

t_max_err getParamCurrentValue(t_param_hub *h, t_atom_long index, double *value) {
    t_param_object *p = slot(h, index);
    if (!p || !value) return KERNEL_ERR_GENERIC;
    *value = parameter_curve_invert(p, p->parameter_liveval);
    return KERNEL_ERR_NONE;
}

// An empty slot gives an empty text along with the error, so the pointer can be read whatever the
// result.
t_max_err getParamValueString(t_param_hub *h, t_atom_long index, double value, const char **text) {
    t_param_object *p = slot(h, index);
    if (!text) return KERNEL_ERR_GENERIC;
    *text = p ? param_object_valuetostring(p, value, nullptr) : "";
    return p ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err getStringParamValue(t_param_hub *h, t_atom_long index, float *value, const char *text) {
    t_param_object *p = slot(h, index);
    if (!p || !value) return KERNEL_ERR_GENERIC;
    *value = float(param_object_stringtovalue(p, text));
    return KERNEL_ERR_NONE;
}

t_max_err getParamValue(t_param_hub *h, t_atom_long index, float *value) {
    t_param_object *p = slot(h, index);
    if (!p || !value) return KERNEL_ERR_GENERIC;
    // Reads parameter_automation_value, whereas getParamCurrentValue reads parameter_liveval and
    // takes it back through the curve.
    if (p->owner) *value = float(p->parameter_automation_value);
    return KERNEL_ERR_NONE;
}

// The search starts at 0, so 0 is also the answer when there are no parameters or only negative
// mapping indices.
t_max_err getMaxAutomappingIndex(t_param_hub *h, int32_t *result) {
    if (!result) return KERNEL_ERR_GENERIC;
    int32_t m = 0;
    if (h->current)
        for (t_param_object *p : h->current->list) m = std::max(m, p->parameter_mapping_index);
    *result = m;
    return KERNEL_ERR_NONE;
}

// Fills a window of mapping indices with parameter indices, and fill marks the gaps. With first
// 10, count 4 and fill -1, a parameter mapped to 12 whose index is 5 gives -1, -1, 5, -1. If two
// share a mapping index, the later one in the list wins.
t_max_err getAutomappingIndices(t_param_hub *h, t_atom_long first, t_atom_long count, t_atom_long fill,
                                int32_t *values) {
    if (!values || count < 0) return KERNEL_ERR_GENERIC;
    for (t_atom_long i = 0; i < count; ++i) values[i] = int32_t(fill);
    if (h->current)
        for (t_param_object *p : h->current->list) {
            const t_atom_long m = p->parameter_mapping_index;
            if (m >= first && m < first + count) values[m - first] = p->parameter_index;
        }
    return KERNEL_ERR_NONE;
}

t_max_err automappingIndexExists(t_param_hub *h, t_atom_long index, t_atom_long *exists) {
    if (!exists) return KERNEL_ERR_GENERIC;
    *exists = 0;
    if (h->current)
        for (t_param_object *p : h->current->list)
            if (p->parameter_mapping_index == index) *exists = 1;
    return KERNEL_ERR_NONE;
}

// Searches the automation table, so a parameter without an index is not found. Symbols are
// interned, which lets the names be compared by pointer.
t_param_object *named(t_param_hub *h, t_symbol *name) {
    ensureTable(h);
    if (!h->current) return nullptr;
    for (t_param_object *p : h->current->table)
        if (p && live(p) && p->parameter_longname == name) return p;
    return nullptr;
}

// An unknown name is no error: the call succeeds and the result is null, so callers must test the
// pointer.
t_max_err getNamedParameter(t_param_hub *h, t_symbol *name, t_param_object **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = named(h, name);
    return KERNEL_ERR_NONE;
}

t_max_err setParamValueByName(t_param_hub *h, t_symbol *name, double *value) {
    t_param_object *p = named(h, name);
    // The value is set through the owning object rather than written to the parameter, so a
    // parameter without an owner is refused.
    if (!p || !p->owner || !value) return KERNEL_ERR_GENERIC;
    double real = *value, n = 0;
    return object_parameter_value_set(p->owner, 1, &n, &real, 1);
}

t_max_err getParamValueByName(t_param_hub *h, t_symbol *name, double *value) {
    t_param_object *p = named(h, name);
    if (!p || !value) return KERNEL_ERR_GENERIC;
    *value = parameter_curve_apply(p, p->parameter_liveval);
    return KERNEL_ERR_NONE;
}

// Six atoms: "min", the low end, "max", the high end, "units", the custom
// units. Into the caller's array when it holds six, else a new block.
t_max_err getParamInfoByName(t_param_hub *h, t_symbol *name, t_atom_long *argc, t_atom **argv) {
    t_param_object *p = named(h, name);
    if (!p || !argc || !argv) return KERNEL_ERR_GENERIC;
    char alloc = 0;
    if (atom_alloc_array(6, argc, argv, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_GENERIC;
    t_atom *av = *argv;
    atom_setsym(av, gensym("min"));
    atom_setfloat(av + 1, effectiveLow(p));
    atom_setsym(av + 2, gensym("max"));
    atom_setfloat(av + 3, effectiveHigh(p));
    atom_setsym(av + 4, gensym("units"));
    atom_setsym(av + 5, p->parameter_units ? p->parameter_units : psym().empty);
    *argc = 6;
    return KERNEL_ERR_NONE;
}

t_max_err paramAutomationState(t_param_hub *h, t_atom_long index, t_atom_long bits, t_atom_long on) {
    if (t_param_object *p = slot(h, index)) {
        // With state 5, bits 4 and on 0 the result is 1; with bits 2 and on 1 it is 7. The result
        // is set as an attribute, not written into the field.
        const t_atom_long state = on ? (p->parameter_automation_state | bits) : (p->parameter_automation_state & ~bits);
        object_attr_setlong(p, psym().parameter_automation_state, state);
    }
    return KERNEL_ERR_NONE;
}

// Kinds 1, 2 and 3 select the midi, key and macro texts, and any other kind changes nothing. A
// null text clears the assignment to the empty symbol.
t_max_err assignmentChanged(t_param_hub *h, t_atom_long index, t_atom_long kind, const char *text) {
    t_param_object *p = slot(h, index);
    if (!p) return KERNEL_ERR_NONE;
    t_symbol *value = text ? gensym(text) : psym().empty;
    const ParamSymbols &s = psym();
    if (kind == 1) object_attr_setsym(p, s.parameter_assignment_text_midi, value);
    else if (kind == 2) object_attr_setsym(p, s.parameter_assignment_text_key, value);
    else if (kind == 3) object_attr_setsym(p, s.parameter_assignment_text_macro, value);
    return KERNEL_ERR_NONE;
}

t_max_err deviceState(t_param_hub *h, t_atom_long bits, t_atom_long on) {
    const int32_t state = int32_t(on ? (h->devicestate | bits) : (h->devicestate & ~bits));
    // Parameters hear only of a real change. From state 1, switching on bit 2 sends 3 once, and a
    // repeat of the same call sends nothing.
    if (state == h->devicestate) return KERNEL_ERR_NONE;
    h->devicestate = state;
    if (h->current)
        for (t_param_object *p : h->current->list)
            if (live(p) && p->owner)
                object_notify(p, psym().devicestatechanged, reinterpret_cast<void *>(intptr_t(state)));
    return KERNEL_ERR_NONE;
}

// A host's device knows its state: asked, the answer is kept.
t_atom_long getDeviceState(t_param_hub *h) {
    if (!h->plug_device) return h->devicestate;
    if (!live(h->plug_device)) {
        object_warn(&h->ob, "method %s called on invalid object", "getdevicestate");
        return h->devicestate;
    }
    t_atom answer;
    // Set beforehand, so a device that leaves the answer untouched reads as state 0.
    atom_setlong(&answer, 0);
    object_method_typed(h->plug_device, gensym("getdevicestate"), 0, nullptr, &answer);
    t_atom_long state = 0;
    // The answer may come as an integer, a float or a text. Floats lose their fraction, 2.9
    // becoming 2. A text is read up to its first non-digit, "12ab" giving 12, and one with no
    // leading number posts an error and leaves 0.
    if (atom_gettype(&answer) == ATOMTYPE_LONG) {
        state = atom_getlong(&answer);
    } else if (atom_gettype(&answer) == ATOMTYPE_FLOAT) {
        state = t_atom_long(atom_getfloat(&answer));
    } else if (atom_gettype(&answer) == ATOMTYPE_SYM) {
        t_symbol *text = atom_getsym(&answer);
        long long parsed = 0;
        if (text && std::sscanf(text->s_name, "%lld", &parsed) == 1) state = t_atom_long(parsed);
        else error("%s: bad number", text ? text->s_name : "");
    }
    h->devicestate = int32_t(state);
    return h->devicestate;
}

// The focused parameter may have died since it took the focus, so its flag is written only if it
// is alive. The pointer is dropped in either case.
void clearFocus(t_param_hub *h) {
    if (h->focused && live(h->focused) && h->focused->parameter_focus) h->focused->parameter_focus = 0;
    h->focused = nullptr;
}

t_max_err wantsFocus(t_param_hub *h, t_param_object *p) {
    // The old focus ends before p is examined, so at most one parameter has it, and a call with
    // null simply clears it.
    clearFocus(h);
    if (!p || !live(p)) return KERNEL_ERR_NONE;
    p->parameter_focus = 1;
    h->focused = p;
    if (h->plug_device && live(h->plug_device)) {
        // The device knows parameters by index. One outside the automation table has -1, and for
        // that the device itself is selected instead.
        if (p->parameter_index >= 0)
            object_method(h->plug_device, gensym("focus"), reinterpret_cast<void *>(intptr_t(p->parameter_index)));
        else
            object_method(h->plug_device, gensym("deviceselected"), nullptr);
    }
    return KERNEL_ERR_NONE;
}

t_max_err unselectDevice(t_param_hub *h) {
    clearFocus(h);
    return KERNEL_ERR_NONE;
}

// A click on a box of the patcher: a parameter box that takes the focus
// keeps it; any other click ends the focus and selects the device.
t_atom_long boxClicked(t_param_hub *h, t_object *box) {
    if (!box) return 0;
    // A box may wrap another object; when it does not, the box itself is examined.
    t_object *o = jbox_get_object(box);
    if (!o) o = box;
    // Looked up without a stand-in: only a real answer counts.
    const bool takesFocus = zgetfn(o, gensym("focusgained")) != nullptr;
    if (class_is_ui(object_class(o)) && takesFocus && object_parameter_is_parameter(o)) return 1;
    clearFocus(h);
    // A click on something that cannot take focus also sends select to the patcher's first view,
    // if it has one.
    if (!takesFocus) {
        t_object *patcher = nullptr;
        object_obex_lookup(o, psym().patcherKey, &patcher);
        if (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr) {
            t_atom rv;
            object_method_typed(view, gensym("select"), 0, nullptr, &rv);
        }
    }
    if (!h->plug_device || !live(h->plug_device)) return 0;
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(h->plug_device, gensym("deviceselected"), 0, nullptr, &rv);
    return atom_getlong(&rv);
}

// A host's device keeps each parameter's automation state: read again
// after the indices changed.
void refreshAutomationStates(t_param_hub *h, t_symbol *, t_atom_long, t_atom *) {
    // This runs deferred, after the swap that queued it, so the hub may be gone by now and is
    // tested before any of its fields is read.
    if (!live(h) || !h->current) return;
    // Works on a copy: the calls to the device below may lead to a new gather and swap, which
    // would replace the table during the loop.
    const std::vector<t_param_object *> table = h->current->table;
    t_object *device = table.empty() || !live(table[0]) ? nullptr : param_object_plugdevice_get(table[0]);
    // A parameter that looked before the host put its device in place
    // remembers none: the hub's own device is the same one.
    if (!device) device = h->plug_device;
    if (!device) return;
    for (t_param_object *p : table) {
        // Any call out to the device may free the hub, a parameter or the device, so the three are
        // tested anew on each round.
        if (!live(h) || !live(p) || !live(device)) return;
        t_atom index, answer;
        atom_setlong(&index, p->parameter_index);
        atom_setlong(&answer, 0);
        object_method_typed(device, gensym("getparameterstate"), 1, &index, &answer);
        // An answer that is not an integer counts as state 0.
        const t_atom_long state = atom_gettype(&answer) == ATOMTYPE_LONG ? atom_getlong(&answer) : 0;
        object_attr_setlong(p, psym().parameter_automation_state, state);
    }
}

t_atom_long dropSubpatcherHub(t_object *patcher, void *) {
    // Called for patchers met by the traverse. One that is its own hub holder keeps its hub, and
    // this includes the patcher the traverse started from.
    if (!patcher || jpatcher_get_hubholder(patcher) == patcher) return 0;
    t_object *hub = nullptr;
    if (object_obex_lookup(patcher, psym()._parameter_hub, &hub) != KERNEL_ERR_NONE || !live(hub)) return 0;
    auto *sub = reinterpret_cast<t_param_hub *>(hub);
    // With the owner cleared here, freeHub has no owner left to detach from. The name tables have
    // to go first, while the owner can still be used to find them.
    if (sub->owner) {
        detach(sub, sub->owner);
        releaseNameTables(sub, sub->owner);
        sub->owner = nullptr;
    }
    // The patcher forgets the hub before it is freed, so param_hub_get cannot return a dead
    // pointer.
    object_obex_chuck(patcher, psym()._parameter_hub);
    object_detach_byptr(patcher, hub);
    object_free(hub);
    return 0;
}

} // namespace

void param_hub_subpatcher_cleanup(t_param_hub *h) {
    // Only the hub of a real holder clears the others. A hub whose patcher belongs to a higher
    // holder does nothing and is itself dropped by that holder's traverse.
    if (!h->owner || jpatcher_get_hubholder(h->owner) != h->owner) return;
    t_atom_long result = 0;
    object_method(h->owner, gensym("traverse"), reinterpret_cast<void *>(dropSubpatcherHub), nullptr, &result);
}

// The table is looked up in the registry on each call and not remembered, so a table that has been
// released gives null instead of a dangling pointer.
t_hashtab *param_hub_names(t_param_hub *h) {
    if (!h || !h->owner) return nullptr;
    return static_cast<t_hashtab *>(object_findregistered(parameterNamespace(), param_hashname(h->owner)));
}

std::vector<t_param_object *> param_hub_list(t_param_hub *h) {
    // A copy, so the caller can loop while the hub changes its sets. The parameters themselves are
    // not kept alive by it.
    return h && h->current ? h->current->list : std::vector<t_param_object *>();
}

// Prepares the set that is not current, set_a when there is none, and leaves its automation table
// to param_hub_swap. The current set goes on serving queries meanwhile and loses only stale
// entries.
void param_hub_gather(t_param_hub *h, t_atom_long flag) {
    ParamSet &target = h->current == &h->set_a ? h->set_b : h->set_a;
    t_hashtab *names = param_hub_names(h);
    // Stale placeholders go: their boxes are gone for good now.
    for (t_param_object *p : namesOf(h)) {
        if (!isStaleState(p)) continue;
        if (h->current) {
            ParamSet &cur = *h->current;
            cur.list.erase(std::remove(cur.list.begin(), cur.list.end(), p), cur.list.end());
            // The slot is cleared only if it still holds this very object, since a replacement may
            // have taken over the index.
            if (p->parameter_index >= 0 && p->parameter_index < cur.count &&
                size_t(p->parameter_index) < cur.table.size() && cur.table[size_t(p->parameter_index)] == p)
                cur.table[size_t(p->parameter_index)] = nullptr;
        }
        // The entry goes before the object: its key is read from p, and the table must not be left
        // pointing at freed memory.
        if (names) hashtab_delete(names, p->parameter_longname);
        object_free(p);
    }
    // Read again after the removals above, so no freed placeholder enters the new set.
    target.list = namesOf(h);
    target.hasList = names != nullptr;
    sortList(target);
    int32_t count = 0;
    for (size_t i = 0; i < target.list.size(); ++i) {
        t_param_object *p = target.list[i];
        // Counts the parameters a host may automate: numeric, live, with an owner, and visible to
        // automation. param_hub_swap sizes its table by this count.
        if (!p->owner || !isNumeric(p) || p->parameter_bogus != kParamLive ||
            p->parameter_invisible != PARAM_VISIBILITY_AUTOMATED)
            continue;
        // With a nonzero flag, a parameter that has no index yet and whose owner sits directly in
        // the holder's own patcher is left out of the count.
        if (flag && p->parameter_index == -1) {
            t_object *patcher = nullptr;
            object_obex_lookup(p->owner, psym().patcherKey, &patcher);
            if (patcher == h->owner) continue;
        }
        ++count;
    }
    target.count = count;
    // The positions name the pending slots a host's thread fills: both
    // change together under the pending lock.
    param_hub_resize_pending(h, target.list);
    param_hub_gather_remotes(h, target, flag);
    target.filerefs.clear();
    for (t_param_object *p : target.list)
        if (p->parameter_type == PARAM_TYPE_FILE && p->parameter_bogus == kParamLive) target.filerefs.push_back(p);
}

// Picks its set by the same rule as param_hub_gather and makes it current, so each swap needs a
// gather before it. A second swap without one would bring in the set that was just emptied.
void param_hub_swap(t_param_hub *h) {
    ParamSet *p = h->current;
    ParamSet &q = p == &h->set_a ? h->set_b : h->set_a;
    q.table.assign(size_t(q.count > 0 ? q.count : 0), nullptr);
    size_t next = 0;
    // Indices are dense and follow list order: with an automatable gain, a hidden label and an
    // automatable pan, gain gets 0, label -1 and pan 1.
    for (t_param_object *x : q.list) {
        if (next >= q.table.size()) break;
        if (!isNumeric(x) || x->parameter_bogus != kParamLive || x->parameter_invisible != PARAM_VISIBILITY_AUTOMATED) {
            x->parameter_index = -1;
            continue;
        }
        x->parameter_index = int32_t(next);
        q.table[next++] = x;
    }
    // The old set is detached before the new one is attached. Many parameters are in both, and the
    // other way round the detach would undo the fresh attachment.
    if (p) detachMembers(h, *p);
    h->current = &q;
    for (t_param_object *x : q.list) attach(h, x);
    param_hub_attach_remotes(h, q);
    q.attached = true;
    // Released last, since the detach above needed its list. It is now empty and becomes the next
    // gather's target.
    if (p) releaseSet(*p);
    if (q.count < 0) q.count = 0;
    // Deferred, so the device is asked for the automation states after this swap has finished, by
    // which time the new indices are in place.
    if (h->plug_device) defer_low(h, reinterpret_cast<method>(refreshAutomationStates), nullptr, 0, nullptr);
}

void param_hub_initclass() {
    if (s_hubClass) return;
    t_class *c = class_new("param_hub", M(newHub), M(freeHub), int32_t(sizeof(t_param_hub)), nullptr, ATOMTYPE_CANT, 0);
    if (!c) return;
    // Tells the kernel where each hub keeps its obex pointer, so the offset must follow the field
    // if the struct changes.
    class_obexoffset_set(c, int32_t(offsetof(t_param_hub, obex)));
    struct Entry {
        method m;
        const char *name;
    };
    // The methods are registered as ATOMTYPE_CANT: arguments pass straight through with no check
    // of type or number. Changing a signature here means changing every sender of that message.
    const Entry entries[] = {
        {M(hubNotify), "notify"},
        {M(getOwner), "getowner"},
        {M(getScheduler), "getscheduler"},
        {M(hasParameters), "hasparameters"},
        {M(param_hub_gather), "gather"},
        {M(param_hub_swap), "swap"},
        {M(substituteCurdata), "substitute_curdata"},
        {M(hasGathered), "has_gathered"},
        {M(getParamCount), "getparamcount"},
        {M(getParamName), "getparamname"},
        {M(getParamShortName), "getparamshortname"},
        {M(getParamType), "getparamtype"},
        {M(getParamValueRange), "getparamvaluerange"},
        {M(getParamModMode), "getparammodmode"},
        {M(getParamModRange), "getparammodrange"},
        {M(getParamDefault), "getparamdefault"},
        {M(getParamCurrentValue), "getparamcurrentvalue"},
        {M(getParamValueString), "getparamvaluestring"},
        {M(getStringParamValue), "getstringparamvalue"},
        {M(getParamValue), "getparamvalue"},
        {M(paramAutomationState), "paramautomationstate"},
        {M(assignmentChanged), "assignment_changed"},
        {M(getMaxAutomappingIndex), "getmaxautomappingindex"},
        {M(getAutomappingIndices), "getautomappingindices"},
        {M(automappingIndexExists), "automappingindexexists"},
        {M(getNamedParameter), "getnamedparameter"},
        {M(setParamValueByName), "setparamvaluebyname"},
        {M(getParamValueByName), "getparamvaluebyname"},
        {M(getParamInfoByName), "getparaminfobyname"},
        {M(deviceState), "devicestate"},
        {M(getDeviceState), "getdevicestate"},
        {M(wantsFocus), "wantsfocus"},
        {M(unselectDevice), "unselectdevice"},
        {M(boxClicked), "boxclicked"},
        {M(param_hub_valuechanged), "param_valuechanged"},
        {M(param_hub_show_window), "show_window"},
    };
    for (const Entry &e : entries) class_addmethod(c, e.m, e.name, ATOMTYPE_CANT, 0);
    param_hub_addstoragemethods(c);
    param_hub_addautomationmethods(c);
    param_hub_addblobmethods(c);
    param_hub_addremotemethods(c);
    // Registered in the nobox namespace, the one param_hub_get creates the hub from.
    if (class_register(psym().nobox, c) == KERNEL_ERR_NONE) s_hubClass = c;
}

} // namespace tessel::params

using namespace tessel::params;

// Returns the patcher's one hub, made on first demand when create is nonzero. With create 0 it
// only looks, and null means there is none yet. The patcher keeps the hub, so the caller must not
// free it.
t_object *param_hub_get(t_object *patcher, t_atom_long create) {
    if (!patcher) return nullptr;
    t_symbol *key = psym()._parameter_hub;
    t_object *hub = nullptr;
    if (object_obex_lookup(patcher, key, &hub) == KERNEL_ERR_NONE && hub) return hub;
    if (!create) return nullptr;
    // Must come before object_new: the hub's constructor attaches to the name table, and without
    // it would miss the parameters registered later.
    makeNameTables(patcher);
    hub = static_cast<t_object *>(object_new(psym().nobox, psym().param_hub, patcher));
    if (!hub) return nullptr;
    if (object_obex_storeflags(patcher, key, hub, 0) != KERNEL_ERR_NONE) {
        object_free(hub); // the patcher could not take it
        return nullptr;
    }
    // The patcher listens to its hub as the hub listens to the patcher. dropSubpatcherHub takes
    // back both this and the obex entry.
    object_attach_byptr_register(patcher, hub, psym().nobox);
    return hub;
}
