// The snapshot sidebar's list box: while a snapshot list is attached, its
// one item ends with the sidebar's action row, which is never selected, and
// headers are never selected either. Main thread only.
#pragma once

#include <functional>

#include "uikit/hierarchical_list_box.h"

namespace tessel::uikit {

class SnapshotListBox : public HierarchicalListBox {
public:
    // listAttached: whether the model's owner has a snapshot list now.
    SnapshotListBox(HierarchicalListBoxModel *model, std::function<bool()> listAttached)
        : HierarchicalListBox(model), listAttached_(std::move(listAttached)) {}

    bool canSelectRow(int flatRow) override;
    void selectNextSelectableRow() override;
    // After the sidebar's list changed: a selection on the action row moves
    // up (or goes), then the model hears the row selected.
    void reselectAfterChange();

private:
    bool attached() const { return listAttached_ && listAttached_(); }
    // Whether the flat row is its item's last row (the action row).
    bool isLastRowOfItem(int flatRow) const;

    std::function<bool()> listAttached_;
};

} // namespace tessel::uikit
