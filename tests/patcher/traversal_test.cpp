// Walks over trees of patchers, the small patcher queries, temporary box
// marks and the cords chosen by their ends.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher/traversal.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// An object holding one subpatcher made from JSON (a box text names it).
struct Holder {
    // Has to stay the first member, because a Holder is passed around as a t_object pointer and
    // cast back.
    t_object ob;
    t_object *patcher;
};
t_class *holderClass = nullptr;
void *holderNew(t_symbol *, t_atom_long, t_atom *) {
    auto *h = static_cast<Holder *>(object_alloc(holderClass));
    // Every holder builds its own one-box patcher, so two trees never share a subpatcher.
    h->patcher = patcherFromJson(patcherJson({objectBoxJson("obj-1", "ptest_obj Inner", 0, 0)}, {}));
    return h;
}
// The subpatcher belongs to the holder and goes with it, so freeing the outer patcher's box object
// takes the inner patcher along.
void holderFree(Holder *h) { object_free(h->patcher); }
// A null for any index but 0 tells a walk that there are no more subpatchers.
void *holderSubpatcher(Holder *h, t_atom_long index, void *) { return index == 0 ? h->patcher : nullptr; }

class Traversal : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        if (!holderClass) {
            holderClass = class_new("ptest_trav_holder", reinterpret_cast<method>(holderNew),
                                    reinterpret_cast<method>(holderFree), int32_t(sizeof(Holder)), nullptr, ATOMTYPE_GIMME, 0);
            class_addmethod(holderClass, reinterpret_cast<method>(holderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
            class_register(gensym("box"), holderClass);
        }
    }
    t_object *tree() {
        return make(patcherJson({objectBoxJson("a", "ptest_obj Outer", 0, 0), objectBoxJson("b", "ptest_trav_holder", 0, 0)},
                                {}));
    }
    static t_object *innerOf(t_object *outer) {
        // The lookup gives the box, not the object inside it, so the holder is fetched from the
        // box before the cast. The cast is valid only for patchers made by tree(), where "b" is a
        // holder.
        t_object *holder = jbox_get_object(jpatcher_getboxbyid(outer, gensym("b")));
        return reinterpret_cast<Holder *>(holder)->patcher;
    }
};

t_atom_long collect(t_object *p, void *data) {
    // The caller passes the vector as the walk's data. Returning 0 lets the walk go on; another
    // answer could end it early.
    static_cast<std::vector<t_object *> *>(data)->push_back(p);
    return 0;
}

} // namespace

TEST_F(Traversal, TraverseVisitsThePatcherThenItsSubpatchers) {
    t_object *outer = tree();
    std::vector<t_object *> seen;
    t_atom_long result = -1;
    // The message takes the function, its data and a place for the result, which starts at -1 so
    // that an unwritten result would be noticed.
    object_method(outer, gensym("traverse"), reinterpret_cast<method>(collect), &seen, &result);
    EXPECT_EQ(result, 0);
    // The vectors are compared in order, so the outer patcher must come before the one inside it.
    EXPECT_EQ(seen, (std::vector<t_object *>{outer, innerOf(outer)}));
}

TEST_F(Traversal, ASkipAnswerPassesOverOneSubpatcherOnly) {
    t_object *outer = tree();
    // Counts its calls and answers 1 each time; whether that means skip or stop depends on the
    // flags of the record.
    auto skipAll = [](t_object *, void *data) -> t_atom_long {
        ++*static_cast<int *>(data);
        return 1;
    };
    int calls = 0;
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer that
    // can be cast to method.
    tessel::patcher::TraversalRecord r{reinterpret_cast<method>(+skipAll), &calls, tessel::patcher::kTraverseSkipOnAnswer,
                                       nullptr};
    // This walk starts from the boxes, so outer itself is not visited and the single call is for
    // the inner patcher. With the flag set, the answer 1 is used up as a skip and the walk still
    // ends with 0.
    EXPECT_EQ(tessel::patcher::traverseBoxes(reinterpret_cast<t_jpatcher *>(outer), r), 0);
    EXPECT_EQ(calls, 1);
    r.flags = 0;
    EXPECT_EQ(tessel::patcher::traverseBoxes(reinterpret_cast<t_jpatcher *>(outer), r), 1) << "without the flag it stops";
}

TEST_F(Traversal, EveryPatcherOfTheWindowsIsVisitedOnce) {
    t_object *outer = tree();
    // Both windows show the same patcher, so a walk that went window by window without remembering
    // would list the pair twice.
    TestWindow w1(outer), w2(outer);
    std::vector<t_object *> seen;
    patcher_eachdo(collect, &seen);
    EXPECT_EQ(seen, (std::vector<t_object *>{outer, innerOf(outer)}));
}

TEST_F(Traversal, SmallQueries) {
    t_object *outer = tree();
    t_object *inner = innerOf(outer);
    t_atom_long value = -1;
    object_method(outer, gensym("getlocked"), &value);
    EXPECT_EQ(value, 0) << "a locked patcher reports 0";
    // Starts as a real patcher, so the null below shows that the message wrote its answer.
    t_object *parent = outer;
    object_method(inner, gensym("getparent"), &parent);
    EXPECT_EQ(parent, nullptr);
    // The index is both read and advanced. The first call sees 0, gives the patcher and leaves 1;
    // the second sees 1, gives null and leaves 2. It has to be reset before another object is
    // asked.
    t_atom_long index = 0;
    EXPECT_EQ(object_subpatcher(outer, &index, nullptr), outer) << "a patcher is its own first subpatcher";
    EXPECT_EQ(object_subpatcher(outer, &index, nullptr), nullptr);
    EXPECT_EQ(index, 2);
    index = 0;
    t_object *ui = make(patcherJson({boxJson("u", "ptest_ui", 0, 0)}, {}));
    // Every box answers "subpatcher"; one that holds no other object has none.
    EXPECT_EQ(object_subpatcher(jpatcher_getboxbyid(ui, gensym("u")), &index, nullptr), nullptr);
    // The index moves on even when the answer is null.
    EXPECT_EQ(index, 1);
    t_object *objectBox = jpatcher_getboxbyid(outer, gensym("a"));
    // A known message is reported as -1, not 1, so callers should test for non-zero.
    EXPECT_EQ(newex_knows(objectBox, gensym("int")), -1);
    EXPECT_EQ(newex_knows(objectBox, gensym("nothing")), 0);
    EXPECT_EQ(newex_knows(jpatcher_getboxbyid(ui, gensym("u")), gensym("int")), 0) << "only object boxes are asked";
    EXPECT_EQ(ispatcher(outer), 1);
    EXPECT_EQ(isnewex(objectBox), 1);
}

TEST_F(Traversal, TheSignalChainIsTheNearestOneUpward) {
    t_object *outer = tree();
    t_object *inner = innerOf(outer);
    t_object *chain = makeEmpty(); // any object stands for a chain here
    object_method(outer, gensym("setdspchain"), chain);
    t_object *found = nullptr;
    object_method(inner, gensym("getdspchain"), &found);
    // No chain was set on the inner patcher, so the answer has to come from the outer one.
    EXPECT_EQ(found, chain);
    // Taken off again, so that outer does not keep pointing at the chain object into cleanup.
    object_method(outer, gensym("setdspchain"), nullptr);
}

TEST_F(Traversal, MarksNestWithoutDisturbingEachOther) {
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 0)}, {}));
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    t_atom av;
    // Push opens a level of marks and clear empties it. The same pair further down starts a second
    // level, whose clearing must not lose the mark on a.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    // A box can be marked by the symbol of its id, as here, or by the box object itself, as in the
    // inner level.
    atom_setsym(&av, gensym("a"));
    jpatcher_box_marktemp(p, 1, &av);
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    atom_setobj(&av, b);
    jpatcher_box_marktemp(p, 1, &av);
    EXPECT_EQ(jpatcher_box_testtemp(p, a), 0);
    EXPECT_EQ(jpatcher_box_testtemp(p, b), 1);
    // Closing the inner level brings back the outer marks: a is marked again and b is not.
    jpatcher_box_poptemp(p);
    EXPECT_EQ(jpatcher_box_testtemp(p, a), 1);
    EXPECT_EQ(jpatcher_box_testtemp(p, b), 0);
    jpatcher_box_poptemp(p);
    ConsoleCapture console;
    // Each push has had its pop, so no level is open and the request is answered with a console
    // message.
    jpatcher_box_marktemp(p, 1, &av);
    EXPECT_TRUE(console.contains("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!"));
}

TEST_F(Traversal, CordsChosenByTheirEnds) {
    // The cords form a ring, a to b, b to c, c to a, so each box has exactly one cord leaving and
    // one arriving.
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 100),
                                    boxJson("c", "ptest_ui", 100, 100)},
                                   {cordJson("a", 0, "b", 0), cordJson("b", 0, "c", 0), cordJson("c", 0, "a", 1)}));
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // The count a selection gives (its block freed).
    auto count = [&](t_max_err err) {
        // The selection runs as the argument, before this body, so n and av already belong to the
        // current call.
        sysmem_freeptr(av);
        return err ? -1 : n;
    };
    t_object *a = jpatcher_getboxbyid(p, gensym("a"));
    EXPECT_EQ(count(jpatcher_linesfrom(p, a, &n, &av)), 1);
    EXPECT_EQ(count(jpatcher_linesto(p, a, &n, &av)), 1);
    t_atom two[2];
    atom_setsym(two, gensym("a"));
    atom_setsym(two + 1, gensym("b"));
    // Touching needs one end among the named boxes, which all three cords have. Connected needs
    // both ends there, which leaves only a to b.
    EXPECT_EQ(count(jpatcher_linestouching(p, 2, two, &n, &av)), 3);
    EXPECT_EQ(count(jpatcher_linesconnectedto(p, 2, two, &n, &av)), 1);
    t_atom none;
    atom_setsym(&none, gensym("zz"));
    EXPECT_EQ(jpatcher_linestouching(p, 1, &none, &n, &av), 0);
    EXPECT_EQ(n, 0);
    // The counting helper freed the last block but left its address in av, so a null here was
    // written by this call.
    EXPECT_EQ(av, nullptr);
    t_atom_long bc = 0;
    t_atom *bv = nullptr;
    ASSERT_EQ(reinterpret_cast<intptr_t>(object_method(p, gensym("baglines"), a, &bc, &bv)), 0);
    // Cords in both directions are taken: a to b and c to a.
    EXPECT_EQ(bc, 2);
    // Each atom carries an object that the caller has to free, before the block of atoms that
    // names them.
    for (t_atom_long i = 0; i < bc; ++i) object_free(bv[i].a_w.w_obj);
    sysmem_freeptr(bv);
}
