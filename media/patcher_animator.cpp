// The patcher animator: one per patcher, kept in the patcher's object
// extension, with the running animations in a list of small blocks (start,
// the object's "animate" method, the object, the caller's data, duration)
// and a clock on the patcher's scheduler that steps them every 33 ms while
// any remain. The clock's function only raises a queue element, so every
// step runs on the main thread, as every addition and cancellation does;
// the list takes no lock. An animated object may cancel animations, its
// own among them, from inside its step: those are marked (their method
// cleared) and go at the end of the step.
#include "media/patcher_animator.h"

#include "kernel/main_thread.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/media/animator.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::media {

namespace {

using AnimateFn = void *(*)(t_object *, void *, double, int32_t);

constexpr double kStepInterval = 33.0; // ms, about 30 steps a second
constexpr const char *kAnimatorKey = "##patcheranimator##";

// One animation: five 8-byte fields in one kernel block.
struct t_animation {
    double start;
    AnimateFn method; // null: to be removed
    t_object *object;
    void *data;
    double duration;
};
static_assert(sizeof(t_animation) == 40);

struct t_jpatcheranimator {
    t_object ob;
    t_object *patcher;
    t_clock *clock;
    t_linklist *animations;
    double now;
    t_qelem *step; // the clock's way onto the main thread
    int32_t stepping;
};

t_class *animatorClass = nullptr;
double origin = 0;

t_jpatcheranimator *asAnimator(t_object *x) {
    return x && animatorClass && object_class(x) == animatorClass ? reinterpret_cast<t_jpatcheranimator *>(x) : nullptr;
}

void *animatorStepOnMain(t_jpatcheranimator *a) {
    if (animatorStep(&a->ob, animationClock()) > 0) clock_fdelay(a->clock, kStepInterval);
    return nullptr;
}

void *animatorClockFired(t_jpatcheranimator *a) {
    qelem_set(a->step);
    return nullptr;
}

void *animatorNew(t_object *patcher) {
    auto *a = static_cast<t_jpatcheranimator *>(object_alloc(animatorClass));
    if (!a) return nullptr;
    a->patcher = patcher;
    a->animations = linklist_new();
    linklist_readonly(a->animations, 1);
    linklist_flags(a->animations, COLLFLAG_MEMORY);
    a->step = qelem_new(a, reinterpret_cast<method>(animatorStepOnMain));
    a->clock = clock_new_withscheduler(a, reinterpret_cast<method>(animatorClockFired), scheduler_fromobject(patcher));
    return a;
}

void animatorFree(t_jpatcheranimator *a) {
    if (a->clock) freeobject(reinterpret_cast<t_object *>(a->clock));
    if (a->step) qelem_free(a->step);
    if (a->animations) object_free(a->animations); // and every animation left in it
}

// Removes the animations the test picks, last first so indices hold.
template <class Pick> void removeWhere(t_jpatcheranimator *a, Pick pick) {
    for (t_atom_long i = linklist_getsize(a->animations) - 1; i >= 0; --i)
        if (pick(static_cast<t_animation *>(linklist_getindex(a->animations, i)))) linklist_deleteindex(a->animations, i);
}

} // namespace

double animationClock() {
    const double now = systimer_hirestime();
    if (origin == 0) origin = now;
    return now - origin;
}

size_t animatorStep(t_object *x, double now) {
    t_jpatcheranimator *a = asAnimator(x);
    if (!a) return 0;
    TESSEL_ASSERT_MAIN_THREAD();
    a->now = now;
    a->stepping = 1;
    // Animations added by a step wait for the next one.
    const t_atom_long count = linklist_getsize(a->animations);
    for (t_atom_long i = 0; i < count; ++i) {
        auto *an = static_cast<t_animation *>(linklist_getindex(a->animations, i));
        if (!an || !an->method) continue;
        const double elapsed = now - an->start;
        const bool finished = !(an->duration > elapsed);
        const AnimateFn fn = an->method;
        if (finished) an->method = nullptr;
        fn(an->object, an->data, finished ? 1.0 : elapsed / an->duration, finished ? 1 : 0);
    }
    a->stepping = 0;
    removeWhere(a, [](const t_animation *an) { return !an->method; });
    return size_t(linklist_getsize(a->animations));
}

void jpatcheranimator_initclass() {
    if (animatorClass) return;
    t_class *c = class_new("jpatcheranimator", reinterpret_cast<method>(animatorNew),
                           reinterpret_cast<method>(animatorFree), int32_t(sizeof(t_jpatcheranimator)), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    animatorClass = c;
}

} // namespace tessel::media

using namespace tessel::media;

t_object *jpatcheranimator_get(t_object *patcher) {
    if (!patcher) return nullptr;
    t_symbol *key = gensym(kAnimatorKey);
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, key, &found) == KERNEL_ERR_NONE && found) return found;
    jpatcheranimator_initclass();
    if (!animatorClass) return nullptr;
    auto *a = static_cast<t_object *>(animatorNew(patcher));
    if (!a) return nullptr;
    if (object_obex_storeflags(patcher, key, a, 0) != KERNEL_ERR_NONE) {
        object_free(a); // the patcher could not take it
        return nullptr;
    }
    return a;
}

void jpatcheranimator_add(t_object *x, t_object *object, void *data, double duration) {
    t_jpatcheranimator *a = asAnimator(x);
    if (!a || !object) return;
    TESSEL_ASSERT_MAIN_THREAD();
    auto *an = reinterpret_cast<t_animation *>(sysmem_newptr(sizeof(t_animation)));
    if (!an) return; // nothing is stored without its block
    *an = t_animation{animationClock(), reinterpret_cast<AnimateFn>(object_getmethod(object, gensym("animate"))),
                      object, data, duration};
    linklist_append(a->animations, an);
    if (linklist_getsize(a->animations) == 1) clock_fdelay(a->clock, 0);
}

void jpatcheranimator_cancel(t_object *x, t_object *object) {
    t_jpatcheranimator *a = asAnimator(x);
    if (!a) return;
    TESSEL_ASSERT_MAIN_THREAD();
    if (a->stepping) {
        // Inside a step: marked, and gone at its end.
        for (t_atom_long i = 0; i < linklist_getsize(a->animations); ++i) {
            auto *an = static_cast<t_animation *>(linklist_getindex(a->animations, i));
            if (an && an->object == object) an->method = nullptr;
        }
        return;
    }
    removeWhere(a, [object](const t_animation *an) { return an->object == object; });
}
