// A thin line on the canvas's editing-aid layer that shows which box a
// moved, sized or dragged item aligns with. It is a segment between two
// canvas points, at least one canvas unit thick, drawn in the interface
// colour "alignmentguide".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class AlignmentGuideComponent : public uikit::ZoomableComponent {
public:
    AlignmentGuideComponent(uikit::PatcherZoom *zoom, double x1, double y1, double x2, double y2);

    // The canvas rectangle: the segment's bounding box, a width or height
    // of 0 or less becoming 1.
    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;

    double x1, y1, x2, y2;
};

} // namespace tessel::patcherview
