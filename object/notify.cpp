// Notification: an object tells itself (when attached to itself), each of
// its clients and then its box. The clients are read from a snapshot taken
// under the global lock and no lock is held while a listener runs; a client
// that was detached (or freed) by an earlier listener is skipped, and one
// being called is pinned so that another thread's free waits for the call.
#include "object/notify.h"

#include <mutex>

#include "kernel/memory.h"
#include "kernel/thread_state.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/notify_pin.h"
#include "object/obex.h"
#include "object/registry.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/object/obex.h"

using namespace tessel::object;

namespace {

using GlobalGuard = std::lock_guard<tessel::platform::RecursiveMutex>;
using NotifyFn = void *(*)(void *, t_symbol *, t_symbol *, void *, void *);

constexpr int32_t kSnapshotOnStack = 16;

// Whether the client is still one of the record's clients, the record still
// the server's.
bool stillAttached(t_object *server, t_reg_object *rec, t_object *client) {
    GlobalGuard g(tessel::kernel::globalLock());
    if (!isLiveObject(server) || recordOfLocked(server) != rec || !rec->clients) return false;
    t_object *v = nullptr;
    return hashtab_lookup(rec->clients, reinterpret_cast<t_symbol *>(client), &v) == KERNEL_ERR_NONE;
}

void notifyClients(t_object *x, t_symbol *msg, void *data) {
    t_symbol *stackKeys[kSnapshotOnStack];
    t_symbol **keys = stackKeys;
    int32_t n = 0;
    t_reg_object *rec;
    t_symbol *name;
    {
        GlobalGuard g(tessel::kernel::globalLock());
        rec = recordOfLocked(x);
        if (!rec || !rec->clients) return;
        name = rec->name;
        t_atom_long size = hashtab_getsize(rec->clients);
        if (size <= 0) return;
        if (size > kSnapshotOnStack) {
            keys = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * uint64_t(size)));
            if (!keys) return;
        }
        n = int32_t(size);
        hashtab_getkeys(rec->clients, &n, &keys);
    }
    for (int32_t i = 0; i < n; ++i) {
        auto *client = reinterpret_cast<t_object *>(keys[i]);
        // Any client may have been detached or freed since the snapshot, by
        // an earlier listener or by another thread.
        if (!pinForNotify(client)) continue;
        if (stillAttached(x, rec, client) && isLiveObject(client)) callNotify(client, name, msg, x, data);
        unpinForNotify(client);
        if (!isLiveObject(x)) break;
    }
    if (keys != stackKeys) sysmem_freeptr(keys);
}

// A box class that is not its own box hands the notification on to the box
// that holds the object, so the box's clients hear of it too.
t_object *boxToTell(t_object *x, t_obex_record *r) {
    t_class *c = classOf(x);
    if (!(c->flags & CLASS_FLAG_BOX) || (c->flags & CLASS_FLAG_UIOBJECT)) return nullptr;
    t_object *box = r ? r->box : nullptr;
    return box && box != x && isLiveObject(box) ? box : nullptr;
}

void forwardToBox(t_object *x, t_symbol *msg, void *data) {
    if (t_object *box = boxToTell(x, object_obex_getreginfo(x))) object_notify(box, msg, data);
}

} // namespace

namespace tessel::object {

void callNotify(t_object *listener, t_symbol *name, t_symbol *msg, void *sender, void *data) {
    method f = object_obex_getnotifymethod(listener);
    if (f) reinterpret_cast<NotifyFn>(f)(listener, name, msg, sender, data);
}

bool notificationsReachSomeone(t_object *x) {
    if (!isLiveObject(x)) return false;
    t_obex_record *r = obexRecordOfLiveObject(x);
    if (!r) return false;
    if (regFlags(r) & (OBEX_FLAG_ATTACHED_TO_SELF | OBEX_FLAG_HAS_CLIENTS)) return true;
    t_object *box = boxToTell(x, r);
    return box && notificationsReachSomeone(box);
}

void notifyEndedRegistration(t_object *x, t_symbol *name, t_symbol *msg, t_object *const *clients, size_t count) {
    if (!isLiveObject(x)) return;
    t_obex_record *r = object_obex_getreginfo(x);
    if (r && (regFlags(r) & OBEX_FLAG_ATTACHED_TO_SELF)) callNotify(x, name, msg, x, nullptr);
    for (size_t i = 0; i < count; ++i) {
        if (!isLiveObject(x)) return;
        if (isLiveObject(clients[i])) callNotify(clients[i], name, msg, x, nullptr);
    }
    if (isLiveObject(x)) forwardToBox(x, msg, nullptr);
}

} // namespace tessel::object

t_max_err object_notify(void *p, t_symbol *s, void *data) {
    auto *x = static_cast<t_object *>(p);
    if (!isLiveObject(x)) return KERNEL_ERR_GENERIC;
    return notifyLive(x, s, data);
}

t_max_err tessel::object::notifyLive(t_object *x, t_symbol *s, void *data) {
    // Each read of the record follows a check that the sender is live.
    t_obex_record *r = obexRecordOfLiveObject(x);
    if (!r) return KERNEL_ERR_NONE;
    uint32_t flags = regFlags(r);
    if (flags & OBEX_FLAG_ATTACHED_TO_SELF) {
        // The record just read is the one the notify method is kept in.
        if (method f = notifyMethodOf(x, r)) reinterpret_cast<NotifyFn>(f)(x, regLoad(r->reg_name), s, x, data);
        // A listener may have freed the sender.
        if (!isLiveObject(x) || !(r = obexRecordOfLiveObject(x))) return KERNEL_ERR_NONE;
        flags = regFlags(r);
    }
    if (flags & OBEX_FLAG_HAS_CLIENTS) {
        notifyClients(x, s, data);
        if (!isLiveObject(x)) return KERNEL_ERR_NONE;
        r = obexRecordOfLiveObject(x);
    }
    // The record read last is still the object's: no listener ran since,
    // and the box it names was found live.
    if (t_object *box = boxToTell(x, r)) notifyLive(box, s, data);
    return KERNEL_ERR_NONE;
}
