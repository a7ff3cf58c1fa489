// The yellow strip a patcher window shows above its canvas to tell the user
// something: an optional title (followed by a colon), the message, an
// optional hyperlink and an optional "Don't show again" check box, with a
// round close button at the right end. Its owner fills it per message and
// listens to it; a message whose identifier was dismissed for good (a
// non-zero number under it in the simple preferences) is not shown.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"
#include "uikit/check_box_toggle_button.h"
#include "uikit/tessel_hyperlink_button.h"

namespace tessel::uikit {

class MessageBarComponent;

class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    // A press on the bar outside the close button.
    virtual void messageBarClicked(MessageBarComponent &bar) = 0;
    // A release inside the close button after a press there.
    virtual void messageBarClosed(MessageBarComponent &bar) = 0;
    virtual void messageBarLinkClicked(MessageBarComponent &bar, juce::Button &button) = 0;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient, private juce::Button::Listener {
public:
    static constexpr int kHeight = 26;

    MessageBarComponent();
    ~MessageBarComponent() override;

    // Told from the last added to the first.
    void addListener(MessageBarComponentListener *listener);
    void removeListener(MessageBarComponentListener *listener);

    // The message with its title, link and "Don't show again" check box for
    // the identifier (an empty check-box text gives "Don't show again",
    // translated). 1 when the bar is to be hidden (no message, or the
    // identifier dismissed for good), else 0.
    int setMessage(const juce::String &title, const juce::String &message, const juce::String &linkText,
                   const juce::String &linkTarget, t_symbol *messageId, const juce::String &checkBoxText);
    void setLink(const juce::String &linkText, const juce::String &linkTarget);
    void setDontShowAgain(t_symbol *messageId, const juce::String &checkBoxText);
    // Deletes the link and its button.
    void hideBar();

    const juce::String &title() const { return title_; }
    const juce::String &message() const { return message_; }
    t_symbol *messageId() const { return messageId_; }
    TesselHyperlinkButton *linkButton() const { return linkButton_.get(); }
    juce::String linkText() const { return linkButton_ ? linkButton_->getButtonText() : juce::String(); }
    juce::String linkAddress() const { return linkButton_ ? linkButton_->address() : juce::String(); }
    CheckBoxToggleButton *dontShowAgainButton() const { return dontShowAgainButton_.get(); }
    const juce::Font &font() const { return font_; }

    juce::String getTooltip() override { return {}; }
    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    void buttonClicked(juce::Button *button) override;
    int width(const juce::String &text) const;
    int titlePart() const;
    int messageArea() const;
    bool inCloseSquare(juce::Point<int> p) const;
    template <typename Call> void tellListeners(Call call);

    juce::Array<MessageBarComponentListener *> listeners_;
    juce::String title_, message_;
    juce::Font font_;
    bool closePressed_ = false, closeHighlighted_ = false;
    std::unique_ptr<TesselHyperlinkButton> linkButton_; // with the link's address
    std::unique_ptr<CheckBoxToggleButton> dontShowAgainButton_;
    t_symbol *messageId_ = nullptr;
};

} // namespace tessel::uikit
