// What the view's commands need to know of a canvas's selection (counts of
// the selected boxes and cords by their properties, to enable and word the
// menu items) and the reference command carried out on it.
#pragma once

#include <cstdint>

namespace tessel::patcherview {

class PatcherComponent;

struct SelectionSummary {
    int32_t boxes = 0;
    int32_t cords = 0;
    int32_t hiddenBoxes = 0;
    int32_t hiddenCords = 0;
    int32_t clickableBoxes = 0;        // no usable "ignoreclick", or it is 0
    int32_t clickIgnoringSettable = 0; // "ignoreclick" on, and the user may change it
    int32_t backgroundBoxes = 0;
    int32_t colouredBoxes = 0;         // boxes with a "color" attribute
    int32_t infoBoxes = 0;             // objects that understand "info"
    int32_t fixWidthBoxes = 0;         // objects with "bfixwidth"
    int32_t subpatcherBoxes = 0;
    int32_t presentationBoxes = 0;
    int32_t watchedCords = 0;
    int32_t monitoredCords = 0;
    int32_t breakCords = 0;
    int32_t flaggedCords = 0;
    int32_t sameClass = 0; // all boxes of one class; without boxes, whether cords are selected
    int32_t editingText = 0;
    int32_t corneredCords = 0;
    int32_t disabledCords = 0;
};

// Fills the summary from the canvas's current selection and returns it.
SelectionSummary &getSelectionSummary(PatcherComponent &canvas, SelectionSummary &summary);

// The reference of the selected objects, else of the class whose name is
// being typed, else the universal browser.
void openReference(PatcherComponent &canvas);

} // namespace tessel::patcherview
