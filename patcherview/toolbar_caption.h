// The caption of a toolbar item or pin: a small floating label that shows
// after a short hover beside the hovered thing (below a top toolbar's item,
// above a bottom one's, beside a side toolbar's), stays inside the window
// frame and goes once the mouse leaves the hovered rectangle. Captions take
// the place of tooltips on patcher toolbars. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessel::patcherview {

class ToolbarCaptionComponent;

// A toolbar piece that owns at most one caption.
class ToolbarCaptionContainer {
public:
    virtual ~ToolbarCaptionContainer();
    // Deletes the caption, if any, and forgets it.
    virtual void dismissCaption();
    ToolbarCaptionComponent *caption() const { return caption_.get(); }

protected:
    std::unique_ptr<ToolbarCaptionComponent> caption_;
};

class ToolbarCaptionComponent : public juce::Component, private juce::Timer {
public:
    static constexpr int kHeight = 26;
    static constexpr int kTextMargin = 7;
    static constexpr int kDelayMs = 500;
    static constexpr int kQuickDelayMs = 250; // after another item of the same toolbar
    static constexpr int kWatchMs = 250;      // how often a shown caption checks the mouse
    // A temporary desktop window that ignores clicks and keys.
    static constexpr int kWindowStyle = juce::ComponentPeer::windowIsTemporary |
                                        juce::ComponentPeer::windowIgnoresMouseClicks |
                                        juce::ComponentPeer::windowIgnoresKeyPresses;

    // The hover rectangle and the frame bounds are screen rectangles; the
    // position is the toolbar's (0 bottom, 1 top, 2 left, 3 right). With
    // `quick` the caption shows at once and checks the mouse sooner.
    ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                            juce::Rectangle<int> hover, int position, juce::Rectangle<int> frameBounds,
                            juce::Colour background, juce::Colour textColour, bool bordered, bool quick = false);
    ~ToolbarCaptionComponent() override;

    const juce::String &text() const { return text_; }
    // A new text re-measures the caption and places it again: a caption
    // right of its item keeps its left edge, one left of it its right edge,
    // the others stay centred.
    void setText(const juce::String &text);
    bool bordered() const { return bordered_; }

    static juce::Font font();
    // The caption's place for a text width (the rule of the constructor).
    static juce::Rectangle<int> placement(int textWidth, juce::Rectangle<int> hover, int position,
                                          juce::Rectangle<int> frameBounds);

    void paint(juce::Graphics &g) override;

private:
    void timerCallback() override;
    void showOnDesktop();

    ToolbarCaptionContainer *container_;
    juce::String text_;
    juce::Rectangle<int> hover_, frameBounds_;
    int position_;
    juce::Colour background_, textColour_;
    bool bordered_;
};

} // namespace tessel::patcherview
