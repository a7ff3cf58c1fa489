// A hyperlink button that opens its address itself only when the address
// is a web address (its scheme begins with "http", case ignored); any other
// address opens nothing here and is left to the button's listeners, who
// are told of every click.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tessel::uikit {

class TesselHyperlinkButton : public juce::HyperlinkButton {
public:
    TesselHyperlinkButton(const juce::String &text, const juce::String &address);

    const juce::String &address() const { return address_; }
    // Whether the address is one the button opens itself.
    static bool opensItself(const juce::String &address);
    // What opens a web address: the system's browser, unless replaced (a
    // test program opens none).
    using Opener = std::function<void(const juce::URL &)>;
    static Opener setOpener(Opener opener);

protected:
    void clicked() override;

private:
    juce::String address_;
};

} // namespace tessel::uikit
