// The hierarchical list box: the toolkit list's model answers turned into
// the model's items and rows, the painting of headers and rows, the header's
// two click zones and the keyboard moves that skip what cannot be selected.
#include "uikit/hierarchical_list_box.h"

namespace tessel::uikit {

// Shows a model of items and rows as one flat list, acting as the toolkit list's own model. Each
// toolkit call names a flat row, which layout() turns into an item, a row within it and a header
// flag before the call is passed to the hierarchical model. Opening or expanding an item changes
// the model first and then refreshes the list. The arrow keys go through the layout's search for
// the next selectable row, while mouse selections are checked afterwards in selectedRowsChanged.
HierarchicalListBox::HierarchicalListBox(HierarchicalListBoxModel *model) : juce::ListBox({}, nullptr), model_(model) {
    // Done in the body, when model_ is set, because setModel asks for the number of rows at once.
    setModel(this);
    if (model_) setRowHeight(model_->getRowHeight());
}

// ---- the flat layout ----

bool HierarchicalListBox::getItemForRow(int flatRow, void *&item, int &row, bool &isHeader) const {
    return layout().itemForRow(flatRow, item, row, isHeader);
}

int HierarchicalListBox::getRowForItem(void *item, int row) const {
    const int start = layout().firstRowOf(item);
    if (start < 0) return 0;
    // The header, if there is one, comes before row 0: an item starting at flat row 5 with a
    // header has its row 2 at 5 + 1 + 2 = 8. An item that is not found gives 0, which is also a
    // valid row.
    return start + (model_->hasHeader(item) ? 1 : 0) + row;
}

int HierarchicalListBox::getNumRowsForItem(void *item) const { return layout().itemRows(item); }

void HierarchicalListBox::scrollToItem(void *item) {
    const int rowHeight = getRowHeight();
    const int total = getNumRows(), visible = rowHeight > 0 ? getViewport()->getViewHeight() / rowHeight : 0;
    auto &bar = getVerticalScrollBar();
    // When all rows fit there is nothing to scroll, and the division below would have a zero or
    // negative divisor.
    if (total - visible <= 0) {
        bar.setCurrentRangeStart(0);
        return;
    }
    const int first = std::max(0, layout().firstRowOf(item));
    const double proportion = double(first) / double(total - visible);
    const juce::Range<double> range = bar.getRangeLimit();
    // The item's share of the scrollable rows is applied to the bar's free travel. With 50 rows of
    // height 20 and 10 visible, row 20 gives 20 / 40 = 0.5, and 0.5 * (1000 - 200) = 400, the top
    // of row 20. Items near the end give more than 1, and the bar limits that to its range.
    bar.setCurrentRangeStart(range.getStart() + proportion * (range.getLength() - bar.getCurrentRangeSize()));
}

void HierarchicalListBox::setItemOpen(void *item, bool open) {
    if (!model_ || !item) return;
    model_->setItemOpen(item, open);
    model_->itemOpenChanged(item);
    // Has to follow the model's change, since it asks for the row count again. The repaint covers
    // headers whose row stays but whose disclosure mark changes.
    updateContent();
    repaint();
}

void HierarchicalListBox::toggleItemOpen(void *item) {
    if (model_ && item) setItemOpen(item, !model_->isItemOpen(item));
}

void HierarchicalListBox::toggleItemExpanded(void *item) {
    if (!model_ || !item) return;
    model_->setItemExpanded(item, !model_->isItemExpanded(item));
    model_->itemExpandedChanged(item);
    updateContent();
    repaint();
}

juce::SparseSet<int> HierarchicalListBox::selectionToItemRows(const juce::SparseSet<int> &flatRows,
                                                              void *&item) const {
    return layout().toItemRows(flatRows, item);
}

// ---- keyboard moves ----

int HierarchicalListBox::firstSelectedRow() const {
    const juce::SparseSet<int> selected = getSelectedRows();
    // The set is kept in ascending order, so this is the topmost selected row, whichever was
    // selected last; -1 stands for none.
    return selected.size() > 0 ? selected[0] : -1;
}

bool HierarchicalListBox::keySelectable(int flatRow) {
    // The keys need both answers, while a mouse selection is tested with canSelectRow alone.
    return layout().headerRuleAllows(flatRow) && canSelectRow(flatRow);
}

void HierarchicalListBox::applyMove(const HierarchicalRowLayout::Move &move) {
    switch (move.kind) {
    // Scrolls the row into view and replaces the whole selection.
    case HierarchicalRowLayout::Move::Select: selectRow(move.row, false, true); break;
    case HierarchicalRowLayout::Move::LeaveList:
        // The selection is cleared before the model is told, as selectionLeftList promises.
        deselectAllRows();
        model_->selectionLeftList();
        break;
    case HierarchicalRowLayout::Move::Stay: break;
    }
}

void HierarchicalListBox::selectNextSelectableRow() {
    if (!model_) return;
    // Both directions start from the topmost selected row, so a selection of several rows moves
    // from there and shrinks to one.
    applyMove(layout().next(firstSelectedRow(), model_->wrapsSelection(), model_->leavesListAtEnds(),
                            [this](int r) { return keySelectable(r); }));
}

void HierarchicalListBox::selectPreviousSelectableRow() {
    if (!model_) return;
    applyMove(layout().previous(firstSelectedRow(), model_->wrapsSelection(), model_->leavesListAtEnds(),
                                [this](int r) { return keySelectable(r); }));
}

bool HierarchicalListBox::keyPressed(const juce::KeyPress &key) {
    if (!model_) return juce::ListBox::keyPressed(key);
    // The arrows are taken before the model sees the key, and isKeyCode ignores modifiers, so
    // shift with an arrow also moves a single selection. Other keys go to the model first and then
    // to the toolkit list.
    if (key.isKeyCode(juce::KeyPress::upKey)) {
        selectPreviousSelectableRow();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey)) {
        selectNextSelectableRow();
        return true;
    }
    if (model_->keyPressed(key)) return true;
    return juce::ListBox::keyPressed(key);
}

// ---- painting ----

void HierarchicalListBox::paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) {
    if (model_->paintHeader(item, g, width, height, selected)) return;
    // The selected background needs a selectable header, but the disclosure and the text colour
    // get the plain selected flag.
    g.setColour(model_->getHeaderBackground(item, selected && model_->isHeaderSelectable(item)));
    g.fillRect(0, 0, width, height);
    const bool open = model_->isItemOpen(item);
    model_->paintDisclosure(item, g, width, height, open, selected);
    // Set after paintDisclosure, which draws with the same graphics context and can leave another
    // font or colour in it.
    g.setFont(model_->getHeaderFont(item));
    g.setColour(model_->getHeaderTextColour(item, selected));
    juce::String text = model_->getItemName(item);
    // The count is of all the item's rows, not of those shown: 35 rows cut to 20 still read
    // "(35)".
    if (model_->showsRowCount(item)) text << " (" << model_->getNumRows(item) << ")";
    g.drawText(text, kHeaderTextX, 0, width - kHeaderTextX, height, juce::Justification::centredLeft, true);
    if (!open || !model_->isItemTruncated(item)) return;
    // Beside the name only where it fits.
    const juce::Font font = g.getCurrentFont();
    // With a name 100 wide and a show-more text 80 wide, the space after kHeaderTextX has to be
    // more than 180; at exactly 180 it is left out.
    if (font.getStringWidth(model_->getShowMoreText(item)) < width - font.getStringWidth(text) - kHeaderTextX)
        model_->paintShowMore(item, g, width, height);
}

void HierarchicalListBox::paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) {
    if (model_->paintRow(item, row, g, width, height, selected)) return;
    g.setColour(model_->getRowBackground(item, row, selected));
    g.fillRect(0, 0, width, height);
    const juce::Font font = model_->getRowFont(item, row);
    g.setColour(model_->getRowTextColour(item, row, selected));
    juce::Image icon;
    juce::String text, detail;
    model_->getRowContent(item, row, icon, text, detail);
    if (icon.isValid()) g.drawImageAt(icon, kIconX, kIconY);
    const juce::Font bold = font.boldened();
    g.setFont(bold);
    g.drawText(text, kRowTextX, 0, width - kRowTextX, height, juce::Justification::centredLeft, true);
    if (detail.isEmpty()) return;
    // The detail starts where the bold text ends, so the width is measured with the bold font, not
    // the plain one it is drawn in.
    const int x = kRowTextX + bold.getStringWidth(text);
    g.setFont(font);
    g.drawText(" " + detail, x, 0, width - x, height, juce::Justification::centredLeft, true);
}

void HierarchicalListBox::paint(juce::Graphics &g) {
    juce::ListBox::paint(g);
    if (!model_) return;
    // Drawn after the toolkit's own background, which would cover it, and beneath the rows, which
    // are child components painted later.
    model_->paintBackground(g, getViewport()->getBounds());
}

// ---- the toolkit list's model ----

int HierarchicalListBox::getNumRows() { return layout().totalRows(); }

void HierarchicalListBox::paintListBoxItem(int flatRow, juce::Graphics &g, int width, int height, bool selected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header)) return;
    if (header) paintHeader(item, g, width, height, selected);
    else paintRow(item, row, g, width, height, selected);
}

juce::Component *HierarchicalListBox::refreshComponentForRow(int flatRow, bool selected, juce::Component *existing) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    // The toolkit hands over the existing component and expects it to be reused or deleted.
    // Headers and flat rows without an item have none, so it is deleted here; for other rows the
    // model takes it over.
    if (!getItemForRow(flatRow, item, row, header) || header) {
        delete existing;
        return nullptr;
    }
    return model_->getRowComponent(item, row, selected, existing);
}

void HierarchicalListBox::listBoxItemClicked(int flatRow, const juce::MouseEvent &e) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header)) return;
    if (!header) {
        model_->rowClicked(item, row, e);
        return;
    }
    if (model_->headerClicked(item, e)) return;
    // Left of kDisclosureWidth a click opens or closes the item; elsewhere it expands or collapses
    // it. The default isItemTruncated compares only limit and row count, so with 35 rows and a
    // limit of 20 it stays true after expanding, and a second click collapses the item again.
    if (e.x < kDisclosureWidth) toggleItemOpen(item);
    else if (model_->isItemTruncated(item)) toggleItemExpanded(item);
}

void HierarchicalListBox::listBoxItemDoubleClicked(int flatRow, const juce::MouseEvent &e) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header)) return;
    if (header) toggleItemOpen(item);
    else model_->rowDoubleClicked(item, row, e);
}

void HierarchicalListBox::selectedRowsChanged(int lastRowSelected) {
    // The mouse selects without asking: a row the list box refuses is let
    // go again (which calls back here with the selection that remains).
    if (lastRowSelected >= 0 && isRowSelected(lastRowSelected) && !canSelectRow(lastRowSelected)) {
        deselectRow(lastRowSelected);
        return;
    }
    void *item = nullptr;
    int row = -1;
    bool header = false;
    // Selecting a header is not reported to the model, nor is a flat row that belongs to no item.
    if (getItemForRow(lastRowSelected, item, row, header) && !header) model_->rowSelected(item, row);
}

void HierarchicalListBox::deleteKeyPressed(int lastRowSelected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!model_) return;
    // The result is not tested, so the model hears the key even without a selected row, with item
    // and row starting as null and -1. The header flag is not passed on. The return key works the
    // same way.
    getItemForRow(lastRowSelected, item, row, header);
    model_->deleteKeyPressed(item, row);
}

void HierarchicalListBox::returnKeyPressed(int lastRowSelected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!model_) return;
    getItemForRow(lastRowSelected, item, row, header);
    model_->returnKeyPressed(item, row);
}

juce::var HierarchicalListBox::getDragSourceDescription(const juce::SparseSet<int> &flatRows) {
    if (!model_) return {};
    void *item = nullptr;
    const juce::SparseSet<int> rows = selectionToItemRows(flatRows, item);
    const juce::String description = model_->getDragDescription(item, rows);
    // A void value keeps the toolkit from starting a drag, so the model refuses one by returning
    // an empty description.
    return description.isEmpty() ? juce::var() : juce::var(description);
}

} // namespace tessel::uikit
