// The patcher animator: a list of animations (object, data, start,
// duration and the object's "animate" method) and a clock that steps them
// every 33 ms while any remain. Animations run on the main thread; an
// animated object may cancel animations, its own included, from inside its
// step, so a step walks a copy and drops cancelled entries afterwards.
#include "media/patcher_animator.h"

#include <algorithm>
#include <vector>

#include "tessel/kernel/clock.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/media/animator.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::media {

namespace {

using AnimateFn = void *(*)(t_object *, void *, double, int32_t);

struct Animation {
    double start;
    AnimateFn fn;
    t_object *object;
    void *data;
    double duration;
    bool dropped;
};

struct Animator {
    t_object ob;
    t_object *patcher;
    t_clock *clock;
    std::vector<Animation> *list;
    double now;
};

t_class *animatorClass = nullptr;
double origin = 0;

Animator *asAnimator(t_object *x) {
    return x && animatorClass && object_classname(x) == gensym("jpatcheranimator") ? reinterpret_cast<Animator *>(x)
                                                                                    : nullptr;
}

void *animatorTick(Animator *a) {
    if (animatorStep(&a->ob, animationClock()) > 0) clock_fdelay(a->clock, 33.0);
    return nullptr;
}

void *animatorNew(t_object *patcher) {
    auto *a = static_cast<Animator *>(object_alloc(animatorClass));
    if (!a) return nullptr;
    a->patcher = patcher;
    a->list = new std::vector<Animation>;
    a->clock = clock_new(a, reinterpret_cast<method>(animatorTick));
    return a;
}

void animatorFree(Animator *a) {
    if (a->clock) freeobject(reinterpret_cast<t_object *>(a->clock));
    delete a->list;
}

void initClass() {
    if (animatorClass) return;
    t_class *c = class_new("jpatcheranimator", reinterpret_cast<method>(animatorNew),
                           reinterpret_cast<method>(animatorFree), int32_t(sizeof(Animator)), nullptr, ATOMTYPE_CANT,
                           0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    animatorClass = c;
}

} // namespace

double animationClock() {
    double now = systimer_hirestime();
    if (origin == 0) origin = now;
    return now - origin;
}

size_t animatorStep(t_object *x, double now) {
    Animator *a = asAnimator(x);
    if (!a) return 0;
    a->now = now;
    // Entries added during the walk are stepped from the next tick on.
    const size_t count = a->list->size();
    for (size_t i = 0; i < count && i < a->list->size(); ++i) {
        Animation an = (*a->list)[i];
        if (an.dropped) continue;
        if (!an.fn) {
            (*a->list)[i].dropped = true;
            continue;
        }
        const double elapsed = now - an.start;
        const bool finished = !(an.duration > elapsed);
        if (finished) (*a->list)[i].dropped = true;
        an.fn(an.object, an.data, finished ? 1.0 : elapsed / an.duration, finished ? 1 : 0);
    }
    auto &l = *a->list;
    l.erase(std::remove_if(l.begin(), l.end(), [](const Animation &an) { return an.dropped; }), l.end());
    return l.size();
}

} // namespace tessel::media

using namespace tessel::media;

t_object *jpatcheranimator_get(t_object *patcher) {
    if (!patcher) return nullptr;
    t_symbol *key = gensym("##patcheranimator##");
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, key, &found) == KERNEL_ERR_NONE && found) return found;
    initClass();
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
    Animator *a = asAnimator(x);
    if (!a || !object) return;
    auto fn = reinterpret_cast<AnimateFn>(object_getmethod(object, gensym("animate")));
    size_t live = std::count_if(a->list->begin(), a->list->end(), [](const Animation &an) { return !an.dropped; });
    a->list->push_back(Animation{animationClock(), fn, object, data, duration, false});
    if (live == 0) clock_fdelay(a->clock, 0);
}

void jpatcheranimator_cancel(t_object *x, t_object *object) {
    Animator *a = asAnimator(x);
    if (!a) return;
    for (Animation &an : *a->list)
        if (an.object == object) an.dropped = true;
}
