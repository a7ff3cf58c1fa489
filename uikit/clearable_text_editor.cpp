// The clearable text field: its outline follows the inner editor's focus,
// and a release inside the clear button (where the press began) empties
// the text with a change notification, so that the field's listeners hear
// of it as of any edit.
#include "uikit/clearable_text_editor.h"

#include <cmath>

#include "graphics/look_and_feel.h"

namespace tessel::uikit {

namespace {

juce::Colour namedColour(const char *name) { return graphics::interfaceColours(name).first; }

} // namespace

// Refuses the focus from the start, so tabbing through the window passes the field by; mouseDown
// lifts this and focusLost puts it back.
UnfocusedTextEditor::UnfocusedTextEditor() { setWantsKeyboardFocus(false); }

void UnfocusedTextEditor::mouseDown(const juce::MouseEvent &e) {
    if (!hasKeyboardFocus(true)) {
        // grabKeyboardFocus does not give the focus to a component that does not want it, so the
        // flag has to be raised first. The base class handles the press last, when the focus has
        // already been asked for.
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
    juce::TextEditor::mouseDown(e);
}

void UnfocusedTextEditor::focusLost(FocusChangeType cause) {
    setWantsKeyboardFocus(false);
    juce::TextEditor::focusLost(cause);
}

ClearableTextEditor::ClearableTextEditor(bool unfocused) {
    if (unfocused)
        editor_ = std::make_unique<UnfocusedTextEditor>();
    else
        editor_ = std::make_unique<juce::TextEditor>();
    // The inner editor paints no background or outline of its own, so the rounded body and the
    // focus ring drawn by paint show through.
    editor_->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor_->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor_->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor_->setColour(juce::TextEditor::highlightColourId, namedColour("standardappletexthilite"));
    editor_->addListener(this);
    editor_->setIndents(5, 3);
    editor_->setFont(interfaceFont(kFontSize, juce::Font::plain));
    addAndMakeVisible(*editor_);
}

ClearableTextEditor::~ClearableTextEditor() { editor_->removeListener(this); }

void ClearableTextEditor::enableClearButton() {
    clearEnabled_ = true;
    // textEditorTextChanged ignores edits while the button is disabled, so textPresent_ may be out
    // of date here and is read afresh.
    textPresent_ = editor_->getText().isNotEmpty();
    resized();
    repaint();
}

void ClearableTextEditor::showSearchIcon(bool shown) {
    searchIcon_ = shown;
    resized();
    repaint();
}

void ClearableTextEditor::setBackgroundColour(juce::Colour c) {
    background_ = c;
    repaint();
}

void ClearableTextEditor::setIconColour(juce::Colour c) {
    icon_ = c;
    repaint();
}

// Keeps the editor off the icon strips, so that a press on the clear button reaches this component
// and not the editor. With both icons, a field 200 wide gives the editor x from 18 to 182, and the
// button's square begins at 182.
void ClearableTextEditor::resized() {
    juce::Rectangle<int> area = getLocalBounds();
    if (searchIcon_) area.removeFromLeft(kIconRoom);
    if (clearEnabled_) area.removeFromRight(kIconRoom);
    editor_->setBounds(area);
}

void ClearableTextEditor::paint(juce::Graphics &g) {
    const int w = getWidth(), h = getHeight();
    // Two fifths of the shorter side, rounded: 200 by 24 gives min(10, 80) = 10, half the
    // outline's height of 20.
    const float r = float(std::min(int(std::lround(h * 0.4)), int(std::lround(w * 0.4))));
    const juce::Rectangle<float> outline(2.0f, 2.0f, float(w - 4), float(h - 4));
    g.setColour(background_);
    g.fillRoundedRectangle(outline, r);
    if (editor_->hasKeyboardFocus(false)) {
        g.setColour(namedColour("standardappletexthilite"));
        g.drawRoundedRectangle(outline, r, 2.5f);
    }
    if (searchIcon_) {
        const juce::Rectangle<int> s = searchIconSquare();
        const float x = float(s.getX()), y = float(s.getY());
        g.setColour(icon_);
        g.drawEllipse(x + 1, y + 1, 8, 8, 2.0f);
        g.drawLine(x + 8, y + 8, x + 12, y + 12, 2.0f);
    }
    if (clearButtonShown()) {
        const juce::Rectangle<int> s = clearButtonSquare();
        juce::Colour fill = namedColour("patcher_io_connected_outside");
        if (pressedInClear_) fill = fill.darker(0.4f);
        g.setColour(fill);
        g.fillEllipse(s.toFloat());
        const float cx = float(s.getX() + s.getWidth() / 2), cy = float(s.getY() + s.getHeight() / 2);
        g.setColour(juce::Colours::white);
        g.drawLine(cx - 3, cy - 3, cx + 3, cy + 3, 1.0f);
        g.drawLine(cx - 3, cy + 3, cx + 3, cy - 3, 1.0f);
    }
}

// Only a change between empty and non-empty text shows or hides the button, so other edits cost no
// repaint of the field.
void ClearableTextEditor::textEditorTextChanged(juce::TextEditor &) {
    if (!clearEnabled_) return;
    const bool present = editor_->getText().isNotEmpty();
    if (present == textPresent_) return;
    textPresent_ = present;
    repaint();
}

void ClearableTextEditor::mouseDown(const juce::MouseEvent &e) {
    pressedInClear_ = clearButtonShown() && clearButtonSquare().contains(e.getPosition());
    if (pressedInClear_) repaint();
}

// The press is forgotten wherever the release falls, so sliding off the button before letting go
// cancels the clearing.
void ClearableTextEditor::mouseUp(const juce::MouseEvent &e) {
    const bool clear = pressedInClear_ && clearButtonSquare().contains(e.getPosition());
    pressedInClear_ = false;
    repaint();
    // The notification also reaches textEditorTextChanged, which lowers textPresent_ and so hides
    // the button; a silent change would leave it showing beside an empty field.
    if (clear) editor_->setText({}, true);
}

} // namespace tessel::uikit
