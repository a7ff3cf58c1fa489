// The patcher animator: steps with progress and a final finished call, one
// animator per patcher, cancellation, and a step that cancels itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/patcher_animator.h"
#include "support/queue_drain.h"
#include "tessel/kernel/clock.h"
#include "tessel/object/obex.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/animator.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Step {
    double progress;
    int32_t finished;
};
// Shared by all animated objects, so the calls of several objects stand here in the order they
// were made, without saying whose they were.
std::vector<Step> steps;

struct Animated {
    t_object ob;
    t_object *animator; // cancels its animations from its step when set
};
t_class *animatedClass = nullptr;

// The step is recorded before the cancellation, so a step that cancels itself still counts as
// made.
void *animate(Animated *x, void *, double progress, int32_t finished) {
    steps.push_back({progress, finished});
    if (x->animator) jpatcheranimator_cancel(x->animator, &x->ob);
    return nullptr;
}

t_object *animated() {
    if (!animatedClass) {
        animatedClass = class_new("animator_test_object", nullptr, nullptr, int32_t(sizeof(Animated)), nullptr, 0);
        class_addmethod(animatedClass, reinterpret_cast<method>(animate), "animate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), animatedClass);
    }
    return static_cast<t_object *>(object_alloc(animatedClass));
}

// Stands in for a patcher. The extra pointer after the object header is the slot for attached
// objects, and the class must be told its offset; the clock test stores a scheduler there.
t_object *owner() {
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("animator_test_owner", nullptr, nullptr, int32_t(sizeof(t_object) + sizeof(void *)), nullptr, 0);
        class_obexoffset_set(c, int32_t(sizeof(t_object)));
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

class PatcherAnimator : public ::testing::Test {
protected:
    void SetUp() override { steps.clear(); }
};

} // namespace

using tessel::media::animationClock;
using tessel::media::animatorStep;

TEST_F(PatcherAnimator, StepsReportProgressAndEndWithAFinishedCall) {
    t_object *patcher = owner();
    t_object *a = jpatcheranimator_get(patcher);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(jpatcheranimator_get(patcher), a) << "one animator per patcher";
    t_object *x = animated();
    jpatcheranimator_add(a, x, nullptr, 100);
    // Read just after the animation was added, so it lies slightly past the real start; the
    // tolerance of 0.05 takes that up.
    const double start = animationClock();
    // The result is the number of animations left. 33 of 100 ms is a progress of 0.33, while 200
    // of 100 ms is held at 1.0 and ends it.
    EXPECT_EQ(animatorStep(a, start + 33), 1u);
    EXPECT_EQ(animatorStep(a, start + 66), 1u);
    EXPECT_EQ(animatorStep(a, start + 200), 0u);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[0].progress, 0.33, 0.05);
    EXPECT_NEAR(steps[1].progress, 0.66, 0.05);
    EXPECT_EQ(steps[2].progress, 1.0);
    EXPECT_EQ(steps[2].finished, 1);

    steps.clear();
    jpatcheranimator_add(a, x, nullptr, 0);
    EXPECT_EQ(animatorStep(a, animationClock()), 0u);
    ASSERT_EQ(steps.size(), 1u) << "a duration of 0 is one finished call";
    EXPECT_EQ(steps[0].progress, 1.0);
    object_free(x);
    object_free(patcher);
}

TEST_F(PatcherAnimator, CancellingRemovesEveryAnimationOfTheObjectAlsoFromItsOwnStep) {
    t_object *patcher = owner();
    t_object *a = jpatcheranimator_get(patcher);
    t_object *x = animated(), *y = animated();
    jpatcheranimator_add(a, x, nullptr, 1000);
    // The other argument makes this a second animation of x beside the first. The cancellation
    // names only the object and must take both, which leaves y alone.
    jpatcheranimator_add(a, x, reinterpret_cast<void *>(1), 1000);
    jpatcheranimator_add(a, y, nullptr, 1000);
    jpatcheranimator_cancel(a, x);
    EXPECT_EQ(animatorStep(a, animationClock()), 1u);
    EXPECT_EQ(steps.size(), 1u);
    // From here y cancels its own animation while the animator is still stepping it, so the count
    // returned must be taken after the call.
    reinterpret_cast<Animated *>(y)->animator = a;
    EXPECT_EQ(animatorStep(a, animationClock()), 0u) << "cancelled from inside its step";
    object_free(x);
    object_free(y);
    object_free(patcher);
}

TEST_F(PatcherAnimator, TheClockStepsOnTheMainThreadAboutEvery33MsAndStopsWhenNothingIsLeft) {
    // The patcher's own scheduler, run by the test; the steps come through
    // the queue.
    t_object *patcher = owner();
    t_object *s = scheduler_new();
    // Stored before the animator is asked for, so that its clock can run on this scheduler. The
    // test keeps the scheduler and frees it itself, after the patcher.
    object_obex_storeflags(patcher, gensym("#S"), s, COLLFLAG_DATA);
    t_object *a = jpatcheranimator_get(patcher);
    t_object *x = animated(), *y = animated();
    double now = 0;
    scheduler_gettime(s, &now);
    jpatcheranimator_add(a, x, nullptr, 100);
    jpatcheranimator_add(a, y, nullptr, 50); // no second start of the clock
    // Moves the scheduler's time by hand, then drains the queue that the due clock put its step
    // in. Without the drain no step would arrive.
    auto tick = [&](double ms) {
        now += ms;
        scheduler_run(s, now);
        tessel::test::drainQueue();
    };
    tick(0);
    ASSERT_EQ(steps.size(), 2u) << "both at once";
    EXPECT_LT(steps[0].progress, 0.3);
    auto finishedCalls = [] { return std::count_if(steps.begin(), steps.end(), [](const Step &st) { return st.finished; }); };
    // Progress follows real time, not the scheduler's, hence the sleep beside each tick. Twelve
    // rounds, about 400 ms, are the limit, so an animation that never ends fails the test instead
    // of hanging it.
    for (int i = 0; i < 12 && finishedCalls() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        tick(33);
    }
    const size_t made = steps.size();
    // x runs for 100 ms and y for 50, so the last call is the finished one of x.
    EXPECT_EQ(steps.back().progress, 1.0);
    EXPECT_EQ(steps.back().finished, 1);
    // With steps near 0, 33, 66 and 100 ms, y makes three and x four; six leaves room for a late
    // one.
    EXPECT_GE(made, 6u);
    EXPECT_EQ(finishedCalls(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // Well past the 33 ms between steps, so a clock still running would be due and add to the
    // count.
    tick(100);
    EXPECT_EQ(steps.size(), made) << "the clock stopped";
    object_free(x);
    object_free(y);
    object_free(patcher);
    object_free(s);
}
