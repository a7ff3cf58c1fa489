/*
 * Exercises the compatibility layer: growing handles, the random generator, small calls with fixed
 * answers, calls that are no longer supported, and symbol objects. The random tests run the
 * generator over local state and compare it with the shared one or with itself. The unsupported
 * calls are driven from one table, each under its own console capture. The shared random seed and
 * the loadbang switch outlive a test, so a test that depends on either sets or restores it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/memory.h"
#include "runtime/random.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/random.h"
#include "tessel/runtime/symobject.h"

// Capacity and size are tracked apart. Asking for 100 bytes doubles 16 to 32, 64 and then 128,
// while the size becomes exactly 100.
TEST(Compat, GrowhandleDoublesTheCapacityOrOnlySetsTheSize) {
    t_handle h = newhandle(16);
    ASSERT_NE(h, nullptr);
    // The record is fetched once and read again after growing, so it has to stay valid across
    // growhandle. The data is reached through *h each time, because growing may move it.
    auto *rec = tessel::kernel::handleRecord(h);
    EXPECT_EQ(rec->capacity, 16u);
    std::memcpy(*h, "0123456789abcdef", 16);
    EXPECT_EQ(growhandle(h, 100), 0);
    EXPECT_EQ(rec->capacity, 128u);
    EXPECT_EQ(rec->size, 100u);
    EXPECT_EQ(std::memcmp(*h, "0123456789abcdef", 16), 0);
    // Shrinking only writes the size: the capacity stays at 128 and no memory is given back.
    EXPECT_EQ(growhandle(h, 10), 0);
    EXPECT_EQ(rec->capacity, 128u);
    EXPECT_EQ(rec->size, 10u);
    // A null handle and a negative size are both refused with -1.
    EXPECT_EQ(growhandle(nullptr, 10), -1);
    EXPECT_EQ(growhandle(h, -1), -1);
    disposhandle(h);
}

TEST(Compat, GeneratorOverCallerStateMatchesTheSharedOne) {
    // The same generator as rerand, run over the caller's own state.
    tessel::runtime::seedSharedRandom(1);
    // The state starts at 1 to match the seed given to the shared generator. The table is left
    // unset, so the first call, with last at 0, has to fill it before reading from it.
    int32_t state = 1, last = 0, table[32];
    // The two generators keep separate state, so it does not matter which of the two arguments is
    // evaluated first.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(tessel::runtime::nextRandom(&state, table, &last), rerand()) << i;
    // Without a state to advance, the result is 0.
    EXPECT_EQ(tessel::runtime::nextRandom(nullptr, table, &last), 0);
}

TEST(Compat, GeneratorStartsOverFromANonPositiveState) {
    // A zero state starts as 1 and a negative one as its absolute value.
    auto first = [](int32_t seed) {
        // Everything is new on each call, so two results can differ only through the seed.
        int32_t state = seed, last = 0, table[32];
        return tessel::runtime::nextRandom(&state, table, &last);
    };
    EXPECT_EQ(first(0), first(1));
    EXPECT_EQ(first(-5), first(5));
    // Guards the two checks above, which would also pass if the seed were ignored.
    EXPECT_NE(first(5), first(6));
    // With an output in hand the state just advances.
    int32_t state = 7, last = 0, table[32];
    int32_t a = tessel::runtime::nextRandom(&state, table, &last);
    // The output is also left in last, and that value is what tells the next call that the
    // generator has already started.
    EXPECT_EQ(a, last);
    int32_t b = tessel::runtime::nextRandom(&state, table, &last);
    EXPECT_EQ(b, last);
    EXPECT_NE(a, b);
}

TEST(Compat, InletInfoLeavesTheFirstInletAlone) {
    // 7 is neither 0 nor 1, so an untouched flag can be told from one that was written.
    char flag = 7;
    stdinletinfo(nullptr, nullptr, 0, &flag);
    EXPECT_EQ(flag, 7);
    stdinletinfo(nullptr, nullptr, 2, &flag);
    EXPECT_EQ(flag, 1);
    // A null flag must be tolerated even for an inlet whose flag would be set.
    stdinletinfo(nullptr, nullptr, 1, nullptr);
}

TEST(Compat, AssistStringIsAlwaysEmpty) {
    // Starts with text in it, so the empty result proves that the call wrote to the buffer.
    char dst[32] = "not empty";
    EXPECT_EQ(assist_string(3000, 1, 2, 1, 1, dst, 5, "x"), 0);
    EXPECT_STREQ(dst, "");
}

TEST(Compat, LoadbangSwitch) {
    EXPECT_EQ(noloadbangdisable_get(), 0);
    noloadbangdisable_set(1);
    EXPECT_EQ(noloadbangdisable_get(), 1);
    // The switch is global; it is put back because the first check of this test expects 0, also
    // when the tests are repeated in one process.
    noloadbangdisable_set(0);
}

TEST(Compat, UnsupportedCallsPostTheirTextAsBugs) {
    int32_t i = 0;
    double d = 0;
    // The lambdas bring calls of different shapes to one signature. Void functions return a fixed
    // 0, so only their text is really tested, and qti_extra_new is turned into a comparison, where
    // 0 means that it returned null.
    const struct {
        std::function<t_max_err()> call;
        const char *text;
        t_max_err result;
    } cases[] = {
        {[] { plug_setloopfun(nullptr, nullptr); return t_max_err(0); }, "plug_setloopfun: no longer supported in tessel 5.", 0},
        {[] { drawstr("x"); return t_max_err(0); }, "drawstr: no longer supported", 0},
        {[] { GWorldFromPict(nullptr, nullptr); return t_max_err(0); }, "GWorldFromPict: no longer supported", 0},
        {[] { CopyFromGWorld(nullptr, nullptr); return t_max_err(0); }, "CopyFromGWorld: no longer supported on windows", 0},
        {[] { return t_max_err(handle2tempfile(nullptr, nullptr, nullptr)); }, "handle2tempfile: unsupported in this version", -1},
        {[] { return t_max_err(qti_extra_new() != nullptr); }, "qti_extra_new: unsupported in this version", 0},
        {[] { qti_extra_free(nullptr); return t_max_err(0); }, "qti_extra_free: unsupported in this version", 0},
        {[] { return qti_extra_flags_set(nullptr, 1); }, "qti_extra_flags_set: unsupported in this version", 0},
        {[&] { return qti_extra_flags_get(nullptr, &i); }, "qti_extra_flags_get: unsupported in this version", 0},
        {[] { return qti_extra_time_set(nullptr, 1.0); }, "qti_extra_time_set: unsupported in this version", -1},
        {[&] { return qti_extra_time_get(nullptr, &d); }, "qti_extra_time_get: unsupported in this version", -1},
        {[] { return qti_extra_scalemode_set(nullptr, 1); }, "qti_extra_scalemode_set: unsupported in this version", -1},
        {[&] { return qti_extra_scalemode_get(nullptr, &i); }, "qti_extra_scalemode_get: unsupported in this version", -1},
        {[] { return qti_extra_rect_set(nullptr, nullptr); }, "qti_extra_rect_set: unsupported in this version", -1},
        {[] { return qti_extra_rect_get(nullptr, nullptr); }, "qti_extra_rect_get: unsupported in this version", -1},
        {[] { return qti_extra_pixelformat_set(nullptr, 1); }, "qti_extra_pixelformat_set: unsupported in this version", -1},
        {[&] { return qti_extra_pixelformat_get(nullptr, &i); }, "qti_extra_pixelformat_get: unsupported in this version", -1},
        {[] { return qti_extra_matrix_set(nullptr, nullptr); }, "qti_extra_matrix_set: unsupported in this version", -1},
        {[] { return qti_extra_matrix_get(nullptr, nullptr); }, "qti_extra_matrix_get: unsupported in this version", -1},
        {[] { return qtimage_open("x", 0, nullptr, nullptr); }, "qtimage_open: unsupported in this version", -1},
        {[] { return qtimage_getrect(nullptr, nullptr); }, "qtimage_getrect: unsupported in this version", -1},
    };
    for (auto &c : cases) {
        // Made anew for each case, so the count of one entry covers this call alone and text from
        // earlier cases cannot satisfy it.
        tessel::test::ConsoleCapture console;
        EXPECT_EQ(c.call(), c.result) << c.text;
        // Stops the test if nothing was posted, since the next lines read the first entry.
        ASSERT_EQ(console.entries().size(), 1u) << c.text;
        EXPECT_EQ(console.entries()[0].text, c.text);
        EXPECT_EQ(console.entries()[0].kind, 3) << c.text;
    }
}

TEST(Compat, SymobjectHoldsItsSymbolAndMatchesIt) {
    auto *a = static_cast<t_symobject *>(symobject_new(gensym("compat_sym")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sym, gensym("compat_sym"));
    EXPECT_EQ(a->flags, nullptr);
    EXPECT_EQ(a->thing, nullptr);
    EXPECT_EQ(symobject_linklist_match(a, gensym("compat_sym")), 1);
    EXPECT_EQ(symobject_linklist_match(a, gensym("other")), 0);
    EXPECT_EQ(object_classname(a), gensym("symobject"));
    auto *b = static_cast<t_symobject *>(symobject_new(nullptr));
    // A null symbol is replaced by the empty symbol, so sym can be read without a null check.
    EXPECT_EQ(b->sym, gensym(""));
    freeobject(&a->obj);
    freeobject(&b->obj);
    EXPECT_EQ(symobject_linklist_match(a, gensym("compat_sym")), 0);
}
