// The data view object: its class and the column class, making and freeing
// it with its first section, its client, its display settings and their
// notifications. The default colours are the interface colours of that name,
// read at the first data view of the run.
#include <cmath>
#include <mutex>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "kernel/main_thread.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/patcher/accessors.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Creates, configures and frees the data view record that the table component of each view reads.
// jdataview_new registers the classes, allocates the record with its lists, lookup tables and
// redraw task, and gives it one section before handing it out. A setter first stores its value in
// the record; those that broadcast then send a bare selector, so the views have to read the new
// value from the record. The other setters only store. dataviewFree takes the same record apart,
// and also serves a half-built one when jdataview_new runs out of memory.
constexpr double kDefaultRowHeight = 18;
constexpr double kDefaultFontSize = 14;
constexpr double kDefaultHeaderHeight = 22;

// Null until registerDataViewClass has run; jdataview_new calls dataviewClassInit before it
// allocates from this class.
t_class *dataviewClass = nullptr;

struct DefaultColours {
    t_jrgba row1{}, row2{}, select{};
};

// The function-local static is filled once, even with several threads arriving together. Later
// data views copy the same three colours, so a change of the interface colours during the run does
// not reach them.
const DefaultColours &defaultColours() {
    static const DefaultColours colours = [] {
        // Without the interface description (a program that embeds the
        // runtime, a test) the stripes and the selection still show.
        DefaultColours c{{1, 1, 1, 1}, {0.93, 0.93, 0.93, 1}, {0.7, 0.8, 1, 1}};
        jcolor_getcolor(gensym("inspector_background"), &c.row1, nullptr);
        jcolor_getcolor(gensym("refbar_stripe2"), &c.row2, nullptr);
        jcolor_getcolor(gensym("inspector_selectedrow"), &c.select, nullptr);
        defaultCellTextColour();
        return c;
    }();
    return colours;
}

// Runs from the qelem that jdataview_new creates with the data view as its owner. It sends no
// argument, so the views are told that cells changed but not which ones.
void *redrawTask(t_jdataview *dv) {
    broadcast(dv, selectors().cellschanged);
    return nullptr;
}

// Tests the value instead of narrowing it: 256 cast straight to an 8-bit char would become 0,
// while here it gives 1.
char flagOf(t_atom_long v) { return v ? 1 : 0; }

// Declared ahead because registerDataViewClass needs its address, while the body needs
// selectors(), which is defined further down.
void dataviewFree(t_jdataview *dv);

// "showhidden": every view shows its hidden columns.
void *showhiddenMethod(t_jdataview *dv) {
    broadcast(dv, selectors().showallcolumns);
    return nullptr;
}

void *notifycomponentsMethod(t_jdataview *dv, t_symbol *selector, void *arg) {
    jdataview_notifycomponents(dv, selector, arg);
    return nullptr;
}

// The height travels as an integer inside the returned pointer, so the caller casts it back and
// must not follow it. A height of 18 comes back as the pointer value 18.
void *getheightMethod(t_jdataview *dv) { return reinterpret_cast<void *>(intptr_t(jdataview_getheight(dv))); }

void registerDataViewClass() {
    using M = method;
    // There is no constructor routine, since instances come from object_alloc in jdataview_new.
    // The size covers the whole record, and dataviewFree runs when an instance is given to
    // object_free.
    t_class *c = class_new("jdataview", nullptr, M(dataviewFree), int32_t(sizeof(t_jdataview)), nullptr, 0);
    class_addmethod(c, M(showhiddenMethod), "showhidden", 0);
    // ATOMTYPE_CANT marks a method that takes raw C arguments, here a selector and a pointer, so
    // it can be called from code but not by a typed message from a patch.
    class_addmethod(c, M(notifycomponentsMethod), "notifycomponents", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getheightMethod), "getheight", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    dataviewClass = c;
}

} // namespace

void dataviewClassInit() {
    // Both the start-up table and the first data view come through here. The flag makes the second
    // call do nothing, and a thread that arrives during the first waits until both classes are
    // ready.
    static std::once_flag registered;
    std::call_once(registered, [] {
        columnClassInit();
        registerDataViewClass();
    });
}

// gensym gives one pointer per text, so selectors can be compared by address. The set is built at
// the first call and shared by reference afterwards.
const Selectors &selectors() {
    static const Selectors s = [] {
        Selectors x{};
        // Pairs each member's address with its text. A member added to Selectors without a row
        // here would stay null. The text "1cellchanged" belongs to onecellchanged because a C++
        // name cannot start with a digit.
        const std::pair<t_symbol **, const char *> names[] = {
            {&x.numrowschanged, "numrowschanged"},
            {&x.columnadded, "columnadded"},
            {&x.columnadded_hidden, "columnadded_hidden"},
            {&x.columndeleted, "columndeleted"},
            {&x.columnnamechanged, "columnnamechanged"},
            {&x.columnwidthchanged, "columnwidthchanged"},
            {&x.columnminmaxchanged, "columnminmaxchanged"},
            {&x.hideablechanged, "hideablechanged"},
            {&x.visibilitychanged, "visibilitychanged"},
            {&x.sortablechanged, "sortablechanged"},
            {&x.draggablechanged, "draggablechanged"},
            {&x.sortcolumn, "sortcolumn"},
            {&x.rowheightchanged, "rowheightchanged"},
            {&x.fontnamechanged, "fontnamechanged"},
            {&x.fontsizechanged, "fontsizechanged"},
            {&x.canselectchanged, "canselectchanged"},
            {&x.update, "update"},
            {&x.keyfocuschanged, "keyfocuschanged"},
            {&x.borderchanged, "borderchanged"},
            {&x.usecharheight, "usecharheight"},
            {&x.columnheaderheightchanged, "columnheaderheightchanged"},
            {&x.rowcolorchanged, "rowcolorchanged"},
            {&x.cellschanged, "cellschanged"},
            {&x.resort, "resort"},
            {&x.showallcolumns, "showallcolumns"},
            {&x.wantfree, "wantfree"},
            {&x.showrow, "showrow"},
            {&x.selectcell, "selectcell"},
            {&x.editcell, "editcell"},
            {&x.rowchanged, "rowchanged"},
            {&x.columnchanged, "columnchanged"},
            {&x.onecellchanged, "1cellchanged"},
            {&x.rowenabled, "rowenabled"},
            {&x.cellenabled, "cellenabled"},
            {&x.insetchanged, "insetchanged"},
            {&x.getcelltext, "getcelltext"},
            {&x.getcellvalue, "getcellvalue"},
            {&x.sortdata, "sortdata"},
            {&x.empty, ""},
        };
        for (auto [slot, name] : names) *slot = gensym(name);
        return x;
    }();
    return s;
}

namespace {

// The order matters: the views are told first, while their list still exists, then whatever could
// still call back goes, then the columns and sections. Each field is set to null once released, so
// code reached during the teardown finds nothing instead of a dead pointer.
void dataviewFree(t_jdataview *dv) {
    // Columns are freed with their list below; the tables only name them.
    hashtab_chuck(dv->colname);
    // From here columnNamed returns null for every name, because it tests this field first.
    dv->colname = nullptr;
    // Sent only while a change is in progress and a view exists. It has to precede forgetDataView,
    // after which the tables no longer ask the data view anything, and the columns are still alive
    // at this point.
    if (dv->changeinprogress && linklist_getsize(dv->views) > 0) broadcast(dv, selectors().wantfree);
    // The components belong to their boxes and may outlive the data view.
    forEachTable(dv, [](DataViewTable *t) {
        t->forgetDataView();
        return true;
    });
    // Chucking releases the list alone and leaves the table components to their boxes.
    linklist_chuck(dv->views);
    dv->views = nullptr;
    hashtab_chuck(dv->colid);
    dv->colid = nullptr;
    // The clock goes before the cell block it works on, so it cannot fire and read a freed cell.
    if (dv->editclock) freeobject(reinterpret_cast<t_object *>(dv->editclock));
    dv->editclock = nullptr;
    sysmem_freeptr(dv->editcell);
    dv->editcell = nullptr;
    // This list keeps the default flags, so freeing it also frees each column in it.
    if (dv->columns) freeobject(reinterpret_cast<t_object *>(dv->columns));
    dv->columns = nullptr;
    // jdataview_deletecolumn moves a column from the first list to this one, so a column is in one
    // of the two and is freed once.
    if (dv->retiredcolumns) freeobject(reinterpret_cast<t_object *>(dv->retiredcolumns));
    dv->retiredcolumns = nullptr;
    // The qelem holds the data view as its owner; left alive, a waiting run would call redrawTask
    // with a freed record.
    if (dv->redraw) qelem_free(dv->redraw);
    dv->redraw = nullptr;
    if (dv->typeaheadlist) freeobject(reinterpret_cast<t_object *>(dv->typeaheadlist));
    dv->typeaheadlist = nullptr;
    if (dv->sections) {
        // Section records have no object header, so the list cannot free them itself. Each one
        // goes through freeSection before the list is chucked.
        forEachSection(dv, [](t_jdataview_section *s) {
            freeSection(s);
            return true;
        });
        linklist_chuck(dv->sections);
    }
    dv->sections = nullptr;
}

} // namespace

} // namespace tessel::dataview

using namespace tessel::dataview;

// Returns a data view without client or views, holding one section named "default" whose header is
// hidden, or null when an allocation fails. The caller owns the result.
t_jdataview *jdataview_new(void) {
    dataviewClassInit();
    const DefaultColours &colours = defaultColours();
    auto *dv = static_cast<t_jdataview *>(object_alloc(dataviewClass));
    if (!dv) return nullptr;
    dv->views = linklist_new();
    dv->colname = hashtab_new(0);
    dv->colid = hashtab_new(0);
    dv->columns = linklist_new();
    dv->retiredcolumns = linklist_new();
    dv->sections = linklist_new();
    dv->redraw = qelem_new(dv, reinterpret_cast<method>(redrawTask));
    // Made before the check below so that a single test covers all the allocations. Until it is
    // appended, no list knows it.
    t_jdataview_section *first = newSection(gensym("default"), nullptr, false);
    if (!dv->views || !dv->colname || !dv->colid || !dv->columns || !dv->retiredcolumns || !dv->sections ||
        !dv->redraw || !first) {
        // The section is not in dv->sections yet, so dataviewFree would not find it and it has to
        // be freed separately.
        if (first) freeSection(first);
        object_free(dv);
        return nullptr;
    }
    // COLLFLAG_DATA tells the lists that they hold plain pointers, not objects to be freed as
    // such. The flags are set before anything is stored.
    linklist_flags(dv->views, COLLFLAG_DATA);
    linklist_flags(dv->sections, COLLFLAG_DATA);
    // COLLFLAG_REF makes both tables mere indexes. The columns belong to dv->columns, and a table
    // that freed them too would free them twice.
    hashtab_flags(dv->colname, COLLFLAG_REF);
    hashtab_flags(dv->colid, COLLFLAG_REF);
    // From here the data view owns the section, and dataviewFree releases it.
    linklist_append(dv->sections, first);
    // The defaults are written straight into the record, without broadcasts, because no view
    // exists yet.
    dv->rowheight = kDefaultRowHeight;
    dv->rowcolor1 = colours.row1;
    dv->rowcolor2 = colours.row2;
    dv->selectcolor = colours.select;
    t_symbol *font = preferences_uifontname();
    dv->fontname = font ? font : gensym("Lato Regular");
    dv->fontsize = kDefaultFontSize;
    dv->columnheaderheight = kDefaultHeaderHeight;
    dv->drawgrid = 1;
    dv->keyfocusable = 1;
    dv->horizscrollshown = dv->vertscrollshown = 1;
    dv->usesystemfont = 1;
    return dv;
}

// Keeps the bare pointer and tells the views nothing. dataviewFree leaves the client alone, so its
// lifetime is its owner's business.
void jdataview_setclient(t_jdataview *dv, t_object *client) {
    if (dv) dv->client = client;
}

t_object *jdataview_getclient(t_jdataview *dv) { return dv ? dv->client : nullptr; }

// A null selector is ignored. The argument is passed on as a bare pointer, and since a broadcast
// from another thread is moved to the main thread, what it points to has to live until the views
// have heard it.
void jdataview_notifycomponents(t_jdataview *dv, t_symbol *selector, void *arg) {
    if (dv && selector) broadcast(dv, selector, arg);
}

// ---- display settings ----

void jdataview_setheight(t_jdataview *dv, t_atom_long height) {
    if (!dv) return;
    dv->rowheight = double(height);
    // Sent even when the height is unchanged, unlike the column settings, which compare first.
    broadcast(dv, selectors().rowheightchanged);
}

// The cast drops a fraction: a record holding 18.5 reports 18. A null data view reports 0.
t_atom_long jdataview_getheight(t_jdataview *dv) { return dv ? t_atom_long(dv->rowheight) : 0; }

// A null name keeps the current font, so the field cannot be cleared through here.
void jdataview_setfontname(t_jdataview *dv, t_symbol *name) {
    if (!dv || !name) return;
    dv->fontname = name;
    broadcast(dv, selectors().fontnamechanged);
}

t_symbol *jdataview_getfontname(t_jdataview *dv) { return dv ? dv->fontname : nullptr; }

void jdataview_setfontsize(t_jdataview *dv, double size) {
    if (!dv) return;
    dv->fontsize = size;
    broadcast(dv, selectors().fontsizechanged);
}

double jdataview_getfontsize(t_jdataview *dv) { return dv ? dv->fontsize : 0; }

void jdataview_setcolumnheaderheight(t_jdataview *dv, double height) {
    if (!dv) return;
    dv->columnheaderheight = height;
    broadcast(dv, selectors().columnheaderheightchanged);
}

namespace {

// One body for the colours that notify, with the field chosen by member pointer. The colour is
// copied, so the caller's structure may be temporary; a null colour leaves the old one and sends
// nothing.
void setColour(t_jdataview *dv, t_jrgba t_jdataview::*field, t_jrgba *c, t_symbol *selector) {
    if (!dv || !c) return;
    dv->*field = *c;
    broadcast(dv, selector);
}

} // namespace

void jdataview_setrowcolor1(t_jdataview *dv, t_jrgba *c) {
    setColour(dv, &t_jdataview::rowcolor1, c, selectors().rowcolorchanged);
}

void jdataview_setrowcolor2(t_jdataview *dv, t_jrgba *c) {
    setColour(dv, &t_jdataview::rowcolor2, c, selectors().rowcolorchanged);
}

// The selection colour has no selector of its own and shares the one of the row colours.
void jdataview_setselectcolor(t_jdataview *dv, t_jrgba *c) {
    setColour(dv, &t_jdataview::selectcolor, c, selectors().rowcolorchanged);
}

// The null test is repeated here because bordercolorset is written before setColour makes its own.
// The mark is set first so that a view hearing "borderchanged" finds both it and the colour.
void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c) {
    if (!dv || !c) return;
    dv->bordercolorset = 1;
    setColour(dv, &t_jdataview::bordercolor, c, selectors().borderchanged);
}

void jdataview_setborderthickness(t_jdataview *dv, t_atom_long thickness) {
    if (!dv) return;
    dv->borderthickness = int32_t(thickness);
    broadcast(dv, selectors().borderchanged);
}

void jdataview_setkeyfocusable(t_jdataview *dv, t_atom_long flag) {
    if (!dv) return;
    dv->keyfocusable = flagOf(flag);
    broadcast(dv, selectors().keyfocuschanged);
}

// Works one way: there is no flag to pass, so multiple selection cannot be turned off again
// through this call.
void jdataview_setcanselectmultiple(t_jdataview *dv) {
    if (!dv) return;
    dv->canselectmultiple = 1;
    broadcast(dv, selectors().canselectchanged);
}

void jdataview_setinset(t_jdataview *dv, t_atom_long pixels) {
    if (!dv) return;
    dv->inset = int32_t(pixels);
    broadcast(dv, selectors().insetchanged);
}

// Only stores the flag. Views already open are not told and use it when they next read the record.
void jdataview_setdrawgrid(t_jdataview *dv, t_atom_long flag) {
    if (dv) dv->drawgrid = flagOf(flag);
}

void jdataview_setcustomselectcolor(t_jdataview *dv, t_atom_long flag) {
    if (dv) dv->customselectcolor = flagOf(flag);
}

namespace {

// Returns what was stored, not what was passed: a flag of 5 gives 1. A result of 0 means either a
// cleared flag or a null data view. No notification is sent.
t_atom_long storeFlag(t_jdataview *dv, char t_jdataview::*field, t_atom_long flag) {
    if (!dv) return 0;
    dv->*field = flagOf(flag);
    return dv->*field;
}

} // namespace

t_atom_long jdataview_setautosizeright(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::autosizeright, flag);
}
t_atom_long jdataview_setautosizebottom(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::autosizebottom, flag);
}
t_atom_long jdataview_setautosizerightcolumn(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::autosizerightcolumn, flag);
}
t_atom_long jdataview_setusegradient(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::usegradient, flag);
}
t_atom_long jdataview_setusesystemfont(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::usesystemfont, flag);
}
t_atom_long jdataview_setusecharheightfont(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::usecharheightfont, flag);
}
t_atom_long jdataview_setdragenabled(t_jdataview *dv, t_atom_long flag) {
    return storeFlag(dv, &t_jdataview::dragenabled, flag);
}

// Null is accepted here and clears the message, unlike in jdataview_setfontname.
void jdataview_setcolumnheadercluemsg(t_jdataview *dv, t_symbol *msg) {
    if (dv) dv->columnheadercluemsg = msg;
}

void jdataview_setrowinset(t_jdataview *dv, t_atom_long top, t_atom_long bottom) {
    if (!dv) return;
    dv->rowinsettop = int32_t(top);
    dv->rowinsetbottom = int32_t(bottom);
}

void jdataview_setdeletekeydeletesrows(t_jdataview *dv, t_atom_long flag) {
    storeFlag(dv, &t_jdataview::deletekeydeletesrows, flag);
}

void jdataview_sethorizontalgridlines(t_jdataview *dv, t_atom_long flag) {
    storeFlag(dv, &t_jdataview::horizgridlines, flag);
}

// The column is not checked against this data view. jdataview_deletecolumn clears the field when
// the column it names is deleted.
void jdataview_seteditcolumn(t_jdataview *dv, t_jcolumn *column) {
    if (dv) dv->editcolumn = column;
}

t_jcolumn *jdataview_geteditcolumn(t_jdataview *dv) { return dv ? dv->editcolumn : nullptr; }

void jdataview_setstylemenutarget(t_jdataview *dv, t_object *target) {
    if (dv) dv->stylemenutarget = target;
}

void jdataview_setsectionheaderflat(t_jdataview *dv, t_atom_long flag) {
    storeFlag(dv, &t_jdataview::sectionheaderflat, flag);
}

void jdataview_setsectionheaderbgcolor(t_jdataview *dv, t_jrgba *c) {
    if (dv && c) dv->sectionheaderbgcolor = *c;
}

void jdataview_setsectionheadertextcolor(t_jdataview *dv, t_jrgba *c) {
    if (dv && c) dv->sectionheadertextcolor = *c;
}

// Leaves *c untouched when the data view is null, so a caller that cannot rule that out has to
// fill it beforehand.
void jdataview_getsectionheadertextcolor(t_jdataview *dv, t_jrgba *c) {
    if (dv && c) *c = dv->sectionheadertextcolor;
}

t_atom_long jdataview_containersizechange(t_object *box, double width, double height, double *outwidth,
                                          double *outheight, t_atom_long autosizeright, t_atom_long autosizebottom) {
    if (!box) return 0;
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    // The box keeps its corner and stretches to the container's edge. For a box at x 20, y 10 in a
    // container of 300 by 200, both flags give 300 - 20 = 280 by 200 - 10 = 190. A side whose flag
    // is 0 keeps its present size.
    if (autosizeright) r.width = width - r.x;
    if (autosizebottom) r.height = height - r.y;
    if (outwidth) *outwidth = r.width;
    if (outheight) *outheight = r.height;
    const t_size size{r.width, r.height};
    // Only the size is written, so the position stays. With both flags 0 the present size is
    // written back and reported.
    jbox_set_patching_size(box, &size);
    return 1;
}
