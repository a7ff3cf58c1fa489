// A table list box whose rows are grouped into items, each with an optional
// section header row that opens and closes it and, for a long item, a
// show-more control. Cells, rows and cell components come from a
// HierarchicalTableListBoxModel; the toolkit table numbers its rows flatly
// and every flat row is turned into (item, row) before the model hears of
// it (row -1 is an item's header). Header rows are drawn by one section
// header component spanning the row. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "uikit/hierarchical_row_layout.h"
#include "uikit/hierarchical_table_list_box_model.h"

namespace tessel::uikit {

class HierarchicalTableListBox : public juce::TableListBox, public juce::TableListBoxModel {
public:
    explicit HierarchicalTableListBox(HierarchicalTableListBoxModel *model);
    ~HierarchicalTableListBox() override;

    HierarchicalTableListBoxModel *getHierarchicalModel() const { return model_; }

    // The flat row layout. getItemForRow gives false (item null) for a flat
    // row no item holds; row is -1 for a header.
    bool getItemForRow(int flatRow, void *&item, int &row, bool &isHeader) const;
    // The flat row of (item, row), -1 giving the header's; -1 when the item
    // is not in the list or the row is not shown.
    int getRowForItem(void *item, int row) const;
    int getNumRowsForItem(void *item) const;
    void scrollToItem(void *item);
    void toggleItemOpen(void *item);
    void toggleItemExpanded(void *item);
    // The selected rows of one item (the item of the last selected range).
    juce::SparseSet<int> selectionToItemRows(const juce::SparseSet<int> &flatRows, void *&item) const;
    juce::SparseSet<int> getSelectedItemRows(void *&item) const;
    void selectNextSelectableRow();
    void selectPreviousSelectableRow();

    // By item and row.
    juce::Rectangle<int> getItemCellPosition(void *item, int row, int columnId, bool relativeToComponentTopLeft) const;
    void scrollItemRowOnScreen(void *item, int row);
    void selectItemRow(void *item, int row);
    bool isItemRowSelected(void *item, int row) const;
    juce::Component *getComponentForItemRow(void *item, int row) const;
    juce::Component *getCellComponentForItemRow(void *item, int row, int columnId) const;

    // The toolkit table's model.
    int getNumRows() override;
    void paintRowBackground(juce::Graphics &g, int flatRow, int width, int height, bool selected) override;
    void paintCell(juce::Graphics &g, int flatRow, int columnId, int width, int height, bool selected) override;
    juce::Component *refreshComponentForCell(int flatRow, int columnId, bool selected,
                                             juce::Component *existing) override;
    void cellClicked(int flatRow, int columnId, const juce::MouseEvent &e) override;
    void cellDoubleClicked(int flatRow, int columnId, const juce::MouseEvent &e) override;
    void backgroundClicked(const juce::MouseEvent &e) override;
    void sortOrderChanged(int columnId, bool forwards) override;
    int getColumnAutoSizeWidth(int columnId) override;
    juce::String getCellTooltip(int flatRow, int columnId) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &flatRows) override;

    bool keyPressed(const juce::KeyPress &key) override;
    void paint(juce::Graphics &g) override;

    static constexpr int kDisclosureWidth = 18;

private:
    class SectionHeader;
    class HoverTracker;

    int itemRows(void *item) const;
    bool selectableRow(int flatRow) const;
    void selectOnly(int flatRow);
    void applyMove(const HierarchicalRowLayout::Move &move);

    HierarchicalTableListBoxModel *model_;
    std::unique_ptr<HoverTracker> hover_;
};

} // namespace tessel::uikit
