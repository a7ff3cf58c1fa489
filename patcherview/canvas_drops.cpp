// Drops onto the canvas: while something is dragged over it, the landing
// point snaps as a dragged position does (guides included) unless the drag
// is a colour; the drop itself goes to the patcher at the canvas point.
// Files from the system go the same way.
#include "editing/drag_service.h"
#include "patcherview/patcher_component.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcherview {

bool PatcherComponent::adjustDropPosition(const juce::String &description, juce::Component *, int x, int y,
                                          juce::Point<int> &offset) {
    patcher::DragRecord *drag = editing::dragFromString(description.toStdString());
    if (drag && patcher::dragMatchRole(drag, gensym("color"), 0)) return true;
    const juce::Point<int> at = localPointToGlobal(juce::Point<int>(x, y)) + offset;
    int sx = at.x, sy = at.y;
    snapDragPosition(sx, sy);
    offset = getLocalPoint(nullptr, juce::Point<int>(sx, sy)) - juce::Point<int>(x, y);
    return true;
}

void PatcherComponent::itemDragExit(const juce::String &description, juce::Component *source) {
    editing::DragRecipient::itemDragExit(description, source);
    removeAlignmentGuides();
}

void PatcherComponent::itemDropped(const juce::String &description, juce::Component *source, int x, int y) {
    removeAlignmentGuides();
    const juce::Point<int> screen = localPointToGlobal(juce::Point<int>(x, y));
    const juce::Point<double> at = zoom_.componentToCanvas(*this, juce::Point<float>(float(x), float(y)));
    if (editing::dragFromString(description.toStdString())) editing::dragSetGlobalCoords(screen.x, screen.y);
    editing::DragRecipient::itemDropped(description, source, int(std::lround(at.x)), int(std::lround(at.y)));
}

// Files dropped from the system land at the canvas point under the pointer,
// unsnapped: the toolkit asks no landing point for them.
void PatcherComponent::filesDropped(const juce::StringArray &files, int x, int y) {
    removeAlignmentGuides();
    const juce::Point<int> screen = localPointToGlobal(juce::Point<int>(x, y));
    const juce::Point<double> at = zoom_.componentToCanvas(*this, juce::Point<float>(float(x), float(y)));
    dropFiles(files, screen, int(std::lround(at.x)), int(std::lround(at.y)));
}

// Text dragged in from another program lands there too.
void PatcherComponent::textDropped(const juce::String &text, int x, int y) {
    removeAlignmentGuides();
    const juce::Point<int> screen = localPointToGlobal(juce::Point<int>(x, y));
    const juce::Point<double> at = zoom_.componentToCanvas(*this, juce::Point<float>(float(x), float(y)));
    dropText(text, screen, int(std::lround(at.x)), int(std::lround(at.y)));
}

} // namespace tessel::patcherview
