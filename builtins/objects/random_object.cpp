// "random": a pseudo-random integer from 0 to range - 1 on every bang. Each
// instance runs its own minimal-standard generator (multiplier 16807,
// modulus 2^31 - 1, Schrage's decomposition so nothing leaves 32 bits)
// behind a 32-entry shuffle table, so two instances seeded alike give the
// same sequence. An instance not seeded explicitly seeds itself from the
// millisecond clock, never twice with the same value.
#include <atomic>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

constexpr int32_t kRandomModulus = 2147483647; // 2^31 - 1
constexpr int32_t kRandomMultiplier = 16807;
constexpr int32_t kSchrageQuotient = 127773; // modulus / multiplier
constexpr int32_t kSchrageRemainder = 2836;  // modulus % multiplier
constexpr int kRandomTableSize = 32;
constexpr int kRandomWarmUp = 40;
constexpr int32_t kRandomTableDivisor = 67108864; // 2^26: a state's top five bits index the table
constexpr int32_t kRandomSmallRangeLimit = 32767;

struct Random {
    t_object ob;
    void *obex;
    int32_t range;
    int32_t state;
    int32_t table[kRandomTableSize];
    int32_t held; // 0: not started, the next draw initialises
};

t_class *randomClass = nullptr;

// The last clock seed of the process: two seeds taken in the same
// millisecond differ.
std::atomic<int32_t> lastClockSeed{0};

int32_t randomStep(int32_t s) {
    int32_t k = s / kSchrageQuotient;
    s = kRandomMultiplier * (s - k * kSchrageQuotient) - kSchrageRemainder * k;
    return s < 0 ? s + kRandomModulus : s;
}

void randomInitialise(Random *x, int32_t v) {
    int64_t s = v > 0 ? int64_t(v) : v < 0 ? -int64_t(v) : 1;
    x->state = int32_t(s > kRandomModulus - 1 ? kRandomModulus - 1 : s);
    for (int j = kRandomWarmUp - 1; j >= 0; --j) {
        x->state = randomStep(x->state);
        if (j < kRandomTableSize) x->table[j] = x->state;
    }
}

int32_t nextClockSeed() {
    auto t = int32_t(systime_ms());
    int32_t last = lastClockSeed.load(std::memory_order_relaxed);
    int32_t next;
    do {
        next = t > last ? t : int32_t(uint32_t(last) + 1);
    } while (!lastClockSeed.compare_exchange_weak(last, next, std::memory_order_relaxed));
    return next;
}

// -n in the 32 bits of a state: its low half negated, which also holds for
// the lowest values, whose negation has no representation of their own.
int32_t negatedState(t_atom_long n) { return int32_t(0 - uint32_t(uint64_t(n))); }

void randomSeed(Random *x, t_atom_long n) {
    if (n != 0) {
        x->held = 0;
        x->state = negatedState(n);
        return;
    }
    randomInitialise(x, negatedState(nextClockSeed()));
    x->state = randomStep(x->state);
    int32_t slot = x->table[0] / kRandomTableDivisor;
    int32_t v = x->table[slot];
    x->table[slot] = x->state;
    x->held = 0;
    x->state = -v;
}

void *randomNew(t_atom_long range, t_atom_long seed) {
    auto *x = static_cast<Random *>(object_alloc(randomClass));
    if (!x) return nullptr;
    x->range = range >= 1 ? int32_t(range > INT32_MAX ? INT32_MAX : range) : 1;
    inlet_new_sym(x, x, gensym("int"), gensym("in1"));
    outlet_new_sym(x, gensym("int"));
    randomSeed(x, seed);
    return x;
}

void randomBang(Random *x) {
    if (x->state <= 0 || x->held == 0) randomInitialise(x, x->state);
    x->held = x->table[0];
    x->state = randomStep(x->state);
    int32_t j = x->held / kRandomTableDivisor;
    x->held = x->table[j];
    x->table[j] = x->state;
    int32_t out = x->range >= kRandomSmallRangeLimit
                      ? x->held % x->range
                      : int32_t((uint32_t(x->range) * uint32_t(x->held % kRandomSmallRangeLimit)) >> 15);
    outlet_int(leftOutlet(x), out);
}

void randomRange(Random *x, t_atom_long n) { x->range = n >= 2 ? int32_t(n > INT32_MAX ? INT32_MAX : n) : 1; }

void randomAssist(Random *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistOutlet) assistf(s, " Random Number Output");
    else assistf(s, index == 0 ? " Causes Random Number Output" : " Set the Random Number Range");
}

} // namespace

void random_initclass() {
    t_class *c = class_new("random", M(randomNew), nullptr, int32_t(sizeof(Random)), nullptr, ATOMTYPE_DEFLONG,
                           ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(Random, obex));
    class_addmethod(c, M(randomBang), "bang", 0);
    class_addmethod(c, M(randomRange), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(randomSeed), "seed", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(randomAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    randomClass = registerBoxClass(c);
}

} // namespace tessel::builtins
