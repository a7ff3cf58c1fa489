// The message bar of a patcher window: a pending message of the patcher
// with the class of the object that reported it (a link to that object),
// an optional hyperlink button, a "Don't show again" choice bound to the
// message's identifier and a dismiss button. Clicks go to the listener.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/types.h"

namespace tessel::uikit {

class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    virtual void messageBarObjectLinkClicked() = 0;
    virtual void messageBarDismissed() = 0;
    virtual void messageBarButtonClicked(const juce::String &address) = 0;
};

class MessageBarComponent : public juce::Component {
public:
    static constexpr int kHeight = 30;

    MessageBarComponent();

    void setListener(MessageBarComponentListener *listener) { listener_ = listener; }
    // The message with its "Don't show again" choice for the identifier
    // (none: no choice offered).
    void setMessage(const juce::String &title, const juce::String &text, t_symbol *dontShowId);
    void setLink(const juce::String &text, const juce::String &address);
    // No message, no button.
    void clear();
    bool hasMessage() const { return text_.getText().isNotEmpty(); }
    juce::String title() const { return title_.getButtonText(); }
    juce::String text() const { return text_.getText(); }
    juce::String linkText() const { return link_.getButtonText(); }
    juce::String linkAddress() const { return address_; }

    juce::Button &titleButton() { return title_; }
    juce::Button &linkButton() { return link_; }
    juce::Button &dontShowButton() { return dontShow_; }
    juce::Button &dismissButton() { return dismiss_; }

    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void dismissed();

    MessageBarComponentListener *listener_ = nullptr;
    t_symbol *dontShowId_ = nullptr;
    juce::String address_;
    juce::TextButton title_, link_, dismiss_{"x"};
    juce::Label text_;
    juce::ToggleButton dontShow_{"Don't show again"};
};

} // namespace tessel::uikit
