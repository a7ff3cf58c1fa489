// The small modal dialogs answered as a user would, by a test's canned
// answer given to the dialog on the screen: the text prompt (OK with a
// typed text, Escape, and suppressed dialogs that return at once), the
// global object's "testdialog" that posts its answer, and the name and
// password prompt reached through its symbol (texts kept, long names cut,
// the close button, no remember box without a flag).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "files/file_dialogs_internal.h"
#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/uikit/dialog.h"
#include "uikit/name_password_dialog.h"
#include "uikit/native_dialog_window.h"
#include "uikit_support.h"

namespace {

// Dialogs shown for the length of the scope (test programs suppress them).
class DialogsShown {
public:
    DialogsShown() : suppressed_(tessel::files::dialogSuppression()) { tessel::files::setDialogSuppression(0); }
    ~DialogsShown() { tessel::files::setDialogSuppression(suppressed_); }

private:
    t_atom_long suppressed_;
};

// Runs the answer once the dialog is up, on the message loop the dialog's
// modal loop turns; a guard closes whatever is still modal later on, so a
// dialog that was not answered never leaves the test waiting.
void answerWhenShown(std::function<void(juce::Component &)> answer) {
    // Each scheduled try holds the attempt; the attempt itself only looks
    // back at it, so nothing is left once the answer is given.
    auto tries = std::make_shared<int>(0);
    auto attempt = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = attempt;
    *attempt = [answer, tries, self] {
        juce::Component *modal = juce::Component::getCurrentlyModalComponent();
        if (modal && modal->isShowing()) {
            answer(*modal);
            return;
        }
        if (++*tries > 200) {
            if (modal) modal->exitModalState(-2);
            return;
        }
        if (auto again = self.lock()) juce::Timer::callAfterDelay(10, [again] { (*again)(); });
    };
    juce::Timer::callAfterDelay(20, [attempt] { (*attempt)(); });
}

template <typename T> T *childOf(juce::Component &c) {
    for (juce::Component *child : c.getChildren()) {
        if (auto *t = dynamic_cast<T *>(child)) return t;
        if (T *inner = childOf<T>(*child)) return inner;
    }
    return nullptr;
}

juce::Button *buttonNamed(juce::Component &c, const juce::String &text) {
    for (juce::Component *child : c.getChildren()) {
        if (auto *b = dynamic_cast<juce::Button *>(child); b && b->getButtonText() == text) return b;
        if (juce::Button *inner = buttonNamed(*child, text)) return inner;
    }
    return nullptr;
}

TEST(TextDialog, OkHandsOutTheTypedTextAndEscapeCancels) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    DialogsShown shown;
    answerWhenShown([](juce::Component &modal) {
        auto *alert = dynamic_cast<juce::AlertWindow *>(&modal);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getName(), "Name the thing");
        juce::TextEditor *field = alert->getTextEditor("dialtext");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getText(), "first");
        field->setText("typed here");
        tessel::test::saveSnapshot(modal, "prompt");
        juce::Button *ok = buttonNamed(modal, "OK");
        ASSERT_NE(ok, nullptr);
        ok->triggerClick();
    });
    char *text = nullptr;
    EXPECT_EQ(jdialog_showtext("Name the thing", "first", 0, &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "typed here");

    answerWhenShown([](juce::Component &modal) { modal.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); });
    EXPECT_EQ(jdialog_showtext("Name the thing", "second", 0, &text), 0);
    EXPECT_EQ(text, nullptr);
}

// Return pressed in the prompt, as the system delivers it to the window,
// answers OK: the field has the keys, not the Cancel button (which took
// Return for itself and cancelled).
TEST(TextDialog, ReturnPressedInThePromptAnswersOk) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    DialogsShown shown;
    answerWhenShown([](juce::Component &modal) {
        EXPECT_NE(dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent()), nullptr);
        modal.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    });
    char *text = nullptr;
    EXPECT_EQ(jdialog_showtext("Return", "kept as it was", 0, &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "kept as it was");
}

TEST(TextDialog, SuppressedDialogsReturnAtOnceAndLeaveTheTextAlone) {
    tessel::files::setDialogSuppression(1);
    char untouched[] = "untouched";
    char *text = untouched;
    EXPECT_EQ(jdialog_showtext("prompt", "text", 0, &text), 0);
    EXPECT_EQ(text, untouched);
}

TEST(TextDialog, TheGlobalObjectsTestdialogPostsTheAnswer) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    DialogsShown shown;
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    ASSERT_NE(app, nullptr);
    tessel::test::ConsoleCapture console;
    answerWhenShown([](juce::Component &modal) {
        if (auto *alert = dynamic_cast<juce::AlertWindow *>(&modal)) alert->getTextEditor("dialtext")->setText("reply");
        if (juce::Button *ok = buttonNamed(modal, "OK")) ok->triggerClick();
    });
    t_atom args[2];
    atom_setsym(args, gensym("Title"));
    atom_setsym(args + 1, gensym("initial"));
    object_method_typed(app, gensym("testdialog"), 2, args, nullptr);
    EXPECT_TRUE(console.contains("result is 1"));
    EXPECT_TRUE(console.contains("and text is reply"));
}

using NamePassword = long (*)(char *, char *, long *);

NamePassword namePasswordRemember() {
    return reinterpret_cast<NamePassword>(gensym("name+password+remember")->s_thing);
}

TEST(NamePasswordDialog, ConnectWithoutEditingGivesTheTextsBackAndALongNameIsCut) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    NamePassword ask = namePasswordRemember();
    ASSERT_NE(ask, nullptr) << "outside code finds it by the symbol's name";
    char name[512] = "someone", password[512] = "secret";
    long remember = 1;
    answerWhenShown([](juce::Component &modal) {
        auto *content = childOf<tessel::uikit::NameAndPasswordContentComponent>(modal);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->rememberBox().isShowing());
        EXPECT_TRUE(content->rememberBox().getToggleState());
        EXPECT_EQ(content->passwordField().getPasswordCharacter(), juce::juce_wchar(0x2022));
        tessel::test::saveSnapshot(modal, "name_password");
        content->connectButton().triggerClick();
    });
    EXPECT_EQ(ask(name, password, &remember), 1);
    EXPECT_STREQ(name, "someone");
    EXPECT_STREQ(password, "secret");
    EXPECT_EQ(remember, 1);

    const std::string longName(600, 'n');
    answerWhenShown([&longName](juce::Component &modal) {
        auto *content = childOf<tessel::uikit::NameAndPasswordContentComponent>(modal);
        ASSERT_NE(content, nullptr);
        content->nameField().setText(longName, true);
        content->rememberBox().triggerClick();
        content->nameField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    });
    EXPECT_EQ(ask(name, password, &remember), 1);
    EXPECT_EQ(std::strlen(name), 511u);
    tessel::test::runLoopFor(20);
    EXPECT_EQ(remember, 0) << "the box was unticked";
}

TEST(NamePasswordDialog, TheCloseButtonLeavesTheBuffersAndWithoutAFlagThereIsNoRememberBox) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    auto ask = reinterpret_cast<long (*)(char *, char *)>(gensym("name+password")->s_thing);
    ASSERT_NE(ask, nullptr);
    char name[512] = "kept", password[512] = "also kept";
    answerWhenShown([](juce::Component &modal) {
        auto *content = childOf<tessel::uikit::NameAndPasswordContentComponent>(modal);
        ASSERT_NE(content, nullptr);
        EXPECT_FALSE(content->rememberBox().isVisible()) << "no flag, no box";
        content->nameField().setText("changed", true);
        auto *window = dynamic_cast<tessel::uikit::NativeDialogWindow *>(&modal);
        ASSERT_NE(window, nullptr);
        window->closeButtonPressed();
    });
    EXPECT_EQ(ask(name, password), 0);
    EXPECT_STREQ(name, "kept");
    EXPECT_STREQ(password, "also kept");
}

} // namespace
