// What a data view's table does with the user's input: clicks (with a
// column's cell menu), double clicks, the selection, header sorts, Return,
// Delete and type-ahead keys, rows dragged out and drops; and the cell
// access the cell components go through to read and write the client's
// values.
#include <cstring>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview/ui/data_table_component.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/dataview_services.h"
#include "graphics/popup_menu.h"
#include "kernel/number_text.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// The gap is compared with a strict greater-than: a key 1000 ms after the last one still extends
// the typed text, one after 1001 ms starts afresh.
constexpr uint32_t kTypeAheadPauseMs = 1000;

// The list box hands items back as untyped pointers. The cast is unchecked, so it holds only for
// section pointers; null stays null.
t_jdataview_section *sectionOf(void *item) { return static_cast<t_jdataview_section *>(item); }

} // namespace

// ---- clicks ----

void DataViewComponent::cellClicked(void *item, int row, int columnId, const juce::MouseEvent &) {
    t_jcolumn *c = columnOf(columnId);
    t_rowref id = rowIdAt(sectionOf(item), row);
    // A click outside a known column, or on a row that yields no id, sends nothing and leaves the
    // selection alone.
    if (!c || !id) return;
    // The cell menu runs a modal loop and then messages the client, and either may delete this
    // table. The safe pointer turns null in that case, and no member may be touched afterwards.
    juce::Component::SafePointer<juce::Component> self(this);
    if (c->cellmenumsg) showCellMenu(c, id);
    if (!self) return;
    // With multiple selection allowed, the selection is not changed here, since selecting just
    // this row would drop the others.
    if (!dv_->canselectmultiple && list_) {
        list_->selectItemRow(sectionOf(item), row);
        list_->grabKeyboardFocus();
    }
    // Sent last, with the id read before the menu opened, so the message names the row that was
    // clicked even if the rows have moved since.
    sendSelected(dv_, c->name, id);
}

void DataViewComponent::showCellMenu(t_jcolumn *column, t_rowref row) {
    // The two arrays of the result belong to this method, which frees them once their contents
    // have been put into the menu.
    ColumnMenu items = columnCellMenu(dv_, column, row);
    juce::PopupMenu menu;
    for (int64_t i = 0; i < items.count; ++i) {
        const char *text = atom_string(items.items + i);
        // Item ids are the index plus one, because the menu returns 0 when it is dismissed.
        // Separators use up an index too: for "Cut", "-", "Paste" the ids are 1 and 3. Without an
        // enabled array every item is enabled.
        if (!std::strcmp(text, "-")) menu.addSeparator();
        else menu.addItem(int(i) + 1, kernel::toolkitText(text), !items.enabled || items.enabled[i]);
    }
    sysmem_freeptr(items.items);
    sysmem_freeptr(items.enabled);
    t_jrgba header{};
    const bool coloured = jcolor_getcolor(gensym("inspector_menuheader"), &header, nullptr) == 0;
    // The menu does not own its look, so this local must stay alive until the menu has closed.
    auto look = ::jpopupmenu_setlookandfeel(menu, 0, coloured ? &header : nullptr);
    menu.setLookAndFeel(look.get());
    const juce::Point<int> at = juce::Desktop::getMousePosition();
    juce::Component::SafePointer<juce::Component> self(this);
    menuShowing_ = true;
#if JUCE_MODAL_LOOPS_PERMITTED
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea({at.x, at.y, 1, 1}));
#else
    const int chosen = 0;
#endif
    if (!self) return;
    menuShowing_ = false;
    // The number passed on is the menu id, which counts from one and includes separators.
    if (chosen > 0) sendMenuChoice(dv_, column, row, chosen);
}

void DataViewComponent::cellDoubleClicked(void *item, int row, int columnId, const juce::MouseEvent &) {
    if (t_jcolumn *c = columnOf(columnId)) sendDoubleClick(dv_, c->name, rowIdAt(sectionOf(item), row));
}

void DataViewComponent::backgroundClicked() {
    if (list_) list_->deselectAllRows();
}

void DataViewComponent::selectedRowsChanged(void *item, int row) {
    // A row without an id sends nothing.
    if (t_rowref id = rowIdAt(sectionOf(item), row)) sendSelectedRow(dv_, id);
}

void DataViewComponent::sortOrderChanged(int columnId, bool forwards) {
    // The model sorts by column name, with 1 for forwards and 0 for backwards. The refresh below
    // runs even when the column is unknown.
    if (t_jcolumn *c = columnOf(columnId)) jdataview_sort(dv_, c->name, forwards ? 1 : 0);
    update();
    if (list_) list_->repaint();
}

void DataViewComponent::selectCellRow(t_jdataview_section *section, int position, int columnId) {
    if (list_) {
        list_->selectItemRow(section, position);
        // A press in a cell's component is a press in the table: its keys
        // (Return, type-ahead) go to the table from then on.
        if (dv_->keyfocusable && list_->isShowing()) list_->grabKeyboardFocus();
    }
    // Sent after the selection has changed, and also when there is no list box.
    if (t_jcolumn *c = columnOf(columnId)) sendSelected(dv_, c->name, rowIdAt(section, position));
}

void DataViewComponent::contextClickCell(t_jdataview_section *section, int position, int columnId) {
    juce::Component::SafePointer<juce::Component> self(this);
    selectCellRow(section, position, columnId);
    // Selecting the row already messages the client, which may delete the table before the
    // contextual click is sent.
    if (!self) return;
    if (t_jcolumn *c = columnOf(columnId)) sendContextualClick(dv_, c->name, rowIdAt(section, position));
}

// ---- keys ----

void DataViewComponent::startEditingRow(t_jdataview_section *section, int position) {
    if (!list_) return;
    // A designated edit column is the sole candidate: if its cell has no component or refuses to
    // edit, no other column is tried.
    if (t_jcolumn *edit = dv_->editcolumn) {
        if (DataTableComponent *t = cellComponent(section, position, edit->id)) t->startEditing();
        return;
    }
    juce::TableHeaderComponent &h = list_->getHeader();
    // Walks the visible columns in header order and stops at the first cell that accepts editing.
    // The count and the index lookup must both use the visible-only flag, or the indices would not
    // match.
    for (int i = 0, n = h.getNumColumns(true); i < n; ++i)
        if (DataTableComponent *t = cellComponent(section, position, h.getColumnIdOfIndex(i, true)))
            if (t->startEditing()) return;
}

void DataViewComponent::returnKeyPressed(void *item, int row) { startEditingRow(sectionOf(item), row); }

void DataViewComponent::deleteKeyPressed(void *, int) {
    if (!dv_->deletekeydeletesrows) return;
    // The patcher view passed on is that of the data view's first table, which need not be this
    // one; it is null when there is no table.
    DataViewTable *first = firstTable(dv_);
    jdataview_deleteselectedrows(dv_, first ? first->patcherView() : nullptr);
}

void DataViewComponent::typeAhead(const juce::KeyPress &key) {
    const uint32_t now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction keeps the gap right when the millisecond counter wraps: from 4294967040
    // to 100 gives 356. The check comes before the key is looked at, so even a key without text
    // ends an old word.
    if (now - typeAheadTime_ > kTypeAheadPauseMs) {
        typeAheadText_.clear();
        jdataview_typeahead(dv_, "");
    }
    const juce::juce_wchar c = key.getTextCharacter();
    // Keys that carry no character, such as the arrows, neither extend the text nor renew the
    // time.
    if (c == 0) return;
    typeAheadText_ += juce::String::charToString(c);
    typeAheadTime_ = now;
    // The whole text goes out each time, not just the new character: "a" then "b" within the pause
    // sends "a", then "ab".
    jdataview_typeahead(dv_, typeAheadText_.toRawUTF8());
}

bool DataViewComponent::keyPressed(const juce::KeyPress &key, void *, int) {
    // Tab and space are consumed here, so a space never becomes part of the type-ahead text.
    if (key.isKeyCode(juce::KeyPress::tabKey) || key.isKeyCode(juce::KeyPress::spaceKey)) return true;
    typeAhead(key);
    // Left to the list box as well: its own navigation still applies.
    return false;
}

bool DataViewComponent::keyPressedWithoutRow(const juce::KeyPress &key) {
    // keyPressed ignores item and row, so null and -1 merely fill the arguments.
    if (key.isKeyCode(juce::KeyPress::returnKey)) return keyPressed(key, nullptr, -1);
    return false;
}

// ---- rows dragged out, drops ----

juce::String DataViewComponent::getDragSourceDescription(void *, const juce::SparseSet<int> &) {
    auto begin = dataViewServices().beginObjectDrag;
    if (!dv_->dragenabled || !begin) return {};
    t_rowref *rows = getSelectedRowIds();
    // The array of ids is owned here and must be freed on each path after this check. The drag
    // carries the object of the first selected row alone, even when several are selected.
    if (!rows) return {};
    t_object *object = rowObject(dv_, rows[0]);
    sysmem_freeptr(rows);
    if (!object || !rowObjectCanDrag(object)) return {};
    return begin(object);
}

t_object *DataViewComponent::dropTargetObject() { return clientDragReceiver(dv_); }

bool DataViewComponent::isInterestedInDragSource(const SourceDetails &d) {
    // Without a recipient the drag is declined. The forwarders below repeat the null check because
    // each can be called independently of this answer.
    return dropRecipient_ && dropRecipient_->isInterestedInDragSource(d);
}
void DataViewComponent::itemDragEnter(const SourceDetails &d) {
    if (dropRecipient_) dropRecipient_->itemDragEnter(d);
}
void DataViewComponent::itemDragMove(const SourceDetails &d) {
    if (dropRecipient_) dropRecipient_->itemDragMove(d);
}
void DataViewComponent::itemDragExit(const SourceDetails &d) {
    if (dropRecipient_) dropRecipient_->itemDragExit(d);
}
void DataViewComponent::itemDropped(const SourceDetails &d) {
    if (dropRecipient_) dropRecipient_->itemDropped(d);
}
bool DataViewComponent::isInterestedInFileDrag(const juce::StringArray &files) {
    // This pointer owns nothing: it refers to the object held by dropRecipient_, so it must not
    // outlive it.
    return fileDropRecipient_ && fileDropRecipient_->isInterestedInFileDrag(files);
}
void DataViewComponent::fileDragEnter(const juce::StringArray &files, int x, int y) {
    if (fileDropRecipient_) fileDropRecipient_->fileDragEnter(files, x, y);
}
void DataViewComponent::fileDragMove(const juce::StringArray &files, int x, int y) {
    if (fileDropRecipient_) fileDropRecipient_->fileDragMove(files, x, y);
}
void DataViewComponent::fileDragExit(const juce::StringArray &files) {
    if (fileDropRecipient_) fileDropRecipient_->fileDragExit(files);
}
void DataViewComponent::filesDropped(const juce::StringArray &files, int x, int y) {
    if (fileDropRecipient_) fileDropRecipient_->filesDropped(files, x, y);
}

// ---- the cells' access to the client ----

t_atom_long DataViewComponent::cellValueAsInt(t_jdataview_section *section, int position, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    t_atom value[kNumberValueAtoms];
    // Zero stands for an unknown column, a missing value and a real zero alike. Only the first
    // atom returned is read.
    if (!c || cellValue(dv_, c->name, rowIdAt(section, position), kNumberValueAtoms, value) <= 0) return 0;
    switch (atom_gettype(value)) {
    case ATOMTYPE_LONG:
        return atom_getlong(value);
    case ATOMTYPE_FLOAT:
        // The cast truncates towards zero: 3.9 becomes 3 and -3.9 becomes -3.
        return t_atom_long(atom_getfloat(value));
    case ATOMTYPE_SYM: {
        t_atom_long v = 0;
        t_symbol *s = atom_getsym(value);
        // Text counts if it begins with a number; otherwise the text is posted as an error and the
        // cell reads as 0.
        if (s && kernel::parseLongPrefix(s->s_name, &v)) return v;
        error("%s: bad number", s ? s->s_name : "");
        return 0;
    }
    default:
        return 0;
    }
}

double DataViewComponent::cellValueAsFloat(t_jdataview_section *section, int position, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    t_atom value[kNumberValueAtoms];
    if (!c || cellValue(dv_, c->name, rowIdAt(section, position), kNumberValueAtoms, value) <= 0) return 0;
    // Unlike the integer read, this has no text parsing or error post of its own; the first atom
    // is converted as it is.
    return atom_getfloat(value);
}

void DataViewComponent::writeCellInt(t_jdataview_section *section, int position, int columnId, t_atom_long value) {
    // The atom lives on the stack, so its address is good only until writeCellAtoms returns.
    t_atom a;
    atom_setlong(&a, value);
    writeCellAtoms(section, position, columnId, 1, &a);
}

void DataViewComponent::writeCellFloat(t_jdataview_section *section, int position, int columnId, double value) {
    t_atom a;
    atom_setfloat(&a, value);
    writeCellAtoms(section, position, columnId, 1, &a);
}

void DataViewComponent::writeCellAtoms(t_jdataview_section *section, int position, int columnId, int64_t count,
                                       t_atom *atoms) {
    sendValue(dv_, columnOf(columnId), rowIdAt(section, position), count, atoms);
}

void DataViewComponent::beginCellChange(t_jdataview_section *section, int position, int columnId) {
    sendBeginChange(dv_, columnOf(columnId), rowIdAt(section, position));
}

void DataViewComponent::endCellChange(t_jdataview_section *section, int position, int columnId) {
    // The suppress flag is handed on with the message instead of being tested here, so the call is
    // made either way.
    sendEndChange(dv_, columnOf(columnId), rowIdAt(section, position), endChangeSuppressed_);
}

bool DataViewComponent::cellIsEditable(t_jdataview_section *section, int position, int columnId) {
    t_jcolumn *c = columnOf(columnId);
    // A cell in an unknown column counts as not editable, and the client is not asked.
    return c && cellEditable(dv_, c->name, rowIdAt(section, position));
}

} // namespace tessel::dataview
