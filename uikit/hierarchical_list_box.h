// A list box whose rows are grouped into items (a category and its entries,
// a query and its results), each with an optional header row carrying a
// disclosure triangle, the item's name and row count and, for an item
// longer than its collapsed limit, a "Show More" / "Show Less" control.
// Content, state and look come from a HierarchicalListBoxModel; the list
// box keeps only the model and the toolkit list's selection. The toolkit
// list numbers its rows flatly and every flat row is turned into (item,
// row) before the model hears of it (row -1 is an item's header). Main
// thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/hierarchical_list_box_model.h"
#include "uikit/hierarchical_row_layout.h"

namespace tessel::uikit {

class HierarchicalListBox : public juce::ListBox, public juce::ListBoxModel {
public:
    // The model is not owned; its creator deletes it after the list box.
    explicit HierarchicalListBox(HierarchicalListBoxModel *model);

    HierarchicalListBoxModel *getModel() const { return model_; }

    // The flat layout: false (item null) for a flat row no item holds; row
    // is -1 for a header.
    bool getItemForRow(int flatRow, void *&item, int &row, bool &isHeader) const;
    // The flat row of (item, row), -1 giving the header's; 0 when the item
    // is not in the list.
    int getRowForItem(void *item, int row) const;
    int getNumRowsForItem(void *item) const;
    // Scrolls so the item's first row stands where its share of the rows
    // puts it.
    void scrollToItem(void *item);
    void toggleItemOpen(void *item);
    void setItemOpen(void *item, bool open);
    void toggleItemExpanded(void *item);
    // The selected rows as rows of one item (the item of the last range).
    juce::SparseSet<int> selectionToItemRows(const juce::SparseSet<int> &flatRows, void *&item) const;

    // Asked before a row is selected by the keys, and after the mouse
    // selected one (a row it refuses is deselected again).
    virtual bool canSelectRow(int /*flatRow*/) { return true; }
    virtual void selectNextSelectableRow();
    virtual void selectPreviousSelectableRow();

    // The toolkit list's model.
    int getNumRows() override;
    void paintListBoxItem(int flatRow, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int flatRow, bool selected, juce::Component *existing) override;
    void listBoxItemClicked(int flatRow, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int flatRow, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &flatRows) override;
    juce::String getTooltipForRow(int) override { return {}; }

    bool keyPressed(const juce::KeyPress &key) override;
    void paint(juce::Graphics &g) override;

    // Header clicks left of this open and close the item; from it on they
    // show more or less of a long item.
    static constexpr int kDisclosureWidth = 18;
    static constexpr int kHeaderTextX = 26;
    static constexpr int kRowTextX = 36;
    static constexpr int kIconX = 16, kIconY = 4;

protected:
    HierarchicalRowLayout layout() const { return HierarchicalRowLayout(model_); }
    int firstSelectedRow() const;
    void applyMove(const HierarchicalRowLayout::Move &move);

private:
    void paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected);
    void paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected);
    bool keySelectable(int flatRow);

    HierarchicalListBoxModel *model_;
};

} // namespace tessel::uikit
