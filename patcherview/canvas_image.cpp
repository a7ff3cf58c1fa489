// Pictures of the canvas: a rectangle of it as it is painted on screen, and
// one box alone, for image export and for previews.
#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"

namespace tessel::patcherview {

juce::Image PatcherComponent::renderImage(const t_rect &r) {
    if (!(r.width > 0) || !(r.height > 0)) return {};
    const juce::Point<int> topLeft = zoom_.canvasToComponent(*content_, r.x, r.y);
    const juce::Point<int> bottomRight = zoom_.canvasToComponent(*content_, r.x + r.width, r.y + r.height);
    const juce::Rectangle<int> area(topLeft, bottomRight);
    if (area.isEmpty()) return {};
    // The content paints the background beyond its own bounds as well, so
    // a rectangle reaching past the boxes' extent still gets a full picture.
    return content_->createComponentSnapshot(area, false, 1.0f);
}

juce::Image PatcherComponent::snapshotBox(t_object *box, double width, double height) {
    BoxComponent *c = getBoxComponent(box);
    if (!c) return {};
    const double z = zoom_.zoom;
    const int margin = int(std::lround(kBoxMargin * z));
    const int w = int(std::lround(width * z)), h = int(std::lround(height * z));
    if (w <= 0 || h <= 0) return {};
    std::vector<SelectableComponent *> selected(boxSelection.begin(), boxSelection.end());
    boxSelection.deselectAll();
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(image);
        g.setOrigin({-margin, -margin});
        c->paint(g); // the box's own drawing, without its children
    }
    for (SelectableComponent *s : selected) boxSelection.addToSelection(s);
    return image;
}

} // namespace tessel::patcherview
