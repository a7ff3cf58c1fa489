// The hyperlink button's rule on what it opens (see the header).
#include "uikit/tessel_hyperlink_button.h"

#include <utility>

namespace tessel::uikit {

namespace {

// Made on first use and returned by reference, so setOpener replaces the very opener clicked()
// calls.
TesselHyperlinkButton::Opener &opener() {
    static TesselHyperlinkButton::Opener open = [](const juce::URL &url) { url.launchInDefaultBrowser(); };
    return open;
}

} // namespace

TesselHyperlinkButton::TesselHyperlinkButton(const juce::String &text, const juce::String &address)
    : juce::HyperlinkButton(text, juce::URL(address)), address_(address) {}

bool TesselHyperlinkButton::opensItself(const juce::String &address) {
    // Without a colon upToFirstOccurrenceOf gives back the whole text, so "httpdocs" would pass as
    // a scheme.
    if (!address.containsChar(':')) return false;
    return address.upToFirstOccurrenceOf(":", false, false).startsWithIgnoreCase("http");
}

// Hands back the opener it replaces, so a caller can restore it.
TesselHyperlinkButton::Opener TesselHyperlinkButton::setOpener(Opener open) {
    return std::exchange(opener(), std::move(open));
}

// The base class's clicked() is not called: it would launch the browser itself, past the opener.
void TesselHyperlinkButton::clicked() {
    if (opensItself(address_) && opener()) opener()(getURL());
}

} // namespace tessel::uikit
