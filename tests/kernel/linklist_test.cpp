// Linked lists: positions and indexes, ownership by flags, iteration while
// the called code inserts or deletes (also from other threads), sorting and
// the order operations, and the class's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <latch>
#include <thread>
#include <vector>

#include "kernel/hashtab.h"
#include "kernel/linklist.h"
#include "tests/kernel/counted_object.h"
#include "tessel/kernel/symbol.h"

using namespace tessel::test;

namespace {

// Drives the linked list's C interface with two kinds of element: small integers cast to pointers,
// which must never be followed or freed, and counted objects whose frees are logged under an id. A
// typical test builds a list, acts on it, reads the order back by index and then frees the list,
// which also frees what it owns. Callbacks have no captures, so their state travels through the
// extra pointer that the iterating call hands on. The free log is shared by the whole process, so
// the fixture resets it before a test, and loops over several operations reset it again for each
// round when they check it.
void *el(intptr_t v) { return reinterpret_cast<void *>(v); }

// A list of the data elements 1..n (never freed).
t_linklist *dataList(int n) {
    // The data flag keeps the list from freeing its elements: el(1) is merely the integer 1 in a
    // pointer, so freeing it would touch address 1. With n of 0 the loop does not run and the
    // caller gets an empty list.
    t_linklist *x = linklist_new();
    linklist_flags(x, COLLFLAG_DATA);
    for (int i = 1; i <= n; ++i) linklist_append(x, el(i));
    return x;
}

std::vector<intptr_t> contents(t_linklist *x) {
    std::vector<intptr_t> out;
    // The size is read again on each step and each element is looked up by its index, so the
    // result is a consistent picture only while no other thread changes the list.
    for (t_atom_long i = 0; i < linklist_getsize(x); ++i) out.push_back(reinterpret_cast<intptr_t>(linklist_getindex(x, i)));
    return out;
}

// Reads the id through the element pointer, so it may be used only on lists whose elements are
// live counted objects, not on data lists.
std::vector<int> countedIds(t_linklist *x) {
    std::vector<int> out;
    for (t_atom_long i = 0; i < linklist_getsize(x); ++i) out.push_back(static_cast<Counted *>(linklist_getindex(x, i))->id);
    return out;
}

class LinkedList : public ::testing::Test {
protected:
    // Googletest calls this before each test body. Without the reset, ids freed by an earlier test
    // would be found in the log and counted again.
    void SetUp() override { FreeLog::get().reset(); }
};

} // namespace

// The result is the size after the append, so the new element's index is one less: the first
// append gives 1 and the element sits at index 0.
TEST_F(LinkedList, AppendReturnsTheNewCount) {
    t_linklist *x = linklist_new();
    ASSERT_NE(x, nullptr);
    linklist_flags(x, COLLFLAG_DATA);
    EXPECT_EQ(linklist_append(x, el(1)), 1);
    linklist_append(x, el(2));
    linklist_append(x, el(3));
    EXPECT_EQ(linklist_append(x, el(4)), 4);
    EXPECT_EQ(linklist_getsize(x), 4);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, InsertIndexReportsWhereTheWalkStopped) {
    struct Case {
        int initial;
        t_atom_long index;
        t_atom_long result;
        std::vector<intptr_t> order;
    };
    // The result is not always the new element's own index. With three elements and index 3 or 10,
    // the 9 lands at index 3 but the call reports 2, the last node the walk reached. A negative
    // index inserts at the head and gives 0, and an empty list gives 0 for whatever index is
    // asked, here 5.
    const Case cases[] = {
        {3, 0, 0, {9, 1, 2, 3}},  {3, 1, 1, {1, 9, 2, 3}},  {3, 3, 2, {1, 2, 3, 9}},
        {3, 10, 2, {1, 2, 3, 9}}, {3, -1, 0, {9, 1, 2, 3}}, {0, 5, 0, {9}},
    };
    for (const Case &c : cases) {
        t_linklist *x = dataList(c.initial);
        EXPECT_EQ(linklist_insertindex(x, el(9), c.index), c.result) << "index " << c.index;
        EXPECT_EQ(contents(x), c.order) << "index " << c.index;
        freeobject(reinterpret_cast<t_object *>(x));
    }
}

TEST_F(LinkedList, IndexesOutOfRangeGiveNothing) {
    t_linklist *x = dataList(3);
    EXPECT_EQ(linklist_getindex(x, -1), nullptr);
    EXPECT_EQ(linklist_getindex(x, 3), nullptr);
    EXPECT_EQ(linklist_getindex(x, 2), el(3));
    EXPECT_EQ(linklist_objptr2index(x, el(2)), 1);
    EXPECT_EQ(linklist_objptr2index(x, el(7)), -1);
    EXPECT_EQ(linklist_deleteindex(x, 3), -1);
    EXPECT_EQ(linklist_chuckindex(x, -1), -1);
    // One valid index is not enough: with 5 out of range nothing is exchanged, which the unchanged
    // order below confirms.
    linklist_swap(x, 0, 5);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{1, 2, 3}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, MakeArrayAndToAtomsCopyFromTheHead) {
    t_linklist *empty = dataList(0);
    // The 42 is a marker. It must still be there after the call on the empty list, which shows
    // that -1 is returned without writing to the array.
    void *a[4] = {el(42), nullptr, nullptr, nullptr};
    EXPECT_EQ(linklist_makearray(empty, a, 4), -1);
    EXPECT_EQ(a[0], el(42));
    t_atom atoms[2];
    EXPECT_EQ(linklist_toatoms(empty, atoms, 2), -1);

    t_linklist *x = dataList(5);
    // The capacity is smaller than the list, so only the first two of five elements are copied and
    // the number copied is returned. A null array gives -1 instead.
    EXPECT_EQ(linklist_makearray(x, a, 2), 2);
    EXPECT_EQ(a[0], el(1));
    EXPECT_EQ(a[1], el(2));
    EXPECT_EQ(linklist_makearray(x, nullptr, 2), -1);
    EXPECT_EQ(linklist_toatoms(x, atoms, 2), 2);
    // Each element is stored as an object atom whatever the list's flags say, so for a data list
    // the object pointer in the atom is only the raw element.
    EXPECT_EQ(atoms[1].a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(atoms[1].a_w.w_obj, el(2));
    freeobject(reinterpret_cast<t_object *>(empty));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, NullListIsRefusedWithoutFault) {
    // Starts non-null so that the check after linklist_last shows that the failing call itself
    // cleared it.
    void *out = el(1);
    EXPECT_EQ(linklist_append(nullptr, el(1)), -1);
    EXPECT_EQ(linklist_insertindex(nullptr, el(1), 0), -1);
    EXPECT_EQ(linklist_getsize(nullptr), 0);
    EXPECT_EQ(linklist_getindex(nullptr, 0), nullptr);
    EXPECT_EQ(linklist_objptr2index(nullptr, el(1)), -1);
    EXPECT_EQ(linklist_deleteindex(nullptr, 0), -1);
    EXPECT_EQ(linklist_chuckobject(nullptr, el(1)), -1);
    EXPECT_EQ(linklist_chuckptr(nullptr, nullptr), -1);
    EXPECT_EQ(linklist_last(nullptr, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(linklist_findfirst(nullptr, &out, linklist_match, el(1)), -1);
    EXPECT_EQ(linklist_funall_break(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(linklist_insertafterobjptr(nullptr, el(1), el(2)), nullptr);
    EXPECT_EQ(linklist_getflags(nullptr), 0);
    // A null list counts as ordered, so this answers 1 where most of the calls above answer -1, 0
    // or null.
    EXPECT_EQ(linklist_isordered_tabs(nullptr), 1);
    // The calls from here on return nothing to compare, so the test is simply that they come back.
    linklist_clear(nullptr);
    linklist_chuck(nullptr);
    linklist_sort(nullptr, linklist_match);
    linklist_rotate(nullptr, 1);
    linklist_shuffle(nullptr);
    linklist_reverse(nullptr);
}

// ---- ownership ----

namespace {

// The numeric value of an enumerator serves as an index into the names of opName, so the order
// here and there must stay the same.
enum class Op { DeleteIndex, ChuckIndex, DeleteObject, ChuckObject, ChuckPtr, DeleteRun, PruneDelete, PruneKeep,
                Clear, Chuck, Free };

const char *opName(Op op) {
    static const char *names[] = {"deleteindex", "chuckindex", "deleteobject", "chuckobject", "chuckptr", "deleterun",
                                  "prune",       "prune keep", "clear",        "chuck",       "free"};
    // No range check is made: a new operation needs its name at the same position in the table, or
    // the lookup gives the wrong text or reads past the end.
    return names[int(op)];
}

// Accepts whatever it is given, so a prune with it empties the list.
t_atom_long pruneAll(void *, void *) { return 1; }

// Removes the list's only element by the operation; the list is gone after
// Chuck and Free.
void apply(Op op, t_linklist *x, void *element, t_llelem *node) {
    // A run is an array of elements closed by a null, here a run of one.
    void *run[2] = {element, nullptr};
    switch (op) {
    case Op::DeleteIndex: linklist_deleteindex(x, 0); break;
    case Op::ChuckIndex: linklist_chuckindex(x, 0); break;
    case Op::DeleteObject: linklist_deleteobject(x, element); break;
    case Op::ChuckObject: linklist_chuckobject(x, element); break;
    // The only operation that uses the node. Callers whose operation list leaves out ChuckPtr may
    // therefore pass null for it.
    case Op::ChuckPtr: linklist_chuckptr(x, node); break;
    case Op::DeleteRun: linklist_deleterun(x, run); break;
    // The last argument chooses the fate of accepted elements: 0 deletes them, 1 only takes them
    // out of the list.
    case Op::PruneDelete: linklist_prune(x, pruneAll, nullptr, 0); break;
    case Op::PruneKeep: linklist_prune(x, pruneAll, nullptr, 1); break;
    case Op::Clear: linklist_clear(x); break;
    case Op::Chuck: linklist_chuck(x); break;
    case Op::Free: freeobject(reinterpret_cast<t_object *>(x)); break;
    }
}

// True for the operations that free an element the list owns. The others also take the element out
// of the list, or drop the list itself, but leave the element alive for its holder.
bool removes(Op op) { return op != Op::ChuckIndex && op != Op::ChuckObject && op != Op::ChuckPtr && op != Op::PruneKeep && op != Op::Chuck; }

} // namespace

TEST_F(LinkedList, OwnershipFlagsDecideWhatARemovalFrees) {
    struct Case {
        int32_t listFlags;
        int32_t nodeFlags;
        bool owned; // freed by a deleting operation
    };
    const Case cases[] = {
        {0, 0, true},
        {COLLFLAG_REF, 0, false},
        {COLLFLAG_DATA, 0, false},
        {0, COLLFLAG_REF, false},
        {0, COLLFLAG_DATA, false},
        {0, COLLFLAG_MEMORY, true}, // the node's own memory bit is not consulted: freed as an object
    };
    const Op ops[] = {Op::DeleteIndex, Op::ChuckIndex, Op::DeleteObject, Op::ChuckObject, Op::ChuckPtr, Op::DeleteRun,
                      Op::PruneDelete, Op::PruneKeep,  Op::Clear,        Op::Chuck,       Op::Free};
    int id = 0;
    for (const Case &c : cases) {
        for (Op op : ops) {
            // Each round makes a new object with a new id, so a free in one round cannot be
            // mistaken for a free in another. Six cases with eleven operations give 66 rounds.
            FreeLog::get().reset();
            t_linklist *x = linklist_new();
            linklist_flags(x, c.listFlags);
            Counted *obj = makeCounted(++id);
            // The node of obj is what an insert next to an element hands out;
            // the anchor element is chucked again (chucking never frees).
            linklist_append(x, el(1));
            t_llelem *node = linklist_insertafterobjptr(x, obj, el(1));
            ASSERT_NE(node, nullptr);
            // Must come before the operation under test. In a list with flags 0 the anchor would
            // pass for an owned object, and a clear would then try to free address 1. Afterwards
            // obj is the only element, as apply expects.
            linklist_chuckobject(x, el(1));
            linklist_objptrflags(x, obj, c.nodeFlags);
            // Two conditions must both hold: flags that give the list ownership, and an operation
            // that deletes. With list flags 0 and node flags COLLFLAG_REF, even a clear leaves the
            // object alive.
            bool expectFreed = c.owned && removes(op);
            apply(op, x, obj, node);
            EXPECT_EQ(FreeLog::get().freed(id), expectFreed)
                << "list flags " << c.listFlags << ", node flags " << c.nodeFlags << ", " << opName(op);
            // Chuck and Free have already destroyed the list, so neither its size may be asked nor
            // the list freed a second time.
            if (op != Op::Chuck && op != Op::Free) {
                EXPECT_EQ(linklist_getsize(x), 0) << opName(op);
                freeobject(reinterpret_cast<t_object *>(x));
            }
            // An object the list did not free still belongs to the test. Freeing it when the list
            // already did would be a double free, hence the condition.
            if (!expectFreed) freeobject(&obj->ob);
        }
    }
}

TEST_F(LinkedList, MemoryFlagFreesElementsAsBlocks) {
    const Op ops[] = {Op::DeleteIndex, Op::ChuckIndex, Op::Clear, Op::Chuck, Op::Free, Op::PruneDelete};
    for (Op op : ops) {
        MemoryProbe block;
        t_linklist *x = linklist_new();
        linklist_flags(x, COLLFLAG_MEMORY);
        linklist_append(x, block.ptr());
        // The capture covers just the operation, because whether the block was freed is read from
        // the debug text written in that span. The list of the other operations is freed only
        // after the text has been taken.
        DebugOutputCapture out;
        apply(op, x, block.ptr(), nullptr);
        EXPECT_EQ(block.freedIn(out.take()), removes(op)) << opName(op);
        if (op != Op::Chuck && op != Op::Free) freeobject(reinterpret_cast<t_object *>(x));
    }
}

TEST_F(LinkedList, AnElementMarkedAsReferenceSurvivesAClear) {
    t_linklist *x = linklist_new();
    Counted *a = makeCounted(1), *b = makeCounted(2), *c = makeCounted(3);
    linklist_append(x, a);
    linklist_append(x, b);
    linklist_append(x, c);
    // The flag belongs to one element, in a list that otherwise owns its contents: the clear below
    // frees 1 and 3 but only unlinks 2. Asking for the flags of an element that is not in the list
    // gives 0.
    linklist_objptrflags(x, b, COLLFLAG_REF);
    EXPECT_EQ(linklist_getobjptrflags(x, b), COLLFLAG_REF);
    EXPECT_EQ(linklist_getobjptrflags(x, el(99)), 0);
    linklist_clear(x);
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{1, 3}));
    EXPECT_EQ(linklist_getsize(x), 0);
    freeobject(reinterpret_cast<t_object *>(x));
    // The clear left b to its holder, so the test frees it. Its neighbours a and c are already
    // gone and must not be touched again.
    freeobject(&b->ob);
}

TEST_F(LinkedList, DeleteRunRemovesConsecutiveElements) {
    t_linklist *x = linklist_new();
    Counted *objs[5];
    for (int i = 0; i < 5; ++i) linklist_append(x, objs[i] = makeCounted(i + 1));
    // The elements stand in list order and a null closes the array. The result of the call is the
    // number removed, 3, not an index.
    void *run[] = {objs[1], objs[2], objs[3], nullptr};
    EXPECT_EQ(linklist_deleterun(x, run), 3);
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 5}));
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{2, 3, 4}));
    freeobject(reinterpret_cast<t_object *>(x));
}

namespace {

// An object whose free method asks, from another thread, whether its list's
// lock is free at that moment.
struct LockProbe {
    // The object header comes first, so that a pointer to the probe is also a pointer to the
    // object.
    t_object ob;
    t_linklist *list = nullptr;
};

void *lockProbeFree(LockProbe *x) {
    bool lockFree = false;
    // The question has to come from a second thread, since a lock may let in the thread that
    // already holds it, and a held lock would then look free.
    std::thread other([&] {
        // Zero means the lock was entered. It is then left on the same thread, or the list could
        // not take its lock afterwards.
        lockFree = critical_tryenter(x->list->lock) == 0;
        if (lockFree) critical_exit(x->list->lock);
    });
    other.join();
    // The log takes the answer in place of an id: 1 for a free lock, 0 for a held one.
    FreeLog::get().record(lockFree ? 1 : 0);
    return nullptr;
}

LockProbe *makeLockProbe(t_linklist *list) {
    // The static makes the class once, on the first call, and later probes share it.
    static t_class *c = class_new("collections_test_lockprobe", nullptr, reinterpret_cast<method>(lockProbeFree),
                                  int32_t(sizeof(LockProbe)), nullptr, 0);
    auto *x = static_cast<LockProbe *>(object_alloc(c));
    // The memory comes from object_alloc and no constructor runs on it, so the member's default
    // does not apply and the list is set here. The probe does not own the list, which must still
    // have a usable lock when the probe is freed.
    x->list = list;
    return x;
}

} // namespace

TEST_F(LinkedList, ElementsAreFreedWithTheLockLeft) {
    const Op ops[] = {Op::DeleteIndex, Op::DeleteObject, Op::DeleteRun, Op::PruneDelete, Op::Clear, Op::Free};
    for (Op op : ops) {
        FreeLog::get().reset();
        t_linklist *x = linklist_new();
        LockProbe *p = makeLockProbe(x);
        linklist_append(x, p);
        apply(op, x, p, nullptr);
        // Exactly one entry with the value 1 means that the element was freed once and that
        // another thread could enter the lock at that moment. This includes freeing the list
        // itself, where the elements have to go while the lock still exists.
        EXPECT_EQ(FreeLog::get().ids(), std::vector<int>{1}) << opName(op);
        if (op != Op::Free) freeobject(reinterpret_cast<t_object *>(x));
    }
}

// ---- iteration ----

namespace {

struct Visit {
    t_linklist *list = nullptr;
    std::vector<int> seen;
    int deleteWhenAt = -1;  // id of the element during whose visit...
    void *toDelete = nullptr; // ...this element is deleted
    // Starts at a value that is neither of the two results the callback stores, so a callback that
    // never reached its deletion is not taken for success.
    t_atom_long deleteResult = 99;
    t_atom_long sizeAfterDelete = -1;
    bool freedAtOnce = false;
    t_atom_long depth = 0;
};

void *visitAndDelete(Counted *e, Visit *v) {
    // The id is noted before anything is deleted, since the visited element may itself be the one
    // that goes.
    v->seen.push_back(e->id);
    v->depth = linklist_isiterating(v->list);
    if (e->id == v->deleteWhenAt) {
        // Read ahead of the deletion: the memory may be gone afterwards, and the log is asked by
        // id, not by pointer.
        int victim = static_cast<Counted *>(v->toDelete)->id;
        v->deleteResult = linklist_objptr2index(v->list, v->toDelete);
        t_atom_long index = v->deleteResult;
        // The deletion answers with the index it was given, and this turns it into 0 for success
        // and -1 for failure. With the victim at index 2, a result of 2 becomes 0.
        v->deleteResult = linklist_deleteindex(v->list, index) == index ? 0 : -1;
        v->sizeAfterDelete = linklist_getsize(v->list);
        // Asked while the callback still runs, so it tells a free made inside the deleting call
        // from one put off until the walk ends.
        v->freedAtOnce = FreeLog::get().freed(victim);
    }
    return nullptr;
}

// Ids start at 1 and indexes at 0, so the element with id 3 is at index 2. The list keeps its
// default flags and therefore owns the objects: freeing it logs those still inside.
t_linklist *countedList(int n) {
    t_linklist *x = linklist_new();
    for (int i = 1; i <= n; ++i) linklist_append(x, makeCounted(i));
    return x;
}

} // namespace

TEST_F(LinkedList, DeletingTheVisitedElementFreesItAtOnceAndTheWalkGoesOn) {
    t_linklist *x = countedList(4);
    Visit v;
    v.list = x;
    v.deleteWhenAt = 2;
    // Index 1 holds id 2, the same element during whose visit the deletion happens. The walk must
    // go on to 3 although the node it stands on has been removed.
    v.toDelete = linklist_getindex(x, 1);
    linklist_funall(x, reinterpret_cast<method>(visitAndDelete), &v);
    EXPECT_EQ(v.seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(v.deleteResult, 0);
    EXPECT_TRUE(v.freedAtOnce);
    EXPECT_EQ(v.sizeAfterDelete, 3);
    EXPECT_EQ(v.depth, 1);
    EXPECT_EQ(linklist_isiterating(x), 0);
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 3, 4}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, DeletingALaterElementFreesItAtOnceReportsSuccessAndIsSkipped) {
    t_linklist *x = countedList(4);
    Visit v;
    v.list = x;
    v.deleteWhenAt = 1;
    // Index 2 holds id 3, which the walk has not reached when id 1 is visited, so 3 never appears
    // among the visits.
    v.toDelete = linklist_getindex(x, 2);
    linklist_funall(x, reinterpret_cast<method>(visitAndDelete), &v);
    EXPECT_EQ(v.seen, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(v.deleteResult, 0); // the element is gone: the call does not report failure
    EXPECT_TRUE(v.freedAtOnce);
    EXPECT_EQ(v.sizeAfterDelete, 3);
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(FreeLog::get().count(), 1u);
    freeobject(reinterpret_cast<t_object *>(x));
    // One free came from the deletion in the walk and three come from freeing the list. More than
    // four would mean that an element was freed twice.
    EXPECT_EQ(FreeLog::get().count(), 4u);
}

TEST_F(LinkedList, ClearingInsideAnIterationEndsItWithoutLeaks) {
    t_linklist *x = countedList(5);
    struct State {
        t_linklist *list = nullptr;
        int calls = 0;
    } s;
    s.list = x;
    linklist_funall(x, asMethod([](void *, State *st) -> void * {
                        // The clear happens in the visit of the second element, so it also removes
                        // the one being visited. The walk then finds nothing further, and the
                        // callback is not called a third time.
                        if (++st->calls == 2) linklist_clear(st->list);
                        return nullptr;
                    }),
                    &s);
    EXPECT_EQ(s.calls, 2);
    EXPECT_EQ(linklist_getsize(x), 0);
    EXPECT_EQ(FreeLog::get().count(), 5u);
    // The list stays usable after being emptied from inside its own walk: a new element becomes
    // both its head and its tail.
    linklist_append(x, makeCounted(6));
    EXPECT_EQ(countedIds(x), (std::vector<int>{6}));
    freeobject(reinterpret_cast<t_object *>(x));
}

// A list that gives up its cells hands its elements over last first, one
// cell at a time, and is gone; inside an iteration it refuses and keeps them.
TEST_F(LinkedList, DetachedCellsGiveTheElementsLastFirstAndNeverDuringAnIteration) {
    t_linklist *x = countedList(3);
    struct State {
        t_linklist *list = nullptr;
        bool refused = false;
    } s;
    s.list = x;
    linklist_funall(x, asMethod([](void *, State *st) -> void * {
                        _llelem *cells = nullptr;
                        // A refusal needs both signs: a false result and a cell pointer left null.
                        // A chain handed out here would pull the nodes from under the walk.
                        st->refused = !tessel::kernel::linklistDetachChain(st->list, &cells) && !cells;
                        return nullptr;
                    }),
                    &s);
    EXPECT_TRUE(s.refused);
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 2, 3}));

    _llelem *cells = nullptr;
    // On success the list itself is gone, so x may not be used or freed from here on, and the
    // chain and its elements belong to the caller.
    ASSERT_TRUE(tessel::kernel::linklistDetachChain(x, &cells));
    std::vector<int> taken;
    // Each take shortens the chain through the pointer passed in, and the pointer becomes null
    // with the last cell, which ends the loop. Taking from a null chain gives null.
    while (cells) {
        auto *c = static_cast<Counted *>(tessel::kernel::linklistChainTakeLast(&cells));
        taken.push_back(c->id);
        freeobject(&c->ob);
    }
    EXPECT_EQ(taken, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(FreeLog::get().count(), 3u); // the elements only: the list freed nothing of them
    EXPECT_EQ(tessel::kernel::linklistChainTakeLast(&cells), nullptr);
}

TEST_F(LinkedList, ElementsInsertedAfterTheVisitedNodeWaitForTheNextPass) {
    t_linklist *x = dataList(3);
    struct State {
        t_linklist *list = nullptr;
        std::vector<intptr_t> seen;
    } s;
    s.list = x;
    linklist_funall(x, asMethod([](void *e, State *st) -> void * {
                        auto v = reinterpret_cast<intptr_t>(e);
                        st->seen.push_back(v);
                        if (v == 1) linklist_insertafterobjptr(st->list, el(10), e); // right after: not this pass
                        if (v == 2) linklist_append(st->list, el(20));                 // at the end: reached
                        return nullptr;
                    }),
                    &s);
    // The step after a visit is settled before the callback runs. During the visit of 1 the next
    // node is already 2, so the 10 put between them is passed over. During the visit of 2 the next
    // node is 3, and the 20 linked behind it is met in turn.
    EXPECT_EQ(s.seen, (std::vector<intptr_t>{1, 2, 3, 20}));
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{1, 10, 2, 3, 20}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, NestedIterationsThatDeleteKeepEveryWalkSound) {
    // The inner walk deletes the node the outer walk is about to step onto
    // and the node the inner walk itself visits.
    t_linklist *x = countedList(6);
    struct State {
        t_linklist *list = nullptr;
        std::vector<int> outer, inner;
        t_atom_long innerDepth = 0;
    } s;
    s.list = x;
    linklist_funall(x, asMethod([](Counted *e, State *st) -> void * {
                        st->outer.push_back(e->id);
                        // Only the outer visit of 1 starts the inner walk, which then runs to its
                        // end while the outer one stands still.
                        if (e->id != 1) return nullptr;
                        linklist_funall(st->list, asMethod([](Counted *f, State *st2) -> void * {
                                            st2->inner.push_back(f->id);
                                            st2->innerDepth = linklist_isiterating(st2->list);
                                            if (f->id == 2 || f->id == 4) linklist_deleteobject(st2->list, f);
                                            return nullptr;
                                        }),
                                        st);
                        return nullptr;
                    }),
                    &s);
    EXPECT_EQ(s.inner, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The iteration count covers both walks at once, the outer one and the one running inside its
    // callback.
    EXPECT_EQ(s.innerDepth, 2);
    // The outer walk was to step onto 2 when the inner one deleted it, so its position had to move
    // on to 3. The 4 was gone before the outer walk came near it.
    EXPECT_EQ(s.outer, (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{2, 4}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, AnElementDeletedByAnotherThreadLivesUntilItsVisitEnds) {
    t_linklist *x = countedList(3);
    struct State {
        t_linklist *list = nullptr;
        // The two latches fix the order of events. The deleter starts only once the callback is
        // inside the visit of element 2, and the callback goes on only after the deletion has
        // returned. The deletion must therefore not wait for the visit to end, or both threads
        // would stand still.
        std::latch visiting{1};
        std::latch deleted{1};
        bool aliveDuringVisit = false;
        t_atom_long sizeDuringVisit = -1;
    } s;
    s.list = x;
    std::thread deleter([&s] {
        s.visiting.wait();
        linklist_deleteindex(s.list, 1); // the element the iterating thread is calling out with
        s.deleted.count_down();
    });
    linklist_funall(x, asMethod([](Counted *e, State *st) -> void * {
                        if (e->id != 2) return nullptr;
                        st->visiting.count_down();
                        st->deleted.wait();
                        // The log is asked first, so that the element's memory is read only if it
                        // has not been freed.
                        st->aliveDuringVisit = !FreeLog::get().freed(2) && e->id == 2;
                        // The element leaves the count at once, giving 2, although its memory has
                        // to last until the walk is done with it.
                        st->sizeDuringVisit = linklist_getsize(st->list);
                        return nullptr;
                    }),
                    &s);
    deleter.join();
    EXPECT_TRUE(s.aliveDuringVisit);
    EXPECT_EQ(s.sizeDuringVisit, 2);
    EXPECT_TRUE(FreeLog::get().freed(2)); // freed once the walk ended
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 3}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, NoLockIsHeldWhileTheCallbackRuns) {
    // Another thread appends and reads while the callback waits for it.
    for (bool findfirst : {false, true}) {
        t_linklist *x = dataList(2);
        struct State {
            t_linklist *list = nullptr;
            std::latch appended{1};
            bool once = false;
        } s;
        s.list = x;
        auto callback = [](void *, State *st) -> t_atom_long {
            // The appended element may be visited in the same walk. Without this guard that visit
            // would append again and count the latch down a second time, below zero, which a latch
            // does not permit.
            if (st->once) return 0;
            st->once = true;
            std::thread other([st] {
                linklist_append(st->list, el(3));
                st->appended.count_down();
            });
            // If the walk held the list's lock here, the append in the other thread could not
            // finish and the test would hang.
            st->appended.wait();
            other.join();
            // Zero means carry on for both callers: no match for the search, which therefore ends
            // with -1, and nothing of interest for the plain walk.
            return 0;
        };
        if (findfirst) {
            void *out = nullptr;
            EXPECT_EQ(linklist_findfirst(x, &out, reinterpret_cast<t_cmpfn>(+callback), &s), -1);
        } else {
            linklist_funall(x, asMethod(callback), &s);
        }
        EXPECT_EQ(linklist_getsize(x), 3);
        freeobject(reinterpret_cast<t_object *>(x));
    }
}

TEST_F(LinkedList, ConcurrentChangesDuringIterationsKeepTheListWhole) {
    t_linklist *x = linklist_new();
    constexpr int kThreads = 4, kPerThread = 500;
    // The extra place is for the main thread, so that its walks begin together with the appending
    // threads and not before or after them.
    std::barrier start(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerThread; ++i) {
                Counted *c = makeCounted(t * kPerThread + i);
                linklist_append(x, c);
                // Each thread removes its own odd entries, 250 of 500. Of the 2000 objects made,
                // 1000 stay in the list and 1000 are freed by the deletions.
                if (i % 2) linklist_deleteobject(x, c);
            }
        });
    }
    start.arrive_and_wait();
    std::atomic<int> visits{0};
    for (int pass = 0; pass < 50; ++pass)
        linklist_funall(x, asMethod([](Counted *c, std::atomic<int> *n) -> void * {
                            // The callback reads the element's header while other threads delete,
                            // so each visited object has to stay alive for the length of its
                            // visit. The number of visits depends on timing and is not checked.
                            if (c->ob.o_magic == OBJECT_MAGIC) n->fetch_add(1);
                            return nullptr;
                        }),
                        &visits);
    for (auto &t : threads) t.join();
    EXPECT_EQ(linklist_getsize(x), kThreads * kPerThread / 2);
    EXPECT_EQ(FreeLog::get().count(), size_t(kThreads * kPerThread / 2));
    EXPECT_EQ(linklist_isiterating(x), 0);
    freeobject(reinterpret_cast<t_object *>(x));
    // Freeing the list adds the 1000 remaining elements to the 1000 deleted before, so each object
    // was freed and none was left out.
    EXPECT_EQ(FreeLog::get().count(), size_t(kThreads * kPerThread));
}

TEST_F(LinkedList, FunallBreakStopsAtTheFirstNonzeroResult) {
    t_linklist *empty = dataList(0);
    auto stopAtTwo = asMethod([](void *e, int *calls) -> void * {
        ++*calls;
        return reinterpret_cast<intptr_t>(e) == 2 ? el(1) : nullptr;
    });
    int calls = 0;
    EXPECT_EQ(linklist_funall_break(empty, stopAtTwo, &calls), 0);
    t_linklist *x = dataList(4);
    EXPECT_EQ(linklist_funall_break(x, stopAtTwo, &calls), 1);
    // The counter is carried over from the empty list, so 2 also shows that the walk over that
    // list called nothing. In the second list the elements 3 and 4 are not visited.
    EXPECT_EQ(calls, 2);
    // Only the low 32 bits count.
    auto high = asMethod([](void *, void *) -> void * { return reinterpret_cast<void *>(intptr_t(1) << 32); });
    // The callback's result has only bit 32 set. Its low half is 0, so it does not count as a
    // request to stop.
    EXPECT_EQ(linklist_funall_break(x, high, nullptr), 0);
    freeobject(reinterpret_cast<t_object *>(empty));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, PruneRemovesAcceptedElements) {
    t_linklist *x = countedList(6);
    linklist_prune(x, [](void *e, void *) -> t_atom_long { return static_cast<Counted *>(e)->id % 2 == 0; }, nullptr, 0);
    EXPECT_EQ(countedIds(x), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(FreeLog::get().ids(), (std::vector<int>{2, 4, 6}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, FunindexAndMethodindexReachOneElement) {
    t_linklist *x = countedList(3);
    auto idOf = asMethod([](Counted *c, void *) -> void * { return el(c->id); });
    // Indexes start at 0, so index 1 reaches the element with id 2, and the callback's result is
    // passed back. Index 7 lies outside the list and gives 0.
    EXPECT_EQ(linklist_funindex(x, 1, idOf, nullptr), 2);
    EXPECT_EQ(linklist_funindex(x, 7, idOf, nullptr), 0);
    // Counted answers the "classname" message every class has.
    EXPECT_EQ(linklist_methodindex_imp(x, el(0), gensym("classname"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr),
              gensym("collections_test_counted"));
    EXPECT_EQ(linklist_methodindex_imp(x, el(5), gensym("classname"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr),
              nullptr);
    // A data list refuses to send messages even for a valid index, since its elements need not be
    // objects.
    linklist_flags(x, COLLFLAG_DATA);
    EXPECT_EQ(linklist_methodindex_imp(x, el(0), gensym("classname"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr),
              nullptr);
    // Ownership is restored before the list is freed. With the data flag still set, the three
    // objects would be left behind.
    linklist_flags(x, 0);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, MethodallSendsToEveryObjectUnlessFlagsSayData) {
    // Static because the method below has no captures and can reach nothing else of this function.
    static int received = 0;
    static t_class *c = [] {
        t_class *k = class_new("collections_test_receiver", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k, asMethod([](void *, void *a, void *b) -> void * {
                            received += int(reinterpret_cast<intptr_t>(a) + reinterpret_cast<intptr_t>(b));
                            return nullptr;
                        }),
                        "poke", ATOMTYPE_CANT, 0);
        return k;
    }();
    t_linklist *x = linklist_new();
    for (int i = 0; i < 3; ++i) linklist_append(x, object_alloc(c));
    // The static outlives the test body, so it is set back in case the test runs again in the same
    // process.
    received = 0;
    linklist_methodall(x, gensym("poke"), el(1), el(10), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Three receivers each add 1 + 10, which makes 33. The message form below adds 2 + 0 for each
    // of them and brings the sum to 39, where it stays once the flags forbid sending.
    EXPECT_EQ(received, 33);
    object_method(x, gensym("methodall"), gensym("poke"), el(2), el(0), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(received, 39);
    linklist_flags(x, COLLFLAG_MEMORY | COLLFLAG_REF);
    linklist_methodall(x, gensym("poke"), el(1), el(10), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(received, 39);
    linklist_flags(x, 0);
    freeobject(reinterpret_cast<t_object *>(x));
}

// The variadic method calls cannot know how many words were passed: short
// calls must reach the method with zeros for the rest, not stray registers.
TEST_F(LinkedList, ShortMethodCallsPassZerosForTheWordsNotGiven) {
    static void *seen[8];
    static t_class *c = [] {
        t_class *k = class_new("collections_test_wordcounter", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        class_addmethod(k,
                        reinterpret_cast<method>(+[](void *, void *a1, void *a2, void *a3, void *a4, void *a5, void *a6,
                                                     void *a7, void *a8) -> void * {
                            // All eight words are stored, whether or not the caller gave them, so
                            // the test can look at the ones it left out.
                            void *all[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
                            std::copy(all, all + 8, seen);
                            return nullptr;
                        }),
                        "words", ATOMTYPE_CANT, 0);
        return k;
    }();
    t_linklist *list = linklist_new();
    linklist_append(list, object_alloc(c));
    t_hashtab *table = hashtab_new(0);
    hashtab_store(table, gensym("one"), static_cast<t_object *>(object_alloc(c)));
    // Fills the argument registers and the stack below with nonzero words.
    auto dirty = [] {
        // Volatile keeps the compiler from dropping writes to an array that is never read.
        volatile intptr_t noise[32];
        for (auto &w : noise) w = -1;
        // Filled with -1 so that a method which is never called also fails the checks, as no slot
        // would then be null.
        std::fill(seen, seen + 8, el(-1));
    };
    struct Case {
        const char *name;
        void (*call)(t_linklist *, t_hashtab *);
    } cases[] = {
        {"linklist_methodall", [](t_linklist *l, t_hashtab *) { linklist_methodall(l, gensym("words"), el(7)); }},
        {"linklist_methodindex", [](t_linklist *l, t_hashtab *) { linklist_methodindex(l, 0, gensym("words"), el(7)); }},
        {"hashtab_methodall", [](t_linklist *, t_hashtab *t) { hashtab_methodall(t, gensym("words"), el(7)); }},
    };
    for (const Case &k : cases) {
        // Needed before each call: the previous one left a 7 and seven zeros in the array, which
        // would satisfy the checks by themselves.
        dirty();
        k.call(list, table);
        EXPECT_EQ(seen[0], el(7)) << k.name;
        for (int i = 1; i < 8; ++i) EXPECT_EQ(seen[i], nullptr) << k.name << " word " << i + 1;
    }
    freeobject(reinterpret_cast<t_object *>(table));
    freeobject(reinterpret_cast<t_object *>(list));
}

// ---- search ----

TEST_F(LinkedList, FindFirstAndFindAll) {
    t_linklist *x = dataList(6);
    auto even = [](void *e, void *) -> t_atom_long { return reinterpret_cast<intptr_t>(e) % 2 == 0; };
    void *out = nullptr;
    EXPECT_EQ(linklist_findfirst(x, &out, even, nullptr), 1);
    EXPECT_EQ(out, el(2));
    // The search returns the index, 4 for the element 5, and hands the element out through the
    // pointer. On failure it returns -1 and sets that pointer to null.
    EXPECT_EQ(linklist_findfirst(x, &out, linklist_match, el(5)), 4);
    EXPECT_EQ(linklist_findfirst(x, &out, linklist_match, el(9)), -1);
    EXPECT_EQ(out, nullptr);

    t_linklist *all = nullptr;
    linklist_findall(x, &all, even, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(contents(all), (std::vector<intptr_t>{2, 4, 6}));
    // The result list only refers to the elements, so freeing it leaves them to the searched list.
    EXPECT_EQ(linklist_getflags(all), COLLFLAG_REF);
    freeobject(reinterpret_cast<t_object *>(all));
    // The pointer still holds the address of the list freed just above, so the call has to
    // overwrite it. Without a match it becomes null, not an empty list.
    linklist_findall(x, &all, linklist_match, el(9));
    EXPECT_EQ(all, nullptr);
    EXPECT_EQ(linklist_match(el(3), el(3)), 1);
    EXPECT_EQ(linklist_match(el(3), el(4)), 0);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, StepsFromElementToElementWithTheCursor) {
    t_linklist *x = dataList(3);
    void *out = el(77);
    EXPECT_EQ(linklist_last(x, &out), 0);
    EXPECT_EQ(out, el(3));
    EXPECT_EQ(linklist_prev(x, el(3), &out), 0);
    EXPECT_EQ(out, el(2));
    EXPECT_EQ(linklist_next(x, el(2), &out), 0);
    EXPECT_EQ(out, el(3));
    // Running off the end and starting from an element that is not in the list look the same to
    // the caller: -1 and a null output.
    EXPECT_EQ(linklist_next(x, el(3), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(linklist_next(x, el(42), &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(linklist_prev(x, el(1), &out), -1);
    linklist_deleteobject(x, el(3)); // the cursor's node
    EXPECT_EQ(linklist_next(x, el(2), &out), -1);
    EXPECT_EQ(linklist_last(x, &out), 0);
    EXPECT_EQ(out, el(2));
    t_linklist *empty = dataList(0);
    EXPECT_EQ(linklist_last(empty, &out), -1);
    EXPECT_EQ(out, nullptr);
    freeobject(reinterpret_cast<t_object *>(empty));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, InsertAndMoveNextToAnElement) {
    t_linklist *x = dataList(3);
    t_llelem *n = linklist_insertafterobjptr(x, el(9), el(3)); // after the last: appends
    ASSERT_NE(n, nullptr);
    EXPECT_NE(linklist_insertbeforeobjptr(x, el(8), el(1)), nullptr);
    EXPECT_EQ(linklist_insertbeforeobjptr(x, el(8), el(42)), nullptr);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{8, 1, 2, 3, 9}));
    // Starting from 8 1 2 3 9, this gives 9 8 1 2 3, and the next move puts 8 behind 3: 9 1 2 3 8.
    // An element cannot be moved next to itself, and both elements have to be in the list;
    // otherwise the result is null.
    EXPECT_NE(linklist_movebeforeobjptr(x, el(9), el(8)), nullptr);
    EXPECT_NE(linklist_moveafterobjptr(x, el(8), el(3)), nullptr);
    EXPECT_EQ(linklist_moveafterobjptr(x, el(8), el(8)), nullptr);
    EXPECT_EQ(linklist_moveafterobjptr(x, el(42), el(8)), nullptr);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{9, 1, 2, 3, 8}));
    // The result is the number of elements left, 4, not the index, which was 0. The node from the
    // first insertion still stands for 9 although the element has been moved in between. Once
    // removed, the same node gives -1.
    EXPECT_EQ(linklist_chuckptr(x, n), 4); // the node made for 9
    EXPECT_EQ(linklist_chuckptr(x, n), -1);
    // The new element takes the old one's place in the order, so 2 becomes 5 at index 1 and the
    // size stays the same.
    EXPECT_EQ(linklist_substitute(x, el(2), el(5)), 0);
    EXPECT_EQ(linklist_substitute(x, el(42), el(5)), -1);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{1, 5, 3, 8}));
    // The 3 is already there, so nothing is added and the unchanged size 4 comes back. The 6 is
    // new and gives 5.
    EXPECT_EQ(linklist_append_unique(x, el(3)), 4);
    EXPECT_EQ(linklist_append_unique(x, el(6)), 5);
    freeobject(reinterpret_cast<t_object *>(x));
}

// ---- order ----

namespace {

// The comparisons see only the key. The tag tells elements with equal keys apart, so that the
// order of ties can be checked.
struct Keyed {
    int key;
    int tag;
};

// A comparison answers whether the first argument may stand before the second. The two differ only
// for equal keys, where this one says yes and the next says no.
t_atom_long lessOrEqual(void *a, void *b) { return static_cast<Keyed *>(a)->key <= static_cast<Keyed *>(b)->key; }
t_atom_long lessThan(void *a, void *b) { return static_cast<Keyed *>(a)->key < static_cast<Keyed *>(b)->key; }

std::vector<int> tags(t_linklist *x) {
    std::vector<int> out;
    for (t_atom_long i = 0; i < linklist_getsize(x); ++i) out.push_back(static_cast<Keyed *>(linklist_getindex(x, i))->tag);
    return out;
}

} // namespace

TEST_F(LinkedList, SortIsAMergeSortWhoseTiesFollowTheComparison) {
    struct Case {
        t_cmpfn cmp;
        std::vector<int> tags;
    };
    // keys 2,1,2 tagged 0,1,2: the first pass merges [2] with [1], the second
    // merges [1,2(tag 0)] with [2(tag 2)].
    const Case cases[] = {{lessOrEqual, {1, 0, 2}}, {lessThan, {1, 2, 0}}};
    for (const Case &c : cases) {
        Keyed items[] = {{2, 0}, {1, 1}, {2, 2}};
        t_linklist *x = linklist_new();
        linklist_flags(x, COLLFLAG_DATA);
        for (auto &k : items) linklist_append(x, &k);
        linklist_sort(x, c.cmp);
        EXPECT_EQ(tags(x), c.tags);
        void *last = nullptr;
        linklist_last(x, &last);
        EXPECT_EQ(static_cast<Keyed *>(last)->tag, c.tags.back()); // the tail is rebuilt too
        freeobject(reinterpret_cast<t_object *>(x));
    }
}

TEST_F(LinkedList, SortOrdersManyElementsAndKeepsLinksBothWays) {
    std::vector<Keyed> items;
    // The modulus is a prime above 1000 and does not divide the factor, so the thousand keys are
    // all different and well mixed.
    for (int i = 0; i < 1000; ++i) items.push_back({int((i * 7919) % 1009), i});
    t_linklist *x = linklist_new();
    linklist_flags(x, COLLFLAG_DATA);
    // Addresses are taken only after the vector is complete, since growing it would move the items
    // and leave the list with stale pointers.
    for (auto &k : items) linklist_append(x, &k);
    linklist_sort(x, lessOrEqual);
    ASSERT_EQ(linklist_getsize(x), 1000);
    int prevKey = -1;
    for (t_atom_long i = 0; i < 1000; ++i) {
        int key = static_cast<Keyed *>(linklist_getindex(x, i))->key;
        EXPECT_LE(prevKey, key);
        prevKey = key;
    }
    // Walking back from the tail meets every element.
    void *e = nullptr;
    linklist_last(x, &e);
    // Starts at one for the tail itself. The loop below then takes 999 steps back and stops when
    // the head has no predecessor, so a broken backward link would give a smaller number.
    int steps = 1;
    while (linklist_prev(x, e, &e) == 0) ++steps;
    EXPECT_EQ(steps, 1000);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, InsertSortedPlacesBeforeTheFirstAccepted) {
    Keyed items[] = {{1, 0}, {3, 1}, {5, 2}};
    Keyed fresh = {3, 9};
    t_linklist *x = linklist_new();
    linklist_flags(x, COLLFLAG_DATA);
    for (auto &k : items) linklist_append(x, &k);
    // The comparison is asked with the new element first: 3 <= 1 is no, 3 <= 3 is yes, so it goes
    // in at index 1, ahead of the equal key.
    EXPECT_EQ(linklist_insert_sorted(x, &fresh, lessOrEqual), 1);
    EXPECT_EQ(tags(x), (std::vector<int>{0, 9, 1, 2}));
    Keyed big = {10, 7};
    // No element accepts 10, so it goes to the end, and the result is its own index, 4.
    EXPECT_EQ(linklist_insert_sorted(x, &big, lessOrEqual), 4);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, RotateReverseAndSwap) {
    struct Case {
        int size;
        t_atom_long by;
        std::vector<intptr_t> order;
    };
    // A positive amount moves elements from the tail to the head: by 1, the list 1 2 3 becomes 3 1
    // 2. Amounts wrap at the size, so 4 does the same as 1, and -3 is a full turn that changes
    // nothing.
    const Case cases[] = {{3, 1, {3, 1, 2}}, {3, -1, {2, 3, 1}}, {3, 4, {3, 1, 2}}, {3, -3, {1, 2, 3}}, {1, 5, {1}}};
    for (const Case &c : cases) {
        t_linklist *x = dataList(c.size);
        linklist_rotate(x, c.by);
        EXPECT_EQ(contents(x), c.order) << "by " << c.by;
        freeobject(reinterpret_cast<t_object *>(x));
    }
    t_linklist *x = dataList(4);
    linklist_reverse(x);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{4, 3, 2, 1}));
    void *out = nullptr;
    linklist_last(x, &out);
    EXPECT_EQ(out, el(1));
    linklist_objptrflags(x, el(4), COLLFLAG_REF);
    // The list is 4 3 2 1 with the flag on the node at index 0. The swap exchanges only the
    // elements, so 1 arrives at index 0 and takes on the flag, and 4 at index 3 has none.
    linklist_swap(x, 0, 3);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{1, 3, 2, 4}));
    EXPECT_EQ(linklist_getobjptrflags(x, el(1)), COLLFLAG_REF); // flags stay with the position
    EXPECT_EQ(linklist_getobjptrflags(x, el(4)), 0);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, ShuffleKeepsEveryElement) {
    t_linklist *x = dataList(50);
    linklist_shuffle(x);
    auto order = contents(x);
    ASSERT_EQ(order.size(), 50u);
    // Only the set of elements is checked, not that the order changed, because a shuffle may by
    // chance give the original order back.
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i + 1);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, TabOrderHoldsWhileNoTabHasABox) {
    t_linklist *x = dataList(3);
    EXPECT_EQ(linklist_isordered_tabs(x), 1);
    freeobject(reinterpret_cast<t_object *>(x));
}

// ---- lock, read-only mode, class ----

TEST_F(LinkedList, ConcurrentAppendsAreAllKept) {
    t_linklist *x = linklist_new();
    linklist_flags(x, COLLFLAG_DATA);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([x] {
            // All threads append the same values 1 to 1000, so equal elements must be kept side by
            // side. A single lost append would bring the count below 8000.
            for (int i = 1; i <= 1000; ++i) linklist_append(x, el(i));
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(linklist_getsize(x), 8000);
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, ReadOnlyListsWorkWithoutTheirLock) {
    t_linklist *x = dataList(3);
    // The mode does not forbid changes: the append and the deletion below still work. Since the
    // list then goes without its lock, only one thread may use it until the mode is turned off.
    linklist_readonly(x, 1);
    EXPECT_EQ(linklist_append(x, el(4)), 4);
    EXPECT_EQ(linklist_deleteindex(x, 0), 0);
    int calls = 0;
    // The comma operator counts first and then gives null as the method's result.
    linklist_funall(x, asMethod([](void *, int *n) -> void * { return ++*n, nullptr; }), &calls);
    EXPECT_EQ(calls, 3);
    linklist_readonly(x, 0);
    EXPECT_EQ(contents(x), (std::vector<intptr_t>{2, 3, 4}));
    freeobject(reinterpret_cast<t_object *>(x));
}

TEST_F(LinkedList, ClassIsRegisteredAndAnswersItsMessages) {
    t_class *c = class_findbyname(gensym("nobox"), gensym("linklist"));
    ASSERT_NE(c, nullptr);
    auto *x = static_cast<t_linklist *>(object_new(gensym("nobox"), gensym("linklist")));
    ASSERT_NE(x, nullptr);
    linklist_flags(x, COLLFLAG_DATA);
    object_method(x, gensym("append"), el(5));
    // The words are the element and then the index, so 4 goes in at the head, before the 5.
    object_method(x, gensym("insert"), el(4), el(0));
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x, gensym("getsize"))), 2);
    EXPECT_EQ(object_method(x, gensym("getindex"), el(0)), el(4));
    int calls = 0;
    auto count = asMethod([](void *, int *n) -> void * { return ++*n, nullptr; });
    object_method(x, gensym("funall"), count, &calls);
    object_method(x, gensym("funallsafe"), count, &calls);
    // Two elements, each visited once by either message, make four calls.
    EXPECT_EQ(calls, 4);
    // The list is gone after this message, so no freeobject follows.
    object_method(x, gensym("chuck"));
}
