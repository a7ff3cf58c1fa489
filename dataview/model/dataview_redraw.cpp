// Redraws, enabling, selecting and editing cells. A redraw that names a row,
// a column or a cell is told to the views as a cell record; one that names
// everything goes through the redraw element, so any number of them in a
// burst repaint once. Redraws asked for off the main thread are moved there.
#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Turns row ids and column names into cell records and sends them to the tables. The redraw calls
// set the redraw element when an id or name is missing and otherwise go through redrawCells, which
// runs redrawNow at once on the main thread or packs its arguments for deferredRedraw. Enabling
// and selecting build a record with cellOf or locateRow and hand it to broadcastCell directly.
// Editing waits for this delay: the cell is kept in dv->editcell until the clock runs editTask.
constexpr double kEditDelayMs = 300;

void redrawNow(t_jdataview *dv, t_symbol *selector, int32_t columnId, int32_t row, t_jdataview_section *section,
               int32_t flag) {
    const Selectors &s = selectors();
    // -1 counts as everything only in the field the selector is about. A rowchanged with row 3 and
    // column -1 still goes out as a cell record, while onecellchanged with row 3 and column -1
    // turns into cellschanged.
    const bool everything = (selector == s.rowchanged && row == -1) || (selector == s.columnchanged && columnId == -1) ||
                            (selector == s.onecellchanged && (row == -1 || columnId == -1));
    if (everything) return broadcast(dv, s.cellschanged);
    // The record takes the row before the column, the reverse of the parameters here; both are
    // int32_t, so the compiler would accept a swap.
    broadcastCell(dv, selector, t_jdataview_cell{row, columnId, section, flag});
}

void *deferredRedraw(t_jdataview *dv, t_symbol *selector, int16_t argc, t_atom *argv) {
    if (argc < 4 || !argv) return nullptr;
    redrawNow(dv, selector, int32_t(atom_getlong(argv)), int32_t(atom_getlong(argv + 1)),
              reinterpret_cast<t_jdataview_section *>(intptr_t(atom_getlong(argv + 2))), int32_t(atom_getlong(argv + 3)));
    return nullptr;
}

// The cell of a column name and a row id; false when the row is in no
// section.
bool cellOf(t_jdataview *dv, t_symbol *column, t_rowref row, t_jdataview_cell *cell) {
    t_jdataview_section *s = nullptr;
    int32_t position = 0;
    if (!locateRow(dv, row, &s, &position)) return false;
    // An unknown column does not fail the lookup but leaves -1 as the column id, which makes
    // jdataview_redrawcell repaint everything by way of redrawNow.
    t_jcolumn *c = columnNamed(dv, column);
    *cell = t_jdataview_cell{position, c ? c->id : -1, s, 0};
    return true;
}

void *editTask(t_jdataview *dv) {
    if (dv->editcell) broadcastCell(dv, selectors().editcell, *dv->editcell);
    return nullptr;
}

} // namespace

void redrawCells(t_jdataview *dv, t_symbol *selector, int32_t columnId, int32_t row, t_jdataview_section *section,
                 int32_t flag) {
    if (!dv) return;
    if (systhread_ismainthread()) return redrawNow(dv, selector, columnId, row, section, flag);
    // deferredRedraw reads these by position: column, row, section pointer, flag. Changing the
    // order or count here means changing it there.
    t_atom a[4];
    atom_setlong(a, columnId);
    atom_setlong(a + 1, row);
    atom_setlong(a + 2, t_atom_long(intptr_t(section)));
    atom_setlong(a + 3, flag);
    defer_low(dv, reinterpret_cast<method>(deferredRedraw), selector, 4, a);
}

} // namespace tessel::dataview

using namespace tessel::dataview;

void jdataview_redrawrow(t_jdataview *dv, t_rowref id) {
    if (!dv) return;
    if (!id) return qelem_set(dv->redraw);
    t_jdataview_section *s = nullptr;
    int32_t position = 0;
    if (!locateRow(dv, id, &s, &position)) return;
    redrawCells(dv, selectors().rowchanged, -1, position, s);
}

void jdataview_redrawcell(t_jdataview *dv, t_symbol *column, t_rowref id) {
    if (!dv) return;
    if (!column || column == selectors().empty || !id) return qelem_set(dv->redraw);
    t_jdataview_cell cell{};
    // cell.section is set only when cellOf succeeds, so the order of the two tests matters. A cell
    // in a closed section is not redrawn.
    if (!cellOf(dv, column, id, &cell) || !cell.section->open) return;
    redrawCells(dv, selectors().onecellchanged, cell.column, cell.row, cell.section);
}

void jdataview_redrawcolumn(t_jdataview *dv, t_symbol *column) {
    if (!dv) return;
    if (!column || column == selectors().empty) return qelem_set(dv->redraw);
    t_jcolumn *c = columnNamed(dv, column);
    if (!c) return;
    redrawCells(dv, selectors().columnchanged, c->id, -1, firstSection(dv));
}

// Sends rowenabled before rowchanged, so each table has handled the new state when it is told to
// redraw. Column -1 stands for the whole row.
void jdataview_enablerow(t_jdataview *dv, t_rowref id, t_atom_long flag) {
    t_jdataview_section *s = nullptr;
    int32_t position = 0;
    if (!dv || !locateRow(dv, id, &s, &position)) return;
    const t_jdataview_cell cell{position, -1, s, flag ? 1 : 0};
    broadcastCell(dv, selectors().rowenabled, cell);
    broadcastCell(dv, selectors().rowchanged, cell);
}

void jdataview_enablecell(t_jdataview *dv, t_symbol *column, t_rowref id, t_atom_long flag) {
    t_jdataview_cell cell{};
    // A column the data view does not hold enables nothing.
    if (!dv || !columnNamed(dv, column) || !cellOf(dv, column, id, &cell)) return;
    cell.flag = flag ? 1 : 0;
    broadcastCell(dv, selectors().cellenabled, cell);
    broadcastCell(dv, selectors().onecellchanged, cell);
}

void jdataview_resort(t_jdataview *dv) {
    if (dv) broadcast(dv, selectors().resort);
}

void jdataview_selectcell(t_jdataview *dv, t_symbol *column, t_rowref id) {
    if (!dv) return;
    t_jdataview_cell cell{};
    // The views hear of the cell only if the row is in a section, but sendSelected below runs with
    // the caller's column and id either way.
    if (cellOf(dv, column, id, &cell)) broadcastCell(dv, selectors().selectcell, cell);
    sendSelected(dv, column, id);
}

void jdataview_selectcellinview(t_jdataview *dv, t_object *patcherview, t_symbol *column, t_rowref id) {
    t_jdataview_cell cell{};
    if (DataViewTable *t = tableOf(dv, patcherview); t && cellOf(dv, column, id, &cell))
        t->selectRowOnly(cell.section, cell.row);
    jdataview_selectcell(dv, column, id);
}

void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *column, t_rowref id) {
    t_jdataview_cell cell{};
    if (!dv || !cellOf(dv, column, id, &cell)) return;
    forEachTable(dv, [&](DataViewTable *t) {
        t->forceCellVisible(cell.column, cell.section, cell.row);
        return true;
    });
}

// One edit can wait per data view: a call for cell B while cell A is waiting overwrites the
// record, so the clock finds B when it fires.
void jdataview_editcell(t_jdataview *dv, t_symbol *column, t_rowref id) {
    t_jdataview_cell cell{};
    if (!dv || !cellOf(dv, column, id, &cell)) return;
    if (!dv->editcell) dv->editcell = reinterpret_cast<t_jdataview_cell *>(sysmem_newptrclear(sizeof(t_jdataview_cell)));
    if (!dv->editclock)
        dv->editclock = clock_new_withscheduler(dv, reinterpret_cast<method>(editTask),
                                                scheduler_fromobject(reinterpret_cast<t_object *>(dv)));
    // The record and the clock are made on first use and kept. If one could not be made, nothing
    // is scheduled, and a later call tries again for the missing one.
    if (!dv->editcell || !dv->editclock) return;
    *dv->editcell = cell;
    clock_fdelay(dv->editclock, kEditDelayMs);
}
