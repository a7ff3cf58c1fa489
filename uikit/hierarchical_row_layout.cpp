// The flat row layout and keyboard moves of the hierarchical list boxes.
#include "uikit/hierarchical_row_layout.h"

namespace tessel::uikit {

// A closed item still counts its header; a closed item without one takes no rows. Open, with a
// header, 12 rows and a limit of 5 that truncates accepts, it takes 1 + 5 = 6, or 13 once
// expanded.
int HierarchicalRowLayout::itemRows(void *item) const {
    if (!model_ || !item) return 0;
    int n = model_->hasHeader(item) ? 1 : 0;
    if (model_->isItemOpen(item)) {
        int rows = model_->getNumRows(item);
        const int limit = model_->getCollapsedRowLimit(item);
        if (!model_->isItemExpanded(item) && HierarchicalItemsModel::truncates(limit, rows)) rows = limit;
        n += rows;
    }
    return n;
}

int HierarchicalRowLayout::totalRows() const {
    if (!model_) return 0;
    int total = 0;
    for (int i = 0, n = model_->getNumItems(); i < n; ++i) total += itemRows(model_->getItem(i));
    return total;
}

bool HierarchicalRowLayout::itemForRow(int flatRow, void *&item, int &row, bool &isHeader) const {
    item = nullptr;
    row = -1;
    isHeader = false;
    // Negative rows must go here, since the test in the loop has no lower bound and would give
    // them to the first item.
    if (!model_ || flatRow < 0) return false;
    int start = 0;
    for (int i = 0, n = model_->getNumItems(); i < n; ++i) {
        void *it = model_->getItem(i);
        const int rows = itemRows(it);
        // Takes the first item whose end lies past the flat row; an item with no rows can never
        // match. After an item of 4 rows, flat row 4 in a headerless item gives row 0, and flat
        // row 2 in the first item, if it has a header, gives row 1.
        if (flatRow < start + rows) {
            const bool header = model_->hasHeader(it);
            item = it;
            isHeader = header && flatRow == start;
            row = flatRow - start - (header ? 1 : 0);
            return true;
        }
        start += rows;
    }
    return false;
}

int HierarchicalRowLayout::firstRowOf(void *item) const {
    if (!model_ || !item) return -1;
    int start = 0;
    for (int i = 0, n = model_->getNumItems(); i < n; ++i) {
        void *it = model_->getItem(i);
        // An item that takes no rows still gets a start, which is also the start of the item after
        // it, so callers must check it against itemRows.
        if (it == item) return start;
        start += itemRows(it);
    }
    return -1;
}

juce::SparseSet<int> HierarchicalRowLayout::toItemRows(const juce::SparseSet<int> &flatRows, void *&item) const {
    juce::SparseSet<int> rows;
    item = nullptr;
    for (int i = 0; i < flatRows.getNumRanges(); ++i) {
        const juce::Range<int> r = flatRows.getRange(i);
        if (r.isEmpty()) continue;
        void *it = nullptr;
        int row = -1;
        bool header = false;
        if (!itemForRow(r.getStart(), it, row, header)) continue;
        // A range that starts on a header starts at row -1. Flat rows 2 to 4 of a first item with
        // a header become rows 1 to 3.
        rows.addRange({row, row + r.getLength()});
        item = it;
    }
    return rows;
}

bool HierarchicalRowLayout::headerRuleAllows(int flatRow) const {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!itemForRow(flatRow, item, row, header)) return false;
    return !header || model_->isHeaderSelectable(item);
}

HierarchicalRowLayout::Move HierarchicalRowLayout::next(int start, bool wraps, bool leavesAtEnds,
                                                        const std::function<bool(int)> &selectable) const {
    const int total = totalRows();
    if (total == 0) return {};
    bool wrapped = false;
    // From -1 the first row tried is 0. Of 3 rows with row 2 selected and row 0 refused, a
    // wrapping move goes round to 0 and then selects 1.
    for (int r = start;;) {
        if (++r >= total) {
            if (!wraps) return {};
            if (leavesAtEnds) return {Move::LeaveList, -1};
            if (wrapped) return {};
            wrapped = true;
            r = 0;
        }
        if (selectable(r)) return {Move::Select, r};
        // Ends a full round in which nothing was selectable. A start of -1 is never met again, so
        // there the wrapped flag ends the loop at the second pass over the end.
        if (r == start) return {};
    }
}

HierarchicalRowLayout::Move HierarchicalRowLayout::previous(int start, bool wraps, bool leavesAtEnds,
                                                            const std::function<bool(int)> &selectable) const {
    const int total = totalRows();
    if (total == 0) return {};
    bool wrapped = false;
    int r = start;
    if (start < 0) {
        if (!wraps) return {};
        // One past the last row, so that the decrement below tries the last row first.
        r = total;
    }
    for (;;) {
        if (--r < 0) {
            // Asked before wrapping, the reverse of the order in next.
            if (leavesAtEnds) return {Move::LeaveList, -1};
            if (!wraps || wrapped) return {};
            wrapped = true;
            r = total - 1;
        }
        if (selectable(r)) return {Move::Select, r};
        if (r == start) return {};
    }
}

} // namespace tessel::uikit
