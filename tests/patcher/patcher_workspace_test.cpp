// A patcher's window state in the workspace: what a quit writes for an open
// top patcher, and the patcher the next run rebuilds from it.
#include <gtest/gtest.h>

#include <string>

#include "patcher/patcher_record.h"
#include "app/workspace.h"
#include "patcher_support.h"
#include "platform/process.h"
#include "tessel/app/app_messages.h"
#include "tessel/app/workspace.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/workspace.h"

using namespace tessel::test;
using tessel::patcher::asPatcher;

namespace {

// These tests take a patcher's window state as a dictionary, hand it to the restore functions and
// compare the new patcher with the old one. Some go through the pieces directly, others through
// the quit snapshot, the workspace file or a stored entry picked up while a patcher loads. The
// snapshot tests need an open TestWindow, because the patchers are found through their windows.
// Restored patchers are added to made_, so the fixture frees them with the rest.
class PatcherWorkspace : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        registerTestViewClass();
    }
    // The caller frees the dictionary. It comes back empty when there is nothing to remember about
    // the patcher.
    t_dictionary *dataOf(t_object *p) {
        t_dictionary *w = dictionary_new();
        jpatcher_gettesselworkspacedata(p, w);
        return w;
    }
    void setRect(t_object *view, double x, double y, double w, double h) {
        t_atom r[4];
        atom_setfloat(r, x);
        atom_setfloat(r + 1, y);
        atom_setfloat(r + 2, w);
        atom_setfloat(r + 3, h);
        object_attr_setvalueof(view, gensym("rect"), 4, r);
    }
};

// Three stages change one condition at a time: no view gives nothing, a view on a clean patcher
// still gives nothing, and the same patcher marked dirty gives its name and views.
TEST_F(PatcherWorkspace, AnUntitledPatcherIsRememberedOnlyWithUnsavedWork) {
    t_object *p = makeEmpty();
    t_dictionary *w = dataOf(p);
    EXPECT_EQ(dictionary_getentrycount(w), 0); // no view
    object_free(w);
    makeTestView(p);
    object_attr_setsym(p, gensym("name"), gensym("Untitled3"));
    // Set explicitly, so the empty result below rests on the clean state and not on what the steps
    // before did to the flag.
    jpatcher_set_dirty(p, 0);
    w = dataOf(p);
    EXPECT_EQ(dictionary_getentrycount(w), 0);
    object_free(w);
    jpatcher_set_dirty(p, 1);
    w = dataOf(p);
    t_symbol *name = nullptr;
    EXPECT_EQ(dictionary_getsym(w, gensym("name"), &name), KERNEL_ERR_NONE);
    EXPECT_EQ(name, gensym("Untitled3"));
    EXPECT_TRUE(dictionary_entryisatomarray(w, gensym("views")) || dictionary_hasentry(w, gensym("views")));
    object_free(w);
}

TEST_F(PatcherWorkspace, TwoViewsAreWrittenAndRestoredAsTwoViewsWithTheirState) {
    t_object *p = makeEmpty();
    t_object *v1 = makeTestView(p);
    t_object *v2 = makeTestView(p);
    setRect(v1, 10, 20, 300, 200);
    setRect(v2, 400, 20, 300, 200);
    object_attr_setlong(v2, gensym("locked"), 1);
    // Hidden, so the restore shows no window (which would add a view here).
    object_attr_setlong(v1, gensym("visible"), 0);
    object_attr_setlong(v2, gensym("visible"), 0);
    object_attr_setsym(p, gensym("title"), gensym("mixer"));
    jpatcher_set_dirty(p, 1);
    t_dictionary *w = dataOf(p);
    t_atom_long n = 0;
    t_atom *views = nullptr;
    ASSERT_EQ(dictionary_getatoms(w, gensym("views"), &n, &views), KERNEL_ERR_NONE);
    EXPECT_EQ(n, 2);
    t_object *restored = jpatcher_restorefromtesselworkspace(w);
    ASSERT_NE(restored, nullptr);
    // Handed to the fixture before the checks that follow, so it is freed whatever they find.
    made_.push_back(restored);
    EXPECT_NE(restored, p);
    EXPECT_EQ(linklist_getsize(asPatcher(restored)->views), 2);
    EXPECT_EQ(jpatcher_wasrestored(restored), 1);
    // The restored mark belongs to the new patcher; writing the state does not mark the source.
    EXPECT_EQ(jpatcher_wasrestored(p), 0);
    auto *second = static_cast<t_object *>(linklist_getindex(asPatcher(restored)->views, 1));
    // The test does not rely on the order of the restored views: it takes the second if that is
    // locked, otherwise the first. If neither is locked, the check below fails.
    t_object *lockedView = object_attr_getlong(second, gensym("locked"))
                               ? second
                               : static_cast<t_object *>(linklist_getindex(asPatcher(restored)->views, 0));
    EXPECT_EQ(object_attr_getlong(lockedView, gensym("locked")), 1);
    object_free(w);
}

TEST_F(PatcherWorkspace, AFileThatCannotBeFoundReopensNothing) {
    // A container's patcher is written by its name alone; a file may be gone
    // since the run that wrote it. Neither is open here.
    for (const char *filepath : {"main.tesselpat", "/no/such/folder/gone.tesselpat"}) {
        t_dictionary *w = dictionary_new();
        dictionary_appendsym(w, gensym("filepath"), gensym(filepath));
        t_dictionary *view = dictionary_new();
        dictionary_appendlong(view, gensym("visible"), 0);
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(view));
        t_atomarray *views = atomarray_new(1, &a);
        // Lets the array free the view dictionary inside it, so that freeing w releases the whole
        // nest.
        atomarray_flags(views, ATOMARRAY_FLAG_FREECHILDREN);
        dictionary_appendatomarray(w, gensym("views"), reinterpret_cast<t_object *>(views));
        // The entry does list a view, so the null comes from the file that cannot be found and not
        // from a lack of windows.
        EXPECT_EQ(jpatcher_restorefromtesselworkspace(w), nullptr) << filepath;
        object_free(w);
    }
}

TEST_F(PatcherWorkspace, RestoringAnUntitledNameRaisesTheUntitledCounterPastIt) {
    // Where the counter stands depends on the tests before: a new untitled
    // patcher tells, and the restored name lies well past it.
    t_object *probe = jpatcher_new_untitled();
    ASSERT_NE(probe, nullptr);
    made_.push_back(probe);
    const std::string probeName = jpatcher_get_name(probe)->s_name;
    // Finding the text at position 0 means the name starts with it, which the fixed offset of 8
    // below depends on.
    ASSERT_EQ(probeName.rfind("Untitled", 0), 0u) << probeName;
    // Skips the 8 letters of "Untitled" and reads the number. With a probe named "Untitled4", past
    // is 104, the restored patcher is "Untitled104" and the next new one must be "Untitled105". A
    // bare "Untitled" reads as 0 and gives 100.
    const int past = std::atoi(probeName.c_str() + 8) + 100;
    const std::string restoredName = "Untitled" + std::to_string(past);
    t_dictionary *w = dictionary_new();
    dictionary_appendsym(w, gensym("name"), gensym(restoredName.c_str()));
    // A dictionary with only a name is enough here; no "views" entry is given.
    t_object *restored = jpatcher_restorefromtesselworkspace(w);
    ASSERT_NE(restored, nullptr);
    made_.push_back(restored);
    EXPECT_EQ(jpatcher_get_name(restored), gensym(restoredName.c_str()));
    t_object *next = jpatcher_new_untitled();
    ASSERT_NE(next, nullptr);
    made_.push_back(next);
    EXPECT_EQ(jpatcher_get_name(next), gensym(("Untitled" + std::to_string(past + 1)).c_str()));
    object_free(w);
}

TEST_F(PatcherWorkspace, AQuitSnapshotHoldsTheOpenTopPatchersWindows) {
    t_object *p = makeEmpty();
    makeTestView(p);
    object_attr_setsym(p, gensym("name"), gensym("Untitled950"));
    jpatcher_set_dirty(p, 1);
    {
        // The window is open only while the snapshot is taken. The checks after this block
        // therefore also show that the snapshot does not need the window to stay open.
        TestWindow window(p);
        // A patcher with this attribute set would make the test meaningless, so the precondition
        // is checked first.
        ASSERT_EQ(object_attr_getlong(p, gensym("workspacedisabled")), 0);
        workspace_snapshot();
    }
    t_dictionary *snapshot = workspace_getsnapshot();
    ASSERT_NE(snapshot, nullptr);
    t_atom_long n = 0;
    t_atom *windows = nullptr;
    ASSERT_EQ(dictionary_getatoms(snapshot, gensym("windows"), &n, &windows), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 1);
    ASSERT_TRUE(atomisdictionary(windows));
    t_symbol *name = nullptr;
    // Read before the snapshot is discarded, as the window dictionary is part of it. The symbol
    // found can still be compared later.
    dictionary_getsym(reinterpret_cast<t_dictionary *>(atom_getobj(windows)), gensym("name"), &name);
    EXPECT_EQ(name, gensym("Untitled950"));
    workspace_discardsnapshot();
    EXPECT_EQ(workspace_getsnapshot(), nullptr);
}

TEST_F(PatcherWorkspace, AWorkspaceFileWrittenAtQuitReopensItsWindowsInTheNextRun) {
    t_object *p = makeEmpty();
    t_object *view = makeTestView(p);
    // Hidden, so that the reopened patcher shows no window and the view count at the end stays 1.
    object_attr_setlong(view, gensym("visible"), 0);
    object_attr_setsym(p, gensym("name"), gensym("Untitled977"));
    jpatcher_set_dirty(p, 1);
    {
        TestWindow window(p);
        workspace_snapshot();
    }
    ASSERT_EQ(workspace_writefile(workspace_getsnapshot()), 0);
    // With the snapshot gone, what is reopened below can come only from the file.
    workspace_discardsnapshot();
    // The file name is derived from the process id, so this works because the same process wrote
    // the file.
    std::string name = tessel::app::workspaceFileName(tessel::platform::currentProcessId());
    std::vector<t_object *> reopened;
    ASSERT_TRUE(tessel::app::workspaceReadFile(name.c_str(), &reopened));
    ASSERT_EQ(reopened.size(), 1u);
    made_.push_back(reopened[0]);
    EXPECT_NE(reopened[0], p);
    EXPECT_EQ(jpatcher_get_name(reopened[0]), gensym("Untitled977"));
    EXPECT_EQ(jpatcher_wasrestored(reopened[0]), 1);
    EXPECT_EQ(linklist_getsize(asPatcher(reopened[0])->views), 1);
}

TEST_F(PatcherWorkspace, APatcherLoadedUnderARestoreKeyTakesItsStoredEditsOnce) {
    t_dictionary *edits = dictionaryFromJson(R"({"views": [{"visible": 0, "locked": 0, "rect": [5, 6, 300, 200]}]})");
    ASSERT_EQ(workspace_storepatcherdata("/dev/synth.atsd", edits), KERNEL_ERR_NONE);
    auto load = [] {
        t_hashtab *options = hashtab_new(0);
        // The stored value is a symbol cast to an object pointer. COLLFLAG_DATA marks it as plain
        // data, so the table does not treat it as an object to free.
        hashtab_storeflags(options, gensym("tesselworkspace_restore_key"),
                           reinterpret_cast<t_object *>(gensym("/dev/synth.atsd")), COLLFLAG_DATA);
        // The options reach the new patcher through this symbol's s_thing and not through its
        // arguments. They must be set before object_new_typed and stay alive until it returns.
        gensym("##nextobexprototype##")->s_thing = reinterpret_cast<t_object *>(options);
        auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
        object_free(options);
        return p;
    };
    t_object *device = load();
    ASSERT_NE(device, nullptr);
    made_.push_back(device);
    // Must hold before index 0 is used. The load itself made the view, as the test creates none.
    ASSERT_EQ(linklist_getsize(asPatcher(device)->views), 1);
    auto *view = static_cast<t_object *>(linklist_getindex(asPatcher(device)->views, 0));
    t_atom_long n = 0;
    t_atom *rect = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("rect"), &n, &rect), KERNEL_ERR_NONE);
    ASSERT_EQ(n, 4);
    // The rect is x, y, width, height, so index 2 of the stored [5, 6, 300, 200] is the width,
    // 300.
    EXPECT_EQ(atom_getfloat(rect + 2), 300.0);
    // With a null pointer and a count of 0 passed in, the attribute call allocates the atoms, and
    // the caller has to free them.
    sysmem_freeptr(rect);
    // Applying the edits uses up the entry, which is why the second load below gets no view.
    EXPECT_EQ(workspace_lookuppatcherdata("/dev/synth.atsd"), nullptr);
    // A second load finds nothing left to apply.
    t_object *again = load();
    made_.push_back(again);
    EXPECT_EQ(linklist_getsize(asPatcher(again)->views), 0);
}

TEST_F(PatcherWorkspace, MarkingAllWindowsDirtyReachesEveryOpenPatcher) {
    // The patcher called closed gets no window. It is the counter-check that marking goes by open
    // windows and not by all patchers alive.
    t_object *a = makeEmpty(), *b = makeEmpty(), *closed = makeEmpty();
    for (t_object *p : {a, b, closed}) jpatcher_set_dirty(p, 0);
    // Both windows close at the end of the test body, before TearDown frees the patchers they
    // point to.
    TestWindow wa(a), wb(b);
    windowlist_markalldirty();
    EXPECT_EQ(jpatcher_get_dirty(a), 1);
    EXPECT_EQ(jpatcher_get_dirty(b), 1);
    EXPECT_EQ(jpatcher_get_dirty(closed), 0);
}

TEST_F(PatcherWorkspace, ASubpatchersKeyIsTheBoxPathOfItsBox) {
    registerPatcherTestClasses();
    // A patcher that sits in no box has an empty path, so its key is the empty symbol and not
    // null.
    EXPECT_EQ(jpatcher_workspacekey(makeEmpty()), gensym(""));
    t_object *top = make(patcherJson({boxJson("synth", "ptest_ui", 0, 0)}, {}));
    t_object *inner = make(patcherJson({boxJson("osc", "ptest_ui", 0, 0)}, {}));
    t_object *innermost = makeEmpty();
    // Ties inner to the box "synth" of top; the next line does the same for innermost and "osc".
    // The key then joins the box ids from the top down with "::", giving "synth::osc".
    object_method(inner, gensym("imbed"), jpatcher_getboxbyid(top, gensym("synth")));
    object_method(innermost, gensym("imbed"), jpatcher_getboxbyid(inner, gensym("osc")));
    EXPECT_EQ(jpatcher_workspacekey(inner), gensym("synth"));
    EXPECT_EQ(jpatcher_workspacekey(innermost), gensym("synth::osc"));
    // Let go of the boxes before the patchers are freed in any order.
    asPatcher(inner)->box = nullptr;
    asPatcher(innermost)->box = nullptr;
}

} // namespace
