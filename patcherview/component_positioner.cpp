// Edge positioning of one component against another.
#include "patcherview/component_positioner.h"

#include <algorithm>

namespace tessel::patcherview {

// Placing the target here means the caller needs no first reposition; later moves arrive through
// the listener.
ComponentPositioner::ComponentPositioner(juce::Component &reference, juce::Component &target, Edge edge, Mode mode,
                                         int offset)
    : reference_(&reference), target_(target), edge_(edge), mode_(mode), offset_(offset) {
    reference.addComponentListener(this);
    reposition();
}

ComponentPositioner::~ComponentPositioner() {
    // The safe pointer reads null once the reference is deleted, and then there is nothing left to
    // unregister from.
    if (reference_) reference_->removeComponentListener(this);
}

juce::Rectangle<int> ComponentPositioner::positionFor(juce::Rectangle<int> ref, juce::Rectangle<int> t) const {
    int tx = t.getX(), ty = t.getY(), tw = t.getWidth(), th = t.getHeight();
    switch (edge_) {
    case kLeftOf: {
        const int line = ref.getX() + offset_;
        if (mode_ == kStretch) {
            // A target starting past the line is pulled back to it so the width cannot go
            // negative: x 120 with the line at 100 gives x 100, width 0.
            tx = std::min(tx, line);
            tw = line - tx;
        } else {
            tx = line - tw;
        }
        break;
    }
    case kRightOf: {
        const int line = ref.getRight() + offset_;
        if (mode_ == kStretch) tw = std::max(0, tx + tw - line);
        tx = line;
        break;
    }
    case kAbove: {
        const int line = ref.getY() + offset_;
        if (mode_ == kStretch) {
            ty = std::min(ty, line);
            th = line - ty;
        } else {
            ty = line - th;
        }
        break;
    }
    case kBelow: {
        const int line = ref.getBottom() + offset_;
        if (mode_ == kStretch) th = std::max(0, ty + th - line);
        ty = line;
        break;
    }
    }
    return {tx, ty, tw, th};
}

void ComponentPositioner::reposition() {
    // The target is a plain reference and must outlive this object.
    if (reference_) target_.setBounds(positionFor(reference_->getBounds(), target_.getBounds()));
}

} // namespace tessel::patcherview
