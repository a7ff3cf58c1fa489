// The name and password prompt that outside code asks for through the
// symbols "name+password" and "name+password+remember": a title, two
// labelled fields (the password shown as bullets), an optional "Remember
// Me" box, Cancel and Connect. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class NameAndPasswordContentComponent : public juce::Component,
                                        private juce::Button::Listener,
                                        private juce::TextEditor::Listener {
public:
    // An empty remember text leaves the box out. The component writes the
    // fields' texts and the box's state into the caller's name, password
    // and remember as they change.
    NameAndPasswordContentComponent(const juce::String &title, const juce::String &nameLabel,
                                    const juce::String &passwordLabel, const juce::String &name,
                                    const juce::String &password, const juce::String &rememberText,
                                    const juce::String &cancelText, const juce::String &connectText, bool remember);
    ~NameAndPasswordContentComponent() override;

    void setResults(juce::String *name, juce::String *password, bool *remember);

    juce::TextEditor &nameField() { return nameField_; }
    juce::TextEditor &passwordField() { return passwordField_; }
    juce::ToggleButton &rememberBox() { return rememberBox_; }
    juce::TextButton &cancelButton() { return cancel_; }
    juce::TextButton &connectButton() { return connect_; }

    void resized() override;

private:
    void buttonClicked(juce::Button *button) override;
    void textEditorTextChanged(juce::TextEditor &editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override { finish(1); }
    void textEditorEscapeKeyPressed(juce::TextEditor &) override { finish(0); }
    void finish(int result);

    juce::Label title_, nameLabel_, passwordLabel_;
    juce::TextEditor nameField_, passwordField_;
    juce::ToggleButton rememberBox_;
    juce::TextButton cancel_, connect_;
    juce::String *name_ = nullptr, *password_ = nullptr;
    bool *remember_ = nullptr;
};

} // namespace tessel::uikit
