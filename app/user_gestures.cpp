// User gestures and their end-of-gesture subscribers. The current gesture
// is a per-thread slot, so a gesture the main thread opens is invisible to
// subscriptions made on another thread; no lock is needed. A subscriber
// may open or end gestures from its call: the record is detached from the
// thread before any subscriber runs.
#include "tessel/app/usergesture.h"

#include <memory>
#include <utility>
#include <vector>

struct _usergesture {
    int32_t kind;
    std::vector<std::pair<method, void *>> subscribers; // in subscription order
};

namespace {

thread_local t_usergesture *current = nullptr;

} // namespace

t_usergesture *usergesture_begin(int32_t kind) {
    // A gesture left open is dropped without calling its subscribers.
    delete current;
    current = new _usergesture{kind, {}};
    return current;
}

void usergesture_end(void) {
    std::unique_ptr<t_usergesture> ending(current);
    current = nullptr;
    if (!ending) return;
    for (auto &[fn, arg] : ending->subscribers) reinterpret_cast<void (*)(void *)>(fn)(arg);
}

int32_t usergesture_add_loom_undo_subscriber(method fn, void *arg) {
    if (!current || !fn) return 0;
    for (auto &s : current->subscribers)
        if (s.first == fn && s.second == arg) return 0;
    current->subscribers.emplace_back(fn, arg);
    return 1;
}

t_usergesture *usergesture_current(void) { return current; }
int32_t usergesture_kind(t_usergesture *g) { return g ? g->kind : 0; }
