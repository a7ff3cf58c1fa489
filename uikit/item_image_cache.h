// The cached picture of a canvas item. It is the toolkit's own buffering
// (the item is painted into an image once and the image is drawn until a
// repaint invalidates it), except that a move shown by translating the item
// leaves the picture valid: the toolkit repaints a component whose
// transform changes, which would redraw every box of a dragged selection on
// every step although nothing in them changed. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class ItemImageCache : public juce::CachedComponentImage {
public:
    // `translating` is the owner's flag, true only while it changes its
    // translation; it outlives the cache.
    ItemImageCache(juce::Component &owner, const bool &translating) : owner_(owner), translating_(translating) {}

    void paint(juce::Graphics &g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int> &area) override;
    void releaseResources() override { image_ = juce::Image(); }

private:
    juce::Component &owner_;
    const bool &translating_;
    juce::Image image_;
    juce::RectangleList<int> validArea_;
};

} // namespace tessel::uikit
