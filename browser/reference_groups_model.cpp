// The item state, rows and drags of the reference lists' shared model.
#include "browser/reference_groups_model.h"

#include "tessel/editing/drag.h"

namespace tessel::browser {

// Answers the list's questions about an item from the group that the derived class finds for it
// through groupOf. Open and show-all state is written straight into the group, so it lasts as long
// as the group does. Row numbers count visible elements only, so a row must be looked up again
// after a filtering.
bool ReferenceGroupsModel::isItemOpen(void *item) { return item && groupOf(item)->open; }
void ReferenceGroupsModel::setItemOpen(void *item, bool open) {
    if (item) groupOf(item)->open = open;
}
bool ReferenceGroupsModel::isItemExpanded(void *item) { return item && groupOf(item)->showingall; }
void ReferenceGroupsModel::setItemExpanded(void *item, bool expanded) {
    if (item) groupOf(item)->showingall = expanded;
}
// A group whose elements are all filtered out loses its header too.
bool ReferenceGroupsModel::hasHeader(void *item) { return item && groupOf(item)->rowcount != 0; }
int ReferenceGroupsModel::getNumRows(void *item) { return item ? groupOf(item)->rowcount : 0; }

t_refelement *ReferenceGroupsModel::elementAt(void *item, int row) {
    return item ? refgroup_row(groupOf(item), row) : nullptr;
}

void ReferenceGroupsModel::getRowContent(void *item, int row, juce::Image &icon, juce::String &text,
                                         juce::String &detail) {
    if (!item) return;
    // A row past the end gives a null element here, which rowOf has to accept.
    const ReferenceRow r = rowOf(elementAt(item, row));
    icon = r.icon;
    text = r.text;
    detail = r.secondary;
}

juce::String ReferenceGroupsModel::getDragDescription(void *item, const juce::SparseSet<int> &rows) {
    // The set is ordered, so its first entry is the lowest selected row; further selected rows are
    // not carried.
    t_jdrag *drag = rows.isEmpty() ? nullptr : refelement_drag(elementAt(item, rows[0]));
    if (!drag) return {};
    // What the program's drop targets read the drag back from.
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

} // namespace tessel::browser
