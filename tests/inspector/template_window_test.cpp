// The template pop-over's controller over a view of the test's own: the
// name and the default choice it hears from its controls, a save only on
// the save control's release, and closing, which takes the click screen
// away and leaves the window table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/toolbar/template_window.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace {

using tessel::inspector::t_saveastemplatewindow;

// Runs the template window's controller with one fake class playing the view, the save control,
// the toggle and an unrelated control. The tests send the controller the notifications and click
// messages it would get from a real pop-over, then look at its fields, the console, the log of
// screen removals and the lookup by view. That log is shared between tests, so it is cleared
// before each round.
struct TemplateFake {
    t_object ob;
    long value;
};
std::vector<std::string> &screenCalls() {
    static std::vector<std::string> h;
    return h;
}
// The fake answers as its own root view, so the message to remove the click screen arrives at the
// same object that the test set as the view.
void *rootView(TemplateFake *x) { return x; }
void *removeScreen(TemplateFake *) {
    screenCalls().push_back("removeclickscreen");
    return nullptr;
}
// Each call allocates a new atom and passes it out through the caller's pointer; the fake keeps no
// reference to it.
void *getValueOf(TemplateFake *x, t_atom_long *argc, t_atom **argv) {
    *argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    atom_setlong(*argv, x->value);
    *argc = 1;
    return nullptr;
}

t_object *newTemplateFake(long value = 0) {
    static t_class *c = [] {
        t_class *k = class_new("tplwintest_fake", nullptr, nullptr, int32_t(sizeof(TemplateFake)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(rootView), "rootpatcherview", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(removeScreen), "removeclickscreen", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(getValueOf), "getvalueof", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<TemplateFake *>(object_alloc(c));
    x->value = value;
    return &x->ob;
}

class TemplateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = newTemplateFake();
        save_ = newTemplateFake();
        toggle_ = newTemplateFake(1);
        other_ = newTemplateFake();
        screenCalls().clear();
        x_ = static_cast<t_saveastemplatewindow *>(object_new(gensym("box"), gensym("saveastemplatewindow")));
        ASSERT_NE(x_, nullptr);
        EXPECT_EQ(x_->name, gensym(""));
        // The view and controls are filled in before entering, because the controller is looked up
        // by its view afterwards and compares a released object with its save control.
        x_->view = view_;
        x_->savebutton = save_;
        x_->defaulttoggle = toggle_;
        tessel::inspector::saveastemplatewindow_enter(x_);
    }
    void TearDown() override {
        // The controller is not among the objects freed here; each test ends by sending it a
        // message that closes it.
        for (t_object *o : {view_, save_, toggle_, other_}) object_free(o);
    }
    // The sender is the unrelated control every time, so what the tests see depends on the message
    // name and its data, not on who sent it.
    void tell(const char *msg, void *data) {
        object_method(x_, gensym("notify"), gensym("nobox"), gensym(msg), other_, data);
    }
    t_object *view_ = nullptr, *save_ = nullptr, *toggle_ = nullptr, *other_ = nullptr;
    t_saveastemplatewindow *x_ = nullptr;
};

TEST_F(TemplateWindow, ReleasingTheSaveControlSavesUnderTheTypedNameAndCloses) {
    tell("searchtext", gensym("Sketch"));
    // Carries no data, so the new value has to be read from the toggle, which was made with 1;
    // that is where makedefault gets its 1.
    tell("modified", nullptr);
    EXPECT_EQ(x_->name, gensym("Sketch"));
    EXPECT_EQ(x_->makedefault, 1) << "the toggle's value";
    EXPECT_EQ(tessel::inspector::saveastemplatewindow_find(view_), x_);
    tessel::test::ConsoleCapture console;
    object_method(x_, gensym("clickscreen_mouseup"), save_);
    // The test's view has no patcher: the template store is asked and says so.
    EXPECT_TRUE(console.mentions("Sketch: no patcher to save as a template"));
    EXPECT_EQ(screenCalls(), std::vector<std::string>{"removeclickscreen"});
    EXPECT_EQ(tessel::inspector::saveastemplatewindow_find(view_), nullptr);
}

TEST_F(TemplateWindow, AnyOtherReleaseOrAClickOutsideClosesWithoutSaving) {
    tell("searchtext", gensym("Sketch"));
    tessel::test::ConsoleCapture console;
    // The name was typed just as in the saving test, so the released object is the one difference
    // that keeps "Sketch" out of the console.
    object_method(x_, gensym("clickscreen_mouseup"), other_);
    EXPECT_FALSE(console.mentions("Sketch"));
    EXPECT_EQ(screenCalls(), std::vector<std::string>{"removeclickscreen"});
    EXPECT_EQ(tessel::inspector::saveastemplatewindow_find(view_), nullptr);

    // Emptied so that the one entry expected below belongs to the second controller, not to the
    // one that has just closed.
    screenCalls().clear();
    x_ = static_cast<t_saveastemplatewindow *>(object_new(gensym("box"), gensym("saveastemplatewindow")));
    x_->view = view_;
    // Entered with a view but without a save control or toggle, as a click outside the controls
    // needs neither of them to close.
    tessel::inspector::saveastemplatewindow_enter(x_);
    object_method(x_, gensym("clickinscreen"));
    EXPECT_EQ(screenCalls(), std::vector<std::string>{"removeclickscreen"});
    EXPECT_EQ(tessel::inspector::saveastemplatewindow_find(view_), nullptr);
}

} // namespace
