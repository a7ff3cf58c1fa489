// The views of a data view: making and dropping the table component of each
// patcher view, the broadcast of every model change to them, and what the
// model asks of them (the header order, the selection, scrolling, the cell
// editor). Toolkit components are touched on the main thread only, so a
// change made on another thread is told to the views from there.
#include <cstring>
#include <string>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// How a broadcast's argument travels to the main thread.
enum ArgumentKind : t_atom_long { kNoArgument, kPointerArgument, kCellArgument };

// The argument is lent for the length of the call: broadcastCell passes a record on its own stack,
// so a table must not keep the pointer.
void broadcastNow(t_jdataview *dv, t_symbol *selector, void *arg) {
    forEachTable(dv, [&](DataViewTable *t) {
        t->handleNotification(dv, selector, arg);
        return true;
    });
}

void *deferredBroadcast(t_jdataview *dv, t_symbol *selector, int16_t argc, t_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    switch (atom_getlong(argv)) {
    case kPointerArgument:
        if (argc >= 2) broadcastNow(dv, selector, reinterpret_cast<void *>(intptr_t(atom_getlong(argv + 1))));
        break;
    case kCellArgument:
        if (argc >= 5) {
            // Row comes before column here, unlike in deferredRedraw. The record is rebuilt
            // because the sender's own one may be gone by now.
            t_jdataview_cell cell{int32_t(atom_getlong(argv + 1)), int32_t(atom_getlong(argv + 2)),
                                  reinterpret_cast<t_jdataview_section *>(intptr_t(atom_getlong(argv + 3))),
                                  int32_t(atom_getlong(argv + 4))};
            broadcastNow(dv, selector, &cell);
        }
        break;
    default:
        broadcastNow(dv, selector, nullptr);
    }
    return nullptr;
}

void *deferredRowsChanged(t_jdataview *dv, t_symbol *, int16_t, t_atom *) {
    // Cleared first: a change made while the views update waits again.
    std::atomic_ref<char>(dv->rowschangedqueued).store(0, std::memory_order_release);
    broadcastNow(dv, selectors().numrowschanged, nullptr);
    return nullptr;
}

void deferBroadcast(t_jdataview *dv, t_symbol *selector, int16_t argc, t_atom *argv) {
    defer_low(dv, reinterpret_cast<method>(deferredBroadcast), selector, argc, argv);
}

} // namespace

// Off the main thread only the address in arg travels, so what it points to has to last until the
// deferred call has run. Records on the stack go through broadcastCell for that reason.
void broadcast(t_jdataview *dv, t_symbol *selector, void *arg) {
    if (!dv || !selector) return;
    if (systhread_ismainthread()) return broadcastNow(dv, selector, arg);
    t_atom a[2];
    atom_setlong(a, arg ? kPointerArgument : kNoArgument);
    atom_setlong(a + 1, t_atom_long(intptr_t(arg)));
    deferBroadcast(dv, selector, arg ? 2 : 1, a);
}

void broadcastCell(t_jdataview *dv, t_symbol *selector, const t_jdataview_cell &cell) {
    if (!dv || !selector) return;
    if (systhread_ismainthread()) {
        // The tables get a copy through a plain void pointer, so whatever they write does not
        // reach the caller's record, which may be dv->editcell.
        t_jdataview_cell copy = cell;
        return broadcastNow(dv, selector, &copy);
    }
    t_atom a[5];
    atom_setlong(a, kCellArgument);
    atom_setlong(a + 1, cell.row);
    atom_setlong(a + 2, cell.column);
    atom_setlong(a + 3, t_atom_long(intptr_t(cell.section)));
    atom_setlong(a + 4, cell.flag);
    deferBroadcast(dv, selector, 5, a);
}

void broadcastRowsChanged(t_jdataview *dv) {
    if (!dv) return;
    if (systhread_ismainthread()) return broadcastNow(dv, selectors().numrowschanged, nullptr);
    // Only the thread that turns the flag from 0 to 1 queues a call. If a worker adds 500 rows
    // before the main thread gets to run, the tables are told once, after all 500 changes.
    char expected = 0;
    if (std::atomic_ref<char>(dv->rowschangedqueued).compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        defer_low(dv, reinterpret_cast<method>(deferredRowsChanged), selectors().numrowschanged, 0, nullptr);
}

// Reaches one table, listed or not, which addTable needs before the table is on dv->views. Nothing
// is deferred, so the caller must be on the main thread.
void notifyTable(t_jdataview *dv, DataViewTable *table, t_symbol *selector, void *arg) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (table) table->handleNotification(dv, selector, arg);
}

// Many calls speak for the data view through this table. addTable appends, so it is the one that
// has been listed longest; when it is removed the next takes its place.
DataViewTable *firstTable(t_jdataview *dv) {
    return dv && dv->views ? static_cast<DataViewTable *>(linklist_getindex(dv->views, 0)) : nullptr;
}

DataViewTable *tableOf(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *found = nullptr;
    forEachTable(dv, [&](DataViewTable *t) {
        if (t->patcherView() != patcherview) return true;
        found = t;
        return false;
    });
    return found;
}

void addTable(t_jdataview *dv, DataViewTable *table) {
    if (!dv || !table) return;
    const Selectors &s = selectors();
    // Broadcasts reach listed tables only, so a new one has missed earlier changes to these
    // settings and is brought up to date before it is listed.
    for (t_symbol *selector : {s.rowheightchanged, s.fontnamechanged, s.fontsizechanged, s.canselectchanged,
                               s.update, s.keyfocuschanged, s.borderchanged})
        notifyTable(dv, table, selector);
    linklist_append(dv->views, table);
    // Until jdataview_setscrollvisible has been called, the table keeps its own scroll bar
    // setting.
    if (dv->scrollbarsset) table->setScrollBarsShown(dv->vertscrollshown, dv->horizscrollshown);
    if (t_jcolumn *pending = dv->pendingsortcolumn) {
        // Cleared before the table is told, so the waiting sort column is used once: the next
        // table to be added does not get it.
        dv->pendingsortcolumn = nullptr;
        notifyTable(dv, table, s.sortcolumn, pending);
    }
}

// Takes the table off the list without deleting it, because its component belongs to the patcher
// view.
void removeTable(t_jdataview *dv, DataViewTable *table) {
    if (dv && table) linklist_chuckobject(dv->views, table);
}

} // namespace tessel::dataview

using namespace tessel::dataview;

void jdataview_patchervis(t_jdataview *dv, t_object *box, t_object *patcherview) {
    if (!dv) return;
    TESSEL_ASSERT_MAIN_THREAD();
    DataViewTable *table = newTableComponent(dv);
    if (!table) return;
    // Sent ahead of buildTable, apart from the settings in addTable, so it has already reached the
    // table when it is built.
    if (dv->usecharheightfont) notifyTable(dv, table, selectors().usecharheight);
    table->buildTable(patcherview, box);
    if (!box || !patcherview) {
        delete table; // no view to own it
        return;
    }
    // The view shows it in place of the box, and owns it from here.
    object_method(patcherview, gensym("setcontainedcomponent"), box, table->component());
    addTable(dv, table);
}

void jdataview_patcherinvis(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *table = tableOf(dv, patcherview);
    if (!table) return;
    table->detachListeners();
    removeTable(dv, table);
}

void *jdataview_getcomponent(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *table = tableOf(dv, patcherview);
    return table ? table->component() : nullptr;
}

// ---- columns as the first view shows them ----

t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, t_atom_long index) {
    if (!dv || index < 0) return nullptr;
    // The first view's header order wins over the model's. With columns A, B, C dragged to C, A,
    // B, index 0 gives C; with no view it gives A.
    if (DataViewTable *t = firstTable(dv); t && index < t->numHeaderColumns())
        if (t_jcolumn *c = columnWithId(dv, t->columnIdAtHeaderPosition(int(index)))) return c;
    // Also reached when the index is past the header's columns or the header's id matches no
    // column of the model.
    return static_cast<t_jcolumn *>(linklist_getindex(dv->columns, index));
}

t_atom_long jdataview_getsortcolumnid(t_jdataview *dv) {
    DataViewTable *t = firstTable(dv);
    return t ? t->sortColumnId() : 0;
}

void jdataview_savecolumnwidths(t_jdataview *dv, t_dictionary **out) {
    if (!out) return;
    *out = dictionary_new();
    // With no view the caller still gets a dictionary, with no widths saved in it.
    if (DataViewTable *t = firstTable(dv); t && *out) t->saveColumnWidths(*out);
}

// ---- selection ----

t_rowref *jdataview_getselected(t_jdataview *dv) {
    // The ids end with a null and the array is the caller's to free with sysmem_freeptr, as
    // jdataview_deleteselectedrows does; without a view the result is null.
    DataViewTable *t = firstTable(dv);
    return t ? t->getSelectedRowIds() : nullptr;
}

t_atom_long jdataview_getnumselected(t_jdataview *dv) {
    DataViewTable *t = firstTable(dv);
    return t ? t->numSelectedRows() : 0;
}

t_rowref *jdataview_getselectedinview(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *t = tableOf(dv, patcherview);
    return t ? t->getSelectedRowIds() : nullptr;
}

t_atom_long jdataview_getnumselectedinview(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *t = tableOf(dv, patcherview);
    return t ? t->numSelectedRows() : 0;
}

void jdataview_selectallinview(t_jdataview *dv, t_object *patcherview) {
    if (DataViewTable *t = tableOf(dv, patcherview)) t->selectAllRows();
}

void jdataview_endmodalstateinview(t_jdataview *dv, t_object *patcherview) {
    if (DataViewTable *t = tableOf(dv, patcherview)) t->endModalState(true);
}

void jdataview_deleteselectedrows(t_jdataview *dv, t_object *patcherview) {
    DataViewTable *t = patcherview ? tableOf(dv, patcherview) : firstTable(dv);
    if (!t) return;
    t_rowref *rows = t->getSelectedRowIds();
    if (!rows) return;
    t_atom_long n = 0;
    while (rows[n]) ++n;
    jdataview_deleterows(dv, n, rows);
    sysmem_freeptr(rows);
    if (DataViewTable *first = firstTable(dv)) first->clearSelection();
}

t_rowref *jdataview_getallrows(t_jdataview *dv) {
    // The rows come from the model, yet without a view the result is null and not an empty array.
    if (!firstTable(dv)) return nullptr;
    const t_atom_long total = jdataview_getnumrows(dv);
    auto *rows = reinterpret_cast<t_rowref *>(sysmem_newptrclear(uint64_t(total + 1) * sizeof(t_rowref)));
    if (!rows) return nullptr;
    int64_t at = 0;
    forEachSection(dv, [&](t_jdataview_section *s) {
        // Each copy is limited to the room left, since rows may be added after the count. For
        // sections of 3 and 2 rows the copies go to 0 with room for 5 and to 3 with room for 2,
        // and the closing null lands at 5.
        at += indexmap_copyids(s->rows, rows + at, total - at);
        return at < total;
    });
    rows[at] = nullptr;
    return rows;
}

char *jdataview_rowstotext(t_jdataview *dv, t_rowref *rows) {
    if (!dv || !rows) return nullptr;
    std::string text;
    const t_atom_long columns = jdataview_getnumcolumns(dv);
    char cell[kSortTextSize];
    for (t_rowref *row = rows; *row; ++row) {
        // Tracks whether the line has text yet, so empty cells leave no separator: cells a, empty
        // and b give "a: b", and a row of empty cells gives no line.
        bool any = false;
        for (t_atom_long i = 0; i < columns; ++i) {
            t_jcolumn *c = jdataview_getnthcolumn(dv, i);
            if (!c) continue;
            cellText(dv, c->name, *row, cell, kSortTextSize);
            if (!cell[0]) continue;
            if (any) text += ": ";
            text += cell;
            any = true;
        }
        if (any) text += "\r\n";
    }
    if (text.empty()) return nullptr;
    // The caller owns this copy, which includes the closing NUL; when no cell had text the result
    // is null instead.
    auto *out = sysmem_newptr(text.size() + 1);
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// ---- scrolling ----

namespace {

t_max_err scrollValues(t_jdataview *dv, bool horizontal, double *min, double *max, double *start, double *size) {
    DataViewTable *t = firstTable(dv);
    double values[4] = {};
    // The values are collected locally first, so on failure the caller's variables stay as they
    // were; any of the four pointers may be null.
    if (!t || !t->scrollValues(horizontal, values, values + 1, values + 2, values + 3)) return -1;
    if (min) *min = values[0];
    if (max) *max = values[1];
    if (start) *start = values[2];
    if (size) *size = values[3];
    return 0;
}

// Reading asks the first table, but setting goes to every table.
void setScrollValues(t_jdataview *dv, bool horizontal, double start, double size) {
    forEachTable(dv, [&](DataViewTable *t) {
        t->setScrollValues(horizontal, start, size);
        return true;
    });
}

} // namespace

t_max_err jdataview_gethorizscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size) {
    return scrollValues(dv, true, min, max, start, size);
}

t_max_err jdataview_getvertscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size) {
    return scrollValues(dv, false, min, max, start, size);
}

void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size) {
    setScrollValues(dv, true, start, size);
}

void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size) {
    setScrollValues(dv, false, start, size);
}

t_max_err jdataview_setscrollvisible(t_jdataview *dv, t_atom_long vertical, t_atom_long horizontal) {
    if (!dv) return -1;
    dv->vertscrollshown = vertical ? 1 : 0;
    dv->horizscrollshown = horizontal ? 1 : 0;
    // Remembered on the data view so that addTable can give the same setting to views made later.
    dv->scrollbarsset = 1;
    forEachTable(dv, [&](DataViewTable *t) {
        t->setScrollBarsShown(dv->vertscrollshown, dv->horizscrollshown);
        return true;
    });
    return 0;
}

void jdataview_scrolltosection(t_jdataview *dv, t_jdataview_section *s) {
    // Null picks the first section, which is what jdataview_scrolltofirstsection relies on.
    if (!s) s = firstSection(dv);
    forEachTable(dv, [&](DataViewTable *t) {
        t->scrollToSection(s);
        return true;
    });
}

void jdataview_scrolltofirstsection(t_jdataview *dv) { jdataview_scrolltosection(dv, nullptr); }

// ---- the cell editor ----

namespace {

// Paste, copy and cut go to the first view's editor only and do nothing when there is no view.
void editorAction(t_jdataview *dv, DataViewTable::EditorAction action) {
    if (DataViewTable *t = firstTable(dv)) t->editorAction(action);
}

} // namespace

void jdataview_paste(t_jdataview *dv) { editorAction(dv, DataViewTable::EditorAction::paste); }
void jdataview_copy(t_jdataview *dv) { editorAction(dv, DataViewTable::EditorAction::copy); }
void jdataview_cut(t_jdataview *dv) { editorAction(dv, DataViewTable::EditorAction::cut); }

t_atom_long jdataview_hastextselection(t_jdataview *dv) {
    DataViewTable *t = firstTable(dv);
    return t && t->editorHasSelection() ? 1 : 0;
}
