// The information button: put on the desktop 200 ms after it is made, the
// letter "i" on a circle in the cell's colours, and a bubble with the
// cell's clue while the pointer is over it.
#include "dataview/ui/info_button.h"

#include "dataview/model/client_protocol.h"
#include "dataview/ui/dataview_component.h"
#include "graphics/font.h"
#include "graphics/look_and_feel.h"
#include "kernel/toolkit_text.h"
#include "uikit/bubble_message_component.h"

namespace tessel::dataview {

namespace {

constexpr float kLetterSize = 11.5f;
constexpr float kOverDarkening = 0.3f;
constexpr float kOutlineDarkening = 0.15f;

} // namespace

InfoButtonComponent::InfoButtonComponent(DataViewComponent &owner, juce::Colour letter, juce::Colour circle,
                                         t_jdataview_section *section, int position, int columnId)
    : owner_(owner), letter_(letter), circle_(circle), section_(section), position_(position), columnId_(columnId) {
    setOpaque(false);
    // The button is made hidden, and nothing reaches the desktop until the first tick of this
    // timer, so a button deleted within 200 ms never appears.
    startTimer(kFirstShowMs);
}

// The bubble is a desktop window of its own and not a child of the button, so deleting the button
// would otherwise leave it on the screen.
InfoButtonComponent::~InfoButtonComponent() { dropBubble(); }

void InfoButtonComponent::timerCallback() {
    // The timer is not stopped after the first tick, so later ticks must leave here once the
    // button has its window.
    if (isOnDesktop()) return;
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
}

void InfoButtonComponent::paint(juce::Graphics &g) {
    g.setColour(over_ ? circle_.darker(kOverDarkening) : circle_);
    g.fillEllipse(getLocalBounds().toFloat());
    juce::Font f = graphics::toolkitFont("Lato Heavy Italic", kLetterSize, juce::Font::bold | juce::Font::italic);
    g.setFont(f);
    g.setColour(letter_);
    g.drawText("i", 0, 1, getWidth(), getHeight() - 1, juce::Justification::centred, false);
}

void InfoButtonComponent::mouseEnter(const juce::MouseEvent &) {
    over_ = true;
    t_jcolumn *c = owner_.columnOf(columnId_);
    char title[256], text[2048];
    // The column can be gone by now, and a null one must not reach the clue call. An empty clue
    // makes no bubble, though the circle still darkens. The title is fetched but not shown.
    if (c && cellClueText(owner_.dataView(), c, owner_.rowIdAt(section_, position_), title, text) && text[0]) {
        auto *bubble = new uikit::MyBubbleMessageComponent();
        const juce::Colour background = graphics::interfaceColours("assistance_background").first;
        bubble->setTextColour(graphics::interfaceColours("assistance_text").first);
        bubble->setColour(juce::BubbleComponent::backgroundColourId, background);
        bubble->setColour(juce::BubbleComponent::outlineColourId,
                          graphics::TesselLookAndFeel::darkened(background, kOutlineDarkening).withAlpha(1.0f));
        bubble->setAlwaysOnTop(true);
        // Clicks pass through the bubble both as a component and as a window, so it does not take
        // the pointer from the button and set off mouseExit.
        bubble->setInterceptsMouseClicks(false, false);
        bubble->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses |
                             juce::ComponentPeer::windowIgnoresMouseClicks);
        const juce::Rectangle<int> me = getScreenBounds();
        bubble->showAt(me.getCentreX(), me.getBottom(), me, kernel::toolkitText(text));
        bubble_ = bubble;
    }
    repaint();
}

void InfoButtonComponent::mouseExit(const juce::MouseEvent &) {
    over_ = false;
    dropBubble();
    repaint();
}

void InfoButtonComponent::dropBubble() {
    // The safe pointer reads null when the bubble has been deleted elsewhere, so calling this
    // twice, or from the destructor after a mouseExit, deletes nothing a second time.
    if (uikit::MyBubbleMessageComponent *b = bubble_.getComponent()) delete b;
    bubble_ = nullptr;
}

} // namespace tessel::dataview
