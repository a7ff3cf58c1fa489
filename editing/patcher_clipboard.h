// The editing clipboard, first form: copied boxes as their box dictionaries
// and the cords among them by box id, shared by every patcher of the
// process. Pasting makes new boxes (new ids where the old ones are taken)
// through the editing controller and joins them as the copies were joined.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::editing {

// What a copy holds.
class BoxCopy {
public:
    BoxCopy() = default;
    BoxCopy(const BoxCopy &) = delete;
    BoxCopy &operator=(const BoxCopy &) = delete;
    ~BoxCopy();

    // Takes the boxes named by the object atoms and the cords among them.
    void take(t_object *patcher, t_atom_long argc, t_atom *argv);
    bool empty() const { return boxes_.empty(); }
    // The top-left corner of the copied boxes' patching rectangles; false
    // when no copied box has one.
    bool origin(double &x, double &y) const;
    // Makes the copies in the controller's patcher, moved by (dx, dy), as
    // changes of the open transaction; answers the new boxes.
    std::vector<t_object *> paste(t_object *controller, double dx, double dy) const;

private:
    struct Cord {
        t_symbol *source;
        t_atom_long outlet;
        t_symbol *destination;
        t_atom_long inlet;
    };
    void clear();
    std::vector<t_dictionary *> boxes_; // owned box dictionaries
    std::vector<Cord> cords_;
};

// The clipboard the edit commands share, and how often it was pasted since
// it was filled (each paste lands a step further).
BoxCopy &clipboard();
int &clipboardPasteCount();

} // namespace tessel::editing
