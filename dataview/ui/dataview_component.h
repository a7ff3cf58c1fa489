// The table of one data view in one patcher view: a hierarchical table list
// box whose items are the data view's sections and whose rows are their row
// ids. It hears every change of the model, asks the data view's client for
// everything it shows, turns clicks, keys and drags into client messages,
// keeps the cell components of the cells that have one, and paints rows and
// cells. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/model/dataview_record.h"
#include "uikit/hierarchical_table_list_box.h"

namespace tessel::dataview {

class ColorCustomComponent;
class DataTableComponent;
class DataViewClickScreenComponent;
class InfoButtonComponent;

class DataViewComponent : public juce::Component,
                          public uikit::HierarchicalTableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public juce::DragAndDropTarget,
                          public juce::FileDragAndDropTarget,
                          public DataViewTable {
public:
    explicit DataViewComponent(t_jdataview *dv);
    ~DataViewComponent() override;

    t_jdataview *dataView() const { return dv_; }
    uikit::HierarchicalTableListBox *listBox() const { return list_.get(); }
    t_object *box() const { return box_; }
    const juce::Font &cellFont() const { return font_; }

    // ---- what the model asks ----
    void handleNotification(t_jdataview *dv, t_symbol *selector, void *arg) override;
    void buildTable(t_object *patcherview, t_object *box) override;
    void *component() override { return static_cast<juce::Component *>(this); }
    t_object *patcherView() const override { return view_; }
    int numHeaderColumns() const override;
    int columnIdAtHeaderPosition(int position) const override;
    int sortColumnId() const override;
    void saveColumnWidths(t_dictionary *into) const override;
    t_rowref *getSelectedRowIds() const override;
    int numSelectedRows() const override;
    void selectAllRows() override;
    void clearSelection() override;
    void selectRowOnly(t_jdataview_section *section, int position) override;
    bool scrollValues(bool horizontal, double *min, double *max, double *start, double *size) const override;
    void setScrollValues(bool horizontal, double start, double size) override;
    void setScrollBarsShown(bool vertical, bool horizontal) override;
    void scrollToSection(t_jdataview_section *section) override;
    void forceCellVisible(int columnId, t_jdataview_section *section, int position) override;
    void editorAction(EditorAction action) override;
    bool editorHasSelection() const override;
    void detachListeners() override;
    void endModalState(bool flag) override;
    void forgetDataView() override;

    // ---- the toolkit component ----
    void lookAndFeelChanged() override;
    void focusGained(FocusChangeType cause) override;
    void resized() override;

    // ---- the list box's model ----
    int getNumItems() override;
    void *getItem(int index) override;
    bool isItemOpen(void *item) override;
    void setItemOpen(void *item, bool open) override;
    bool isItemExpanded(void *) override { return true; }
    bool hasHeader(void *item) override;
    bool isItemHeaderGradient(void *) override { return true; }
    int getNumRows(void *item) override;
    juce::String getItemName(void *item) override;
    juce::Image getItemIcon(void *item) override;
    juce::Font getHeaderFont(void *item) override;
    void paintCell(juce::Graphics &g, void *item, int row, int columnId, int width, int height,
                   bool rowSelected) override;
    void paintRowBackground(juce::Graphics &g, void *item, int row, int width, int height, bool rowSelected) override;
    juce::Component *refreshComponentForCell(void *item, int row, int columnId, bool rowSelected,
                                             juce::Component *existing) override;
    void cellClicked(void *item, int row, int columnId, const juce::MouseEvent &e) override;
    void cellDoubleClicked(void *item, int row, int columnId, const juce::MouseEvent &e) override;
    void backgroundClicked() override;
    void sortOrderChanged(int columnId, bool forwards) override;
    juce::String getCellTooltip(void *item, int row, int columnId) override;
    juce::String getDragSourceDescription(void *item, const juce::SparseSet<int> &rows) override;
    void cellMouseEnter(void *item, int row, int columnId, const juce::MouseEvent &e) override;
    void cellMouseExit(void *item, int row, int columnId, const juce::MouseEvent &e) override;
    void cellMouseMove(void *item, int row, int columnId, const juce::MouseEvent &e) override;
    void paintBelowRows(juce::Graphics &g, int width, int height) override;
    void returnKeyPressed(void *item, int row) override;
    void deleteKeyPressed(void *item, int row) override;
    // The list model's key hook, beside the component's own keyPressed.
    using juce::Component::keyPressed;
    bool keyPressed(const juce::KeyPress &key, void *item, int row) override;
    bool keyPressedWithoutRow(const juce::KeyPress &key) override;
    bool passesKeysOn() override { return passesKeysOn_; }
    juce::Colour getHeaderBackground(void *item, bool selected) override;
    juce::Colour getHeaderTextColour(void *item, bool selected) override;
    juce::Colour getRowBackground(void *item, int row, bool selected) override;
    void getHeaderLines(bool &top, bool &bottom) override;
    void selectedRowsChanged(void *item, int row) override;
    int getColumnAutoSizeWidth(void *item, int columnId) override;

    // ---- listeners ----
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    void tableColumnsChanged(juce::TableHeaderComponent *header) override;
    void tableColumnsResized(juce::TableHeaderComponent *header) override;
    void tableSortOrderChanged(juce::TableHeaderComponent *header) override;
    void tableColumnDraggingChanged(juce::TableHeaderComponent *, int) override {}

    // ---- drops, handed to the drag layer's recipient when it is there ----
    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    t_object *dropTargetObject();

    // ---- what the cell components ask, by (section, position, column id) ----
    t_rowref rowIdAt(t_jdataview_section *section, int position) const;
    t_jcolumn *columnOf(int columnId) const;
    t_atom_long cellValueAsInt(t_jdataview_section *section, int position, int columnId);
    double cellValueAsFloat(t_jdataview_section *section, int position, int columnId);
    void writeCellInt(t_jdataview_section *section, int position, int columnId, t_atom_long value);
    void writeCellFloat(t_jdataview_section *section, int position, int columnId, double value);
    void writeCellAtoms(t_jdataview_section *section, int position, int columnId, int64_t count, t_atom *atoms);
    void beginCellChange(t_jdataview_section *section, int position, int columnId);
    void endCellChange(t_jdataview_section *section, int position, int columnId);
    bool cellIsEditable(t_jdataview_section *section, int position, int columnId);
    // The indent of a cell's text in pixels.
    int cellIndent(t_jdataview_section *section, int position, int columnId);
    // The icon a label cell shows at its left ("getcellicon"), or null.
    t_jsurface *cellIcon(t_jdataview_section *section, int position, int columnId);
    juce::Colour cellTextColour(t_jdataview_section *section, int position, int columnId, bool enabled = true);
    int cellTextStyle(t_jdataview_section *section, int position, int columnId);
    // Paints a cell through its column's custom paint message.
    void customPaint(juce::Graphics &g, t_jdataview_section *section, int position, int columnId, int width,
                     int height, bool selected);
    // Selects the row only and tells the client "selected".
    void selectCellRow(t_jdataview_section *section, int position, int columnId);
    void contextClickCell(t_jdataview_section *section, int position, int columnId);
    bool rowIsSelected(t_jdataview_section *section, int position) const;
    // The zoom factor of the patcher view (1 without one).
    double zoom() const;

    // The cell whose label editor is open, and what a menu or a colour
    // popup opened from a cell leaves with the table.
    void setEditingCell(t_jdataview_section *section, int columnId, int position);
    void clearEditingCell();
    bool menuShowing() const { return menuShowing_; }
    void setMenuShowing(bool showing) { menuShowing_ = showing; }
    t_object *styleMenuTarget() const { return styleMenuTarget_; }
    bool endChangeSuppressed() const { return endChangeSuppressed_; }
    void setActiveColourCell(ColorCustomComponent *cell);
    ColorCustomComponent *activeColourCell() const;
    void setClickScreen(std::unique_ptr<DataViewClickScreenComponent> screen);
    void deleteClickScreen();
    DataViewClickScreenComponent *clickScreen() const { return clickScreen_.get(); }
    // The hovered cell: its position, column and section (-1, -1, null when
    // none).
    int hoveredRow() const { return hoveredRow_; }
    int hoveredColumn() const { return hoveredColumn_; }

    // The cell component of a visible cell, or null.
    DataTableComponent *cellComponent(t_jdataview_section *section, int position, int columnId) const;

private:
    void rebuildFont();
    void update();
    void lastColumnFit();
    void applyContainerSizeRule();
    void addHeaderColumn(t_jcolumn *c);
    void copyVisibilityToModel();
    void refreshCell(t_jdataview_section *section, int position, int columnId);
    void showCellMenu(t_jcolumn *column, t_rowref row);
    void typeAhead(const juce::KeyPress &key);
    void startEditingRow(t_jdataview_section *section, int position);
    void updateInfoButton(t_jdataview_section *section, int position, int columnId, const juce::MouseEvent &e);
    t_jdataview_cell cellOf(void *item, int row, int columnId) const;

    t_jdataview *dv_;
    t_object *view_ = nullptr;
    t_object *box_ = nullptr;
    std::unique_ptr<uikit::HierarchicalTableListBox> list_;
    juce::Font font_;
    bool endChangeSuppressed_ = false;
    t_object *styleMenuTarget_;
    t_jdataview_section *editingSection_ = nullptr;
    int editingColumn_ = -1, editingRow_ = -1;
    double rowHeight_ = 18;
    float fontSize_ = 14;
    t_symbol *fontName_;
    juce::Component::SafePointer<juce::Component> patcherComponent_;
    int hoveredRow_ = -1, hoveredColumn_ = -1;
    t_jdataview_section *hoveredSection_ = nullptr;
    uint32_t typeAheadTime_ = 0;
    juce::String typeAheadText_;
    bool passesKeysOn_ = false;
    bool fullFontConstructor_ = true;
    bool menuShowing_ = false;
    std::unique_ptr<InfoButtonComponent> infoButton_;
    juce::Component::SafePointer<juce::Component> activeColourCell_;
    std::unique_ptr<DataViewClickScreenComponent> clickScreen_;
    std::unique_ptr<juce::DragAndDropTarget> dropRecipient_;
    juce::FileDragAndDropTarget *fileDropRecipient_ = nullptr; // the same object's file side
};

} // namespace tessel::dataview
