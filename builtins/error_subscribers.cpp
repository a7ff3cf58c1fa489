// Error subscribers: objects that want every posted error as a message.
// The list is copied before it is walked, so a subscriber may unsubscribe
// (or post another error) while it is being told.
#include "builtins/error_subscribers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "tessel/builtins/errors.h"

namespace {

std::mutex listMutex;
std::vector<t_object *> &subscribers() {
    static auto *v = new std::vector<t_object *>;
    return *v;
}
std::atomic<size_t> subscriberCount{0};

} // namespace

namespace tessel::builtins {
bool haveErrorSubscribers() { return subscriberCount.load(std::memory_order_acquire) != 0; }
} // namespace tessel::builtins

void error_subscribe(t_object *x) {
    if (!x) return;
    std::lock_guard<std::mutex> g(listMutex);
    auto &v = subscribers();
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
    subscriberCount.store(v.size(), std::memory_order_release);
}

void error_unsubscribe(t_object *x) {
    std::lock_guard<std::mutex> g(listMutex);
    auto &v = subscribers();
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
    subscriberCount.store(v.size(), std::memory_order_release);
}

void error_notifysubscribers(t_object *, const char *) {
    // Delivering "error" needs the atom parser and typed dispatch; the
    // object model completes this when it lands.
}
