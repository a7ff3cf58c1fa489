// The snapshot list box's selection rules around the action row.
#include "uikit/snapshot_list_box.h"

namespace tessel::uikit {

// False for headers and for flat rows that map to nothing. Rows count from 0 within the item: of 5
// rows, row 4 is the last.
bool SnapshotListBox::isLastRowOfItem(int flatRow) const {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header) || header) return false;
    return row == getModel()->getNumRows(item) - 1;
}

bool SnapshotListBox::canSelectRow(int flatRow) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header)) return true;
    if (header) return false;
    return !(attached() && isLastRowOfItem(flatRow));
}

void SnapshotListBox::selectNextSelectableRow() {
    // From the row above the action row there is nowhere further down.
    const int selected = firstSelectedRow();
    // With nothing selected (-1) the test is skipped and the base class chooses.
    if (attached() && selected >= 0 && isLastRowOfItem(selected + 1)) return;
    HierarchicalListBox::selectNextSelectableRow();
}

void SnapshotListBox::reselectAfterChange() {
    HierarchicalListBoxModel *model = getModel();
    if (!model) return;
    int selected = getSelectedRow();
    while (attached() && selected >= 0 && isLastRowOfItem(selected)) {
        void *item = nullptr;
        int row = -1;
        bool header = false;
        getItemForRow(selected, item, row, header);
        // The action row is the item's only row, so there is none above to move to and the
        // selection goes.
        if (row == 0) {
            deselectAllRows();
            selected = -1;
            break;
        }
        // With 5 rows the selection moves from row 4 to row 3, which is not the last, and the loop
        // ends.
        selectRow(--selected);
    }
    void *item = nullptr;
    int row = -1;
    bool header = false;
    getItemForRow(selected, item, row, header);
    // Told even when the selection did not move.
    model->rowSelected(item, row);
}

} // namespace tessel::uikit
