// The badge at a box's top-right corner while something is moved or sized
// over a box whose object reacts to it: the object names a picture
// ("drawdragoverfeedback"), loaded once through the picture cache, drawn in
// a white ring. It ignores the mouse and follows the zoom.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/kernel/types.h"
#include "uikit/zoomable_component.h"

typedef struct _jsvg t_jsvg;

namespace tessel::patcherview {

class BoxComponent;

class DragoverFeedbackBadgeComponent : public uikit::ZoomableComponent {
public:
    static constexpr double kSize = 16;

    DragoverFeedbackBadgeComponent(BoxComponent &box, t_object *object);

    void getCanvasRect(double &x, double &y, double &width, double &height) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    BoxComponent &boxComponent() const { return box_; }
    t_object *object() const { return object_; }

    // The component name of a box's badge: its identity in lower-case
    // hexadecimal and "_dofbadge".
    static juce::String nameFor(t_object *box);

private:
    BoxComponent &box_;
    t_object *object_;
    t_jsvg *picture_ = nullptr; // the cache's; not freed here
    bool asked_ = false;
    juce::DropShadowEffect shadow_;
};

} // namespace tessel::patcherview
