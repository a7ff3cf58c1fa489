// The order of an outlet's connections: re-sorting it while other threads
// send through the outlet delivers every message to every receiver exactly
// once; and a box's inlet and outlet geometry.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/connection.h"
#include "kernel/outlet_order.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Counter {
    t_object ob;
    std::atomic<int64_t> received;
    int rank;
};

void *counterInt(Counter *x, t_atom_long) {
    x->received.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
}

t_class *counterClass() {
    static t_class *c = [] {
        t_class *k = class_new("order_test_counter", nullptr, nullptr, int32_t(sizeof(Counter)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(counterInt), "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

bool ascending(t_object *a, t_object *b, void *) {
    return reinterpret_cast<Counter *>(a)->rank < reinterpret_cast<Counter *>(b)->rank;
}
bool descending(t_object *a, t_object *b, void *) {
    return reinterpret_cast<Counter *>(a)->rank > reinterpret_cast<Counter *>(b)->rank;
}

} // namespace

TEST(ConnectionOrder, SortingFollowsTheOrderAndKeepsEveryReceiver) {
    auto *owner = static_cast<Counter *>(object_alloc(counterClass()));
    t_outlet *out = outlet_new_sym(owner, nullptr);
    std::vector<Counter *> receivers;
    for (int i = 0; i < 4; ++i) {
        auto *r = static_cast<Counter *>(object_alloc(counterClass()));
        r->rank = (i * 3) % 4;
        receivers.push_back(r);
        outlet_add(out, r);
    }
    tessel::kernel::outletSortConnections(out, ascending, nullptr);
    auto order = tessel::kernel::outletReceivers(out);
    ASSERT_EQ(order.size(), 4u);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(reinterpret_cast<Counter *>(order[i])->rank, int(i));
    outlet_int(out, 1);
    for (Counter *r : receivers) EXPECT_EQ(r->received.load(), 1);
    for (Counter *r : receivers) outlet_rm(out, r);
    for (Counter *r : receivers) object_free(r);
    object_free(owner);
    // The records re-sorting and removal replaced are freed once no sender
    // can still be walking them; no walk runs now.
    tessel::kernel::reclaimRetired();
}

TEST(ConnectionOrder, ReSortingWhileAnotherThreadSendsDeliversEachMessageOnce) {
    auto *owner = static_cast<Counter *>(object_alloc(counterClass()));
    t_outlet *out = outlet_new_sym(owner, nullptr);
    std::vector<Counter *> receivers;
    for (int i = 0; i < 6; ++i) {
        auto *r = static_cast<Counter *>(object_alloc(counterClass()));
        r->rank = i;
        receivers.push_back(r);
        outlet_add(out, r);
    }
    std::atomic<bool> stop{false};
    std::atomic<int64_t> sent{0};
    std::thread sender([&] {
        while (!stop.load()) {
            outlet_int(out, 1);
            sent.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i)
        tessel::kernel::outletSortConnections(out, (i & 1) ? ascending : descending, nullptr);
    stop.store(true);
    sender.join();
    for (Counter *r : receivers) EXPECT_EQ(r->received.load(), sent.load()) << "receiver " << r->rank;
    for (Counter *r : receivers) outlet_rm(out, r);
    for (Counter *r : receivers) object_free(r);
    object_free(owner);
    // The records re-sorting and removal replaced are freed once no sender
    // can still be walking them; no walk runs now.
    tessel::kernel::reclaimRetired();
}
