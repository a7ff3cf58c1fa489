// The flat rows of a hierarchical list, as both hierarchical list boxes lay
// them out: item after item in model order, each its header row (when it
// has one) and, while open, its rows, at most the collapsed limit of them
// unless expanded. Also the keyboard's moves over those rows, which skip
// the rows that cannot be selected and go round or leave the list at its
// ends. The layout asks the model each time and keeps nothing. Main thread
// only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "uikit/hierarchical_items_model.h"

namespace tessel::uikit {

class HierarchicalRowLayout {
public:
    explicit HierarchicalRowLayout(HierarchicalItemsModel *model) : model_(model) {}

    // The rows the item takes in the list.
    int itemRows(void *item) const;
    int totalRows() const;
    // The item whose rows hold the flat row, the row within it (-1 for its
    // header) and whether it is the header; false (item null) when no item
    // holds it.
    bool itemForRow(int flatRow, void *&item, int &row, bool &isHeader) const;
    // The item's first flat row (its header's when it has one), -1 when the
    // item is not in the list.
    int firstRowOf(void *item) const;
    // The selected flat rows as rows of one item: each range's first row
    // gives its item, and the item is the last range's (null for none).
    juce::SparseSet<int> toItemRows(const juce::SparseSet<int> &flatRows, void *&item) const;

    // Where a move of the keyboard takes the selection.
    struct Move {
        enum Kind { Stay, Select, LeaveList } kind = Stay;
        int row = -1;
    };
    // From the first selected row (-1: none) to the next or previous row the
    // predicate lets be selected. Past the end, downwards: nothing without
    // wrapping, the list left when it leaves at its ends, else round once.
    // Upwards the leaving is asked first, so a list that does not wrap but
    // leaves at its ends is left above its first row.
    Move next(int start, bool wraps, bool leavesAtEnds, const std::function<bool(int)> &selectable) const;
    Move previous(int start, bool wraps, bool leavesAtEnds, const std::function<bool(int)> &selectable) const;
    // A flat row that is not a header, or whose header the model lets be
    // selected.
    bool headerRuleAllows(int flatRow) const;

private:
    HierarchicalItemsModel *model_;
};

} // namespace tessel::uikit
