// The list model the query list and the reference bar share: each of
// their items holds a group of elements, whose open and show-all bytes and
// row count stand for the item's, whose visible elements are its rows and
// whose first selected row a drag carries. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/reference_entries.h"
#include "browser/reference_rows.h"
#include "uikit/hierarchical_list_box.h"

namespace tessel::browser {

class ReferenceGroupsModel : public uikit::HierarchicalListBoxModel {
public:
    bool isItemOpen(void *item) override;
    void setItemOpen(void *item, bool open) override;
    bool isItemExpanded(void *item) override;
    void setItemExpanded(void *item, bool expanded) override;
    bool hasHeader(void *item) override;
    int getNumRows(void *item) override;
    void getRowContent(void *item, int row, juce::Image &icon, juce::String &text, juce::String &detail) override;
    bool wrapsSelection() override { return false; }
    // The program drag of the first selected row's element.
    juce::String getDragDescription(void *item, const juce::SparseSet<int> &rows) override;

protected:
    // The group an item (not null) holds.
    virtual t_refgroup *groupOf(void *item) = 0;
    // The texts and icon of a row's element (null past the rows).
    virtual ReferenceRow rowOf(const t_refelement *e) = 0;
    // The item's row-th visible element; null for a null item or no row.
    t_refelement *elementAt(void *item, int row);
};

} // namespace tessel::browser
