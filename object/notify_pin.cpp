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
#include <unordered_map>
#include <vector>

#include "kernel/thread_state.h"

namespace tessel::object {
namespace {

struct PinState {
    int pins = 0;
    bool retiring = false;
};

std::mutex &pinLock() {
    static std::mutex m;
    return m;
}

std::unordered_map<const void *, PinState> &pinTable() {
    static auto *t = new std::unordered_map<const void *, PinState>;
    return *t;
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
        PinState &st = pinTable()[x];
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
    auto it = pinTable().find(x);
    if (it == pinTable().end()) return;
    if (--it->second.pins <= 0 && !it->second.retiring) pinTable().erase(it);
}

void retireNotifyPins(const void *x) {
    const int mine = pinsHeldHereOn(x);
    // Waiting while holding the global lock could stall a listener that
    // needs it; then the liveness checks are all the notifier has.
    const bool mayWait = !kernel::globalLock().heldByCurrentThread();
    {
        std::lock_guard<std::mutex> g(pinLock());
        PinState &st = pinTable()[x];
        st.retiring = true;
        if (!mayWait || st.pins <= mine) return;
    }
    for (;;) {
        std::this_thread::yield();
        std::lock_guard<std::mutex> g(pinLock());
        auto it = pinTable().find(x);
        if (it == pinTable().end() || it->second.pins <= mine) return;
    }
}

void forgetNotifyPins(const void *x) {
    std::lock_guard<std::mutex> g(pinLock());
    pinTable().erase(x);
}

} // namespace tessel::object
