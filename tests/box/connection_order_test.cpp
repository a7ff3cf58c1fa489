// The order of an outlet's connections: re-sorting it while other threads
// send through the outlet delivers every message to every receiver exactly
// once; and a box's inlet and outlet geometry.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kernel/connection.h"
#include "kernel/outlet_order.h"
#include "box_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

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

namespace {

class PatcherConnectionOrder : public tessel::test::BoxTest {};

std::string placedBox(const char *id, double x, double y) {
    return std::string("{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": \"") + id + "\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 20, 20]}}";
}

std::string cordTo(const char *id) {
    return std::string("{\"patchline\": {\"source\": [\"src\", 0], \"destination\": [\"") + id + "\", 0]}}";
}

} // namespace

// The order in which one outlet's receivers get a message, its list first
// in the order given: right to left, at equal whole units of x the lower
// first, and receivers less than a unit apart kept in the list's order.
TEST_F(PatcherConnectionOrder, ReceiversGetTheMessageByWhereTheyStand) {
    struct Receiver {
        const char *id;
        double x, y;
    };
    struct Case {
        const char *what;
        std::vector<Receiver> receivers;
        std::vector<std::string> delivered;
    } const cases[] = {
        {"right first", {{"a", 10, 50}, {"b", 90, 50}, {"c", 50, 50}}, {"b:int 1", "c:int 1", "a:int 1"}},
        {"same whole x: the lower first", {{"a", 100.2, 10}, {"b", 100.9, 20}}, {"b:int 1", "a:int 1"}},
        {"under a unit apart: as made", {{"a", 100.9, 50}, {"b", 101.1, 50}}, {"a:int 1", "b:int 1"}},
        {"fractional heights", {{"a", 10, 10}, {"b", 10, 10.6}, {"c", 10, 11.2}}, {"c:int 1", "a:int 1", "b:int 1"}},
    };
    for (const Case &c : cases) {
        std::string boxes = placedBox("src", 0, 0), lines;
        for (const Receiver &r : c.receivers) {
            boxes += ", " + placedBox(r.id, r.x, r.y);
            // Each new connection goes to the head of the outlet's list: the
            // file's cords, last first, leave the list in the case's order.
            lines = cordTo(r.id) + (lines.empty() ? "" : ", ") + lines;
        }
        t_object *p = patcher("{\"patcher\": {\"boxes\": [" + boxes + "], \"lines\": [" + lines + "]}}");
        ASSERT_NE(p, nullptr) << c.what;
        tessel::test::boxLog().clear();
        outlet_int(jbox_getoutlet(jpatcher_getboxbyid(p, gensym("src")), 0), 1);
        EXPECT_EQ(tessel::test::boxLog(), c.delivered) << c.what;
    }
}
