// A one-line text field with curved corners, an optional magnifier icon and
// a round clear button (the toolbar's search field, the find bar, the
// favourites field), and the text editor inside it that takes the keyboard
// focus only when clicked. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessel::uikit {

// Passed over by focus traversal until it is clicked, and again once it
// loses the focus.
class UnfocusedTextEditor : public juce::TextEditor {
public:
    UnfocusedTextEditor();
    void mouseDown(const juce::MouseEvent &e) override;
    void focusLost(FocusChangeType cause) override;
};

// What users of the field may implement; the field calls nothing on it.
class ClearableTextEditorListener {
public:
    virtual ~ClearableTextEditorListener() = default;
    virtual void clearableTextEditorChanged() {}
};

class ClearableTextEditor : public juce::Component, private juce::TextEditor::Listener {
public:
    static constexpr int kIconSize = 12, kIconRoom = 18;
    static constexpr float kFontSize = 14.0f;

    explicit ClearableTextEditor(bool unfocused);
    ~ClearableTextEditor() override;

    void enableClearButton();
    void showSearchIcon(bool shown);
    void setListener(ClearableTextEditorListener *l) { listener_ = l; }
    ClearableTextEditorListener *listener() const { return listener_; }
    void setBackgroundColour(juce::Colour c);
    void setIconColour(juce::Colour c);
    juce::Colour backgroundColour() const { return background_; }
    juce::Colour iconColour() const { return icon_; }
    juce::TextEditor &editor() { return *editor_; }
    bool clearButtonShown() const { return clearEnabled_ && textPresent_; }
    bool searchIconShown() const { return searchIcon_; }

    juce::Rectangle<int> searchIconSquare() const { return {6, getHeight() / 2 - 6, kIconSize, kIconSize}; }
    juce::Rectangle<int> clearButtonSquare() const {
        return {getWidth() - kIconRoom, getHeight() / 2 - 6, kIconSize, kIconSize};
    }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void focusOfChildComponentChanged(FocusChangeType) override { repaint(); }

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override {}
    void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
    void textEditorFocusLost(juce::TextEditor &) override {}

    std::unique_ptr<juce::TextEditor> editor_;
    ClearableTextEditorListener *listener_ = nullptr;
    juce::Colour background_ = juce::Colours::white;
    juce::Colour icon_ = juce::Colours::transparentBlack;
    bool clearEnabled_ = false, textPresent_ = false, searchIcon_ = false, pressedInClear_ = false;
};

} // namespace tessel::uikit
