// The modal text editor window: where it opens beside its owner (inside the
// monitor's work area), Return and Escape with and without Return
// confirming, and the window dragged by its background.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "app/translations.h"
#include "tessel/kernel/symbol.h"
#include "uikit/component_window.h"
#include "uikit_support.h"
#include "uikit/modal_editor_window.h"

namespace {

using tessel::uikit::ModalEditorWindow;

class ModalEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, so the area stays empty. TearDown still runs, and
        // resetting empty pointers does nothing.
        if (!tessel::uikit::ComponentWindow::displayAvailable()) GTEST_SKIP() << "no display";
        const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // The work area, which leaves out task bars and the like. Expected positions are built
        // from it, so they hold on a monitor of any size or origin.
        area_ = d->userArea;
    }
    void TearDown() override {
        // The window goes before the owner it was given a pointer to.
        window_.reset();
        owner_.reset();
        // Lets the modal manager deliver what it still has pending before the next test starts.
        settle();
    }

    // An owner on the screen at the point and an editor window over it,
    // modal, its result kept.
    ModalEditorWindow &open(juce::Point<int> at, bool returnConfirms) {
        owner_ = std::make_unique<juce::Component>();
        owner_->setBounds(at.x, at.y, 10, 10);
        owner_->addToDesktop(0);
        owner_->setVisible(true);
        window_ = std::make_unique<ModalEditorWindow>(owner_.get(), "one", "caption", returnConfirms);
        // The modal manager reports asynchronously, possibly after this test:
        // each window reports into a result of its own.
        auto result = std::make_shared<int>(-1);
        result_ = result;
        // The first argument leaves the keyboard focus alone. Deletion on dismissal is not asked
        // for, so the window outlives its modal state and a test can still read its text. The
        // callback holds its own share of the result.
        window_->enterModalState(false, juce::ModalCallbackFunction::create([result](int r) { *result = r; }));
        return *window_;
    }
    // Needed after each action whose effect arrives as a message, such as the end of the modal
    // state or a triggered click.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

    juce::Rectangle<int> area_;
    std::unique_ptr<juce::Component> owner_;
    std::unique_ptr<ModalEditorWindow> window_;
    std::shared_ptr<int> result_ = std::make_shared<int>(-1); // -1: the modal loop has not ended
};

} // namespace

TEST_F(ModalEditor, ItOpensBesideItsOwnerAndStaysInsideTheWorkArea) {
    // The window opens 25 pixels right of and below the owner's corner: 100 + 25 = 125 and 80 + 25
    // = 105.
    EXPECT_EQ(open(area_.getPosition() + juce::Point<int>(100, 80), false).getBounds(),
              juce::Rectangle<int>(area_.getX() + 125, area_.getY() + 105, 418, 260));
    // From 20 pixels inside the corner, the same offset would start the window 5 pixels beyond it.
    // It is pushed back until its right and bottom edges meet those of the area.
    EXPECT_EQ(open(area_.getBottomRight() - juce::Point<int>(20, 20), false).getBounds(),
              juce::Rectangle<int>(area_.getRight() - 418, area_.getBottom() - 260, 418, 260));
}

TEST_F(ModalEditor, ReturnStartsALineUnlessItConfirmsAndEscapeCancels) {
    ModalEditorWindow &w = open(area_.getPosition() + juce::Point<int>(100, 80), false);
    juce::TextEditor &editor = w.content().editor();
    // Return inserts at the caret, so the caret has to be at the end for the text to become
    // "one\n".
    editor.moveCaretToEnd();
    // The key goes straight to the editor, so the test does not depend on the window having the
    // focus.
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(w.getText(), "one\n");
    EXPECT_EQ(*result_, -1) << "still open";
    editor.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    settle();
    // 0 stands for cancelled and 1 for confirmed.
    EXPECT_EQ(*result_, 0);

    // A second window with a fresh result of -1, so the 0 from the first cannot be mistaken for
    // its answer.
    ModalEditorWindow &confirming = open(area_.getPosition() + juce::Point<int>(100, 80), true);
    confirming.content().editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(*result_, 1);
    // The confirming Return is used up by closing and adds no line to the text.
    EXPECT_EQ(confirming.getText(), "one");
}

TEST_F(ModalEditor, DraggingTheBackgroundMovesTheWindow) {
    ModalEditorWindow &w = open(area_.getPosition() + juce::Point<int>(100, 80), false);
    juce::ComponentPeer *peer = w.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<int> before = w.getPosition();
    // Right of the caption, above the editor: the content's own background.
    const juce::Point<float> from = w.content().localPointToGlobal(juce::Point<int>(300, 20)).toFloat();
    const juce::Point<float> to = from + juce::Point<float>(30, 20);
    using Source = juce::MouseInputSource::InputSourceType;
    const juce::ModifierKeys none, left(juce::ModifierKeys::leftButtonModifier);
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    // Advanced inside the calls below, so each event is later than the one before.
    juce::int64 clock = juce::Time::currentTimeMillis();
    // The pointer first moves to the spot with no button down, and the press follows at the same
    // place.
    peer->handleMouseEvent(Source::mouse, peer->globalToLocal(from), none, pressure, orientation, clock);
    peer->handleMouseEvent(Source::mouse, peer->globalToLocal(from), left, pressure, orientation, clock += 10);
    peer->handleMouseEvent(Source::mouse, peer->globalToLocal(from + juce::Point<float>(15, 10)), left, pressure,
                           orientation, clock += 20);
    // The screen point is converted afresh for each event. The peer moves with the window during
    // the drag, so a local position worked out beforehand would be off by the distance already
    // moved.
    peer->handleMouseEvent(Source::mouse, peer->globalToLocal(to), left, pressure, orientation, clock += 20);
    peer->handleMouseEvent(Source::mouse, peer->globalToLocal(to), none, pressure, orientation, clock += 20);
    // The window moves by the whole distance of the pointer, (30, 20), with no part lost between
    // the two drag steps.
    EXPECT_EQ(w.getPosition(), before + juce::Point<int>(30, 20));
}

// The buttons are told apart by their translated texts, so a translated
// interface still confirms and cancels.
TEST_F(ModalEditor, InATranslatedInterfaceTheButtonsStillWork) {
    // The table of translations is shared by the whole program, so the test undoes its entries at
    // the end.
    tessel::app::translationStore(gensym("OK"), gensym("Gut"));
    tessel::app::translationStore(gensym("Cancel"), gensym("Abbrechen"));
    tessel::app::translationSetActive(true);
    // The window is made with translation already on, and its buttons carry the translated texts
    // from then on.
    ModalEditorWindow &w = open(area_.getPosition() + juce::Point<int>(100, 80), false);
    settle();
    tessel::test::saveSnapshot(w, "editor");
    EXPECT_EQ(w.content().okButton().getButtonText(), "Gut");
    EXPECT_EQ(w.content().cancelButton().getButtonText(), "Abbrechen");
    // Posted, not run at once; the result is there only after settle.
    w.content().okButton().triggerClick();
    settle();
    EXPECT_EQ(*result_, 1);
    ModalEditorWindow &again = open(area_.getPosition() + juce::Point<int>(100, 80), false);
    again.content().cancelButton().triggerClick();
    settle();
    EXPECT_EQ(*result_, 0);
    tessel::app::translationSetActive(false);
    // Mapping each text to itself gives later tests the plain words again, even if they turn
    // translation on.
    tessel::app::translationStore(gensym("OK"), gensym("OK"));
    tessel::app::translationStore(gensym("Cancel"), gensym("Cancel"));
}
