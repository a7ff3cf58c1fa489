// The pin table is small and short-lived: it holds only the objects being
// notified right now. It has its own lock so that a notifier can unpin
// while the freeing thread holds the global lock.
//
// freeobject on another thread marks the object as retiring, so no new pin is
// given, and waits for the pins other threads hold; it never waits for its
// own thread's pins (a listener freeing itself) nor while it holds the global
// lock, which a listener may need.
#include "object/notify_pin.h"

#include <mutex>
#include <thread>
#include <vector>

#include "kernel/thread_state.h"

namespace tessel::object {
namespace {

// An object being notified or freed right now. The table holds only those,
// a handful at a time (nested frees, concurrent notifiers), so it is a flat
// list searched from its newest end, where freeobject's own mark usually
// is: marking and dropping an object costs no allocation.
struct PinState {
    const void *object = nullptr;
    int pins = 0;
    bool retiring = false;
};

std::mutex &pinLock() {
    static std::mutex m;
    return m;
}

std::vector<PinState> &pinTable() {
    static auto *t = [] {
        auto *v = new std::vector<PinState>;
        v->reserve(64);
        return v;
    }();
    return *t;
}

// Under the pin lock: the state of x, or null.
PinState *findPin(const void *x) {
    std::vector<PinState> &t = pinTable();
    for (size_t i = t.size(); i-- > 0;)
        if (t[i].object == x) return &t[i];
    return nullptr;
}

// Under the pin lock: the state of x, made when missing.
PinState &pinOf(const void *x) {
    if (PinState *st = findPin(x)) return *st;
    pinTable().push_back(PinState{x, 0, false});
    return pinTable().back();
}

// Under the pin lock.
void dropPin(PinState *st) {
    std::vector<PinState> &t = pinTable();
    t.erase(t.begin() + (st - t.data()));
}

// The pins this thread holds, so it never waits for itself.
thread_local std::vector<const void *> pinsHeldHere;

int pinsHeldHereOn(const void *x) {
    int n = 0;
    for (const void *p : pinsHeldHere) n += p == x;
    return n;
}

} // namespace

bool pinForNotify(const void *x) {
    {
        std::lock_guard<std::mutex> g(pinLock());
        PinState &st = pinOf(x);
        if (st.retiring) return false;
        ++st.pins;
    }
    pinsHeldHere.push_back(x);
    return true;
}

void unpinForNotify(const void *x) {
    for (auto it = pinsHeldHere.rbegin(); it != pinsHeldHere.rend(); ++it)
        if (*it == x) {
            pinsHeldHere.erase(std::next(it).base());
            break;
        }
    std::lock_guard<std::mutex> g(pinLock());
    PinState *st = findPin(x);
    if (!st) return;
    if (--st->pins <= 0 && !st->retiring) dropPin(st);
}

void retireNotifyPins(const void *x) {
    const int mine = pinsHeldHereOn(x);
    // Waiting while holding the global lock could stall a listener that
    // needs it; then the liveness checks are all the notifier has.
    const bool mayWait = !kernel::globalLock().heldByCurrentThread();
    {
        std::lock_guard<std::mutex> g(pinLock());
        PinState &st = pinOf(x);
        st.retiring = true;
        if (!mayWait || st.pins <= mine) return;
    }
    for (;;) {
        std::this_thread::yield();
        std::lock_guard<std::mutex> g(pinLock());
        PinState *st = findPin(x);
        if (!st || st->pins <= mine) return;
    }
}

void forgetNotifyPins(const void *x) {
    std::lock_guard<std::mutex> g(pinLock());
    if (PinState *st = findPin(x)) dropPin(st);
}

} // namespace tessel::object
