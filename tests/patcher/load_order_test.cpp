// The load and close order: presets, then ordinary objects, then the
// load-time emitters, once per pump pass; "closebang" to the object boxes;
// "freebang" once, inner patchers first; and the load-bang queue.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "builtins/loadbang_queue.h"
#include "patcher_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// An object that holds a patcher of its own (a subpatcher) with one
// object box "ptest_obj Inner".
struct Holder {
    // Kept first, so that a Holder pointer can be used as a t_object pointer.
    t_object ob;
    // Owned by the holder: made in holderNew and freed in holderFree.
    t_object *patcher;
};
// Set once by the fixture and kept for the rest of the process. holderNew allocates from it, so it
// must be set before the first "ptest_holder" box is made.
t_class *holderClass = nullptr;

void *holderNew(t_symbol *, t_atom_long, t_atom *) {
    auto *h = static_cast<Holder *>(object_alloc(holderClass));
    if (!h) return nullptr;
    // The dictionary is only the source the inner patcher is built from. It is passed as the
    // single argument and freed right after the constructor returns, so just the patcher stays
    // with the holder.
    t_dictionary *d = dictionaryFromJson(patcherJson({objectBoxJson("obj-1", "ptest_obj Inner", 0, 0)}, {}));
    t_atom a;
    atom_setobj(&a, d);
    h->patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(d);
    return h;
}
void holderFree(Holder *h) {
    // The field is null if the inner patcher could not be made.
    if (h->patcher) object_free(h->patcher);
}
// Index 0 gives the inner patcher and any other index null, so a caller that counts up finds
// exactly one subpatcher.
void *holderSubpatcher(Holder *h, t_atom_long index, void *) { return index == 0 ? h->patcher : nullptr; }

class LoadOrder : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        // SetUp runs before each test, but the class may be registered only once per process.
        if (!holderClass) {
            holderClass = class_new("ptest_holder", reinterpret_cast<method>(holderNew), reinterpret_cast<method>(holderFree),
                                    int32_t(sizeof(Holder)), nullptr, ATOMTYPE_GIMME, 0);
            class_addmethod(holderClass, reinterpret_cast<method>(holderSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
            // Registered among the box classes, so the object text "ptest_holder" in a patcher
            // creates one.
            class_register(gensym("box"), holderClass);
        }
        // The patchers made here queue themselves; nothing of an earlier
        // test may wait in the queue.
        loadbang_clearqueue();
    }
    // The queue is emptied before the base tear-down, so no patcher of this test stays queued for
    // a later one.
    void TearDown() override {
        loadbang_clearqueue();
        PatcherTest::TearDown();
    }
};

} // namespace

TEST_F(LoadOrder, PresetsFirstThenEveryObjectThenTheLoadTimeEmitters) {
    // The built-in loadbang reports through a trigger into a logging object
    // that has no "loadbang" of its own.
    // The preset box's own load-bang (which readies its saved slots) logs
    // nothing; its place is the first phase, before any other object's.
    t_object *p = make(patcherJson({objectBoxJson("a", "loadbang", 0, 0), objectBoxJson("b", "ptest_obj Plain", 0, 0),
                                    boxJson("c", "preset", 0, 0), boxJson("d", "ptest_ui", 0, 0),
                                    objectBoxJson("e", "t 1", 0, 0), objectBoxJson("f", "ptest_quiet LB", 0, 0)},
                                   {cordJson("a", 0, "e", 0), cordJson("e", 0, "f", 0)}));
    // Makes sure that box "c" really became a preset, since the log alone would not show it
    // missing.
    EXPECT_EQ(object_classname(jpatcher_getboxbyid(p, gensym("c"))), gensym("preset"));
    // A load pass runs once per pump pass. Turning the pump first lets the call below count as a
    // new pass, and clearing the log removes what building the patcher may have written.
    sched_queue_service();
    clearPatcherLog();
    jpatcher_loadbang(p);
    // "d" and "Plain" belong to the ordinary phase and "d" comes first, although "b" stands before
    // it in the JSON. The emitter "a" fires last: its bang goes through "t 1", which turns it into
    // the number 1, and arrives at LB as "int 1". LB has no line of its own for the load pass.
    std::vector<std::string> expected = {"d:loadbang", "Plain:loadbang", "LB:int 1"};
    EXPECT_EQ(patcherLog(), expected);
}

TEST_F(LoadOrder, ALoadPassRunsOncePerPumpPass) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0)}, {}));
    sched_queue_service();
    clearPatcherLog();
    jpatcher_loadbang(p);
    // The second call falls in the same pump pass and adds nothing, so the log still has one
    // entry. After the pump turns, the same call is accepted and the count becomes 2.
    jpatcher_loadbang(p);
    EXPECT_EQ(patcherLog().size(), 1u);
    sched_queue_service();
    jpatcher_loadbang(p);
    EXPECT_EQ(patcherLog().size(), 2u);
}

TEST(LoadOrderDeathTest, TheFirstLoadPassRunsBeforeThePumpHasTurned) {
    // A fresh process that builds a patcher and asks for its load pass at
    // once, as a host that starts a patch right after start-up does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The "threadsafe" style runs the test program again for the child, so nothing from earlier
    // tests is set up there. The child therefore registers the classes itself, calls the load pass
    // without servicing the queue, and reports through its exit code: 0 only if the log holds
    // exactly "A:loadbang".
    EXPECT_EXIT(
        {
            registerPatcherTestClasses();
            t_dictionary *d = dictionaryFromJson(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0)}, {}));
            t_atom a;
            atom_setobj(&a, d);
            auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
            object_free(d);
            clearPatcherLog();
            jpatcher_loadbang(p);
            std::_Exit(patcherLog() == std::vector<std::string>{"A:loadbang"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadOrder, ClosebangReachesOnlyObjectBoxesWithTheSymbolBang) {
    t_object *p = make(patcherJson({objectBoxJson("a", "ptest_obj A", 0, 0), boxJson("b", "ptest_ui", 0, 0)}, {}));
    clearPatcherLog();
    jpatcher_closebang(p);
    // Unlike the load pass, closing has no once-per-pass limit: both calls reach "A", while the
    // ptest_ui box stays silent both times.
    jpatcher_closebang(p);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"A:closebang bang", "A:closebang bang"}));
}

TEST_F(LoadOrder, FreebangReachesInnerPatchersFirstAndOnlyOnce) {
    // Made with patcherFromJson and not make, because the test frees the patcher itself to see
    // what its destruction logs.
    t_object *p = patcherFromJson(
        patcherJson({objectBoxJson("a", "ptest_obj Outer", 0, 0), objectBoxJson("b", "ptest_holder", 0, 0)}, {}));
    clearPatcherLog();
    object_free(p);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Inner:freebang", "Outer:freebang"}));
}

TEST_F(LoadOrder, SubpatchersAreBangedBeforeTheirPatcher) {
    // The holder is the second box, yet its inner object must log first: the order follows
    // nesting, not the position in the list.
    t_object *p = make(
        patcherJson({objectBoxJson("a", "ptest_obj Outer", 0, 0), objectBoxJson("b", "ptest_holder", 0, 0)}, {}));
    sched_queue_service();
    clearPatcherLog();
    loadbang_sendtopatcher(p);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Inner:loadbang", "Outer:loadbang"}));
}

TEST_F(LoadOrder, TheQueueDeliversInTheOrderPatchersEndedTheirBuild) {
    // Each patcher joins the queue as its build ends, so no call here puts one in.
    t_object *a = make(patcherJson({objectBoxJson("x", "ptest_obj First", 0, 0)}, {}));
    t_object *b = make(patcherJson({objectBoxJson("x", "ptest_obj Second", 0, 0)}, {}));
    t_object *c = make(patcherJson({objectBoxJson("x", "ptest_obj Third", 0, 0)}, {}));
    (void)a;
    (void)c;
    sched_queue_service();
    clearPatcherLog();
    // Taking out the middle one shows that the others are still delivered, in their old order.
    loadbang_removefromqueue(b);
    loadbang_dequeue();
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"First:loadbang", "Third:loadbang"}));
    clearPatcherLog();
    loadbang_dequeue();
    EXPECT_TRUE(patcherLog().empty()) << "a dequeue empties the queue";
}

TEST_F(LoadOrder, APopWhileSubpatchersAreHiddenStillQueuesThePatcher) {
    registerTestViewClass();
    t_atom numbers[6];
    for (int i = 0; i < 6; ++i) atom_setlong(numbers + i, i < 4 ? 100 : 1);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 6, numbers));
    ASSERT_NE(p, nullptr);
    // This patcher was not made through make, so it is added by hand to the list of patchers that
    // the fixture keeps.
    made_.push_back(p);
    // Binds "#P" to the patcher under construction, as the legacy words expect; the pop below must
    // undo it.
    gensym("#P")->s_thing = p;
    t_atom text[6];
    // Four numbers come first, then the class name and its argument, so the word creates the
    // object "ptest_obj Late".
    for (int i = 0; i < 4; ++i) atom_setlong(text + i, 0);
    atom_setsym(text + 4, gensym("ptest_obj"));
    atom_setsym(text + 5, gensym("Late"));
    jpatcher_legacyword(p, gensym("newex"), 6, text);
    object_method(p, gensym("setdontshowsubpatcher"), nullptr, 1);
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(p, gensym("getdontshowsubpatcher"))), 1);
    clearPatcherLog();
    object_method(p, gensym("pop"), 1);
    // The flag is on only around the pop, which is the step under test.
    object_method(p, gensym("setdontshowsubpatcher"), nullptr, 0);
    EXPECT_TRUE(patcherLog().empty()) << "not shown";
    EXPECT_EQ(gensym("#P")->s_thing, nullptr) << "pop goes back to the enclosing patcher";
    sched_queue_service();
    // The object logged nothing at the pop, so its load-bang arriving now proves that the patcher
    // was queued although it was not shown.
    loadbang_dequeue();
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"Late:loadbang"}));
}
