// The alignment guide: a segment placed through the canvas's zoom.
#include "patcherview/alignment_guide_component.h"

#include <algorithm>
#include <cmath>

#include "graphics/toolkit.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcherview {

// Fills the bounding box of a segment between two canvas points with one flat colour. The end
// points are kept in the order given, and getCanvasRect sorts them on each call, so a guide may
// run in either direction.
AlignmentGuideComponent::AlignmentGuideComponent(uikit::PatcherZoom *zoom, double ax, double ay, double bx, double by)
    : ZoomableComponent(zoom), x1(ax), y1(ay), x2(bx), y2(by) {
    setInterceptsMouseClicks(false, false);
}

void AlignmentGuideComponent::getCanvasRect(double &x, double &y, double &width, double &height) {
    x = std::min(x1, x2);
    y = std::min(y1, y2);
    width = std::abs(x1 - x2);
    height = std::abs(y1 - y2);
    // A vertical guide from (50, 10) to (50, 90) has width 0 and comes out 1 by 80, which leaves
    // paintZoomed an area to fill.
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
}

void AlignmentGuideComponent::paintZoomed(juce::Graphics &g, const juce::AffineTransform &) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_getcolor(gensym("alignmentguide"), &on, &off) != KERNEL_ERR_NONE) return; // transparent
    g.fillAll(graphics::toolkitColour(on));
}

} // namespace tessel::patcherview
