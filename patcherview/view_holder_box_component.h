// The component of a box that shows a patcher view inside it (an embedded
// patcher box, or any box whose view-hosting record shows its view). The
// hosted view's canvas is its contained component, owned by the hosted
// view: the holder only lays it out and never deletes it. It paints
// nothing of its own but the frame over the hosted view.
#pragma once

#include <memory>

#include "patcherview/box_component.h"

namespace tessel::patcherview {

class ViewHolderBoxComponent : public BoxComponent {
public:
    ViewHolderBoxComponent(PatcherComponent &canvas, t_object *box);
    ~ViewHolderBoxComponent() override;

    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void paintOverChildrenZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    bool hitTest(int x, int y) override;
    bool hostsView() const override { return true; }
    void forgetContainedComponent() override;
};

// The component the canvas makes for a box: a view holder for a box that
// shows its view now, else a plain box component.
std::unique_ptr<BoxComponent> makeBoxComponent(PatcherComponent &canvas, t_object *box);

} // namespace tessel::patcherview
