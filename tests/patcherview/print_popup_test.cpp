// A print with "popup" on shows what it printed in a bubble beside its box
// in the patcher's window, reusing the bubble while it lasts; turning
// "popup" off takes the bubble away.
#include <gtest/gtest.h>

#include <vector>

#include "patcherview/box_component.h"
#include "patcherview_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/popup_component.h"

namespace {

using tessel::uikit::PopupComponent;

std::vector<PopupComponent *> popupsOnScreen() {
    std::vector<PopupComponent *> found;
    juce::Desktop &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto *p = dynamic_cast<PopupComponent *>(desktop.getComponent(i)); p && p->isVisible()) found.push_back(p);
    return found;
}

// Every bubble on the desktop, shown or not.
std::vector<PopupComponent *> popupsOnDesktop() {
    std::vector<PopupComponent *> found;
    juce::Desktop &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto *p = dynamic_cast<PopupComponent *>(desktop.getComponent(i))) found.push_back(p);
    return found;
}

class PrintPopup : public tessel::test::WindowTest {
protected:
    // A shown patcher with "print @popup 1" at (40, 40).
    t_object *shownPrint() {
        t_object *p = make(tessel::test::patcherJson(
            {R"({"id": "print", "tesselclass": "newobj", "text": "print @popup 1",
                 "patching_rect": [40.0, 40.0, 90.0, 22.0], "numinlets": 1, "numoutlets": 0})"},
            {}));
        if (!p) return nullptr;
        object_method(p, gensym("vis"));
        tessel::test::runFor(30);
        return p;
    }
};

} // namespace

TEST_F(PrintPopup, ThePrintedTextShowsInABubbleAtTheBoxUntilPopupIsTurnedOff) {
    t_object *p = shownPrint();
    ASSERT_NE(p, nullptr);
    t_object *print = jbox_get_object(tessel::test::boxOf(p, "print"));
    tessel::patcherview::BoxComponent *box = tessel::test::boxComponentOf(p, "print");
    ASSERT_NE(print, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isShowing());

    t_atom word;
    atom_setsym(&word, gensym("world"));
    typedmess(print, gensym("hello"), 1, &word);
    tessel::test::drainQueue(); // the print hands the bubble its text on the main thread
    std::vector<PopupComponent *> shown = popupsOnScreen();
    ASSERT_EQ(shown.size(), 1u);
    PopupComponent &bubble = *shown[0];
    EXPECT_EQ(bubble.getText(), "hello world");
    EXPECT_EQ(bubble.getTarget(), box);
    // Beside the box's right edge (its arrow tip one pixel out), centred on it.
    const juce::Rectangle<int> at = box->getScreenBounds(), bounds = bubble.getScreenBounds();
    EXPECT_NEAR(bounds.getX(), at.getRight() + 1 - 3, 1);
    EXPECT_NEAR(bounds.getCentreY(), at.getCentreY(), 2);
    tessel::test::saveSnapshot(bubble, "bubble");

    // A second print reuses the bubble.
    typedmess(print, gensym("again"), 0, nullptr);
    tessel::test::drainQueue();
    shown = popupsOnScreen();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], &bubble);
    EXPECT_EQ(bubble.getText(), "again ");

    // Once the bubble has gone (as it does when it has faded out), the next
    // print makes a new one.
    delete &bubble;
    typedmess(print, gensym("bang"), 0, nullptr);
    tessel::test::drainQueue();
    shown = popupsOnScreen();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getText(), "bang");

    object_attr_setlong(print, gensym("popup"), 0);
    EXPECT_TRUE(popupsOnScreen().empty());
}

TEST_F(PrintPopup, ABoxUnderAnotherWindowGetsNoBubbleYetTheBubbleFollowsIt) {
    t_object *p = shownPrint();
    ASSERT_NE(p, nullptr);
    t_object *print = jbox_get_object(tessel::test::boxOf(p, "print"));
    tessel::patcherview::BoxComponent *box = tessel::test::boxComponentOf(p, "print");
    ASSERT_NE(box, nullptr);
    // A window over the box's top-left corner.
    juce::Component cover;
    cover.setBounds(juce::Rectangle<int>(30, 30).withCentre(box->getScreenPosition()));
    cover.addToDesktop(0);
    cover.setVisible(true);
    cover.toFront(false);
    tessel::test::runFor(30);

    typedmess(print, gensym("bang"), 0, nullptr);
    tessel::test::drainQueue();
    EXPECT_TRUE(popupsOnScreen().empty());
    std::vector<PopupComponent *> made = popupsOnDesktop();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getTarget(), box);

    const int before = made[0]->getY();
    t_rect r{40, 140, 90, 22};
    jbox_set_patching_rect(tessel::test::boxOf(p, "print"), &r);
    tessel::test::runFor(20);
    ASSERT_EQ(popupsOnDesktop().size(), 1u);
    EXPECT_EQ(made[0]->getY(), before + 100) << "it moved with the box";
    cover.removeFromDesktop();
}
