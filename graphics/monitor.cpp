// Monitor geometry from the toolkit's display list: one monitor's area or
// work area, the monitor under a point, the bounds of all, and the count.
#include "graphics/toolkit.h"
#include "tessel/graphics/desktop.h"

namespace {

t_rect toRect(juce::Rectangle<int> r) { return t_rect{double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())}; }

juce::Rectangle<int> areaOf(const juce::Displays::Display &d, long workarea) {
    return workarea ? d.userArea : d.totalArea;
}

const juce::Displays *displays() {
    if (!juce::MessageManager::getInstanceWithoutCreating()) return nullptr;
    return &juce::Desktop::getInstance().getDisplays();
}

} // namespace

void jmonitor_getdisplayrect(long workarea, long index, t_rect *rect) {
    if (!rect) return;
    const juce::Displays *all = displays();
    if (!all || index < 0 || index >= all->displays.size()) {
        *rect = toRect({});
        return;
    }
    *rect = toRect(areaOf(all->displays.getReference(int(index)), workarea));
}

void jmonitor_getdisplayrect_forpoint(long workarea, t_pt pt, t_rect *rect) {
    if (!rect) return;
    if (!juce::MessageManager::getInstanceWithoutCreating()) {
        *rect = toRect({});
        return;
    }
    auto &desktop = juce::Desktop::getInstance();
    // Monitors come and go: the list is read afresh for this question.
    const_cast<juce::Displays &>(desktop.getDisplays()).refresh();
    juce::Point<int> p(tessel::graphics::saturatingInt(pt.x), tessel::graphics::saturatingInt(pt.y));
    const juce::Displays::Display *d = desktop.getDisplays().getDisplayForPoint(p);
    if (!d) d = desktop.getDisplays().getPrimaryDisplay();
    *rect = d ? toRect(areaOf(*d, workarea)) : toRect({});
}

void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect) {
    if (!rect) return;
    const juce::Displays *all = displays();
    juce::Rectangle<int> bounds;
    if (all) {
        juce::RectangleList<int> areas;
        for (const auto &d : all->displays) areas.add(areaOf(d, workarea));
        bounds = areas.getBounds();
    }
    *rect = toRect(bounds);
}

long jmonitor_getnumdisplays(void) {
    const juce::Displays *all = displays();
    if (!all) return 0;
    // Displays side by side stay apart; one inside another counts once, and
    // overlapping ones are split into the pieces they do not share.
    juce::RectangleList<int> areas;
    for (const auto &d : all->displays)
        if (!d.userArea.isEmpty()) areas.addWithoutMerging(d.userArea);
    return areas.getNumRectangles();
}
