// The find bar of a patcher window: a text field, option buttons that make
// up the search's flags word, previous / next / select-all buttons, two
// result labels (the second one clickable) and a done button. Every action
// is a message to the target object: "findtextchanged", "findprevclicked",
// "findnextclicked", "findselectallclicked", "findreturnkeypressed",
// "findresults1clicked", "findresults2clicked" (two double pointers: the
// screen point) and "finddoneclicked". Options a narrow bar has no room for
// are offered in a menu at the end of those shown. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::uikit {

class FindComponent : public juce::Component, private juce::TextEditor::Listener {
public:
    // The option buttons' bits of the flags word.
    static constexpr t_atom_long kByClass = 0x1, kByText = 0x2, kByName = 0x4, kCaseSensitive = 0x10000,
                                 kWholeWord = 0x20000;
    static constexpr int kHeight = 28;
    static constexpr int kMoreWidth = 26; // the "..." button of the options with no room
    static constexpr int kDoneWidth = 48, kStepWidth = 26, kSelectAllWidth = 34;
    static constexpr int kFieldLeast = 100, kFieldMost = 250;
    // The search field's width on a bar that wide with buttons that wide:
    // a third of what the buttons and 40 pixels leave, within 100 ... 250.
    static int searchFieldWidth(int barWidth, int done, int previous, int next, int selectAll);

    FindComponent();
    ~FindComponent() override;

    void setTarget(t_object *target) { target_ = target; }
    t_object *target() const { return target_; }

    juce::String getText() const { return field_.getText(); }
    void setText(const juce::String &text); // without a "findtextchanged"
    t_atom_long flags() const;
    void setFlags(t_atom_long flags);

    void setResultText(int label, const juce::String &text); // label 1 or 2
    juce::String resultText(int label) const;
    void setSteppingEnabled(bool on);
    bool steppingEnabled() const { return next_.isEnabled(); }
    // Whether the select-all button is offered.
    void setSelectAllEnabled(bool on);
    // Whether the option buttons are offered (a plain text search has none).
    void setOptionsShown(bool on);
    void setShown(bool shown) { shown_ = shown; }
    bool isShown() const { return shown_; }
    void focusText();

    juce::TextEditor &textField() { return field_; }
    // By its text: an option, "<", ">", "All", "Done", or "..." (the menu of
    // the options a narrow bar has no room to show).
    juce::Button &button(const char *name);
    // The options the bar has no room for, ticked as they are set; item
    // number = option's place + 1 (Class, Text, Name, Aa, Whole).
    juce::PopupMenu hiddenOptionsMenu();
    // Turns that option over, as a click on it would.
    void toggleOption(int place);

    void resized() override;
    void paint(juce::Graphics &g) override;

private:
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void send(const char *message);
    void showHiddenOptions();
    std::array<juce::ToggleButton *, 5> options();

    t_object *target_ = nullptr;
    bool shown_ = false, settingText_ = false, optionsShown_ = true;
    juce::TextEditor field_;
    juce::ToggleButton byClass_{"Class"}, byText_{"Text"}, byName_{"Name"}, caseSensitive_{"Aa"}, whole_{"Whole"};
    juce::TextButton previous_{"<"}, next_{">"}, selectAll_{"All"}, done_{"Done"}, more_{"..."};
    juce::Label result1_, result2_;
    class ClickableLabel;
    std::unique_ptr<juce::MouseListener> result2Listener_;
};

} // namespace tessel::uikit
