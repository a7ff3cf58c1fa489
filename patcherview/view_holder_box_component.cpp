// The view holder: a box component whose box shows a patcher view. The
// hosted view paints itself; the holder frames it, lets a locked view's
// drag-scroll press reach the box, and lets clicks through to the hosted
// view's canvas when the box asks for it.
#include "patcherview/view_holder_box_component.h"

#include "patcherview/patcher_component.h"
#include "patcherview/textfield_component.h"
#include "tessel/box/jbox.h"
#include "tessel/box/jboxview.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcherview/patcherview.h"

namespace tessel::patcherview {

namespace {

// The frame of an unlocked view's hosted patcher.
const juce::Colour kUnlockedFrame(0xFFADD8E6);

bool boxFlag(t_object *box, const char *name) { return object_attr_getlong(box, gensym(name)) != 0; }

} // namespace

ViewHolderBoxComponent::ViewHolderBoxComponent(PatcherComponent &canvas, t_object *box) : BoxComponent(canvas, box) {
    // The hosted view fills the box whichever way it is sized.
    if (auto *b = reinterpret_cast<t_jbox *>(box)) b->b_growboth = 1;
    if (TextfieldComponent *t = textfieldComponent()) t->setVisible(false);
}

ViewHolderBoxComponent::~ViewHolderBoxComponent() { forgetContainedComponent(); }

void ViewHolderBoxComponent::paintZoomed(juce::Graphics &, const juce::AffineTransform &) {}

void ViewHolderBoxComponent::paintOverChildrenZoomed(juce::Graphics &g, const juce::AffineTransform &t) {
    const int d = marginPixels();
    const juce::Rectangle<float> frame{float(d), float(d), float(getWidth() - 2 * d), float(getHeight() - 2 * d)};
    if (boxFlag(box(), "viewvisibility") && boxFlag(box(), "border")) {
        g.setColour(juce::Colours::black);
        g.drawRect(frame, 1.0f);
    } else if (!canvas().isLocked()) {
        g.setColour(kUnlockedFrame);
        g.drawRect(frame, 1.0f);
    }
    BoxComponent::paintOverChildrenZoomed(g, t);
}

bool ViewHolderBoxComponent::hitTest(int x, int y) {
    if (canvas().isLocked()) {
        const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
        if (boxFlag(box(), "lockeddragscroll") && mods.isShiftDown() && mods.isCtrlDown()) return true;
        if (boxFlag(box(), "clickthrough") && getNumChildComponents() > 0) {
            t_object *inner = jboxview_getforview(box(), view());
            void *found = nullptr;
            if (inner) object_method(inner, gensym("patchercomponent"), &found);
            auto *hosted = static_cast<PatcherComponent *>(found);
            t_object *patcher = inner ? patcherview_get_patcher(inner) : nullptr;
            if (hosted && patcher) {
                const juce::Point<int> local = hosted->getLocalPoint(this, juce::Point<int>(x, y));
                const juce::Point<double> at = hosted->zoom().componentToCanvas(*hosted, local.toFloat());
                t_atom_long code = 0, part = 0;
                t_object *hit = nullptr;
                jpatcher_hittest(patcher, inner, t_pt{at.x, at.y}, &code, &hit, &part);
                if (!hit) return false;
            }
        }
    }
    return BoxComponent::hitTest(x, y);
}

void ViewHolderBoxComponent::forgetContainedComponent() { releaseContainedComponent(); }

std::unique_ptr<BoxComponent> makeBoxComponent(PatcherComponent &canvas, t_object *box) {
    if (jbox_candisplayview(box) && jbox_displaycontainingview(box))
        return std::make_unique<ViewHolderBoxComponent>(canvas, box);
    return std::make_unique<BoxComponent>(canvas, box);
}

} // namespace tessel::patcherview
