// Canvas items that can be selected: boxes and patch cords. Each knows the
// object it shows, names its kind and carries a "selected" property that
// the canvas's selection sets.
#pragma once

#include "uikit/zoomable_component.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class SelectableComponent : public uikit::ZoomableComponent {
public:
    explicit SelectableComponent(uikit::PatcherZoom *zoom) : ZoomableComponent(zoom) {
        getProperties().set("selected", false);
    }

    virtual t_object *getObject() = 0;
    // "box" or "patchline".
    virtual t_symbol *getKindSymbol() = 0;
    virtual bool canSelect() { return true; }
    // After the selection changed the "selected" property; the repaint follows.
    virtual void selectionHook(bool) {}

    bool isSelected() const { return bool(getProperties().getWithDefault("selected", false)); }
};

// A selection of one kind of canvas item: selecting sets an item's
// "selected" property, tells its hook and repaints it; an item that may not
// be selected is let go at once.
class PatcherComponent;

class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
public:
    // The canvas whose selection this is; it keeps the grow handles.
    PatcherComponent *canvas = nullptr;

    void itemSelected(SelectableComponent *item) override;
    void itemDeselected(SelectableComponent *item) override;
    // Makes the selection exactly these items; items in both the old and
    // the new selection hear nothing.
    void setSelection(const juce::Array<SelectableComponent *> &items);
    // The selection from atoms naming boxes (by id symbol, object or
    // reference) or cords, in atom order; others are skipped, and so are
    // boxes without "presentation" while the view is in presentation.
    void setSelectionFromAtoms(t_atom_long count, t_atom *atoms);
    // The selected objects as object atoms. With a count of 0 an array is
    // allocated (the caller frees it); a smaller array than the selection
    // fails with -1.
    t_max_err getSelectionAsAtoms(t_atom_long *count, t_atom **atoms) const;
};

} // namespace tessel::patcherview
