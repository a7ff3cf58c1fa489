// A kernel clock and a kernel queue element wrapped as objects that carry an
// owner, a callback and one word of data, so one function can serve several
// owners and carry a value from the arming call to the moment it runs (the
// parameter object's speed limit and deferred output).
#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_object.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using tessel::M;

namespace tessel::params {

namespace {

using Callback = void (*)(void *owner, t_atom_long data);

// The t_object comes first, so a pointer to this struct can pass as a t_object pointer and back,
// which the functions below rely on.
struct t_dataclock {
    t_object ob;
    void *owner;
    method function;
    // There is one word, not a queue: arming with 5 and then with 7 before the tick makes the
    // callback receive 7.
    t_atom_long data;
    t_clock *clock;
};

struct t_dataqelem {
    t_object ob;
    void *owner;
    method function;
    t_atom_long data;
    t_qelem *qelem;
};

t_class *s_clockClass = nullptr;
t_class *s_qelemClass = nullptr;

// The clock is created with the wrapper as its argument, so the owner and the data word are read
// at the moment of the tick, not when the clock is armed.
void clockTick(t_dataclock *x) {
    if (x->function) reinterpret_cast<Callback>(x->function)(x->owner, x->data);
}

void qelemTask(t_dataqelem *x) {
    if (x->function) reinterpret_cast<Callback>(x->function)(x->owner, x->data);
}

void *newClock(void *owner, method fn, t_object *scheduler) {
    // The class pointer stays null until dataclock_initclass has registered the class, so a call
    // before that yields null.
    if (!s_clockClass) return nullptr;
    auto *x = static_cast<t_dataclock *>(object_alloc(s_clockClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->function = fn;
    x->data = 0;
    x->clock = clock_new_withscheduler(x, M(clockTick), scheduler ? scheduler : scheduler_fromobject(&x->ob));
    return x;
}

void *newPlainClock(void *owner, method fn) { return newClock(owner, fn, nullptr); }

void freeClock(t_dataclock *x) {
    // A clock that does not pass the liveness test is left alone; only a live one is freed.
    if (x->clock && tessel::object::isLiveObject(x->clock)) freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
}

void *newQelem(void *owner, method fn) {
    if (!s_qelemClass) return nullptr;
    auto *x = static_cast<t_dataqelem *>(object_alloc(s_qelemClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->function = fn;
    x->data = 0;
    x->qelem = qelem_new(x, M(qelemTask));
    return x;
}

void freeQelem(t_dataqelem *x) {
    if (x->qelem) qelem_free(x->qelem);
    x->qelem = nullptr;
}

} // namespace

// Each class pointer is set only after registration succeeds. A failed attempt leaves it null, so
// the next call tries that class again, while a class already registered is not made twice.
void dataclock_initclass() {
    if (!s_clockClass)
        if (t_class *c = class_new("dataclock", M(newPlainClock), M(freeClock), int32_t(sizeof(t_dataclock)), nullptr,
                                   ATOMTYPE_CANT, 0);
            c && class_register(gensym("nobox"), c) == KERNEL_ERR_NONE)
            s_clockClass = c;
    if (!s_qelemClass)
        if (t_class *c = class_new("dataqelem", M(newQelem), M(freeQelem), int32_t(sizeof(t_dataqelem)), nullptr,
                                   ATOMTYPE_CANT, 0);
            c && class_register(gensym("nobox"), c) == KERNEL_ERR_NONE)
            s_qelemClass = c;
}

t_object *dataclock_new(void *owner, method fn) { return static_cast<t_object *>(newPlainClock(owner, fn)); }

t_object *dataclock_new_withscheduler(void *owner, method fn, t_object *scheduler) {
    return static_cast<t_object *>(newClock(owner, fn, scheduler));
}

void dataclock_delay(t_object *c, double ms, t_atom_long data) {
    auto *x = reinterpret_cast<t_dataclock *>(c);
    if (!x || !x->clock) return;
    // The word is stored before the clock is armed, so the tick cannot run with the word of an
    // earlier arming.
    x->data = data;
    clock_fdelay2(x->clock, ms, 0);
}

void dataclock_unset(t_object *c) {
    auto *x = reinterpret_cast<t_dataclock *>(c);
    if (x && x->clock) clock_unset(x->clock);
}

t_object *dataqelem_new(void *owner, method fn) { return static_cast<t_object *>(newQelem(owner, fn)); }

void dataqelem_set(t_object *q, t_atom_long data) {
    auto *x = reinterpret_cast<t_dataqelem *>(q);
    if (!x || !x->qelem) return;
    // As with the clock, the word goes in before the element is set, and a later call before the
    // task runs replaces it.
    x->data = data;
    qelem_set(x->qelem);
}

} // namespace tessel::params
