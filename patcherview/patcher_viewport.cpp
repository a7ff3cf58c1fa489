// The canvas's viewport and the selection sets of canvas items.
#include "patcherview/patcher_viewport.h"

#include <algorithm>
#include <cmath>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/selectable_component.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "uikit/look_and_feel.h"

namespace tessel::patcherview {

namespace {
// One value for the whole program, not one for each view; setBoxSnapMargin keeps it at 0 or above,
// so a margin of -3 is stored as 0.
int snapMargin = 2;
} // namespace

int boxSnapMargin() { return snapMargin; }
void setBoxSnapMargin(t_atom_long margin) { snapMargin = margin < 0 ? 0 : int(margin); }

namespace {

t_max_err setSnapMarginPreference(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    // An empty atom list leaves the margin as it was and still reports success.
    if (ac > 0 && av) setBoxSnapMargin(atom_getlong(av));
    return KERNEL_ERR_NONE;
}

t_max_err getSnapMarginPreference(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, snapMargin);
    return KERNEL_ERR_NONE;
}

} // namespace

void defineBoxSnapMarginPreference() {
    static bool defined = false;
    // Later calls do nothing, so the preference is defined once however many callers ask for it.
    if (defined) return;
    defined = true;
    preferences_define("patcher_boxsnapmargin", "long", "Box Snap Margin", "text", "Patching", 0,
                       reinterpret_cast<method>(getSnapMarginPreference), reinterpret_cast<method>(setSnapMarginPreference),
                       0);
}

PatcherViewport::PatcherViewport(PatcherComponent &canvas) : canvas_(canvas) {
    setWantsKeyboardFocus(false);
}

PatcherViewport::~PatcherViewport() {
    stopTimer();
    setViewedComponent(nullptr, false);
}

void PatcherViewport::paint(juce::Graphics &g) {
    const int w = getMaximumVisibleWidth(), h = getMaximumVisibleHeight();
    // The corner exists just when both scroll bars take up room. In a 400 by 300 viewport with
    // bars 12 thick, the visible maximum is 388 by 288 and the corner is the 12 by 12 square at
    // (388, 288). Under a look and feel other than the program's, nothing is drawn.
    if (w < getWidth() && h < getHeight())
        if (auto *lf = uikit::programLookAndFeel(); lf && &getLookAndFeel() == lf)
            lf->drawScrollbarCorner(g, w, h, getWidth() - w, getHeight() - h);
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &) {
    if (t_object *view = canvas_.view()) object_method(view, gensym("visiblecanvasrectnotify"));
    if (juce::Component *viewed = getViewedComponent()) viewed->repaint();
}

void PatcherViewport::scrollToAnimated(int x, int y, int durationMs) {
    // A new request replaces a running one, and its duration counts from now. Duration 0 jumps at
    // once; a negative one gives a deadline already past, so the first tick jumps.
    stopTimer();
    deadline_ = 0;
    if (durationMs != 0) {
        targetX_ = x;
        targetY_ = y;
        deadline_ = juce::Time::getMillisecondCounter() + uint32_t(durationMs);
        startTimer(kStepMs);
        return;
    }
    setViewPosition(x, y);
}

void PatcherViewport::timerCallback() {
    // Unsigned difference: the millisecond clock may wrap.
    const auto left = int32_t(deadline_ - juce::Time::getMillisecondCounter());
    // Each tick shares the distance left among the steps left, so rounding errors do not add up:
    // 52 pixels over 5 steps go as 10, 11, 10, 11, 10. If both shares round to 0, as with 2 pixels
    // over 5 steps, or the time is up, the code below jumps to the target and ends the animation.
    const int remaining = left > 0 ? left / kStepMs : 0;
    if (remaining >= 1) {
        const juce::Point<int> at = getViewPosition();
        const int sx = int(std::lround(double(targetX_ - at.x) / remaining));
        const int sy = int(std::lround(double(targetY_ - at.y) / remaining));
        if (sx != 0 || sy != 0) {
            setViewPosition(at.x + sx, at.y + sy);
            return;
        }
    }
    setViewPosition(targetX_, targetY_);
    stopTimer();
    deadline_ = 0;
}

void PatcherViewport::clampViewPosition() {
    if (!clampToContent) return;
    juce::Component *viewed = getViewedComponent();
    if (!viewed) return;
    // During an animation the target is what gets clamped, so the scroll carries on smoothly to a
    // place that exists.
    const juce::Point<int> at = animating() ? target() : getViewPosition();
    // Content 1000 wide in a view 400 wide allows x from 0 to 600. Content smaller than the view
    // gives 0, which also keeps the upper bound of std::clamp from falling below the lower.
    const int maxX = std::max(0, viewed->getWidth() - getViewWidth());
    const int maxY = std::max(0, viewed->getHeight() - getViewHeight());
    const juce::Point<int> clamped(std::clamp(at.x, 0, maxX), std::clamp(at.y, 0, maxY));
    if (clamped == at) return;
    if (animating()) {
        targetX_ = clamped.x;
        targetY_ = clamped.y;
    } else {
        setViewPosition(clamped);
    }
}

void SelectedComponentSet::itemSelected(SelectableComponent *item) {
    // deselect() leads to itemDeselected, so a refused item still gets selectionHook(false) and
    // the canvas is told, though the item was never marked as selected.
    if (!item->canSelect()) {
        // The set has added it already: it is let go at once.
        deselect(item);
        return;
    }
    item->getProperties().set("selected", true);
    item->selectionHook(true);
    item->repaint();
    if (canvas) canvas->selectionChanged(item);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *item) {
    item->getProperties().set("selected", false);
    item->selectionHook(false);
    item->repaint();
    if (canvas) canvas->selectionChanged(item);
}

// Symbols are taken as box ids and objects as references to resolve; other atoms, and those that
// match nothing on this canvas, are skipped. The result replaces the selection, so an empty or
// null list clears it. In presentation, boxes not shown there are left out, while patch lines are
// kept.
void SelectedComponentSet::setSelectionFromAtoms(t_atom_long count, t_atom *atoms) {
    if (!canvas) return;
    t_object *patcher = canvas->patcher();
    const bool presentation = canvas->isPresentation();
    juce::Array<SelectableComponent *> items;
    for (t_atom_long i = 0; atoms && i < count; ++i) {
        t_object *o = nullptr;
        if (atoms[i].a_type == ATOMTYPE_SYM) o = jpatcher_getboxbyid(patcher, atom_getsym(atoms + i));
        else if (atoms[i].a_type == ATOMTYPE_OBJ && atoms[i].a_w.w_obj)
            o = static_cast<t_object *>(jpatcher_resolveref(patcher, atoms[i].a_w.w_obj));
        if (!o) continue;
        if (BoxComponent *b = canvas->getBoxComponent(o)) {
            if (presentation && !jbox_get_presentation(o)) continue;
            items.add(b);
        } else if (PatchlineComponent *c = canvas->getPatchlineComponent(o)) {
            items.add(c);
        }
    }
    setSelection(items);
}

t_max_err SelectedComponentSet::getSelectionAsAtoms(t_atom_long *count, t_atom **atoms) const {
    if (!count || !atoms) return KERNEL_ERR_GENERIC;
    const int n = getNumSelected();
    // A count of 0 asks for a new array, which passes to the caller; with nothing selected it is
    // null and the call succeeds. Any other count is the capacity of the caller's array: with 6
    // items selected, 8 is lowered to 6, while 4 fails and changes nothing.
    if (*count == 0) {
        *atoms = n > 0 ? reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(sizeof(t_atom)) * uint64_t(n))) : nullptr;
        if (n > 0 && !*atoms) return KERNEL_ERR_OUT_OF_MEM;
        *count = n;
    } else if (*count < n || !*atoms) {
        return KERNEL_ERR_GENERIC;
    } else {
        *count = n;
    }
    for (int i = 0; i < n; ++i) atom_setobj(*atoms + i, getSelectedItem(i)->getObject());
    return KERNEL_ERR_NONE;
}

// Works on the difference, so items that stay selected get no callbacks: going from A, B to B, C
// deselects A and adds C. The items to remove are gathered first because deselect() changes the
// set the loop walks through.
void SelectedComponentSet::setSelection(const juce::Array<SelectableComponent *> &items) {
    juce::Array<SelectableComponent *> added(items), removed;
    for (SelectableComponent *c : *this) {
        if (added.contains(c)) added.removeFirstMatchingValue(c);
        else removed.add(c);
    }
    for (SelectableComponent *c : removed) deselect(c);
    for (SelectableComponent *c : added) addToSelection(c);
}

} // namespace tessel::patcherview
