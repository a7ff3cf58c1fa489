// The component the canvas's viewport scrolls: it holds the world with the
// box and cord layers, paints the patcher's background (the locked colour,
// or in editing mode the editing colour with the device area and the
// grid), passes its mouse and key events to the canvas, and moves keyboard
// focus between boxes along their "nextfocus" and "prevfocus" in a locked
// view.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::patcherview {

class PatcherComponent;

class PatcherContentComponent : public juce::Component {
public:
    explicit PatcherContentComponent(PatcherComponent &canvas);

    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The grid image's cell sizes (0 when there is no grid) and its width.
    double gridCellWidth() const { return cellW_; }
    double gridCellHeight() const { return cellH_; }
    int gridImageWidth() const { return grid_.getWidth(); }

    // Set while the canvas renders a snapshot of itself: the holder is not
    // asked to paint the background.
    bool renderingSnapshot = false;

private:
    void paintEditing(juce::Graphics &g);
    void rebuildGridImage(juce::Colour c);

    PatcherComponent &canvas_;
    juce::Image grid_;
    double cellW_ = 0, cellH_ = 0, remainderX_ = 0, remainderY_ = 0;
    juce::Colour gridColour_ = juce::Colours::white;
    uint8_t gridStyle_ = 0;
    bool gridMade_ = false;
};

// A colour made contrasting: black on light colours, white on dark ones,
// laid over at the given alpha.
juce::Colour contrastedColour(juce::Colour c, float amount);

} // namespace tessel::patcherview
