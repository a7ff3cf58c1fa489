// A small modal window for editing a multi-line text, confirmed with OK and
// dropped with Cancel. It opens 25 pixels right of and below a component of
// the calling window, inside the monitor's work area, and stays there when
// that window moves. The caller runs its modal loop (1 after OK, 0 after
// Cancel), reads the text and deletes the window. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class ModalEditorWindow;

class ModalEditorComponent : public juce::Component, private juce::Button::Listener, private juce::TextEditor::Listener {
public:
    ModalEditorComponent(ModalEditorWindow &window, const juce::String &text, const juce::String &caption,
                         bool returnConfirms);
    ~ModalEditorComponent() override;

    juce::TextEditor &editor() { return editor_; }
    juce::TextButton &okButton() { return ok_; }
    juce::TextButton &cancelButton() { return cancel_; }

    void resized() override;
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;

private:
    void buttonClicked(juce::Button *button) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;

    ModalEditorWindow &window_;
    juce::TextEditor editor_;
    juce::TextButton ok_, cancel_;
    juce::Label caption_;
    juce::Point<int> windowAtMouseDown_;
};

class ModalEditorWindow : public juce::ResizableWindow, private juce::ComponentMovementWatcher {
public:
    static constexpr int kWidth = 418, kHeight = 260;
    // Offset from the owner component's top-left on the screen.
    static constexpr int kOffset = 25;

    // With returnConfirms, Return means OK; otherwise it starts a new line.
    ModalEditorWindow(juce::Component *owner, const juce::String &text, const juce::String &caption,
                      bool returnConfirms);
    ~ModalEditorWindow() override;

    juce::String getText();
    ModalEditorComponent &content();

    void paint(juce::Graphics &g) override;

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}

    juce::Component::SafePointer<juce::Component> owner_;
};

} // namespace tessel::uikit
