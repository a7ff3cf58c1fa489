// Inside view of the registry: the start-up steps, the hooks that freeing
// objects calls, and the access to an obex record's registry fields that
// the registry, notification and the attach code share.
#pragma once

#include <atomic>

#include "tessel/object/obex.h"
#include "tessel/object/registry.h"

namespace tessel::object {

// The namespace map and the pointer map (object-system start-up, before the
// internal classes); false when they cannot be made.
bool registryTablesInit();
// The record classes ("reg_object", its pointer map, subscription records).
void registryClassesInit();

// Detaches a client that is being freed from every registered object it is
// still attached to.
void detachFromAllServers(t_object *x);
// Whether an object that has no obex record may be registered all the same
// (its class leaves no place for one, or the record could not be made).
bool objectMayBeRegisteredWithoutRecord(t_object *x);
// A free request left the retain count above 0: one registration of a name
// held more than once goes with it.
void registryDecrement(t_object *x);

// Registry fields of an obex record may be read without the global lock
// (notification checks the flags first), so they are read and written as
// atomics. The registry changes them under the global lock; other marks
// (obexMarkFlags, the object_obex_set* calls) come from any thread, and
// the atomic or and and keep every bit either side sets.
inline uint32_t regFlags(t_obex_record *r) {
    return std::atomic_ref<uint32_t>(r->flags).load(std::memory_order_acquire);
}
inline void regFlagsSet(t_obex_record *r, uint32_t f) {
    std::atomic_ref<uint32_t>(r->flags).fetch_or(f, std::memory_order_acq_rel);
}
inline void regFlagsClear(t_obex_record *r, uint32_t f) {
    std::atomic_ref<uint32_t>(r->flags).fetch_and(~f, std::memory_order_acq_rel);
}
template <typename T> T regLoad(T &field) { return std::atomic_ref<T>(field).load(std::memory_order_acquire); }
template <typename T> void regStore(T &field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

} // namespace tessel::object

#include <string>
#include <vector>

namespace tessel::object {

// Texts written while the global lock is held go out after it is left:
// posting reaches console subscribers, which must not run under a kernel lock.
class PostsAfterLock {
public:
    enum Kind { Post, Error };
    void add(Kind kind, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
    // Only while the diagnostic flag is on.
    void diagnostic(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    void flush();
    ~PostsAfterLock() { flush(); }

private:
    std::vector<std::pair<Kind, std::string>> texts_;
};

// The registry record of a registered object, read under the global lock.
t_reg_object *recordOfLocked(t_object *x);
// Takes the server off the client's list of servers (global lock held).
void removeServerLocked(t_object *client, t_object *server);
// Attaches the subscribers of (namespace, name) that a new registration of
// the object satisfies, and tells them; nothing when nobody subscribed.
void attachSubscribers(t_symbol *ns, t_symbol *name, t_object *server);
// Whether a subscription (object_subscribe) was ever made: until one is,
// no registration has subscribers to attach or tell.
bool subscriptionsMade();
// How registerUniqueAttachedToSelf left a fresh object: untouched (the
// caller takes the general roads with the same name), registered with its
// subscribers still to attach and tell and itself still to attach, or
// registered and attached to itself.
enum class SelfRegistration { Declined, Registered, AttachedToSelf };
SelfRegistration registerUniqueAttachedToSelf(t_symbol *ns, t_hashtab *table, t_symbol *name, t_object *x,
                                              t_obex_record *r);
// Whether a name is of the unique-name form, and its return to the pool.
bool isUniqueName(t_symbol *s);
void releaseUniqueName(t_symbol *s, PostsAfterLock &posts);

} // namespace tessel::object

namespace tessel::object {

// Test seams: the number of released unique names waiting in the pool, the
// one that would be handed out first, and whether a name waits there.
size_t uniqueNamePoolSize();
t_symbol *uniqueNamePoolOldest();
bool uniqueNamePoolHolds(t_symbol *s);

} // namespace tessel::object
