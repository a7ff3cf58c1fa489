// The hierarchical table list box: the flat row layout over the model's
// items, the section header component of header rows, the keyboard moves
// that skip headers, and the hover of cells, which the toolkit table does
// not report: one mouse listener on the list box and all it holds finds the
// cell under the pointer and tells the model when it changes.
#include "uikit/hierarchical_table_list_box.h"

#include <typeinfo>

#include "graphics/look_and_feel.h"

namespace tessel::uikit {

namespace {

constexpr float kHeaderFontHeight = 15.0f;
constexpr int kHeaderTextX = 26;
constexpr int kTableShowMoreMargin = 5;
// The icon is the row height less 4, so this leaves 2 free above and below it.
constexpr int kIconTop = 2;

} // namespace

// The component of a header row: as wide as the list box, whichever column
// it stands in.
class HierarchicalTableListBox::SectionHeader : public juce::Component {
public:
    SectionHeader(HierarchicalTableListBox &owner, void *item, bool selected)
        : owner_(owner), item_(item), selected_(selected) {}

    void *item() const { return item_; }

    void resized() override {
        // The toolkit sizes this component to its one cell, and the setBounds below widens it to
        // the row. That change of size calls resized again, and the flag stops the recursion.
        if (resizing_) return;
        resizing_ = true;
        // Across every column of the row, from the row's left edge.
        setBounds(0, getY(), getParentComponent() ? getParentWidth() : owner_.getWidth(), getHeight());
        resizing_ = false;
    }

    // Left of the disclosure width a press opens or closes the item; right of the show-more text's
    // start it expands or collapses a truncated one; elsewhere it does nothing. A toggle refreshes
    // the rows, and refreshComponentForCell deletes the old header component, so no code after a
    // toggle should touch this object's members.
    void mouseDown(const juce::MouseEvent &e) override {
        HierarchicalTableListBoxModel *m = owner_.model_;
        if (!m) return;
        if (e.x < kDisclosureWidth) owner_.toggleItemOpen(item_);
        else if (m->isItemTruncated(item_) && showMoreX_ > 0 && e.x > showMoreX_) owner_.toggleItemExpanded(item_);
    }

    void mouseDoubleClick(const juce::MouseEvent &) override { owner_.toggleItemOpen(item_); }

    void paint(juce::Graphics &g) override {
        HierarchicalTableListBoxModel *m = owner_.model_;
        if (!m) return;
        const int w = getWidth(), h = getHeight();
        // A header the model does not let be selected is painted as unselected, even when the
        // toolkit has its row in the selection.
        const bool selected = m->isHeaderSelectable(item_) && selected_;
        const juce::Colour background = m->getHeaderBackground(item_, selected);
        // The gradient is made from the unselected backgrounds of rows 1 and 2, lighter at the top
        // and darker at the bottom, so it follows the model's row colours and does not show the
        // selection in its fill.
        if (m->isItemHeaderGradient(item_)) {
            using LF = graphics::TesselLookAndFeel;
            g.setGradientFill(juce::ColourGradient(LF::brightened(m->getRowBackground(item_, 1, false), 0.1f), 0, 0,
                                                   LF::darkened(m->getRowBackground(item_, 2, false), 0.1f), 0,
                                                   float(h), false));
        } else {
            g.setColour(background);
        }
        g.fillRect(0, 0, w, h);
        // Both lines are one pixel high and in the header's background colour, so they stand out
        // against the gradient but match a plain fill.
        bool top = false, bottom = false;
        m->getHeaderLines(top, bottom);
        g.setColour(background);
        if (top) g.fillRect(0, 0, w, 1);
        if (bottom) g.fillRect(0, h - 1, w, 1);
        const juce::Colour text = m->getHeaderTextColour(item_, selected);
        graphics::TesselLookAndFeel::drawDisclosureTriangle(g, text, h, m->isItemOpen(item_));
        g.setFont(graphics::interfaceFont(kHeaderFontHeight, juce::Font::bold));
        g.setColour(text);
        // Moves the name past the icon. In a row 24 high the icon covers x 26 to 46 and the shift
        // is 30, so the name starts at 56, 10 after the icon.
        int shift = 0;
        const juce::Image icon = m->getItemIcon(item_);
        if (icon.isValid()) {
            g.drawImage(icon, juce::Rectangle<float>(float(kHeaderTextX), float(kIconTop), float(h - 4), float(h - 4)));
            shift = h + 6;
        }
        g.drawText(m->getItemName(item_), kHeaderTextX + shift, 0, w - kHeaderTextX - shift, h - 1,
                   juce::Justification::centredLeft, true);
        // Cleared on each paint and set only when the text is drawn, so mouseDown cannot hit a
        // control that is not shown. With a width of 300 and a text 60 wide it becomes 235, and a
        // press at 236 or beyond counts.
        showMoreX_ = 0;
        if (m->isItemOpen(item_) && m->isItemTruncated(item_)) {
            const juce::String more = m->getShowMoreText(item_);
            showMoreX_ = w - g.getCurrentFont().getStringWidth(more) - kTableShowMoreMargin;
            g.drawText(more, showMoreX_, 0, w - showMoreX_, h, juce::Justification::centredLeft, true);
        }
    }

private:
    HierarchicalTableListBox &owner_;
    void *item_;
    // Fixed for the component's life; a change of selection shows because the refresh builds a new
    // header.
    bool selected_;
    // True only while resized sets the bounds itself.
    bool resizing_ = false;
    // Left edge of the show-more text as last painted, 0 when it was not; written by paint and
    // read by mouseDown.
    int showMoreX_ = 0;
};

// Finds the cell under the pointer in the list box and anything it holds.
class HierarchicalTableListBox::HoverTracker : public juce::MouseListener {
public:
    explicit HoverTracker(HierarchicalTableListBox &owner) : owner_(owner) {}

    void mouseEnter(const juce::MouseEvent &e) override { track(e); }
    void mouseMove(const juce::MouseEvent &e) override { track(e); }
    // Exits from nested components arrive here as well, so only a pointer outside the list box's
    // own bounds ends the hover. Otherwise the position is looked up again, which may find the
    // same cell and report a mere move.
    void mouseExit(const juce::MouseEvent &e) override {
        // An exit from one child is often an entry into the next.
        const juce::MouseEvent here = e.getEventRelativeTo(&owner_);
        if (owner_.getLocalBounds().contains(here.getPosition())) return track(e);
        leave(e);
    }

    // Reports the exit while the remembered cell is still known, then forgets it. Does nothing
    // when no cell is hovered, so it can be called freely.
    void leave(const juce::MouseEvent &e) {
        if (flatRow_ < 0) return;
        notify(flatRow_, columnId_, e, Event::exit);
        flatRow_ = -1;
        columnId_ = 0;
    }

private:
    enum class Event { enter, exit, move };

    // Compares the cell under the pointer with the remembered one: the same cell gives a move,
    // another gives an exit and then an enter. Going from column 1 to column 2 of flat row 3 sends
    // the exit for (3, 1) before the enter for (3, 2).
    void track(const juce::MouseEvent &e) {
        // The event is relative to whichever nested component received it, so it is first brought
        // into the list box's coordinates.
        const juce::MouseEvent here = e.getEventRelativeTo(&owner_);
        const juce::Point<int> p = here.getPosition();
        int flat = owner_.getRowContainingPosition(p.x, p.y);
        // Columns are looked up in the header's own coordinates, as the header can stand at
        // another x than the list box when the table is scrolled sideways.
        const juce::Point<int> inHeader = owner_.getHeader().getLocalPoint(&owner_, p);
        int column = owner_.getHeader().getColumnIdAtX(inHeader.x);
        void *item = nullptr;
        int row = -1;
        bool header = false;
        // Section headers, the space beyond the rows and places outside the columns all become
        // (-1, 0), the same pair that stands for no cell, so moving among them reports nothing.
        if (flat < 0 || column == 0 || !owner_.getItemForRow(flat, item, row, header) || header || row < 0) {
            flat = -1;
            column = 0;
        }
        if (flat == flatRow_ && column == columnId_) {
            if (flat >= 0) notify(flat, column, e, Event::move);
            return;
        }
        leave(e);
        flatRow_ = flat;
        columnId_ = column;
        if (flat >= 0) notify(flat, column, e, Event::enter);
    }

    // Turns the flat row into item and row at the time of the call, against the model as it is
    // now. When the remembered flat row has since become a header or is gone, the event is dropped
    // and the model hears nothing.
    void notify(int flat, int column, const juce::MouseEvent &e, Event event) {
        HierarchicalTableListBoxModel *m = owner_.model_;
        void *item = nullptr;
        int row = -1;
        bool header = false;
        if (!m || !owner_.getItemForRow(flat, item, row, header) || header || row < 0) return;
        // The model gets positions relative to the row's component; when the row has none at the
        // moment, the event goes on in the coordinates it came in.
        juce::Component *rowComponent = owner_.getComponentForRowNumber(flat);
        const juce::MouseEvent inRow = rowComponent ? e.getEventRelativeTo(rowComponent) : e;
        switch (event) {
        case Event::enter:
            m->cellMouseEnter(item, row, column, inRow);
            break;
        case Event::exit:
            m->cellMouseExit(item, row, column, inRow);
            break;
        case Event::move:
            m->cellMouseMove(item, row, column, inRow);
            break;
        }
    }

    HierarchicalTableListBox &owner_;
    // Flat row and column id of the hovered cell; -1 and 0 together mean none, and the two are set
    // and cleared together.
    int flatRow_ = -1;
    int columnId_ = 0;
};

// The list box is its own toolkit model, so the base starts with none and setModel waits for the
// body, when model_ is set and getNumRows can answer. The row height is read from the model once,
// here.
HierarchicalTableListBox::HierarchicalTableListBox(HierarchicalTableListBoxModel *model)
    : juce::TableListBox({}, nullptr), model_(model), hover_(std::make_unique<HoverTracker>(*this)) {
    setModel(this);
    if (model_) setRowHeight(model_->getRowHeight());
    // The true asks for events of nested components too; without it the tracker would miss the
    // pointer over the rows and cells.
    addMouseListener(hover_.get(), true);
}

// Members are destroyed before the base class, so the tracker must be unregistered here, while
// both it and the component's listener list still exist.
HierarchicalTableListBox::~HierarchicalTableListBox() { removeMouseListener(hover_.get()); }

// ---- the flat layout ----

int HierarchicalTableListBox::itemRows(void *item) const { return HierarchicalRowLayout(model_).itemRows(item); }

int HierarchicalTableListBox::getNumRowsForItem(void *item) const { return itemRows(item); }

// The layout refuses a null model, so a true result also means model_ is set. Several callbacks
// below rely on this and use model_ without testing it.
bool HierarchicalTableListBox::getItemForRow(int flatRow, void *&item, int &row, bool &isHeader) const {
    return HierarchicalRowLayout(model_).itemForRow(flatRow, item, row, isHeader);
}

// For an item starting at flat row 4 with a header and 3 shown rows, row -1 gives 4, row 2 gives 7
// and row 3 gives -1. Rows hidden by closing or truncation, and the header row of an item without
// one, give -1 as well.
int HierarchicalTableListBox::getRowForItem(void *item, int row) const {
    const HierarchicalRowLayout layout(model_);
    const int start = layout.firstRowOf(item);
    if (start < 0) return -1;
    const int flat = start + (model_->hasHeader(item) ? 1 : 0) + row;
    return flat >= start && flat < start + layout.itemRows(item) ? flat : -1;
}

// Places the item by its share of the scrollable rows. With 100 rows, 20 of them visible, a first
// row of 40 gives 40 / 80 = 0.5, so the bar goes halfway along its free travel and the item stands
// at the top.
void HierarchicalTableListBox::scrollToItem(void *item) {
    const int total = getNumRows(), visible = getRowHeight() > 0 ? getViewport()->getViewHeight() / getRowHeight() : 0;
    auto &bar = getVerticalScrollBar();
    // Everything fits, so there is nothing to scroll; this also keeps the division below from a
    // zero or negative divisor.
    if (total - visible <= 0) {
        bar.setCurrentRangeStart(0);
        return;
    }
    const int first = getRowForItem(item, model_ && model_->hasHeader(item) ? -1 : 0);
    // An item with no row in the list counts as row 0, which scrolls to the top.
    const double proportion = double(first < 0 ? 0 : first) / double(total - visible);
    const juce::Range<double> range = bar.getRangeLimit();
    bar.setCurrentRangeStart(range.getStart() + proportion * (range.getLength() - bar.getCurrentRangeSize()));
}

// The model changes its state and hears itemOpenChanged before the list recounts, so rows it adds
// or removes in that call are picked up by updateContent.
void HierarchicalTableListBox::toggleItemOpen(void *item) {
    if (!model_ || !item) return;
    model_->setItemOpen(item, !model_->isItemOpen(item));
    model_->itemOpenChanged(item);
    updateContent();
    repaint();
}

// Keeps the same order as toggleItemOpen. It does not ask whether the item is truncated; the
// header's mouseDown does that before calling.
void HierarchicalTableListBox::toggleItemExpanded(void *item) {
    if (!model_ || !item) return;
    model_->setItemExpanded(item, !model_->isItemExpanded(item));
    model_->itemExpandedChanged(item);
    updateContent();
    repaint();
}

juce::SparseSet<int> HierarchicalTableListBox::selectionToItemRows(const juce::SparseSet<int> &flatRows,
                                                                   void *&item) const {
    return HierarchicalRowLayout(model_).toItemRows(flatRows, item);
}

// The item comes back null when nothing is selected.
juce::SparseSet<int> HierarchicalTableListBox::getSelectedItemRows(void *&item) const {
    return selectionToItemRows(getSelectedRows(), item);
}

// ---- keyboard moves ----

bool HierarchicalTableListBox::selectableRow(int flatRow) const {
    return HierarchicalRowLayout(model_).headerRuleAllows(flatRow);
}

void HierarchicalTableListBox::selectOnly(int flatRow) {
    // The last argument deselects all other rows, so a keyboard move leaves exactly one row
    // selected.
    selectRow(flatRow, false, true);
    scrollToEnsureRowIsOnscreen(flatRow);
}

// Uses model_ without a test, so callers must have checked it, as both selection moves do.
void HierarchicalTableListBox::applyMove(const HierarchicalRowLayout::Move &move) {
    switch (move.kind) {
    case HierarchicalRowLayout::Move::Select: selectOnly(move.row); break;
    case HierarchicalRowLayout::Move::LeaveList:
        // Deselected first, so the model finds no selection when it is told that the selection
        // left the list.
        deselectAllRows();
        model_->selectionLeftList();
        break;
    case HierarchicalRowLayout::Move::Stay: break;
    }
}

void HierarchicalTableListBox::selectNextSelectableRow() {
    if (!model_) return;
    // Starts from the lowest selected row, not the one selected last: with rows 3 to 5 selected,
    // the move down tries 4 first. -1 means no selection.
    const int start = getSelectedRows().size() > 0 ? getSelectedRows()[0] : -1;
    applyMove(HierarchicalRowLayout(model_).next(start, model_->wrapsSelection, model_->leavesListAtEnds,
                                                 [this](int r) { return selectableRow(r); }));
}

void HierarchicalTableListBox::selectPreviousSelectableRow() {
    if (!model_) return;
    const int start = getSelectedRows().size() > 0 ? getSelectedRows()[0] : -1;
    applyMove(HierarchicalRowLayout(model_).previous(start, model_->wrapsSelection, model_->leavesListAtEnds,
                                                     [this](int r) { return selectableRow(r); }));
}

// The order decides who gets a key: a model that passes keys on comes first, then the arrows, then
// the model's keyPressed, and the toolkit last.
bool HierarchicalTableListBox::keyPressed(const juce::KeyPress &key) {
    if (!model_) return juce::TableListBox::keyPressed(key);
    // Returning false leaves the key unhandled, so the toolkit offers it to the parent components.
    if (model_->passesKeysOn()) return false;
    void *item = nullptr;
    int row = -1;
    bool header = false;
    const bool up = key.isKeyCode(juce::KeyPress::upKey), down = key.isKeyCode(juce::KeyPress::downKey);
    if (!getItemForRow(getLastRowSelected(), item, row, header)) {
        // Without a row the model is asked before the arrows are swallowed, so it can give them a
        // meaning of its own.
        if (model_->keyPressedWithoutRow(key)) return true;
        // Without a selected row the arrows move nothing.
        if (up || down) return true;
        return juce::TableListBox::keyPressed(key);
    }
    // Taken before the model and the toolkit see the key, because the toolkit's own arrow handling
    // knows nothing of headers and would select them.
    if (up) {
        selectPreviousSelectableRow();
        return true;
    }
    if (down) {
        selectNextSelectableRow();
        return true;
    }
    // With a selected header the row passed is -1.
    if (model_->keyPressed(key, item, row)) return true;
    // The toolkit's handling turns the return and delete keys into calls of returnKeyPressed and
    // deleteKeyPressed below.
    return juce::TableListBox::keyPressed(key);
}

// ---- by item and row ----

juce::Rectangle<int> HierarchicalTableListBox::getItemCellPosition(void *item, int row, int columnId,
                                                                   bool relativeToComponentTopLeft) const {
    // As in the other methods by item and row, a row of -1 means the header, and a row not shown
    // now has no flat row; here that gives an empty rectangle.
    const int flat = getRowForItem(item, row);
    return flat < 0 ? juce::Rectangle<int>() : getCellPosition(columnId, flat, relativeToComponentTopLeft);
}

void HierarchicalTableListBox::scrollItemRowOnScreen(void *item, int row) {
    if (const int flat = getRowForItem(item, row); flat >= 0) scrollToEnsureRowIsOnscreen(flat);
}

void HierarchicalTableListBox::selectItemRow(void *item, int row) {
    if (const int flat = getRowForItem(item, row); flat >= 0) selectOnly(flat);
}

bool HierarchicalTableListBox::isItemRowSelected(void *item, int row) const {
    const int flat = getRowForItem(item, row);
    return flat >= 0 && isRowSelected(flat);
}

// Null also for a row that is in the list but scrolled out of view, since the toolkit keeps
// components only for the rows around the visible part.
juce::Component *HierarchicalTableListBox::getComponentForItemRow(void *item, int row) const {
    const int flat = getRowForItem(item, row);
    return flat < 0 ? nullptr : getComponentForRowNumber(flat);
}

juce::Component *HierarchicalTableListBox::getCellComponentForItemRow(void *item, int row, int columnId) const {
    const int flat = getRowForItem(item, row);
    if (flat < 0) return nullptr;
    juce::Component *c = getCellComponent(columnId, flat);
    // The toolkit's stand-ins of cells without a component of their own are
    // plain components.
    return c && typeid(*c) != typeid(juce::Component) ? c : nullptr;
}

// ---- the toolkit table's model ----

int HierarchicalTableListBox::getNumRows() { return HierarchicalRowLayout(model_).totalRows(); }

// Header rows are left out because their SectionHeader covers the whole row and paints its own
// background.
void HierarchicalTableListBox::paintRowBackground(juce::Graphics &g, int flatRow, int width, int height,
                                                  bool selected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (getItemForRow(flatRow, item, row, header) && !header)
        model_->paintRowBackground(g, item, row, width, height, selected);
}

void HierarchicalTableListBox::paintCell(juce::Graphics &g, int flatRow, int columnId, int width, int height,
                                         bool selected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (getItemForRow(flatRow, item, row, header) && !header)
        model_->paintCell(g, item, row, columnId, width, height, selected);
}

// The toolkit hands over ownership of existing: each path must delete it, or return it for further
// use. Here it is deleted for rows no item holds and for headers; for ordinary rows the duty
// passes to the model.
juce::Component *HierarchicalTableListBox::refreshComponentForCell(int flatRow, int columnId, bool selected,
                                                                   juce::Component *existing) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header)) {
        delete existing;
        return nullptr;
    }
    // A header is built anew on each refresh, which keeps its item and selected state current.
    // Only the first visible column gets one, as it stretches over the row; the other columns get
    // nothing.
    if (header) {
        delete existing;
        const bool first = getHeader().getNumColumns(true) > 0 && getHeader().getColumnIdOfIndex(0, true) == columnId;
        return first ? new SectionHeader(*this, item, selected) : nullptr;
    }
    // Opening or closing an item shifts the flat rows, so a cell that held a section header can
    // now belong to an ordinary row. The model must not be handed a component it did not make.
    if (dynamic_cast<SectionHeader *>(existing)) {
        delete existing;
        existing = nullptr;
    }
    return model_->refreshComponentForCell(item, row, columnId, selected, existing);
}

// Presses on a header row go to its SectionHeader, so header rows are not reported as cell clicks.
void HierarchicalTableListBox::cellClicked(int flatRow, int columnId, const juce::MouseEvent &e) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (getItemForRow(flatRow, item, row, header) && !header) model_->cellClicked(item, row, columnId, e);
}

void HierarchicalTableListBox::cellDoubleClicked(int flatRow, int columnId, const juce::MouseEvent &e) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (getItemForRow(flatRow, item, row, header) && !header) model_->cellDoubleClicked(item, row, columnId, e);
}

void HierarchicalTableListBox::backgroundClicked(const juce::MouseEvent &) {
    if (model_) model_->backgroundClicked();
}

void HierarchicalTableListBox::sortOrderChanged(int columnId, bool forwards) {
    if (model_) model_->sortOrderChanged(columnId, forwards);
}

// Closed items are asked too, so the width does not depend on what is open. A result of 0 makes
// the toolkit leave the column as it is.
int HierarchicalTableListBox::getColumnAutoSizeWidth(int columnId) {
    if (!model_) return 0;
    int widest = 0;
    for (int i = 0, n = model_->getNumItems(); i < n; ++i)
        widest = std::max(widest, model_->getColumnAutoSizeWidth(model_->getItem(i), columnId));
    return widest;
}

juce::String HierarchicalTableListBox::getCellTooltip(int flatRow, int columnId) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (!getItemForRow(flatRow, item, row, header) || header || row < 0) return {};
    return model_->getCellTooltip(item, row, columnId);
}

// The toolkit passes -1 when nothing is selected, which no item holds, so neither an emptied
// selection nor a selected header is reported to the model.
void HierarchicalTableListBox::selectedRowsChanged(int lastRowSelected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    if (getItemForRow(lastRowSelected, item, row, header) && !header) model_->selectedRowsChanged(item, row);
}

void HierarchicalTableListBox::deleteKeyPressed(int lastRowSelected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    // Tested here because the lookup also fails for a null model, and the else branch would then
    // use it.
    if (!model_) return;
    if (getItemForRow(lastRowSelected, item, row, header)) model_->deleteKeyPressed(item, row);
    else model_->keyPressedWithoutRow(juce::KeyPress(juce::KeyPress::deleteKey));
}

void HierarchicalTableListBox::returnKeyPressed(int lastRowSelected) {
    void *item = nullptr;
    int row = -1;
    bool header = false;
    // On a header the model gets row -1 and must tell it from a real row.
    if (getItemForRow(lastRowSelected, item, row, header)) model_->returnKeyPressed(item, row);
}

// An empty description becomes a void var, which tells the toolkit to start no drag. For an empty
// selection the model is asked with a null item and no rows.
juce::var HierarchicalTableListBox::getDragSourceDescription(const juce::SparseSet<int> &flatRows) {
    if (!model_) return {};
    void *item = nullptr;
    const juce::SparseSet<int> rows = selectionToItemRows(flatRows, item);
    const juce::String description = model_->getDragSourceDescription(item, rows);
    return description.isEmpty() ? juce::var() : juce::var(description);
}

void HierarchicalTableListBox::paint(juce::Graphics &g) {
    juce::TableListBox::paint(g);
    if (!model_) return;
    // The list area below the header, where rows stand.
    const juce::Rectangle<int> area = getViewport()->getBounds();
    juce::Graphics::ScopedSaveState saved(g);
    // Clip and origin are set to the list area, so the model draws from (0, 0) and cannot paint
    // over the column header. The saved state restores both on return.
    g.reduceClipRegion(area);
    g.setOrigin(area.getPosition());
    model_->paintBelowRows(g, area.getWidth(), area.getHeight());
}

} // namespace tessel::uikit
