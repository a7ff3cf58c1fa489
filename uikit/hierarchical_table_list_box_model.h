// What a hierarchical table list box asks of its content: items (groups of
// rows, each with an optional section header row), their rows, how cells and
// rows paint, their cell components, and the clicks, keys, hover and drags
// of the table. Every operation has a default, so an implementation
// overrides only what it needs; the data view's table is the main one.
// Items are opaque; a row index never counts the header. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/hierarchical_items_model.h"

namespace tessel::uikit {

class HierarchicalTableListBoxModel : public HierarchicalItemsModel {
public:
    // Layout: HierarchicalItemsModel's, and how a header looks.
    virtual bool isItemHeaderGradient(void * /*item*/) { return true; }
    virtual juce::String getShowMoreText(void *item);
    virtual juce::Image getItemIcon(void * /*item*/) { return {}; }
    virtual juce::Font getHeaderFont(void *item);

    // Painting and cell components of non-header rows.
    virtual void paintCell(juce::Graphics &, void * /*item*/, int /*row*/, int /*columnId*/, int /*width*/,
                           int /*height*/, bool /*rowSelected*/) {}
    virtual void paintRowBackground(juce::Graphics &, void * /*item*/, int /*row*/, int /*width*/, int /*height*/,
                                    bool /*rowSelected*/) {}
    // The component the cell shows; the list box deletes an existing one
    // that is not returned.
    virtual juce::Component *refreshComponentForCell(void * /*item*/, int /*row*/, int /*columnId*/,
                                                     bool /*rowSelected*/, juce::Component * /*existing*/) {
        return nullptr;
    }
    virtual void itemOpenChanged(void * /*item*/) {}
    virtual void itemExpandedChanged(void * /*item*/) {}

    // Mouse.
    virtual void cellClicked(void * /*item*/, int /*row*/, int /*columnId*/, const juce::MouseEvent &) {}
    virtual void cellDoubleClicked(void * /*item*/, int /*row*/, int /*columnId*/, const juce::MouseEvent &) {}
    virtual void backgroundClicked() {}
    virtual void sortOrderChanged(int /*columnId*/, bool /*forwards*/) {}
    virtual juce::String getCellTooltip(void * /*item*/, int /*row*/, int /*columnId*/) { return {}; }
    // The description of a drag of the item's selected rows; empty starts
    // no drag.
    virtual juce::String getDragSourceDescription(void * /*item*/, const juce::SparseSet<int> & /*rows*/) {
        return {};
    }
    virtual void cellMouseEnter(void * /*item*/, int /*row*/, int /*columnId*/, const juce::MouseEvent &) {}
    virtual void cellMouseExit(void * /*item*/, int /*row*/, int /*columnId*/, const juce::MouseEvent &) {}
    virtual void cellMouseMove(void * /*item*/, int /*row*/, int /*columnId*/, const juce::MouseEvent &) {}
    // The list area below the last row.
    virtual void paintBelowRows(juce::Graphics &, int /*width*/, int /*height*/) {}

    // Keys: the last selected row's; Up and Down are the list box's own.
    virtual void returnKeyPressed(void * /*item*/, int /*row*/) {}
    virtual void deleteKeyPressed(void * /*item*/, int /*row*/) {}
    virtual bool keyPressed(const juce::KeyPress &, void * /*item*/, int /*row*/) { return false; }
    virtual bool keyPressedWithoutRow(const juce::KeyPress &) { return false; }
    // True makes the list box and its viewport leave every key to their
    // parents.
    virtual bool passesKeysOn() { return false; }

    // Colours of section headers and rows.
    virtual juce::Colour getHeaderBackground(void * /*item*/, bool /*selected*/) { return kHeaderBackground; }
    virtual juce::Colour getHeaderTextColour(void * /*item*/, bool /*selected*/) { return kHeaderText; }
    virtual juce::Colour getRowBackground(void *item, int row, bool selected);
    virtual void getHeaderLines(bool &top, bool &bottom) { top = bottom = true; }

    // Asked once, when the list box is made.
    virtual int getRowHeight() { return kDefaultRowHeight; }
    // The selection changed; the last selected row, never a header.
    virtual void selectedRowsChanged(void * /*item*/, int /*row*/) {}
    // A column's automatic width for one item; the list box takes the
    // largest over all items.
    virtual int getColumnAutoSizeWidth(void * /*item*/, int /*columnId*/) { return 0; }

    // Read by the list box's keyboard navigation: the up and down keys go
    // round from one end to the other; moving past an end deselects all
    // rows and calls selectionLeftList.
    bool wrapsSelection = false;
    bool leavesListAtEnds = false;

    static constexpr int kDefaultRowHeight = 20;
    static constexpr float kDefaultHeaderFontHeight = 13.0f;
    static inline const juce::Colour kHeaderBackground{224, 224, 224};
    static inline const juce::Colour kHeaderText{68, 68, 68};
};

} // namespace tessel::uikit
