// The view's commands on its document as the Edit menu reaches them: undo
// and redo follow the patcher's history, the lock locks and unlocks, and a
// move the window's closing cuts short stays one step of the history.
#include <gtest/gtest.h>

#include "editing/controller_edits.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "params/param_hub.h"
#include "patcherview_support.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/jpatcher.h"

namespace {

class DocumentCommands : public tessel::test::WindowTest {
protected:
    t_object *show(bool locked) {
        t_object *p = make(tessel::test::patcherJson({tessel::test::padBoxJson("a", 40, 40, 60, 40)}, {}, locked));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        view_ = tessel::test::firstView(p);
        return p;
    }
    t_atom_long enabled(const char *command) {
        int32_t word = -1;
        using Update = t_atom_long (*)(t_object *, t_symbol *, int32_t *);
        method m = object_getmethod(view_, gensym("updatecommand"));
        return m ? reinterpret_cast<Update>(m)(view_, gensym(command), &word) : -1;
    }
    // The command as a menu or its key sends it to the view.
    void command(const char *name) {
        t_atom a;
        atom_setsym(&a, gensym(name));
        t_atom rv;
        object_method_typed(view_, gensym("command"), 1, &a, &rv);
    }
    double xOf(t_object *p) {
        t_rect r{};
        jbox_get_patching_rect(tessel::test::boxOf(p, "a"), &r);
        return r.x;
    }
    t_object *view_ = nullptr;
};

} // namespace

TEST_F(DocumentCommands, UndoAndRedoFollowThePatchersHistory) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(enabled("undo"), 0);
    EXPECT_EQ(enabled("redo"), 0);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, "a"));
    canvas->nudgeSelection(10, 0);
    ASSERT_EQ(xOf(p), 50);
    EXPECT_EQ(enabled("undo"), 1);
    EXPECT_EQ(enabled("redo"), 0);
    command("undo");
    EXPECT_EQ(xOf(p), 40);
    EXPECT_EQ(enabled("undo"), 0);
    EXPECT_EQ(enabled("redo"), 1);
    command("redo");
    EXPECT_EQ(xOf(p), 50);
}

TEST_F(DocumentCommands, TheLockCommandLocksAndUnlocksTheView) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(enabled("lock"), 1);
    command("lock");
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 1);
    command("lock");
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 0);
    object_attr_setlong(p, gensym("noedit"), 1);
    command("lock");
    command("lock");
    EXPECT_EQ(object_attr_getlong(view_, gensym("locked")), 1) << "a patcher that may not be edited stays locked";
    EXPECT_EQ(enabled("lock"), 0);
}

// A window closing in the middle of a drag ends the drag's transaction:
// the move is one step that undo reverses, the patcher has a change to
// save, and no transaction is left open to swallow the next edits.
TEST_F(DocumentCommands, AMoveTheWindowsClosingCutsShortIsEndedAsOneStep) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = show(false);
    ASSERT_NE(p, nullptr);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    canvas->boxSelection.addToSelection(tessel::test::boxComponentOf(p, "a"));
    canvas->beginMovingSelection(1);
    canvas->moveBoxes(20, 10);
    t_object *controller = jpatcher_get_controller(p);
    ASSERT_EQ(tessel::editing::transactionDepth(controller), 1);
    // A second view keeps the patcher open when the first one's window goes.
    ASSERT_NE(jpatcher_makeview(p, nullptr), nullptr);
    object_method(view_, gensym("close"));
    tessel::test::runFor(30);
    EXPECT_EQ(tessel::editing::transactionDepth(controller), 0);
    ASSERT_EQ(tessel::editing::undoSteps(controller).size(), 1u);
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
    object_method(controller, gensym("undo"));
    EXPECT_EQ(xOf(p), 40);
}

// Window ▸ Parameters: the window of the hub of the view's patcher tree,
// opened once and brought back by the command again.
TEST_F(DocumentCommands, TheParametersCommandOpensTheWindowOfThePatchersHub) {
    if (!tessel::test::displayAvailable()) GTEST_SKIP() << "no display";
    t_object *p = show(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(enabled("showparameters"), 1);
    command("showparameters");
    auto *hub = reinterpret_cast<t_param_hub *>(jpatcher_get_parameterhub(p));
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->window, nullptr);
    t_object *window = hub->window;
    command("showparameters");
    EXPECT_EQ(hub->window, window) << "one window per hub";
    t_object *viewer = nullptr;
    object_method(window, gensym("getviewer"), &viewer);
    EXPECT_NE(viewer, nullptr);
    object_free(window);
    EXPECT_EQ(hub->window, nullptr) << "the hub forgets a window that went";
}
