// Flowing text made of runs, each in its own font and colour, some of them
// links: hovering a link shows the pointing hand and its tooltip, and a
// click on it (pressed and released on the same link) tells the listeners
// its target. Runs are joined with a space unless the next begins with
// punctuation. Inside a viewport the text wraps to the viewport's width,
// less the scroll bar's when it is taller than the viewport. Main thread
// only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "uikit/token_layout.h"

namespace tessel::uikit {

class HypertextComponent : public juce::Component, public juce::SettableTooltipClient {
public:
    struct Link {
        virtual ~Link() = default;
        juce::String target, tooltip;
        int firstToken = 0, lastToken = 0; // inclusive
    };
    struct Listener {
        virtual ~Listener() = default;
        virtual void linkClicked(HypertextComponent *component, const juce::String &target) = 0;
    };

    explicit HypertextComponent(juce::Viewport *viewport = nullptr);
    ~HypertextComponent() override;

    void clear();
    // The run as it joins the text so far (a space may be put before it
    // into the layout); the caller appends what it gives back.
    juce::String appendWords(const juce::String &text, const juce::Font &font, juce::Colour colour);
    void appendText(const juce::String &text, const juce::Font &font, juce::Colour colour);
    // A link's run; the layout waits for relayout() after the last run.
    void appendLink(const juce::String &text, const juce::String &target, const juce::String &tooltip,
                    const juce::Font &font, juce::Colour colour);
    void relayout();
    void setMargins(int x, int y);
    void setJustification(juce::Justification justification);
    void setTextColour(juce::Colour colour) { textColour_ = colour; }

    void addListener(Listener *listener);
    void removeListener(Listener *listener);
    bool getLinkAt(juce::Point<int> point, Link *&link) const;

    const TokenLayout &layout() const { return layout_; }
    int numLinks() const { return int(links_.size()); }
    const Link &link(int index) const { return *links_[size_t(index)]; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    TokenLayout layout_;
    std::vector<std::unique_ptr<Link>> links_;
    std::vector<Listener *> listeners_;
    juce::Colour textColour_ = juce::Colours::black;
    juce::Justification justification_ = juce::Justification::centredLeft;
    Link *pressedLink_ = nullptr;
    juce::Viewport *viewport_;
    int marginX_ = 0, marginY_ = 0;
    juce::juce_wchar lastChar_ = 0;
    bool laying_ = false;
};

} // namespace tessel::uikit
