// The data view's table component: its making and the building of its
// table, its reaction to every notification of the model, the header's
// columns and the widths that fit them, the box's container size, the font,
// and what the model asks of one view. The header of the toolkit table
// cannot change a column's limits or flags in place, so such a change puts
// the column back with the same width, place and sort state.
#include "dataview/ui/dataview_component.h"

#include <cmath>
#include <cstring>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview/ui/colour_cell.h"
#include "dataview/ui/data_table_component.h"
#include "dataview/ui/dataview_services.h"
#include "dataview/ui/info_button.h"
#include "graphics/font.h"
#include "graphics/look_and_feel.h"
#include "graphics/surface.h"
#include "graphics/toolkit.h"
#include "kernel/main_thread.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/preferences.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// The header's column flags, as the toolkit numbers them.
constexpr int kVisible = juce::TableHeaderComponent::visible, kResizable = juce::TableHeaderComponent::resizable,
              kDraggable = juce::TableHeaderComponent::draggable,
              kOnMenu = juce::TableHeaderComponent::appearsOnColumnMenu,
              kSortable = juce::TableHeaderComponent::sortable,
              kForwards = juce::TableHeaderComponent::sortedForwards,
              kBackwards = juce::TableHeaderComponent::sortedBackwards;

// Halves go away from zero: 20.5 becomes 21 and -20.5 becomes -21.
int round(double v) { return int(std::lround(v)); }

// A column can be resized just when its limits leave room: 50 to 200 can, 50 to 50 cannot. The
// sort flag here is the model's starting wish; putColumnBack replaces it, and the visible flag,
// with what the header shows at the time.
int headerFlags(const t_jcolumn *c) {
    int f = 0;
    if (!c->hidden) f |= kVisible;
    if (c->minwidth < c->maxwidth) f |= kResizable;
    if (c->draggable) f |= kDraggable;
    if (c->hideable) f |= kOnMenu;
    if (c->sortable) f |= kSortable;
    if (c->sortable && c->initiallysorted) f |= kForwards;
    return f;
}

juce::String labelOf(const t_jcolumn *c) { return kernel::toolkitText(c->label ? c->label->s_name : ""); }

// Valid for notifications whose argument is a column. handleNotification makes this cast before it
// knows the kind, so a branch may look into the result only if its selector carries a column.
t_jcolumn *asColumn(void *arg) { return static_cast<t_jcolumn *>(arg); }

} // namespace

// No table exists yet: list_ stays null until buildTable, which is why most methods test it first.
DataViewComponent::DataViewComponent(t_jdataview *dv)
    : dv_(dv), styleMenuTarget_(dv ? dv->stylemenutarget : nullptr),
      fontName_(preferences_uifontname() ? preferences_uifontname() : gensym("Lato Regular")) {
    TESSEL_ASSERT_MAIN_THREAD();
    setWantsKeyboardFocus(false);
    wrapsSelection = false;
    leavesListAtEnds = false;
}

// The listeners go first, since detachListeners needs the header inside list_ and the colour cell
// whose popup may be open. The model is told last, and not at all after forgetDataView, when dv_
// is null.
DataViewComponent::~DataViewComponent() {
    detachListeners();
    infoButton_.reset();
    clickScreen_.reset();
    list_.reset();
    if (dv_) removeTable(dv_, this);
}

// The same teardown for a component that outlives its model. list_ goes before dv_ is cleared
// because the list asks this object for sections and rows, and those answers read dv_ unchecked.
// Afterwards the null list_ makes later calls return early.
void DataViewComponent::forgetDataView() {
    detachListeners();
    infoButton_.reset();
    clickScreen_.reset();
    list_.reset();
    dv_ = nullptr;
}

// The caller gets a component without a table and has to call buildTable before it can show
// anything.
DataViewTable *newTableComponent(t_jdataview *dv) { return new DataViewComponent(dv); }

// ---- building ----

void DataViewComponent::buildTable(t_object *patcherview, t_object *box) {
    view_ = patcherview;
    box_ = box;
    rebuildFont();
    // The list gets this object as its model and asks it for the sections, their rows and names
    // through the methods at the end of the file.
    list_ = std::make_unique<uikit::HierarchicalTableListBox>(this);
    addAndMakeVisible(*list_);
    list_->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    list_->setMouseClickGrabsKeyboardFocus(false);
    list_->setRowHeight(round(rowHeight_));
    list_->setHeaderHeight(round(dv_->columnheaderheight));
    // Brings column and sort changes made in the header to the tableColumns and tableSortOrder
    // methods below; detachListeners undoes it.
    list_->getHeader().addListener(this);
    list_->getHeader().setPopupMenuActive(true);
    // The arguments are vertical, then horizontal. With an autosized right column the columns are
    // fitted to the width, so no horizontal bar is shown.
    list_->getViewport()->setScrollBarsShown(true, !dv_->autosizerightcolumn);
    list_->setOutlineThickness(dv_->borderthickness);
    list_->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    void *canvas = nullptr;
    if (view_) object_method(view_, gensym("patchercomponent"), &canvas);
    // The canvas may be deleted before this component. patcherComponent_ becomes null by itself
    // then, and detachListeners does not touch a dead one.
    if (auto *c = static_cast<juce::Component *>(canvas)) {
        patcherComponent_ = c;
        c->addComponentListener(this);
    }
    if (auto make = dataViewServices().makeDropRecipient) {
        // The recipient gets functions and not values, so it reads the target and the view as they
        // are when it asks.
        dropRecipient_ = make(
            this, [this] { return dropTargetObject(); }, [this] { return view_; });
        // Null when the recipient does not accept files.
        fileDropRecipient_ = dynamic_cast<juce::FileDragAndDropTarget *>(dropRecipient_.get());
    }
    // The size rule may leave the size as it is, and then the toolkit sends no resized(). The
    // direct call after it makes sure the new list gets its bounds.
    applyContainerSizeRule();
    resized();
}

// Has two ways to a font. The plain one hands name and size to toolkitFont. The other multiplies
// the size by the typeface's factor to get the height: size 12 with a factor of 0.75 gives 9, and
// without a typeface or a positive factor it stays 12. "usecharheight" selects the second way but
// does not rebuild, so the switch shows at the next call.
void DataViewComponent::rebuildFont() {
    if (fullFontConstructor_) {
        font_ = graphics::toolkitFont(fontName_->s_name, fontSize_, juce::Font::plain);
        return;
    }
    juce::Font f;
    f.setTypefaceName(graphics::installedFamily(kernel::toolkitText(fontName_->s_name)));
    f.setStyleFlags(juce::Font::plain);
    const float factor = f.getTypefacePtr() ? f.getTypefacePtr()->getHeightToPointsFactor() : 0.0f;
    f.setHeight(factor > 0 ? fontSize_ * factor : fontSize_);
    font_ = f;
}

// A font the user chose for the data view is left alone. If the preferences name no font, the
// current name stays.
void DataViewComponent::lookAndFeelChanged() {
    if (dv_ && dv_->usesystemfont) {
        if (t_symbol *ui = preferences_uifontname()) fontName_ = ui;
        rebuildFont();
    }
}

// The component passes the focus on, as the list is what handles the keys.
void DataViewComponent::focusGained(FocusChangeType) {
    if (list_) list_->grabKeyboardFocus();
}

void DataViewComponent::resized() {
    if (!list_) return;
    // The inset is taken off on all four sides: with 2, an area of 200 by 100 leaves the list 196
    // by 96 at 2, 2.
    list_->setBounds(getLocalBounds().reduced(dv_ ? dv_->inset : 0));
}

// The widths are settled before the content is laid out. A width set by lastColumnFit comes back
// here through tableColumnsResized; if nothing else has changed, the next round asks for the same
// width, which the header ignores, and so it ends.
void DataViewComponent::update() {
    if (!list_) return;
    lastColumnFit();
    list_->updateContent();
}

// The last visible column takes the room left when the data view asks.
void DataViewComponent::lastColumnFit() {
    if (!list_ || !dv_->autosizerightcolumn) return;
    juce::TableHeaderComponent &h = list_->getHeader();
    const int visible = h.getNumColumns(true);
    if (visible == 0) return;
    int others = 0;
    for (int i = 0; i < visible - 1; ++i) others += h.getColumnWidth(h.getColumnIdOfIndex(i, true));
    // With 400 of visible width, an inset of 2 and 250 taken by the other columns, 400 - 3 - 250
    // leaves 147. A last column limited to 50 to 200 becomes 147, and one limited to 50 to 100
    // becomes 100. With limits of 150 to 200 the room is too small, so its width is left alone.
    const double room = double(list_->getVisibleContentWidth()) - (dv_->inset + 1) - others;
    if (room <= 0) return;
    const int last = h.getColumnIdOfIndex(visible - 1, true);
    t_jcolumn *c = columnOf(last);
    if (!c) return;
    if (room >= c->maxwidth) {
        if (h.getColumnWidth(last) < c->maxwidth) h.setColumnWidth(last, c->maxwidth);
    } else if (room >= c->minwidth) {
        h.setColumnWidth(last, round(room));
    }
}

// Does nothing unless one of the autosize flags is set and the patcher canvas is still there.
void DataViewComponent::applyContainerSizeRule() {
    if (!dv_->autosizeright && !dv_->autosizebottom) return;
    juce::Component *container = patcherComponent_.getComponent();
    if (!container) return;
    const double cw = container->getWidth(), ch = container->getHeight();
    // A box that answers this message decides the size itself. It gets the current size to change,
    // and a zero answer means the size stays; the default rule below is not tried after it.
    if (box_ && clientAnswers(box_, gensym("containersizechange"))) {
        double w = getWidth(), h = getHeight();
        using Fn = t_atom_long (*)(t_object *, double, double, double *, double *, t_atom_long, t_atom_long);
        // Called through its exact type because the container's size is passed as doubles by
        // value, which an untyped call could hand over wrongly.
        auto f = reinterpret_cast<Fn>(clientMethod(box_, gensym("containersizechange")));
        if (f(box_, cw, ch, &w, &h, dv_->autosizeright, dv_->autosizebottom)) setSize(round(w), round(h));
        return;
    }
    // An edge that does not follow the container keeps its size: in a container of 800 by 600, a
    // component of 300 by 200 that autosizes just to the right becomes 800 by 200.
    setSize(dv_->autosizeright ? round(cw) : getWidth(), dv_->autosizebottom ? round(ch) : getHeight());
}

// A mere move is ignored, since the rule uses the container's size and not its place. The column
// is fitted after the new size has reached the list.
void DataViewComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized) {
    if (!wasResized) return;
    applyContainerSizeRule();
    lastColumnFit();
}

// ---- the header ----

void DataViewComponent::addHeaderColumn(t_jcolumn *c) {
    if (!list_ || !c) return;
    juce::TableHeaderComponent &h = list_->getHeader();
    // Makes adding repeatable: "update" offers every column of the model, and those already in the
    // header are passed over.
    if (h.getIndexOfColumnId(c->id, false) >= 0) return;
    // -1 appends at the end. It also results when the column named by insertbefore is not in the
    // header yet, so the order in which columns are added matters.
    int index = -1;
    if (t_jcolumn *before = c->insertbefore ? columnNamed(dv_, c->insertbefore) : nullptr)
        index = h.getIndexOfColumnId(before->id, false);
    const int width = std::max(1, c->width);
    // A maximum below the minimum is raised to it: limits of 80 and 50 give the header 80 and 80.
    h.addColumn(labelOf(c), c->id, width, c->minwidth, std::max(c->minwidth, c->maxwidth), headerFlags(c), index);
}

namespace {

// The column again in its place, with new flags or limits.
void putColumnBack(juce::TableHeaderComponent &h, t_jcolumn *c) {
    // The index counts hidden columns too, as does the insertion below, and must be read before
    // the removal. A column that is not in the header is left out of it.
    const int index = h.getIndexOfColumnId(c->id, false);
    if (index < 0) return;
    // Width, visibility and sorting are taken from the header and not from the model, because the
    // user may have changed them there since the column was added.
    const int width = h.getColumnWidth(c->id);
    const bool visible = h.isColumnVisible(c->id);
    const bool sorted = h.getSortColumnId() == c->id, forwards = h.isSortedForwards();
    // The model's own visible and sort flags are masked out first, or a column marked as initially
    // sorted would become the sort column again on a mere change of limits.
    int flags = headerFlags(c) & ~(kVisible | kForwards | kBackwards);
    if (visible) flags |= kVisible;
    if (sorted) flags |= forwards ? kForwards : kBackwards;
    h.removeColumn(c->id);
    h.addColumn(labelOf(c), c->id, std::max(1, width), c->minwidth, std::max(c->minwidth, c->maxwidth), flags, index);
}

} // namespace

// The header's menu can hide and show columns without the model's knowledge, so its state is
// copied back. list_ is not tested: the one caller is the header's own callback.
void DataViewComponent::copyVisibilityToModel() {
    juce::TableHeaderComponent &h = list_->getHeader();
    for (int i = 0, n = h.getNumColumns(false); i < n; ++i) {
        const int id = h.getColumnIdOfIndex(i, false);
        if (t_jcolumn *c = columnOf(id)) jcolumn_setvisible(c, h.isColumnVisible(id));
    }
}

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *) {
    update();
    copyVisibilityToModel();
}

void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *) { update(); }
void DataViewComponent::tableSortOrderChanged(juce::TableHeaderComponent *) { update(); }

// ---- notifications ----

void DataViewComponent::handleNotification(t_jdataview *dv, t_symbol *s, void *arg) {
    const Selectors &n = selectors();
    // Before the table exists just two flags are noted, at the end; other changes find nothing
    // here to act on. In both cases the notification is passed on.
    if (list_) {
        juce::TableHeaderComponent &h = list_->getHeader();
        // The same argument is read as a column and as a cell before the selector is known. For
        // some notifications it is neither, so each branch uses the reading that fits its
        // selector.
        t_jcolumn *c = asColumn(arg);
        auto *cell = static_cast<t_jdataview_cell *>(arg);
        if (s == n.update) {
            for (t_atom_long i = 0, count = jdataview_getnumcolumns(dv); i < count; ++i)
                addHeaderColumn(jdataview_getnthcolumn(dv, i));
            update();
        } else if (s == n.insetchanged) {
            // The inset changes the list's bounds and also enters the fit of the last column, so
            // the bounds are set first.
            resized();
            update();
        } else if (s == n.numrowschanged || s == n.cellschanged || s == n.rowcolorchanged) {
            update();
            list_->repaint();
        } else if (s == n.columnadded) {
            addHeaderColumn(c);
            update();
        } else if (s == n.columnadded_hidden) {
            // A hidden column takes no room, so nothing is laid out again here.
            addHeaderColumn(c);
        } else if (s == n.columndeleted) {
            // Reads the id from the column, so the model has to send this while the column still
            // exists.
            h.removeColumn(c->id);
            update();
        } else if (s == n.columnnamechanged) {
            h.setColumnName(c->id, labelOf(c));
            update();
        } else if (s == n.rowheightchanged) {
            // The fraction is cut off and not rounded: 20.7 gives rows of 20.
            rowHeight_ = double(int(dv->rowheight));
            list_->setRowHeight(round(rowHeight_));
            update();
        } else if (s == n.columnwidthchanged) {
            h.setColumnWidth(c->id, std::max(1, c->width));
            update();
        } else if (s == n.columnminmaxchanged || s == n.hideablechanged || s == n.sortablechanged ||
                   s == n.draggablechanged) {
            // No update() is needed, as the header reports the removal and the adding through
            // tableColumnsChanged.
            putColumnBack(h, c);
        } else if (s == n.visibilitychanged) {
            h.setColumnVisible(c->id, !c->hidden);
            update();
        } else if (s == n.fontnamechanged) {
            fontName_ = dv->fontname;
            rebuildFont();
            update();
        } else if (s == n.fontsizechanged) {
            fontSize_ = float(dv->fontsize);
            rebuildFont();
            update();
        } else if (s == n.canselectchanged) {
            list_->setMultipleSelectionEnabled(dv->canselectmultiple != 0);
        } else if (s == n.showrow) {
            t_jdataview_section *section = nullptr;
            // Here the argument is a row id itself; the model turns it into a section and the
            // position within it that the list works with.
            const int32_t position = int32_t(jdataview_row2id(dv, static_cast<t_rowref>(arg), &section));
            list_->scrollItemRowOnScreen(section, position);
        } else if (s == n.selectcell) {
            if (cell) list_->selectItemRow(cell->section, cell->row);
        } else if (s == n.onecellchanged) {
            if (cell) refreshCell(cell->section, cell->row, cell->column);
        } else if (s == n.columnchanged) {
            // Covers the rows of the cell's own section, by position; other sections are told
            // separately.
            if (cell)
                for (int32_t p = 0, rows = indexmap_getcount(cell->section->rows); p < rows; ++p)
                    refreshCell(cell->section, p, cell->column);
        } else if (s == n.rowchanged) {
            // A row that is out of sight may have no component, and then there is nothing to
            // refresh.
            if (cell)
                if (juce::Component *rowComponent = list_->getComponentForItemRow(cell->section, cell->row)) {
                    for (int i = 0, cols = h.getNumColumns(true); i < cols; ++i) {
                        const int id = h.getColumnIdOfIndex(i, true);
                        if (DataTableComponent *t = cellComponent(cell->section, cell->row, id))
                            t->refresh();
                    }
                    rowComponent->repaint();
                }
        } else if (s == n.sortcolumn) {
            const bool forwards = c->sortdirection == 1;
            // The header ignores a sort column and direction it already has, so a repeated request
            // must force the sorting; otherwise changed values would stay in their old order.
            if (h.getSortColumnId() == c->id && h.isSortedForwards() == forwards) h.reSortTable();
            else h.setSortColumnId(c->id, forwards);
            update();
        } else if (s == n.resort) {
            h.reSortTable();
            update();
        } else if (s == n.rowenabled) {
            if (cell)
                for (int i = 0, cols = h.getNumColumns(true); i < cols; ++i)
                    if (DataTableComponent *t = cellComponent(cell->section, cell->row, h.getColumnIdOfIndex(i, true)))
                        t->setEnabled(cell->flag != 0);
        } else if (s == n.cellenabled) {
            if (cell)
                if (DataTableComponent *t = cellComponent(cell->section, cell->row, cell->column))
                    t->setEnabled(cell->flag != 0);
            update();
            list_->repaint();
        } else if (s == n.editcell) {
            if (cell) {
                // A cell out of sight may have no component to edit in. Its row is then scrolled
                // into view and the content updated, so that the list can make one, and the search
                // is repeated once. If there is still none, no editor opens.
                DataTableComponent *t = cellComponent(cell->section, cell->row, cell->column);
                if (!t) {
                    list_->scrollItemRowOnScreen(cell->section, cell->row);
                    list_->updateContent();
                    t = cellComponent(cell->section, cell->row, cell->column);
                }
                if (t) t->showEditor();
            }
        } else if (s == n.keyfocuschanged) {
            list_->setWantsKeyboardFocus(dv->keyfocusable != 0);
            passesKeysOn_ = !dv->keyfocusable;
        } else if (s == n.borderchanged) {
            list_->setOutlineThickness(dv->borderthickness);
            // Without a colour of its own, the border keeps the outline colour it has.
            if (dv->bordercolorset) list_->setColour(juce::ListBox::outlineColourId, graphics::toolkitColour(dv->bordercolor));
        } else if (s == n.wantfree) {
            endChangeSuppressed_ = true;
        } else if (s == n.showallcolumns) {
            forEachColumn(dv, [&](t_jcolumn *col) {
                // The model's field is cleared along with the header's state, so the two agree
                // when tableColumnsChanged copies the visibility back.
                if (col->hidden) {
                    col->hidden = 0;
                    h.setColumnVisible(col->id, true);
                }
                return true;
            });
        } else if (s == n.usecharheight) {
            fullFontConstructor_ = false;
        } else if (s == n.columnheaderheightchanged) {
            list_->setHeaderHeight(round(dv->columnheaderheight));
            resized();
            update();
        } else {
            // An unknown selector is reported but still reaches the listeners below.
            object_error(nullptr, "DataViewComponent::handleNotification: unknown notification [%s]", s->s_name);
        }
    } else if (s == n.wantfree) {
        endChangeSuppressed_ = true;
    } else if (s == n.usecharheight) {
        fullFontConstructor_ = false;
    }
    // Sent after the table has caught up, so the data view's listeners find the new state. No
    // branch above may return early, or they would miss the notification.
    object_notify(dv, s, arg);
}

// Covers cells with a component, which rereads its value, and cells the list draws itself, for
// which the area is repainted.
void DataViewComponent::refreshCell(t_jdataview_section *section, int position, int columnId) {
    if (!list_) return;
    if (DataTableComponent *t = cellComponent(section, position, columnId)) {
        // Refreshed in place; a cell without a component gets it at the
        // next content update.
        t->refresh();
        t->repaint();
    }
    const juce::Rectangle<int> area = list_->getItemCellPosition(section, position, columnId, true);
    if (!area.isEmpty()) list_->repaint(area);
}

// Null when the list has no component at that place or one of another kind, so callers must test
// the result.
DataTableComponent *DataViewComponent::cellComponent(t_jdataview_section *section, int position,
                                                    int columnId) const {
    if (!list_) return nullptr;
    return dynamic_cast<DataTableComponent *>(list_->getCellComponentForItemRow(section, position, columnId));
}

// ---- what the model asks of one view ----

int DataViewComponent::numHeaderColumns() const { return list_ ? list_->getHeader().getNumColumns(false) : 0; }

// 0 stands for no column, both without a table and, by the toolkit's convention, for a position
// outside the header.
int DataViewComponent::columnIdAtHeaderPosition(int position) const {
    return list_ ? list_->getHeader().getColumnIdOfIndex(position, false) : 0;
}

int DataViewComponent::sortColumnId() const { return list_ ? list_->getHeader().getSortColumnId() : 0; }

// Writes one number per column under the column's name, in header order, and folds the visibility
// into it: a visible column of 120 gives 120, a hidden one 0. A hidden column's width is therefore
// not kept.
void DataViewComponent::saveColumnWidths(t_dictionary *into) const {
    if (!list_ || !into) return;
    juce::TableHeaderComponent &h = list_->getHeader();
    for (int i = 0, n = h.getNumColumns(false); i < n; ++i) {
        const int id = h.getColumnIdOfIndex(i, false);
        if (t_jcolumn *c = columnOf(id))
            dictionary_appendlong(into, c->name, h.isColumnVisible(id) ? h.getColumnWidth(id) : 0);
    }
}

// Gives the ids as a kernel block that the caller frees, ended by a null entry, so three rows take
// four entries. Null means no rows, no table or no memory.
t_rowref *DataViewComponent::getSelectedRowIds() const {
    if (!list_) return nullptr;
    const juce::SparseSet<int> flat = list_->getSelectedRows();
    std::vector<t_rowref> ids;
    for (int i = 0; i < flat.size(); ++i) {
        void *item = nullptr;
        int row = -1;
        bool header = false;
        // The list numbers section headers together with the rows, so a selected index may be a
        // header, which has no id. A null id is dropped as well, since it would end the result
        // early.
        if (!list_->getItemForRow(flat[i], item, row, header) || header) continue;
        if (t_rowref id = rowIdAt(static_cast<t_jdataview_section *>(item), row)) ids.push_back(id);
    }
    if (ids.empty()) return nullptr;
    auto *out = reinterpret_cast<t_rowref *>(sysmem_newptrclear((ids.size() + 1) * sizeof(t_rowref)));
    if (out) std::memcpy(out, ids.data(), ids.size() * sizeof(t_rowref));
    return out;
}

int DataViewComponent::numSelectedRows() const { return list_ ? list_->getNumSelectedRows() : 0; }

void DataViewComponent::selectAllRows() {
    // The range is in the list's flat numbering, section headers included; getSelectedRowIds
    // filters them out again.
    if (list_) list_->selectRangeOfRows(0, list_->getNumRows() - 1);
}

void DataViewComponent::clearSelection() {
    if (list_) list_->deselectAllRows();
}

void DataViewComponent::selectRowOnly(t_jdataview_section *section, int position) {
    if (list_) list_->selectItemRow(section, position);
}

// On false the four results have not been written, so the caller must not read them.
bool DataViewComponent::scrollValues(bool horizontal, double *min, double *max, double *start, double *size) const {
    if (!list_) return false;
    juce::ScrollBar &bar = horizontal ? list_->getHorizontalScrollBar() : list_->getVerticalScrollBar();
    *min = bar.getMinimumRangeLimit();
    *max = bar.getMaximumRangeLimit();
    *start = bar.getCurrentRangeStart();
    *size = bar.getCurrentRangeSize();
    return true;
}

void DataViewComponent::setScrollValues(bool horizontal, double start, double size) {
    if (!list_) return;
    juce::ScrollBar &bar = horizontal ? list_->getHorizontalScrollBar() : list_->getVerticalScrollBar();
    bar.setCurrentRange(start, size);
}

void DataViewComponent::setScrollBarsShown(bool vertical, bool horizontal) {
    if (list_) list_->getViewport()->setScrollBarsShown(vertical, horizontal);
}

void DataViewComponent::scrollToSection(t_jdataview_section *section) {
    if (!list_ || !section) return;
    // Position -1 means the section's header line. If that is hidden, the section's first row is
    // brought to the top instead; a section the list does not show gives a negative index.
    const int flat = list_->getRowForItem(section, section->headervisible ? -1 : 0);
    if (flat < 0) return;
    const juce::Rectangle<int> r = list_->getRowPosition(flat, false);
    // The horizontal position is kept; just the vertical one moves.
    list_->getViewport()->setViewPosition(list_->getViewport()->getViewPositionX(), r.getY());
}

void DataViewComponent::forceCellVisible(int columnId, t_jdataview_section *section, int position) {
    if (!list_) return;
    list_->scrollItemRowOnScreen(section, position);
    // A column id of 0 or less asks for the row alone.
    if (columnId > 0) list_->scrollToEnsureColumnIsOnscreen(columnId);
}

void DataViewComponent::editorAction(EditorAction action) {
    // The editing cell is kept by its place and looked up afresh, because the list may replace its
    // components while it scrolls. Without a section, a component or an open editor nothing
    // happens.
    DataTableComponent *t = editingSection_ ? cellComponent(editingSection_, editingRow_, editingColumn_) : nullptr;
    juce::TextEditor *editor = t ? t->activeEditor() : nullptr;
    if (!editor) return;
    switch (action) {
    case EditorAction::paste:
        editor->paste();
        break;
    case EditorAction::copy:
        editor->copy();
        break;
    case EditorAction::cut:
        editor->cut();
        break;
    }
}

bool DataViewComponent::editorHasSelection() const {
    DataTableComponent *t = editingSection_ ? cellComponent(editingSection_, editingRow_, editingColumn_) : nullptr;
    juce::TextEditor *editor = t ? t->activeEditor() : nullptr;
    return editor && !editor->getHighlightedRegion().isEmpty();
}

// May run twice, as the destructor follows forgetDataView: by then both pointers are null and
// there is nothing left to detach. It must come before list_ is reset.
void DataViewComponent::detachListeners() {
    if (juce::Component *c = patcherComponent_.getComponent()) c->removeComponentListener(this);
    patcherComponent_ = nullptr;
    if (list_) list_->getHeader().removeListener(this);
    if (ColorCustomComponent *cell = activeColourCell()) cell->closePopup();
}

void DataViewComponent::endModalState(bool) {
    if (ColorCustomComponent *cell = activeColourCell()) cell->closePopup();
}

// The order is section, column, position, whereas cellComponent takes section, position, column.
// Both are plain ints, so the compiler will not notice a swap.
void DataViewComponent::setEditingCell(t_jdataview_section *section, int columnId, int position) {
    editingSection_ = section;
    editingColumn_ = columnId;
    editingRow_ = position;
}

// The null section is what marks that no cell is being edited.
void DataViewComponent::clearEditingCell() { setEditingCell(nullptr, -1, -1); }

void DataViewComponent::setActiveColourCell(ColorCustomComponent *cell) { activeColourCell_ = cell; }

// The pointer is held so that it turns null when the cell is deleted, for instance by the list; it
// should be asked for again and not kept.
ColorCustomComponent *DataViewComponent::activeColourCell() const {
    return dynamic_cast<ColorCustomComponent *>(activeColourCell_.getComponent());
}

// A screen already there is deleted by the assignment.
void DataViewComponent::setClickScreen(std::unique_ptr<DataViewClickScreenComponent> screen) {
    clickScreen_ = std::move(screen);
}

void DataViewComponent::deleteClickScreen() { clickScreen_.reset(); }

// Without a view, or with a zoom of zero or less, the answer is 1, so callers can multiply or
// divide by it.
double DataViewComponent::zoom() const {
    if (!view_) return 1;
    const double z = object_attr_getfloat(view_, gensym("zoomfactor"));
    return z > 0 ? z : 1;
}

// ---- the model's items ----

int DataViewComponent::getNumItems() { return int(jdataview_getnumsections(dv_)); }

void *DataViewComponent::getItem(int index) { return jdataview_getnthsection(dv_, index); }

bool DataViewComponent::isItemOpen(void *item) { return item && static_cast<t_jdataview_section *>(item)->open; }

void DataViewComponent::setItemOpen(void *item, bool open) {
    jdataview_section_setopen(dv_, static_cast<t_jdataview_section *>(item), open);
}

bool DataViewComponent::hasHeader(void *item) {
    return item && static_cast<t_jdataview_section *>(item)->headervisible;
}

// Counts the rows of a closed section as well; whether they are shown follows from isItemOpen.
int DataViewComponent::getNumRows(void *item) {
    return item ? indexmap_getcount(static_cast<t_jdataview_section *>(item)->rows) : 0;
}

juce::String DataViewComponent::getItemName(void *item) {
    t_symbol *name = item ? static_cast<t_jdataview_section *>(item)->name : nullptr;
    return kernel::toolkitText(name ? name->s_name : "");
}

juce::Image DataViewComponent::getItemIcon(void *item) {
    t_jsurface *icon = item ? static_cast<t_jdataview_section *>(item)->icon : nullptr;
    return icon ? icon->image : juce::Image();
}

juce::Font DataViewComponent::getHeaderFont(void *) { return graphics::interfaceFont(15.0f, juce::Font::plain); }

// row is a position within the section and not a row id; rowIdAt translates where the id is
// needed.
t_jdataview_cell DataViewComponent::cellOf(void *item, int row, int columnId) const {
    return t_jdataview_cell{row, columnId, static_cast<t_jdataview_section *>(item), 0};
}

t_rowref DataViewComponent::rowIdAt(t_jdataview_section *section, int position) const {
    return section ? indexmap_position2id(section->rows, position) : nullptr;
}

// The header may hold an id the model does not know, so callers test for null.
t_jcolumn *DataViewComponent::columnOf(int columnId) const { return columnWithId(dv_, columnId); }

bool DataViewComponent::rowIsSelected(t_jdataview_section *section, int position) const {
    return list_ && list_->isItemRowSelected(section, position);
}

} // namespace tessel::dataview
