// The message bar's layout, painting, close button and check box. Widths
// are the bar font's; the title part (the title and its colon) is measured
// even without a title, so a message always starts at the same place.
#include "uikit/message_bar_component.h"

#include <cmath>

#include "kernel/main_thread.h"
#include "tessel/app/simpleprefs.h"
#include "tessel/object/dictionary.h"
#include "uikit/interface_strings.h"
#include "uikit/look_and_feel.h"

namespace tessel::uikit {

namespace {

// Shows a one-line notice and passes the user's clicks on to its listeners. setMessage stores the
// texts first, decides from the stored preference whether the notice is wanted, then builds or
// drops the check box and the link. Their places come from the same measured text widths that
// paint uses, so a change on one side needs the other. A press in the close area arms a flag that
// mouseDrag and mouseUp follow, and a tick in the check box is written where the next setMessage
// looks.
constexpr float kFontHeight = 14.0f;
constexpr int kTextLeft = 10;
constexpr int kMessageGap = 16;   // after the title part
constexpr int kLinkGap = 30;      // after the message area
constexpr int kRightRoom = 36;    // the close button's end of the bar
constexpr int kCloseSize = 12;
constexpr int kCheckBoxGap = 12;  // between the check box and the close button
const juce::Colour kGradientTop = juce::Colour::fromRGB(255, 242, 182);
const juce::Colour kGradientBottom = juce::Colour::fromRGB(250, 231, 147);
const juce::Colour kBottomLine = juce::Colour::fromRGB(182, 186, 192);
const juce::Colour kGrey(0xff808080);

} // namespace

MessageBarComponent::MessageBarComponent() : font_(interfaceFont(kFontHeight, juce::Font::plain)) {
    setSize(0, kHeight);
}

MessageBarComponent::~MessageBarComponent() = default;

// Listeners are not owned, and duplicates are not filtered: one added twice is told twice, and
// removal takes off both entries.
void MessageBarComponent::addListener(MessageBarComponentListener *listener) { listeners_.add(listener); }

void MessageBarComponent::removeListener(MessageBarComponentListener *listener) { listeners_.removeAllInstancesOf(listener); }

// A listener may take itself or others off while it is told.
template <typename Call> void MessageBarComponent::tellListeners(Call call) {
    // A listener may delete the bar, so the list is not touched again once self has gone null. The
    // second range check covers a list that shrank: with three listeners, if the first call
    // removes two, index 1 is skipped and index 0 is still told.
    juce::Component::SafePointer<MessageBarComponent> self(this);
    for (int i = listeners_.size(); --i >= 0;) {
        if (i >= listeners_.size()) continue;
        call(*listeners_.getUnchecked(i));
        if (!self) return;
    }
}

int MessageBarComponent::width(const juce::String &text) const {
    return int(std::ceil(font_.getStringWidthFloat(text)));
}

int MessageBarComponent::titlePart() const { return width(title_) + width(":"); }

int MessageBarComponent::messageArea() const {
    // With a title part of 50 and a message of 200, a 600-pixel bar gives min(564, 250) = 250. The
    // link then starts at 280, 14 pixels after the message, which is drawn from 66 to 266. A
    // 200-pixel bar caps the area at 164.
    return std::min(getWidth() - kRightRoom, width(message_) + (title_.isNotEmpty() ? titlePart() : 0));
}

int MessageBarComponent::setMessage(const juce::String &title, const juce::String &message,
                                    const juce::String &linkText, const juce::String &linkTarget, t_symbol *messageId,
                                    const juce::String &checkBoxText) {
    TESSEL_ASSERT_MAIN_THREAD();
    title_ = title;
    message_ = message;
    bool dismissed = false;
    // Without an identifier there is nothing to look up, so the message cannot count as dismissed;
    // a missing entry or a stored 0 shows it too.
    if (messageId)
        if (t_dictionary *prefs = simpleprefs_dictionary()) {
            t_atom_long stored = 0;
            dismissed = dictionary_getlong(prefs, messageId, &stored) == KERNEL_ERR_NONE && stored != 0;
        }
    int result = 0;
    if (message.isEmpty() || dismissed) {
        // Only the link and the check box go here; hiding the bar itself is left to the caller,
        // told by the 1.
        hideBar();
        messageId_ = nullptr;
        dontShowAgainButton_.reset();
        result = 1;
    } else {
        setDontShowAgain(messageId, checkBoxText);
        // A message without a link shows none: the last one's would lead
        // elsewhere.
        if (linkText.isNotEmpty() || linkTarget.isNotEmpty()) setLink(linkText, linkTarget);
        else hideBar();
    }
    repaint();
    return result;
}

void MessageBarComponent::setLink(const juce::String &linkText, const juce::String &linkTarget) {
    hideBar();
    linkButton_ = std::make_unique<TesselHyperlinkButton>(linkText, linkTarget);
    addAndMakeVisible(*linkButton_);
    // messageArea reads title_ and message_, so both must be set before. resized repeats this
    // formula; the two have to stay alike.
    linkButton_->setBounds(messageArea() + kLinkGap, 0, width(linkText) + 3, getHeight());
    linkButton_->setFont(font_.withStyle(juce::Font::underlined), false, juce::Justification::horizontallyCentred);
    linkButton_->addListener(this);
}

void MessageBarComponent::setDontShowAgain(t_symbol *messageId, const juce::String &checkBoxText) {
    messageId_ = messageId;
    // No identifier means no key to store the choice under, so the box goes.
    if (!messageId) {
        dontShowAgainButton_.reset();
        return;
    }
    if (dontShowAgainButton_) return;
    dontShowAgainButton_ = std::make_unique<CheckBoxToggleButton>(
        checkBoxText.isNotEmpty() ? checkBoxText : string_fromsymbol_tr("Don't show again"));
    addAndMakeVisible(*dontShowAgainButton_);
    dontShowAgainButton_->setFont(font_);
    dontShowAgainButton_->setColour(juce::ToggleButton::textColourId, kGrey);
    dontShowAgainButton_->addListener(this);
    // Adding a child does not resize the bar, so this direct call gives the new box its place and
    // visibility.
    resized();
}

void MessageBarComponent::hideBar() { linkButton_.reset(); }

void MessageBarComponent::resized() {
    const int w = getWidth(), h = getHeight();
    if (linkButton_) linkButton_->setBounds(messageArea() + kLinkGap, 0, width(linkButton_->getButtonText()) + 3, h);
    if (dontShowAgainButton_) {
        // The tick's room is the font height plus 7: at a height of 14, a 100-pixel caption gives
        // k = 121. In a bar of 600 by 26 the close button starts at 600 - 19 = 581, so the box
        // spans 448 to 569.
        const int k = width(dontShowAgainButton_->getButtonText()) + int(font_.getHeight() - 1.0f + 8.0f);
        const int x = w - (h / 2 - 6 + kCloseSize) + (closeHighlighted_ ? 1 : 0);
        dontShowAgainButton_->setBounds(x - kCheckBoxGap - k, 0, k, h);
        // Hidden when it would crowd the message: a title part of 50, a message of 200 and k = 121
        // need a bar wider than 419.
        dontShowAgainButton_->setVisible(w > titlePart() + width(message_) + kCheckBoxGap + k + kRightRoom);
    }
}

void MessageBarComponent::paint(juce::Graphics &g) {
    const int w = getWidth(), h = getHeight();
    g.setGradientFill(juce::ColourGradient(kGradientTop, 0.0f, 0.0f, kGradientBottom, 0.0f, float(h), false));
    g.fillAll();
    g.setColour(juce::Colours::black);
    if (title_.isNotEmpty()) {
        g.setFont(font_.withStyle(juce::Font::underlined));
        g.drawText(title_, kTextLeft, 0, w - h, h, juce::Justification::centredLeft, true);
        g.setFont(font_);
        // Drawn apart from the title so that the underline stops before the colon.
        g.drawText(":", kTextLeft + width(title_), 0, 100, h, juce::Justification::centredLeft, false);
    }
    g.setFont(font_);
    const int part = titlePart();
    // The text's room ends at w - 22, three pixels short of the close button in a bar 26 high; a
    // longer message ends in an ellipsis.
    g.drawText(message_, part + kMessageGap, 0, w - part - 38, h, juce::Justification::centredLeft, true);
    const int bump = closeHighlighted_ ? 1 : 0;
    const int y0 = h / 2 - 6 + bump, x0 = w - (h / 2 - 6 + kCloseSize) + bump;
    g.setColour(kGrey);
    g.fillEllipse(float(x0), float(y0), float(kCloseSize), float(kCloseSize));
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.drawLine(float(x0 + 3), float(y0 + 3), float(x0 + 9), float(y0 + 9), 1.5f);
    g.drawLine(float(x0 + 3), float(y0 + 9), float(x0 + 9), float(y0 + 3), 1.5f);
    g.setColour(kBottomLine);
    g.drawHorizontalLine(h - 1, 0.0f, float(w));
}

bool MessageBarComponent::inCloseSquare(juce::Point<int> p) const {
    // A square as high as the bar, larger than the drawn circle. Both axes are tested because a
    // drag can report points outside the bar.
    const int w = getWidth(), h = getHeight();
    return p.x >= w - h && p.x < w && p.y >= 0 && p.y < h;
}

void MessageBarComponent::mouseDown(const juce::MouseEvent &e) {
    if (e.x >= getWidth() - getHeight()) {
        closePressed_ = closeHighlighted_ = true;
        repaint();
        return;
    }
    tellListeners([this](MessageBarComponentListener &l) { l.messageBarClicked(*this); });
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e) {
    if (!closePressed_) return;
    const bool in = inCloseSquare(e.getPosition());
    if (in == closeHighlighted_) return;
    closeHighlighted_ = in;
    repaint();
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &) {
    if (!closePressed_) return;
    // The state is copied and reset before the listeners hear of it, since one of them may delete
    // the bar.
    const bool close = closeHighlighted_;
    closePressed_ = closeHighlighted_ = false;
    repaint();
    if (close) tellListeners([this](MessageBarComponentListener &l) { l.messageBarClosed(*this); });
}

void MessageBarComponent::buttonClicked(juce::Button *button) {
    if (button == dontShowAgainButton_.get()) {
        if (!messageId_) return;
        if (t_dictionary *prefs = simpleprefs_dictionary()) {
            // Removed first so that one entry stays under the identifier. An unticked box stores
            // 0, which setMessage reads as not dismissed.
            dictionary_deleteentry(prefs, messageId_);
            dictionary_appendlong(prefs, messageId_, button->getToggleState() ? 1 : 0);
        }
    } else if (button == linkButton_.get()) {
        tellListeners([this, button](MessageBarComponentListener &l) { l.messageBarLinkClicked(*this, *button); });
    }
}

} // namespace tessel::uikit
