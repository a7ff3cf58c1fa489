// The modal text editor window: its placement by the owner component, the
// editor with its OK and Cancel buttons and caption, and the keys and drags
// that end or move it. The buttons are told apart by their names, which
// are the same translated texts as their captions, so a translated
// interface still matches them.
#include "uikit/modal_editor_window.h"

#include "kernel/main_thread.h"
#include "uikit/interface_strings.h"
#include "uikit/look_and_feel.h"

namespace tessel::uikit {

namespace {

// Lets the user edit a text and reports through the modal result how the editing ended. The
// window's constructor builds the content and places the window; from then on the content drives
// it through a reference, moving it on drags and ending its modal state. Return and Escape in the
// editor click the buttons, so keys and mouse share buttonClicked as the one way out. The text is
// not sent anywhere: it stays in the editor until getText fetches it, which has to happen before
// the window is deleted.
constexpr int kOk = 1, kCancel = 0;

juce::Rectangle<int> workAreaAt(juce::Point<int> p) {
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(p))
        return d->userArea;
    // With no display to ask, a rectangle from -1048576 to 1048576 on both axes takes its place,
    // so the edge tests in the window's constructor leave ordinary positions alone.
    return {-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
}

} // namespace

// ---- the content ----

ModalEditorComponent::ModalEditorComponent(ModalEditorWindow &window, const juce::String &text,
                                           const juce::String &caption, bool returnConfirms)
    : window_(window) {
    editor_.setFont(interfaceFont(13.0f, juce::Font::plain));
    editor_.setMultiLine(true, true);
    // The editor reports Return to its listener only when the key does not start a new line, so
    // this flag also decides whether textEditorReturnKeyPressed is reached.
    editor_.setReturnKeyStartsNewLine(!returnConfirms);
    editor_.setText(text, false);
    editor_.setIndents(1, 1);
    editor_.setBorder(juce::BorderSize<int>(1));
    editor_.setScrollbarsShown(true);
    editor_.addListener(this);
    for (juce::TextButton *b : {&ok_, &cancel_}) {
        const juce::String name = string_fromsymbol_tr(b == &ok_ ? "OK" : "Cancel");
        b->setButtonText(name);
        // buttonClicked compares this name, so it must stay the same translated text as there.
        b->setName(name);
        b->addListener(this);
    }
    caption_.setText(caption, juce::dontSendNotification);
    caption_.setColour(juce::Label::textColourId, interfaceColours("toolbar_enabled_off").first);
    for (juce::Component *c : std::initializer_list<juce::Component *>{&editor_, &ok_, &cancel_, &caption_})
        addAndMakeVisible(c);
}

ModalEditorComponent::~ModalEditorComponent() {
    editor_.removeListener(this);
    ok_.removeListener(this);
    cancel_.removeListener(this);
}

void ModalEditorComponent::resized() {
    const int w = getWidth(), h = getHeight();
    editor_.setBounds(21, 44, w - 43, h - 91);
    ok_.setBounds(w - 74, h - 36, 51, 18);
    cancel_.setBounds(w - 133, h - 36, 51, 18);
    const int captionWidth = caption_.getFont().getStringWidth(caption_.getText()) + 7;
    caption_.setBounds(21, 17, captionWidth, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g) { g.fillAll(interfaceColours("projectwindow_background").first); }

// The start is kept and the whole distance added on each drag, so no rounding or lost event builds
// up: from (100, 100), a pointer going from (150, 110) to (170, 105) puts the window at (120, 95).
void ModalEditorComponent::mouseDown(const juce::MouseEvent &) { windowAtMouseDown_ = window_.getPosition(); }

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e) {
    // On the screen: the component moves with the window under the pointer.
    window_.setTopLeftPosition(windowAtMouseDown_ + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
}

void ModalEditorComponent::buttonClicked(juce::Button *button) {
    if (button->getName() == string_fromsymbol_tr("OK")) window_.exitModalState(kOk);
    else if (button->getName() == string_fromsymbol_tr("Cancel")) window_.exitModalState(kCancel);
}

void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &) { ok_.triggerClick(); }

void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { cancel_.triggerClick(); }

// ---- the window ----

ModalEditorWindow::ModalEditorWindow(juce::Component *owner, const juce::String &text, const juce::String &caption,
                                     bool returnConfirms)
    : juce::ResizableWindow({}, juce::Colours::white, true), juce::ComponentMovementWatcher(owner), owner_(owner) {
    TESSEL_ASSERT_MAIN_THREAD();
    setWantsKeyboardFocus(false);
    setResizable(true, true);
    // The window owns and deletes the content; false keeps the content's size from setting the
    // window's.
    setContentOwned(new ModalEditorComponent(*this, text, caption, returnConfirms), false);
    const juce::Point<int> p = owner ? owner->getScreenPosition() : juce::Point<int>();
    const juce::Rectangle<int> m = workAreaAt(p);
    int x = p.x + kOffset, y = p.y + kOffset;
    // Example: an owner at (1700, 900) in a work area of 1920 by 1040 asks for (1725, 925); 1725 +
    // 418 and 925 + 260 both pass the edges, so the window opens at (1502, 780).
    if (x + kWidth > m.getRight()) x = m.getRight() - kWidth;
    if (y + kHeight > m.getBottom()) y = m.getBottom() - kHeight;
    setBounds(x, y, kWidth, kHeight);
}

// Deletes the content, which holds a reference to this window, while the window is still whole.
ModalEditorWindow::~ModalEditorWindow() { clearContentComponent(); }

ModalEditorComponent &ModalEditorWindow::content() {
    return *static_cast<ModalEditorComponent *>(getContentComponent());
}

juce::String ModalEditorWindow::getText() { return content().editor().getText(); }

void ModalEditorWindow::paint(juce::Graphics &g) {
    juce::ResizableWindow::paint(g);
    g.fillAll(interfaceColours("projectwindow_background").first);
}

void ModalEditorWindow::componentMovedOrResized(bool wasMoved, bool) {
    // A mere resize of the owner changes nothing here, and owner_ turns null by itself when the
    // owner is deleted.
    if (!wasMoved || !owner_) return;
    setTopLeftPosition(owner_->getScreenPosition() + juce::Point<int>(kOffset, kOffset));
    toFront(true);
}

} // namespace tessel::uikit
