// The message bar's controls. A message dismissed with "Don't show again"
// ticked stores its identifier in the simple preferences, where the frame
// looks before showing a message.
#include "uikit/message_bar_component.h"

#include "tessel/app/simpleprefs.h"
#include "tessel/object/dictionary.h"

namespace tessel::uikit {

MessageBarComponent::MessageBarComponent() {
    title_.onClick = [this] {
        if (listener_) listener_->messageBarObjectLinkClicked();
    };
    link_.onClick = [this] {
        if (listener_) listener_->messageBarButtonClicked(address_);
    };
    dismiss_.onClick = [this] { dismissed(); };
    text_.setJustificationType(juce::Justification::centredLeft);
    for (juce::Component *c : {static_cast<juce::Component *>(&title_), static_cast<juce::Component *>(&text_),
                               static_cast<juce::Component *>(&dismiss_)})
        addAndMakeVisible(c);
    addChildComponent(link_);
    addChildComponent(dontShow_);
    setSize(600, kHeight);
}

void MessageBarComponent::setMessage(const juce::String &title, const juce::String &text, t_symbol *dontShowId) {
    title_.setButtonText(title);
    text_.setText(text, juce::dontSendNotification);
    dontShowId_ = dontShowId;
    dontShow_.setToggleState(false, juce::dontSendNotification);
    dontShow_.setVisible(dontShowId != nullptr);
    resized();
}

void MessageBarComponent::setLink(const juce::String &text, const juce::String &address) {
    link_.setButtonText(text);
    address_ = address;
    link_.setVisible(text.isNotEmpty());
    resized();
}

void MessageBarComponent::clear() {
    setMessage({}, {}, nullptr);
    setLink({}, {});
}

void MessageBarComponent::dismissed() {
    if (dontShowId_ && dontShow_.getToggleState())
        if (t_dictionary *prefs = simpleprefs_dictionary()) {
            dictionary_deleteentry(prefs, dontShowId_);
            dictionary_appendlong(prefs, dontShowId_, 1);
        }
    if (listener_) listener_->messageBarDismissed();
}

void MessageBarComponent::paint(juce::Graphics &g) {
    g.fillAll(juce::Colour(0xfffff4c2));
    g.setColour(juce::Colour(0xffc8b060));
    g.drawHorizontalLine(getHeight() - 1, 0.0f, float(getWidth()));
}

void MessageBarComponent::resized() {
    juce::Rectangle<int> r = getLocalBounds().reduced(4, 4);
    dismiss_.setBounds(r.removeFromRight(24));
    if (dontShow_.isVisible()) dontShow_.setBounds(r.removeFromRight(130));
    if (link_.isVisible()) link_.setBounds(r.removeFromRight(juce::jmax(60, link_.getBestWidthForHeight(r.getHeight()))));
    title_.setBounds(r.removeFromLeft(title_.getButtonText().isEmpty() ? 0 : 90));
    text_.setBounds(r);
}

} // namespace tessel::uikit
