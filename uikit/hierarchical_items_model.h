// What both hierarchical list boxes ask of their content's layout: items
// (sections) with an optional header row and a number of rows each, open
// or closed, expanded past the collapsed limit or not. Every operation has
// a default; items are opaque to the list boxes, and rows count from 0
// within their item, never counting the header. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class HierarchicalItemsModel {
public:
    virtual ~HierarchicalItemsModel() = default;

    // An item contributes its header row when it has one and, while open,
    // its rows, at most the collapsed limit of them unless expanded.
    virtual int getNumItems() { return 0; }
    virtual void *getItem(int /*index*/) { return nullptr; }
    virtual bool isHeaderSelectable(void * /*item*/) { return false; }
    virtual bool isItemOpen(void * /*item*/) { return false; }
    virtual void setItemOpen(void * /*item*/, bool /*open*/) {}
    virtual bool isItemExpanded(void * /*item*/) { return false; }
    virtual void setItemExpanded(void * /*item*/, bool /*expanded*/) {}
    virtual bool hasHeader(void * /*item*/) { return false; }
    // The keys moved the selection past an end while the list leaves at
    // its ends; the list box has deselected every row.
    virtual void selectionLeftList() {}
    virtual int getNumRows(void * /*item*/) { return 0; }
    // Whether the open item shows fewer rows than it has (the header then
    // offers its show-more text).
    virtual bool isItemTruncated(void *item) { return truncates(getCollapsedRowLimit(item), getNumRows(item)); }
    virtual juce::String getItemName(void * /*item*/) { return {}; }
    // 0 never truncates.
    virtual int getCollapsedRowLimit(void * /*item*/) { return kDefaultRowLimit; }

    static constexpr int kDefaultRowLimit = 20;
    // Whether a collapsed limit cuts an item of that many rows.
    static bool truncates(int limit, int rows) { return limit != 0 && limit < rows; }
};

} // namespace tessel::uikit
