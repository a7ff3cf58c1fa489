// Pictures of the canvas: a rectangle of it as it is painted on screen, the
// same with its children and optionally only the selection, and one box
// alone, for image export and for previews.
#include <cmath>
#include <vector>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "patcherview/patchline_component.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/accessors.h"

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

juce::Image PatcherComponent::createSnapshot(const t_rect &r, bool selectedOnly) {
    t_symbol *sHidden = gensym("hidden");
    // What was hidden before, to be put back exactly.
    std::vector<std::pair<t_object *, bool>> hiddenBefore;
    if (selectedOnly) {
        for (auto &c : boxes_) {
            t_object *box = c->box();
            hiddenBefore.emplace_back(box, object_attr_getlong(box, sHidden) != 0);
            if (!c->isSelected()) object_attr_setlong(box, sHidden, 1);
        }
        for (auto &c : cords_) {
            t_object *cord = c->cord();
            hiddenBefore.emplace_back(cord, object_attr_getlong(cord, sHidden) != 0);
            BoxComponent *from = getBoxComponent(jpatchline_get_box1(cord));
            BoxComponent *to = getBoxComponent(jpatchline_get_box2(cord));
            if (!(from && to && from->isSelected() && to->isSelected())) object_attr_setlong(cord, sHidden, 1);
        }
    }
    // No selection marks in the picture.
    t_atom_long boxCount = 0, cordCount = 0;
    t_atom *boxAtoms = nullptr, *cordAtoms = nullptr;
    boxSelection.getSelectionAsAtoms(&boxCount, &boxAtoms);
    cordSelection.getSelectionAsAtoms(&cordCount, &cordAtoms);
    deselectAll();
    juce::Rectangle<int> area = content_->getLocalBounds();
    if (r.width > 0 && r.height > 0)
        area = {zoom_.canvasToComponent(*content_, r.x, r.y),
                zoom_.canvasToComponent(*content_, r.x + r.width, r.y + r.height)};
    snapshotInProgress_ = true;
    juce::Image image = area.isEmpty() ? juce::Image() : content_->createComponentSnapshot(area, true, 1.0f);
    snapshotInProgress_ = false;
    boxSelection.setSelectionFromAtoms(boxCount, boxAtoms);
    cordSelection.setSelectionFromAtoms(cordCount, cordAtoms);
    sysmem_freeptr(boxAtoms);
    sysmem_freeptr(cordAtoms);
    for (const auto &[o, was] : hiddenBefore)
        if ((object_attr_getlong(o, sHidden) != 0) != was) object_attr_setlong(o, sHidden, was ? 1 : 0);
    return image;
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
