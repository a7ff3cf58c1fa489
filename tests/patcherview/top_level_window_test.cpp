/*
 * Checks the state that top-level windows share: application activation, which suspends or resumes
 * the scheduler only when it changes, and the list of live windows, which is visited in the order
 * of their construction and is empty once they are destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kernel/diagnostics.h"
#include "kernel/scheduler.h"
#include "patcherview/top_level_window.h"
#include "support/console_capture.h"

using tessel::patcherview::TesselTopLevelWindow;

namespace {

TEST(TopLevelWindow, ActivationChangesSuspendAndResumeTheSchedulerOnlyOnChange) {
    tessel::kernel::setDiagnostics(true);
    // The capture has to exist before the first activation call, since the four calls together
    // must log exactly one suspend and one resume.
    tessel::test::ConsoleCapture cap;
    TesselTopLevelWindow::applicationActivation(true); // already active: nothing
    TesselTopLevelWindow::applicationActivation(false);
    EXPECT_TRUE(tessel::kernel::suspended());
    TesselTopLevelWindow::applicationActivation(false);
    TesselTopLevelWindow::applicationActivation(true);
    EXPECT_FALSE(tessel::kernel::suspended());
    tessel::kernel::setDiagnostics(false);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"sched_suspend", "sched_resume"}));
}

TEST(TopLevelWindow, WindowsAreVisitedOldestFirstWhileTheyLive) {
    t_object a{}, b{};
    std::vector<t_object *> seen;
    {
        TesselTopLevelWindow first(&a);
        TesselTopLevelWindow second(&b);
        TesselTopLevelWindow::forEach([&](TesselTopLevelWindow &w) { seen.push_back(w.windowObject()); });
    }
    EXPECT_EQ(seen, (std::vector<t_object *>{&a, &b}));
    seen.clear();
    TesselTopLevelWindow::forEach([&](TesselTopLevelWindow &w) { seen.push_back(w.windowObject()); });
    EXPECT_TRUE(seen.empty());
}

} // namespace
