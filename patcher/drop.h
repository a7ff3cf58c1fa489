// Drops onto a patcher: the drop actions a patcher offers for a dragged
// item of a given role (the first role of the chain that the item has),
// and the boxes the file actions make. Dropped names become attribute
// values and box texts through the dictionary calls, never through a
// formatted creation text, so no name can add attributes of its own.
#pragma once

#include <string>
#include <vector>

#include "patcher/patcher_record.h"

namespace tessel::patcher {

struct DropRow {
    const char *selector;
    const char *label; // at most one "%s": the item's name
    const char *word;  // the message word of "drag_file_message", or null
};

// The rows of the first role in the chain of a "box" patcher that the item
// has, or an empty list when none matches.
std::vector<DropRow> dropRowsFor(const std::vector<std::string> &itemRoles);
// The row's menu text with the item's name.
std::string dropLabel(const DropRow &row, const std::string &name);
// The name wrapped in double quotes when it holds white space.
std::string quotedDropName(const std::string &name);

// Performs a file action of the table for the item named `name` (the
// drop's `index`-th box, placed 15 units further per index from (x, y)).
// The new box, or null for selectors that make no box from a name.
t_object *dropMakeBox(t_jpatcher *p, const char *selector, const char *word, const std::string &name, double x,
                      double y, long index);

} // namespace tessel::patcher
