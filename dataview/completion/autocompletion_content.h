// What the completion popup's window holds: its list above a description
// pane, which shows only while the popup lists arguments or attributes.
// The pane's text is markup laid out by the "layout" object when that
// class is at hand; links in it go to one receiver that takes them and
// does nothing further. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

class AutoCompletionContentComp : public juce::Component {
public:
    // The list is not owned: it belongs to the popup.
    explicit AutoCompletionContentComp(juce::Component &list);
    ~AutoCompletionContentComp() override;

    void showDescription(bool shown);
    bool descriptionShown() const { return shown_; }
    // Only while the description is shown; an empty text clears it.
    void setDescription(const juce::String &text);
    juce::String description() const { return pane_.text; }
    juce::Component &pane() { return pane_; }

    void resized() override;
    void paint(juce::Graphics &g) override;

    static constexpr int kPaneHeight = 60;

private:
    // The pane: the markup layout draws into it; without the layout class
    // it shows the text as it is.
    struct Pane : juce::Component {
        juce::String text;
        bool laidOut = false;
        void paint(juce::Graphics &g) override;
    };

    juce::Component &list_;
    Pane pane_;
    bool shown_ = false;
    t_hashtab *tags_ = nullptr;
};

// The receiver of the pane's link actions ("autocompletion_actant"),
// registered with its one instance on first use.
t_object *autocompletion_actant();

} // namespace tessel::dataview
