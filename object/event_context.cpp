// Event contexts: a pool of 256 records claimed and returned by
// compare-and-swap of their in-use word (heap records past that), each
// thread's current context in thread-local storage, and the hook by which
// freeing an object clears the calling thread's references to it.
#include "object/event_context.h"

#include <atomic>

#include "kernel/memory.h"
#include "kernel/scheduler_services.h"
#include "object/object_services.h"

namespace {

constexpr int kPoolSize = 256;

t_eventcontext pool[kPoolSize];
thread_local t_eventcontext *current = nullptr;

std::atomic_ref<uint32_t> inUse(t_eventcontext &ec) { return std::atomic_ref<uint32_t>(ec.inuse); }

void fill(t_eventcontext *ec, int32_t kind, int32_t variant, int32_t value, t_object *object) {
    ec->kind = kind;
    ec->variant = variant;
    ec->value = value;
    ec->object = object;
    ec->previous = nullptr;
}

// The contexts of this thread may name the object being freed: every one
// of them forgets it, so none is left pointing at freed memory.
void forgetObject(t_object *x) {
    for (t_eventcontext *ec = current; ec; ec = ec->previous)
        if (ec->object == x) ec->object = nullptr;
}

// The queue, the clocks and the deferred calls run their functions inside a
// context of their own; the token is the record begun, so ending restores
// the context that was current even when the called code set another.
void *beginKernelEvent(int32_t kind, void *object) {
    return eventcontext_begin(kind, EVENTCONTEXT_VARIANT_NONE, 0, static_cast<t_object *>(object));
}

void endKernelEvent(void *token) {
    auto *ec = static_cast<t_eventcontext *>(token);
    if (!ec) return;
    current = ec->previous;
    eventcontext_free(ec);
}

void replaceEventObject(void *from, void *to) {
    if (current && current->object == from) current->object = static_cast<t_object *>(to);
}

} // namespace

namespace tessel::object {

bool isPooledEventContext(const t_eventcontext *ec) { return ec >= pool && ec < pool + kPoolSize; }

} // namespace tessel::object

t_eventcontext *eventcontext_get(void) { return current; }

t_eventcontext *eventcontext_set(t_eventcontext *ec) {
    t_eventcontext *was = current;
    current = ec;
    return was;
}

t_eventcontext *eventcontext_new(int32_t kind, int32_t variant, int32_t value, t_object *object) {
    for (t_eventcontext &ec : pool) {
        uint32_t expected = 0;
        // Acquire pairs with the release of eventcontext_free: the last
        // holder's writes are done before this thread fills the record.
        if (inUse(ec).load(std::memory_order_relaxed) == 0 &&
            inUse(ec).compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            fill(&ec, kind, variant, value, object);
            return &ec;
        }
    }
    auto *ec = reinterpret_cast<t_eventcontext *>(sysmem_newptrclear(sizeof(t_eventcontext)));
    if (ec) fill(ec, kind, variant, value, object);
    return ec;
}

t_eventcontext *eventcontext_begin(int32_t kind, int32_t variant, int32_t value, t_object *object) {
    t_eventcontext *ec = eventcontext_new(kind, variant, value, object);
    if (!ec) return nullptr;
    ec->previous = current;
    current = ec;
    return ec;
}

void eventcontext_end(void) {
    t_eventcontext *ec = current;
    if (!ec) {
        current = nullptr;
        return;
    }
    current = ec->previous;
    eventcontext_free(ec);
}

void eventcontext_free(t_eventcontext *ec) {
    if (!ec) return;
    if (tessel::object::isPooledEventContext(ec)) {
        uint32_t expected = 1;
        inUse(*ec).compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
        return;
    }
    sysmem_freeptr(ec);
}

namespace tessel::object {

void eventContextInit() {
    objectServices().forgetEventObject = forgetObject;
    auto &svc = tessel::kernel::schedulerServices();
    svc.beginEvent = beginKernelEvent;
    svc.endEvent = endKernelEvent;
    svc.replaceEventObject = replaceEventObject;
    eventReporterInit();
}

} // namespace tessel::object
