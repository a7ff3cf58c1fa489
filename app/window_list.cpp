// The list of top-level patcher windows' window objects and the
// application's activation state.
#include "app/window_list.h"

#include <algorithm>
#include <vector>

#include "kernel/main_thread.h"
#include "tessel/kernel/clock.h"

namespace tessel::app {

namespace {

std::vector<t_object *> &listed() {
    static auto *w = new std::vector<t_object *>; // lives until exit: windows may outlive static teardown
    return *w;
}

bool active = true; // the application starts in front
int titleChanges = 0;

} // namespace

void listWindowObject(t_object *windowObject) {
    TESSEL_ASSERT_MAIN_THREAD();
    listed().push_back(windowObject);
}

void unlistWindowObject(t_object *windowObject) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto &w = listed();
    w.erase(std::remove(w.begin(), w.end(), windowObject), w.end());
}

void forEachWindowObject(const std::function<void(t_object *)> &visit) {
    TESSEL_ASSERT_MAIN_THREAD();
    // A copy: a visit may open or close windows; one closed meanwhile is skipped.
    const std::vector<t_object *> now = listed();
    for (t_object *w : now)
        if (std::find(listed().begin(), listed().end(), w) != listed().end()) visit(w);
}

void applicationActivation(bool nowActive) {
    if (nowActive == active) return;
    active = nowActive;
    if (nowActive) sched_resume();
    else sched_suspend();
}

bool applicationActive() { return active; }

TitleChange::TitleChange() { ++titleChanges; }
TitleChange::~TitleChange() { --titleChanges; }
bool titleChanging() { return titleChanges > 0; }

} // namespace tessel::app
