// Top-level patcher windows: the process-wide list and the activation state.
// Windows are made and destroyed on the main thread, where the activation
// message arrives too.
#include "patcherview/top_level_window.h"

#include <algorithm>
#include <vector>

#include "tessel/kernel/clock.h"

namespace tessel::patcherview {

namespace {

std::vector<TesselTopLevelWindow *> &windows() {
    static auto *w = new std::vector<TesselTopLevelWindow *>; // lives until exit
    return *w;
}

bool active = true; // the application starts in front
int titleChanges = 0;

} // namespace

TesselTopLevelWindow::TesselTopLevelWindow(t_object *windowObject) : windowObject_(windowObject) {
    windows().push_back(this);
}

TesselTopLevelWindow::~TesselTopLevelWindow() {
    auto &w = windows();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

void TesselTopLevelWindow::forEach(const std::function<void(TesselTopLevelWindow &)> &visit) {
    // A copy: a visit may open or close windows.
    std::vector<TesselTopLevelWindow *> now = windows();
    for (TesselTopLevelWindow *w : now)
        if (std::find(windows().begin(), windows().end(), w) != windows().end()) visit(*w);
}

void TesselTopLevelWindow::applicationActivation(bool nowActive) {
    if (nowActive == active) return;
    active = nowActive;
    if (nowActive) sched_resume();
    else sched_suspend();
}

TesselTopLevelWindow::TitleChange::TitleChange() { ++titleChanges; }
TesselTopLevelWindow::TitleChange::~TitleChange() { --titleChanges; }
bool TesselTopLevelWindow::titleChanging() { return titleChanges > 0; }

} // namespace tessel::patcherview
