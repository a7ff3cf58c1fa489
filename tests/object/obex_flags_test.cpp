/*
 * Calls obex functions on the same objects from several threads and checks the state they leave.
 * One test has three threads set four different bits in each object's flag word; the other has
 * four threads ask one object for its notify method. Worker threads are joined before the results
 * are read and the objects freed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "object/obex.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace {

struct Flagged {
    t_object ob;
    t_obex *obex;
};

t_class *flaggedClass() {
    static t_class *c = [] {
        t_class *k = class_new("obex_flags_test", nullptr, nullptr, int32_t(sizeof(Flagged)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(Flagged, obex)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

// Deferred calls and clocks mark their owners from any thread while the
// registry changes the same word: every bit set by either side stays set.
TEST(ObexFlags, MarksFromSeveralThreadsAreNeverLost) {
    constexpr int kObjects = 4000;
    std::vector<t_object *> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(static_cast<t_object *>(object_alloc(flaggedClass())));
    std::thread clocks([&] {
        for (t_object *x : objects) tessel::object::obexMarkFlags(x, OBEX_FLAG_OWNS_CLOCKS);
    });
    std::thread deferred([&] {
        for (t_object *x : objects) tessel::object::obexMarkFlags(x, OBEX_FLAG_DEFERRED_CALLS);
    });
    // This thread takes the registry's part while both workers walk the same list.
    for (t_object *x : objects) {
        object_obex_setattached(x, 1);
        object_obex_setconsoleref(x);
    }
    clocks.join();
    deferred.join();
    const uint32_t all = OBEX_FLAG_OWNS_CLOCKS | OBEX_FLAG_DEFERRED_CALLS | OBEX_FLAG_HAS_CLIENTS | OBEX_FLAG_CONSOLE_REF;
    int complete = 0;
    for (t_object *x : objects) {
        // Counts an object only when all four bits are set, so one lost bit leaves the total below
        // 4000.
        complete += (object_obex_getregflags(x) & all) == all;
        object_obex_setattached(x, 0);
        freeobject(x);
    }
    EXPECT_EQ(complete, kObjects);
}

TEST(ObexFlags, TheNotifyCacheIsFilledOnceFromManyThreads) {
    auto *x = static_cast<t_object *>(object_alloc(flaggedClass()));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([x] {
            // The class has no notify method, so null is the right answer for every call, and null
            // is also what the record must hold afterwards.
            for (int k = 0; k < 1000; ++k) EXPECT_EQ(object_obex_getnotifymethod(x), nullptr);
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(object_obex_getreginfo(x)->notify_method, nullptr);
    freeobject(x);
}
