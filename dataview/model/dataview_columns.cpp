// The columns of a data view: made by name, found by name and by id, their
// settings and the notifications of those that a view shows. Ids come from
// one counter for the whole run, so a view never confuses a new column with
// one deleted before it. A deleted column leaves the view and the tables but
// is kept to the end of the data view: a notification naming it may still
// be on its way to the main thread.
#include <atomic>

#include "dataview/model/dataview_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Makes, finds, changes and retires the columns of a data view. makeColumn enters a new column in
// three places, the ordered list that owns it and the tables by name and by id, and
// jdataview_deletecolumn has to undo all three. Lookups go through the tables; the list gives the
// order. Settings that go through setNotified reach the views with the column as argument, and
// only when the value really changes. The remaining setters just store, mostly messages and flags
// that are read when needed.
constexpr int32_t kDefaultWidth = 50, kDefaultMaxWidth = 100, kDefaultMinWidth = 50;

t_class *columnClass = nullptr;
// Starts at 1, which leaves 0 and negative numbers free to mean "no column". It is atomic so that
// two threads cannot draw the same id; relaxed order is enough because only uniqueness matters.
std::atomic<int32_t> nextColumnId{1};

// The table takes symbol pointers as keys, so the number itself is dressed as one: id 7 becomes
// the address 7. It is only compared and must never be followed as a symbol.
t_symbol *idKey(int64_t id) { return reinterpret_cast<t_symbol *>(intptr_t(id)); }

// Returns null without a data view, a name or the registered class. The data view owns the result,
// so the caller must not free it.
t_jcolumn *makeColumn(t_jdataview *dv, t_symbol *name, t_symbol *before, bool hidden) {
    if (!dv || !name || !columnClass) return nullptr;
    auto *c = static_cast<t_jcolumn *>(object_alloc(columnClass));
    if (!c) return nullptr;
    c->name = name;
    c->owner = dv;
    c->id = nextColumnId.fetch_add(1, std::memory_order_relaxed);
    c->width = kDefaultWidth;
    c->maxwidth = kDefaultMaxWidth;
    c->minwidth = kDefaultMinWidth;
    c->label = gensym("");
    c->sortable = 1;
    c->sortdirection = 1;
    c->draggable = 1;
    c->hidden = hidden ? 1 : 0;
    c->insertbefore = before;
    // With columns "name" and "size", adding "type" before "size" gives name, type, size. A null
    // or unknown name puts the column at the end.
    t_jcolumn *next = before ? columnNamed(dv, before) : nullptr;
    if (next) linklist_insertbeforeobjptr(dv->columns, c, next);
    else linklist_append(dv->columns, c);
    hashtab_store(dv->colname, name, reinterpret_cast<t_object *>(c));
    hashtab_store(dv->colid, idKey(c->id), reinterpret_cast<t_object *>(c));
    ++dv->numcolumns;
    // Comes last, when the column is complete and can be found by name and id, since a view may
    // look it up at once. Hidden columns have their own selector.
    broadcast(dv, hidden ? selectors().columnadded_hidden : selectors().columnadded, c);
    return c;
}

// Stores a setting and tells the views when it changed.
template <typename T, typename V> void setNotified(t_jcolumn *c, T t_jcolumn::*field, V value, t_symbol *selector) {
    // Compares in the field's own type, so the test sees what would really be stored. Setting
    // width 50 on a new column, which already has 50, sends nothing.
    if (!c || c->*field == T(value)) return;
    // Stored before the broadcast, because the views receive the column and not the new value.
    c->*field = T(value);
    broadcast(c->owner, selector, c);
}

// Reducing flags to 0 or 1 also serves setNotified: 1 followed by 2 counts as no change.
char flagOf(t_atom_long v) { return v ? 1 : 0; }

} // namespace

void columnClassInit() {
    // Columns have no free routine of their own: they go with their list.
    t_class *c = class_new("jcolumn", nullptr, nullptr, int32_t(sizeof(t_jcolumn)), nullptr, 0);
    class_register(gensym("nobox"), c);
    // makeColumn refuses to work until this is set; dataviewClassInit sees to that before a data
    // view is allocated.
    columnClass = c;
}

// Null means an unknown name, but also a data view being freed, whose name table is already gone.
t_jcolumn *columnNamed(t_jdataview *dv, t_symbol *name) {
    if (!dv || !name || !dv->colname) return nullptr;
    t_object *c = nullptr;
    return hashtab_lookup(dv->colname, name, &c) == KERNEL_ERR_NONE ? reinterpret_cast<t_jcolumn *>(c) : nullptr;
}

// Rejects 0 and below without a lookup, since the counter never starts there.
t_jcolumn *columnWithId(t_jdataview *dv, int64_t id) {
    if (!dv || id <= 0 || !dv->colid) return nullptr;
    t_object *c = nullptr;
    return hashtab_lookup(dv->colid, idKey(id), &c) == KERNEL_ERR_NONE ? reinterpret_cast<t_jcolumn *>(c) : nullptr;
}

} // namespace tessel::dataview

using namespace tessel::dataview;

t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before) {
    return makeColumn(dv, name, before, false);
}

t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before) {
    return makeColumn(dv, name, before, true);
}

void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *column) {
    // A column of another data view is turned away, so this one's count and tables stay right.
    if (!dv || !column || column->owner != dv) return;
    // A deleted column keeps its owner and passes the test above. This one stops a second
    // deletion, which would lower the count again and put the column in the retired list twice, to
    // be freed twice.
    if (linklist_objptr2index(dv->columns, column) < 0) return;
    // Sent while the column is still in the list and both tables, so a view hearing it at once can
    // look it up.
    broadcast(dv, selectors().columndeleted, column);
    // Chucking takes the column out without freeing it; the append at the end hands it to its new
    // owner.
    linklist_chuckobject(dv->columns, column);
    hashtab_chuckkey(dv->colname, column->name);
    hashtab_chuckkey(dv->colid, idKey(column->id));
    --dv->numcolumns;
    // These three fields may name the column outside the list and tables. Cleared here, they
    // cannot bring a retired column back into use.
    if (dv->typeaheadcolumn == column) dv->typeaheadcolumn = nullptr;
    if (dv->editcolumn == column) dv->editcolumn = nullptr;
    if (dv->pendingsortcolumn == column) dv->pendingsortcolumn = nullptr;
    linklist_append(dv->retiredcolumns, column);
}

t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name) { return columnNamed(dv, name); }

// Hidden columns count too, as makeColumn and jdataview_deletecolumn adjust the number for both
// kinds.
t_atom_long jdataview_getnumcolumns(t_jdataview *dv) { return dv ? dv->numcolumns : 0; }

t_jcolumn *jdataview_id2column(t_jdataview *dv, t_atom_long id) { return columnWithId(dv, id); }

t_symbol *jdataview_id2columnname(t_jdataview *dv, t_atom_long id) {
    t_jcolumn *c = columnWithId(dv, id);
    return c ? c->name : nullptr;
}

// An unknown name gives -1, whereas jcolumn_getid gives 0 for a null column; neither is ever a
// column's id.
t_atom_long jdataview_columnname2id(t_jdataview *dv, t_symbol *name) {
    t_jcolumn *c = columnNamed(dv, name);
    return c ? c->id : -1;
}

void jdataview_setsortcolumn(t_jdataview *dv, t_symbol *name) {
    t_jcolumn *c = columnNamed(dv, name);
    // An unknown name leaves the present sort alone. A found column also proves that dv is not
    // null, so it needs no test below.
    if (!c) return;
    c->sortdirection = 1;
    // With no view to hear it, the choice waits in pendingsortcolumn, where addTable picks it up
    // for the first view.
    if (linklist_getsize(dv->views) > 0) broadcast(dv, selectors().sortcolumn, c);
    else dv->pendingsortcolumn = c;
}

// Reads back what saveColumnWidths writes: a width under each column's name, 0 for a hidden one.
// With name 120 and size 0, "name" is shown 120 wide, while "size" is hidden and keeps its stored
// width.
void jdataview_restorecolumnwidths(t_jdataview *dv, t_dictionary *d) {
    if (!dv || !d) return;
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &count, &keys) != KERNEL_ERR_NONE) return;
    for (t_atom_long i = 0; i < count; ++i) {
        t_jcolumn *c = columnNamed(dv, keys[i]);
        t_atom_long width = 0;
        // Entries that name no column here, or hold no integer, are passed over, and columns
        // without an entry stay as they are.
        if (!c || dictionary_getlong(d, keys[i], &width) != KERNEL_ERR_NONE) continue;
        if (width == 0) {
            jcolumn_setvisible(c, 0);
            continue;
        }
        jcolumn_setvisible(c, 1);
        jcolumn_setwidth(c, width);
    }
    dictionary_freekeys(d, count, keys);
}

t_symbol *jcolumn_getname(t_jcolumn *c) { return c ? c->name : nullptr; }
t_atom_long jcolumn_getid(t_jcolumn *c) { return c ? c->id : 0; }
t_atom_long jcolumn_getvisible(t_jcolumn *c) { return c && !c->hidden ? 1 : 0; }
t_atom_long jcolumn_getwidth(t_jcolumn *c) { return c ? c->width : 0; }
t_symbol *jcolumn_getlabel(t_jcolumn *c) { return c ? c->label : nullptr; }

// A null label is ignored. Labels are symbols, so an equal text is an equal pointer and sends
// nothing.
void jcolumn_setlabel(t_jcolumn *c, t_symbol *label) {
    if (label) setNotified(c, &t_jcolumn::label, label, selectors().columnnamechanged);
}

// Stores the width as given; the minimum and maximum are separate fields and are not applied here.
void jcolumn_setwidth(t_jcolumn *c, t_atom_long width) {
    setNotified(c, &t_jcolumn::width, width, selectors().columnwidthchanged);
}

void jcolumn_setmaxwidth(t_jcolumn *c, t_atom_long width) {
    setNotified(c, &t_jcolumn::maxwidth, width, selectors().columnminmaxchanged);
}

void jcolumn_setminwidth(t_jcolumn *c, t_atom_long width) {
    setNotified(c, &t_jcolumn::minwidth, width, selectors().columnminmaxchanged);
}

void jcolumn_sethideable(t_jcolumn *c, t_atom_long flag) {
    setNotified(c, &t_jcolumn::hideable, flagOf(flag), selectors().hideablechanged);
}

// The record holds the opposite, hidden, so the flag is turned round: 1 stores 0, and 0 stores 1.
void jcolumn_setvisible(t_jcolumn *c, t_atom_long flag) {
    setNotified(c, &t_jcolumn::hidden, flagOf(!flag), selectors().visibilitychanged);
}

void jcolumn_setsortable(t_jcolumn *c, t_atom_long flag) {
    setNotified(c, &t_jcolumn::sortable, flagOf(flag), selectors().sortablechanged);
}

void jcolumn_setdraggable(t_jcolumn *c, t_atom_long flag) {
    setNotified(c, &t_jcolumn::draggable, flagOf(flag), selectors().draggablechanged);
}

t_atom_long jcolumn_setnumeric(t_jcolumn *c, t_atom_long flag) {
    if (!c) return 0;
    c->numeric = flagOf(flag);
    return c->numeric;
}

// A message makes the column both a checkbox and numeric; null clears both along with the message.
// The field is shared with jcolumn_setvaluemsg, so the later call decides the message.
t_atom_long jcolumn_setcheckbox(t_jcolumn *c, t_symbol *valuemsg) {
    if (!c) return 0;
    c->valuemsg = valuemsg;
    c->checkbox = c->numeric = valuemsg ? 1 : 0;
    return c->checkbox;
}

// Kept as a number, not reduced to 0 or 1 like the flags around it.
void jcolumn_setinitiallysorted(t_jcolumn *c, t_atom_long sorted) {
    if (c) c->initiallysorted = int32_t(sorted);
}

void jcolumn_setoverridesort(t_jcolumn *c, t_atom_long flag) {
    if (c) c->overridesort = flagOf(flag);
}

// An opaque pointer for the caller's own use: it is handed back by jcolumn_getreference and not
// freed with the column.
void jcolumn_setreference(t_jcolumn *c, void *reference) {
    if (c) c->reference = reference;
}

void *jcolumn_getreference(t_jcolumn *c) { return c ? c->reference : nullptr; }

void jcolumn_setindentspacing(t_jcolumn *c, double pixels) {
    if (c) c->indentspacing = pixels;
}

void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg) {
    if (c) c->customsortmsg = msg;
}

void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg) {
    if (c) c->custompaintmsg = msg;
}

// Replaces all three messages together, so a null clears its slot. The checkbox and numeric marks
// stay as they were.
void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *valuemsg, t_symbol *beginmsg, t_symbol *endmsg) {
    if (!c) return;
    c->valuemsg = valuemsg;
    c->beginchangemsg = beginmsg;
    c->endchangemsg = endmsg;
}

void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg) {
    if (c) c->rowcomponentmsg = msg;
}

void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg) {
    if (c) c->cellcluemsg = msg;
}

void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg) {
    if (c) c->textcolormsg = msg;
}

void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg) {
    if (c) c->textstylemsg = msg;
}

void jcolumn_setcellmenumsg(t_jcolumn *c, t_symbol *menumsg, t_symbol *choicemsg) {
    if (!c) return;
    c->cellmenumsg = menumsg;
    c->menuchoicemsg = choicemsg;
}

// The three hover messages are set as a group; passing null for one drops it and does not keep the
// old one.
void jcolumn_setcellhovermsgs(t_jcolumn *c, t_symbol *entermsg, t_symbol *exitmsg, t_symbol *movedmsg) {
    if (!c) return;
    c->cellentermsg = entermsg;
    c->cellexitmsg = exitmsg;
    c->cellmovedmsg = movedmsg;
}

void jcolumn_setcasesensitivesort(t_jcolumn *c, t_atom_long flag) {
    if (c) c->casesensitive = flagOf(flag);
}

void jcolumn_setinfobutton(t_jcolumn *c, t_atom_long flag) {
    if (c) c->infobutton = flagOf(flag);
}

void jcolumn_setcontentautosize(t_jcolumn *c, t_atom_long flag) {
    if (c) c->contentautosize = flagOf(flag);
}

// Sends a chosen selector for this column without storing anything, for changes the setters do not
// cover.
void jcolumn_update(t_jcolumn *c, t_symbol *selector) {
    if (c && selector) broadcast(c->owner, selector, c);
}
