// The picture of a canvas item: made at the physical pixel scale of the
// context it is drawn into, refreshed only where it was invalidated.
#include "uikit/item_image_cache.h"

namespace tessel::uikit {

void ItemImageCache::paint(juce::Graphics &g) {
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Rectangle<int> bounds = owner_.getLocalBounds();
    const juce::Rectangle<int> imageBounds = bounds * scale;
    if (image_.isNull() || image_.getBounds() != imageBounds) {
        const bool opaque = owner_.isOpaque();
        image_ = juce::Image(opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax(1, imageBounds.getWidth()),
                             juce::jmax(1, imageBounds.getHeight()), !opaque);
        validArea_.clear();
    }
    if (!validArea_.containsRectangle(bounds)) {
        juce::Graphics imageGraphics(image_);
        juce::LowLevelGraphicsContext &context = imageGraphics.getInternalContext();
        context.addTransform(juce::AffineTransform::scale(scale));
        for (const juce::Rectangle<int> &valid : validArea_) context.excludeClipRectangle(valid);
        if (!owner_.isOpaque()) {
            context.setFill(juce::Colours::transparentBlack);
            context.fillRect(bounds, true);
            context.setFill(juce::Colours::black);
        }
        owner_.paintEntireComponent(imageGraphics, true);
    }
    validArea_ = bounds;
    g.setColour(juce::Colours::black.withAlpha(owner_.getAlpha()));
    g.drawImageTransformed(image_,
                           juce::AffineTransform::scale(float(bounds.getWidth()) / float(image_.getWidth()),
                                                        float(bounds.getHeight()) / float(image_.getHeight())),
                           false);
}

// Both answer true: the area the item covered still needs painting in its
// parent, with or without a fresh picture.
bool ItemImageCache::invalidateAll() {
    if (!translating_) validArea_.clear();
    return true;
}

bool ItemImageCache::invalidate(const juce::Rectangle<int> &area) {
    if (!translating_) validArea_.subtract(area);
    return true;
}

} // namespace tessel::uikit
