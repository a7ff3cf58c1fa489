// The text of a box on the canvas: while the box is not edited it asks the
// box's text field object to paint itself; editing opens a toolkit text
// editor over the text area, keeps it in step with the text field's
// settings, sends every change to the box's object as "settext", and at
// the end hands the result back ("enter" or "entertext"). The mouse cursor
// hides while the user types.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/completion/autocompletion_component.h"
#include "uikit/zoomable_component.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class BoxComponent;
class TextfieldComponent;

class TextfieldTextEditor : public juce::TextEditor {
public:
    TextfieldTextEditor(BoxComponent &box, TextfieldComponent &field);
    bool keyPressed(const juce::KeyPress &key) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;

private:
    BoxComponent &box_;
    TextfieldComponent &field_;
};

class TextfieldComponent : public uikit::ZoomableComponent, private juce::TextEditor::Listener {
public:
    explicit TextfieldComponent(BoxComponent &owner);
    ~TextfieldComponent() override;

    BoxComponent &owner() const { return owner_; }
    t_object *textfield() const { return textfield_; }
    TextfieldTextEditor *editor() const { return editor_.get(); }
    bool editing() const { return editor_ != nullptr; }
    // The completion popup of the text being edited, when the box's object
    // offers completion.
    dataview::AutoCompletionComponent *completion() const { return completion_.get(); }

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

    void beginEditing(const juce::KeyPress *key);
    void endEditing();
    // Closes the editor without entering its text: the box is going, and
    // what was typed into it goes with it.
    void abandonEditing();
    void updateInterceptsMouse();
    // With an open editor: the text field's settings, margins, font,
    // colours and text, as the box's notifications ask.
    void refresh();
    void updateSettings();
    void updateMargins();
    void updateFont();
    void updateColours();
    void updateText(t_object *view);

    bool editWhenUnlocked = false;

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void startCompletion();
    void endCompletion();

    BoxComponent &owner_;
    t_object *textfield_;
    std::unique_ptr<TextfieldTextEditor> editor_;
    // Listens to the editor: made after it and gone before it.
    std::unique_ptr<dataview::AutoCompletionComponent> completion_;
    // The text the box was last given: the editor tells its changes late,
    // so the end of editing hands over one that has not been told yet.
    juce::String givenText_;
    bool textChanged_ = false;
    bool pressOpenedEditor_ = false;
};

// Hides the mouse cursor while the user types, until the mouse moves 4
// pixels or a button goes down. One instance for the program.
class MouseHider : private juce::MouseListener {
public:
    static MouseHider &instance();
    void hide();
    bool hidden() const { return hidden_; }
    ~MouseHider() override;

private:
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &) override { show(); }
    void mouseDrag(const juce::MouseEvent &) override { show(); }
    void show();
    bool hidden_ = false;
    juce::Point<int> at_;
};

} // namespace tessel::patcherview
