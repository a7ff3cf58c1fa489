// What the files of the data view model share: the notification selectors,
// the broadcast to the views, the walk over the views and sections, and
// the lookups of rows and columns.
#pragma once

#include "dataview/model/dataview_record.h"
#include "tessel/kernel/linklist.h"

namespace tessel::dataview {

// The selectors of the notifications and of the model's own messages,
// interned once.
struct Selectors {
    t_symbol *numrowschanged, *columnadded, *columnadded_hidden, *columndeleted, *columnnamechanged,
        *columnwidthchanged, *columnminmaxchanged, *hideablechanged, *visibilitychanged, *sortablechanged,
        *draggablechanged, *sortcolumn, *rowheightchanged, *fontnamechanged, *fontsizechanged, *canselectchanged,
        *update, *keyfocuschanged, *borderchanged, *usecharheight, *columnheaderheightchanged, *rowcolorchanged,
        *cellschanged, *resort, *showallcolumns, *wantfree, *showrow, *selectcell, *editcell, *rowchanged,
        *columnchanged, *onecellchanged, *rowenabled, *cellenabled, *insetchanged;
    t_symbol *getcelltext, *getcellvalue, *sortdata, *empty;
};
const Selectors &selectors();

// The column class, registered by dataviewClassInit.
void columnClassInit();

// ---- broadcasts ----

// Every view hears the notification, in list order; off the main thread
// the broadcast is moved there (a row-count change from another thread
// waits at most once at a time).
void broadcast(t_jdataview *dv, t_symbol *selector, void *arg = nullptr);
void broadcastCell(t_jdataview *dv, t_symbol *selector, const t_jdataview_cell &cell);
void broadcastRowsChanged(t_jdataview *dv);
// One view only, at once (main thread).
void notifyTable(t_jdataview *dv, DataViewTable *table, t_symbol *selector, void *arg = nullptr);

// Appends a view's table component to the views after telling it the
// model's state; the view picks up a sort column chosen before any view
// existed. The tail of jdataview_patchervis.
void addTable(t_jdataview *dv, DataViewTable *table);
// Takes the table out of the views (it stays with its box).
void removeTable(t_jdataview *dv, DataViewTable *table);

DataViewTable *firstTable(t_jdataview *dv);
DataViewTable *tableOf(t_jdataview *dv, t_object *patcherview);
template <typename F> void forEachTable(t_jdataview *dv, F f);

// ---- sections and rows ----

t_jdataview_section *firstSection(t_jdataview *dv);
t_jdataview_section *newSection(t_symbol *name, t_jsurface *icon, bool headervisible);
void freeSection(t_jdataview_section *s);
// The section holding the row and its position there; false (with the
// first section and 0) when no section holds it.
bool locateRow(t_jdataview *dv, t_rowref row, t_jdataview_section **section, int32_t *position);
template <typename F> void forEachSection(t_jdataview *dv, F f);

// ---- columns ----

t_jcolumn *columnNamed(t_jdataview *dv, t_symbol *name);
t_jcolumn *columnWithId(t_jdataview *dv, int64_t id);
template <typename F> void forEachColumn(t_jdataview *dv, F f);

// ---- redraws ----

// The one routine of cell redraws: a whole row, column or cell of -1
// becomes one "cellschanged"; off the main thread it is moved there.
void redrawCells(t_jdataview *dv, t_symbol *selector, int32_t columnId, int32_t row, t_jdataview_section *section,
                 int32_t flag = 0);

// ---- the walks ----

// Calls f(element) for each element in order until it returns false; the
// list's lock is let go around each call, so f may add and remove
// elements (the kernel list's own walk).
template <typename F> void forEachIn(t_linklist *list, F f) {
    if (!list) return;
    auto step = +[](void *element, void *context) -> void * {
        return (*static_cast<F *>(context))(element) ? nullptr : reinterpret_cast<void *>(1);
    };
    linklist_funall_break(list, reinterpret_cast<method>(step), &f);
}

template <typename F> void forEachTable(t_jdataview *dv, F f) {
    if (dv) forEachIn(dv->views, [&](void *p) { return f(static_cast<DataViewTable *>(p)); });
}
template <typename F> void forEachSection(t_jdataview *dv, F f) {
    if (dv) forEachIn(dv->sections, [&](void *p) { return f(static_cast<t_jdataview_section *>(p)); });
}
template <typename F> void forEachColumn(t_jdataview *dv, F f) {
    if (dv) forEachIn(dv->columns, [&](void *p) { return f(static_cast<t_jcolumn *>(p)); });
}

} // namespace tessel::dataview
