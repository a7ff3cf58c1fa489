// The name and password prompt: its component, its layout, and the two
// functions outside code reaches through their symbols. Results are cut to
// the callers' 512-byte buffers on a character boundary.
#include "kernel/toolkit_text.h"
#include "uikit/name_password_dialog.h"

#include <cstring>

#include "kernel/main_thread.h"
#include "tessel/uikit/dialog.h"
#include "uikit/native_dialog_window.h"

namespace tessel::uikit {

namespace {

// Asks for a name and a password on behalf of callers that pass plain character buffers. The entry
// function turns the buffers into local strings, builds the content on its stack, points it at
// those strings with setResults and runs it through jdialog_runmodal. While the prompt is open,
// edits and ticks go into the locals only. The buffers are written after a result of 1, so a
// cancelled prompt leaves them as they were. Both buffers must hold the full 512 bytes, whatever
// the length of the text in them.
constexpr size_t kBufferBytes = 512;
constexpr int kWidth = 430, kHeight = 220;
const juce::juce_wchar kBullet = 0x2022;

// The fields keep the toolkit's own plain look, not the program's: one for
// the whole run, gone when the toolkit shuts down.
juce::LookAndFeel &plainLook() {
    struct Plain : juce::LookAndFeel_V4, juce::DeletedAtShutdown {};
    static Plain *look = new Plain;
    return *look;
}

int textWidth(const juce::Label &l) { return l.getFont().getStringWidth(l.getText()); }

// At most limit - 1 bytes of UTF-8 and the terminating zero, never half a
// character.
void copyCut(const juce::String &text, char *buffer, size_t limit) {
    const char *utf8 = text.toRawUTF8();
    size_t n = std::strlen(utf8);
    // limit must be at least 1, as limit - 1 is unsigned and would wrap at 0.
    if (n > limit - 1) {
        // Continuation bytes have the top bits 10, so stepping back over them finds the start of
        // the character that does not fit. With a limit of 512 and a three-byte character at 510
        // to 512, n goes from 511 to 510: bytes 0 to 509 are copied and the zero lands at 510.
        n = limit - 1;
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, utf8, n);
    buffer[n] = '\0';
}

} // namespace

NameAndPasswordContentComponent::NameAndPasswordContentComponent(
    const juce::String &title, const juce::String &nameLabel, const juce::String &passwordLabel,
    const juce::String &name, const juce::String &password, const juce::String &rememberText,
    const juce::String &cancelText, const juce::String &connectText, bool remember)
    : title_({}, title), nameLabel_({}, nameLabel), passwordLabel_({}, passwordLabel), nameField_(juce::String()),
      passwordField_("password", kBullet), rememberBox_(rememberText), cancel_(cancelText), connect_(connectText) {
    for (juce::TextEditor *field : {&nameField_, &passwordField_}) {
        field->setLookAndFeel(&plainLook());
        field->addListener(this);
    }
    // The true asks for a change notice. textEditorTextChanged can take it at any time: before
    // setResults it has no target and drops the text, afterwards it writes the text already there.
    nameField_.setText(name, true);
    passwordField_.setText(password, true);
    rememberBox_.setToggleState(remember, juce::dontSendNotification);
    for (juce::Button *b : std::initializer_list<juce::Button *>{&rememberBox_, &cancel_, &connect_}) b->addListener(this);
    for (juce::Component *c : std::initializer_list<juce::Component *>{&title_, &nameLabel_, &passwordLabel_,
                                                                        &nameField_, &passwordField_, &cancel_,
                                                                        &connect_})
        addAndMakeVisible(c);
    // The box exists and is laid out in either case; without a caption it is just not added, so it
    // does not show.
    if (rememberText.isNotEmpty()) addAndMakeVisible(rememberBox_);
}

NameAndPasswordContentComponent::~NameAndPasswordContentComponent() {
    for (juce::TextEditor *field : {&nameField_, &passwordField_}) {
        field->removeListener(this);
        field->setLookAndFeel(nullptr);
    }
}

// The pointers are borrowed and must outlive the prompt's use. Each may be null, which drops that
// result.
void NameAndPasswordContentComponent::setResults(juce::String *name, juce::String *password, bool *remember) {
    name_ = name;
    password_ = password;
    remember_ = remember;
}

void NameAndPasswordContentComponent::resized() {
    const int w = getWidth();
    title_.setBounds(50, 24, w - 100, 46);
    // The labels are right-aligned by their text width: a 40-pixel text starts at 130 and ends
    // about 170, ten pixels before the fields. The extra 5 keeps the label from shortening its
    // text.
    nameLabel_.setBounds(170 - textWidth(nameLabel_), 75, textWidth(nameLabel_) + 5, 25);
    passwordLabel_.setBounds(170 - textWidth(passwordLabel_), 105, textWidth(passwordLabel_) + 5, 25);
    nameField_.setBounds(180, 75, 230, 25);
    passwordField_.setBounds(180, 105, 230, 25);
    rememberBox_.setBounds(108, 140, 300, 18);
    cancel_.setBounds(237, 180, 79, 23);
    connect_.setBounds(330, 180, 79, 23);
}

void NameAndPasswordContentComponent::textEditorTextChanged(juce::TextEditor &editor) {
    // The fields are told apart by the name given to passwordField_ in the constructor.
    juce::String *target = editor.getName() == "password" ? password_ : name_;
    if (target) *target = editor.getText();
}

void NameAndPasswordContentComponent::finish(int result) {
    // Works only inside a dialog window, such as the one jdialog_runmodal makes; elsewhere the
    // buttons and keys end nothing.
    if (auto *window = findParentComponentOfClass<juce::DialogWindow>()) window->exitModalState(result);
}

void NameAndPasswordContentComponent::buttonClicked(juce::Button *button) {
    if (button == &rememberBox_) {
        if (remember_) *remember_ = rememberBox_.getToggleState();
    } else if (button == &connect_) {
        finish(1);
    } else if (button == &cancel_) {
        finish(0);
    }
}

} // namespace tessel::uikit

long jdialog_getnamepasswordremember(char *name, char *password, long *remember) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name || !password) return 0;
    // The buffers' texts, read no further than the buffers.
    using tessel::uikit::kBufferBytes;
    const juce::String initialName = tessel::kernel::toolkitText(name, int(strnlen(name, kBufferBytes - 1)));
    const juce::String initialPassword =
        tessel::kernel::toolkitText(password, int(strnlen(password, kBufferBytes - 1)));
    // The pointer remember decides whether the box appears, and its value whether it starts
    // ticked.
    tessel::uikit::NameAndPasswordContentComponent content(
        "enter name and password", "Name:", "Password:", initialName, initialPassword,
        remember ? "Remember Me" : "", "Cancel", "Connect", remember && *remember != 0);
    content.setSize(tessel::uikit::kWidth, tessel::uikit::kHeight);
    // Started from the initial texts, so Connect without an edit gives back what the caller
    // passed.
    juce::String enteredName = initialName, enteredPassword = initialPassword;
    bool rememberIt = remember && *remember != 0;
    content.setResults(&enteredName, &enteredPassword, &rememberIt);
    // Cancel, the close button and a missing display all arrive here as 0.
    if (tessel::uikit::jdialog_runmodal(&content) != 1) return 0;
    tessel::uikit::copyCut(enteredName, name, tessel::uikit::kBufferBytes);
    tessel::uikit::copyCut(enteredPassword, password, tessel::uikit::kBufferBytes);
    if (remember) *remember = rememberIt ? 1 : 0;
    return 1;
}

long jdialog_getnamepassword(char *name, char *password) { return jdialog_getnamepasswordremember(name, password, nullptr); }
