// The console's list: the client "tesselviewer" of the console's data view
// and its rows ("postrow"), one per posted line in posting order. Rows reach
// the data view 128 at a time. The viewer watches each posting object once
// (the rows of one object are chained), so that every row of an object that
// is freed forgets it; such a row keeps its name and text but can no longer
// reveal anything. Main thread only.
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "inspector/console/postwindow.h"
#include "inspector/console/tesselviewer.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/translation.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/font.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::inspector {

namespace {

// Both classes are null until their initclass functions have run, which must happen before a
// viewer or row is allocated.
t_class *viewerClass = nullptr;
t_class *rowClass = nullptr;

// The viewer's colours: interface colour names and what stands where one is
// not defined.
struct NamedColour {
    // A member pointer, so that one loop in viewerNew can fill every colour from the table.
    t_jrgba ViewerColours::*field;
    const char *name;
    t_jrgba fallback;
};
// Turns a 0 to 255 component into the 0 to 1 range of t_jrgba: 242 gives about 0.949.
constexpr double c255(int v) { return v / 255.0; }
const NamedColour kColours[] = {
    {&ViewerColours::rowcolor1, "inspector_background", {1, 1, 1, 1}},
    {&ViewerColours::rowcolor2, "refbar_stripe2", {c255(242), c255(242), c255(242), 1}},
    {&ViewerColours::errorbackground, "tesselwindow_errorbackground", {1, c255(226), c255(226), 1}},
    {&ViewerColours::warningtext, "tesselwindow_warningtext", {c255(156), c255(92), 0, 1}},
    {&ViewerColours::bugtext, "tesselwindow_bugtext", {c255(124), 0, c255(164), 1}},
    {&ViewerColours::selection, "tesselwindow_selection_background", {c255(196), c255(214), c255(236), 1}},
    {&ViewerColours::posttext, "tesselwindow_posttext", {0, 0, 0, 1}},
    {&ViewerColours::postobject, "tesselwindow_postobject", {c255(84), c255(84), c255(84), 1}},
    {&ViewerColours::hovername, "toolbar_enabled_on", {c255(70), c255(198), c255(236), 1}},
    {&ViewerColours::errortext, "tesselwindow_errortext", {c255(200), 0, 0, 1}},
};

t_symbol *sym(const char *s) { return gensym(s); }

// ---- the rows of each posting object ----

// The chain of an object's rows; a new row goes in front.
t_postrow *&chainOf(t_tesselviewer *v, t_object *object) {
    // A run of posts from one object skips the hash lookup. The kept pointer stays good when the
    // map grows, because unordered_map does not move its elements; it dies only when the entry is
    // erased, so whoever erases must reset it.
    if (object == v->lastobject && v->lastchain) return *v->lastchain;
    // Creates an entry with a null head when the object has none.
    t_postrow *&head = (*v->watched)[object];
    v->lastobject = object;
    v->lastchain = &head;
    return head;
}

void watch(t_tesselviewer *v, t_postrow *row) {
    t_object *object = row->object;
    if (!object) return;
    // Has to be worked out before chainOf is called, since that would itself create the entry.
    const bool known = (object == v->lastobject && v->lastchain) || v->watched->count(object);
    // The viewer attaches once per object, on its first row, and before the map gets an entry. If
    // that fails the row stays unchained.
    if (!known && object_attach_byptr_register(v, object, sym("box")) != KERNEL_ERR_NONE) return;
    t_postrow *&head = chainOf(v, object);
    // With row A chained and B arriving, B.objnext becomes A, A.objprev becomes B, and B is the
    // head.
    row->objnext = head;
    if (head) head->objprev = row;
    head = row;
}

void unwatch(t_tesselviewer *v, t_postrow *row) {
    t_object *object = row->object;
    // A row whose object was freed has already been taken out of its chain by forgetObject.
    if (!object) return;
    auto it = v->watched->find(object);
    if (it == v->watched->end()) return;
    // The head has no objprev, so removing it moves the map's head to the next row instead.
    if (row->objprev) row->objprev->objnext = row->objnext;
    else it->second = row->objnext;
    if (row->objnext) row->objnext->objprev = row->objprev;
    row->objprev = row->objnext = nullptr;
    // Other rows of the object remain, so it must stay attached.
    if (it->second) return;
    // Its last row went: the object is watched no more.
    if (object::isLiveObject(object)) object_detach_byptr(v, object);
    // lastchain points into the entry erased next, so it is dropped first.
    if (v->lastobject == object) v->lastobject = nullptr, v->lastchain = nullptr;
    v->watched->erase(it);
}

// Runs when a posting object is freed. The rows stay listed; they lose just the object pointer and
// their links, and the entry goes with them.
void forgetObject(t_tesselviewer *v, t_object *object) {
    auto it = v->watched->find(object);
    if (it == v->watched->end()) return;
    for (t_postrow *r = it->second; r;) {
        // Read before the links are cleared, or the walk would stop after the first row.
        t_postrow *next = r->objnext;
        r->object = nullptr;
        r->objprev = r->objnext = nullptr;
        r = next;
    }
    if (v->lastobject == object) v->lastobject = nullptr, v->lastchain = nullptr;
    v->watched->erase(it);
}

// ---- postrow ----

void rowFree(t_postrow *row) {
    // The row owns its text, which must therefore come from sysmem_newptr, as copyText's does.
    if (row->text) sysmem_freeptr(row->text);
    row->text = nullptr;
}

char *copyText(const char *text) {
    // Null text is copied as an empty string, so null is returned only when memory runs out.
    const size_t length = text ? std::strlen(text) : 0;
    auto *copy = static_cast<char *>(sysmem_newptr(length + 1));
    if (!copy) return nullptr;
    if (length) std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// ---- the viewer ----

t_jrgba interfaceColour(const NamedColour &c) {
    // Both start as the fallback; only the "on" colour is used.
    t_jrgba on = c.fallback, off = c.fallback;
    if (jcolor_getcolor(sym(c.name), &on, &off) != KERNEL_ERR_NONE) return c.fallback;
    return on;
}

double fontHeight(t_symbol *name, double size) {
    t_jfont *font = jfont_create(name ? name->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL,
                                 size);
    t_jgraphics_font_extents e{};
    if (font) jfont_extents(font, &e);
    if (font) jfont_destroy(font);
    // A font that could not be made, or that reports no height, counts as being as high as its
    // size.
    return e.height > 0 ? e.height : size;
}

void setupDataView(t_tesselviewer *v) {
    t_jdataview *dv = v->dv;
    const ConsoleSettings &s = consoleSettings();
    // Makes the viewer the data view's client, the object that the messages named below are meant
    // for.
    jdataview_setclient(dv, &v->ob);
    jdataview_setusecharheightfont(dv, 1);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setfontname(dv, s.fontname);
    jdataview_setfontsize(dv, s.fontsize);
    // The row height must be worked out before this call; its fraction is cut off here.
    jdataview_setheight(dv, t_atom_long(v->rowheight));
    jdataview_setselectcolor(dv, &v->colours.selection);
    jdataview_setdragenabled(dv, 0);
    jdataview_setcanselectmultiple(dv);
    jdataview_setcolumnheadercluemsg(dv, sym("columnclue"));
    jdataview_setcolumnheaderheight(dv, 0);
    jdataview_setdeletekeydeletesrows(dv, 1);
    jdataview_setusesystemfont(dv, 0);
    jdataview_setscrollvisible(dv, 1, 0);
    jdataview_setautosizerightcolumn(dv, 1);
    jdataview_setrowcolor1(dv, &v->colours.rowcolor1);
    jdataview_setrowcolor2(dv, &v->colours.rowcolor2);

    // The column with the posting object's name starts hidden but can be shown, while the message
    // column is there from the start.
    t_jcolumn *object = jdataview_addcolumn_hidden(dv, sym("object"), nullptr);
    jcolumn_setlabel(object, symbol_tr(sym("Object")));
    jcolumn_setwidth(object, 50);
    jcolumn_setmaxwidth(object, 500);
    jcolumn_setminwidth(object, 35);
    jcolumn_sethideable(object, 1);
    jcolumn_setcellcluemsg(object, sym("cellclue"));

    t_jcolumn *message = jdataview_addcolumn(dv, sym("message"), nullptr);
    jcolumn_setlabel(message, symbol_tr(sym("Message")));
    jcolumn_setwidth(message, 250);
    jcolumn_setmaxwidth(message, 2000);
    jcolumn_setminwidth(message, 35);
    jcolumn_setcellcluemsg(message, sym("cellclue"));
    jcolumn_setcustompaint(message, sym("message_paint"));
    jcolumn_setcellhovermsgs(message, sym("message_cellenter"), sym("message_cellexit"), sym("message_cellmoved"));
}

void *viewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *v = static_cast<t_tesselviewer *>(object_alloc(viewerClass));
    if (!v) return nullptr;
    // Filled before setupDataView, which passes the addresses of these colours to the data view.
    for (const NamedColour &c : kColours) v->colours.*c.field = interfaceColour(c);
    // object_alloc runs no C++ constructors, so the containers are made on the heap and held by
    // pointer; viewerFree deletes them.
    v->rows = new (std::nothrow) std::vector<t_postrow *>;
    v->watched = new (std::nothrow) std::unordered_map<t_object *, t_postrow *>;
    v->dv = jdataview_new();
    if (!v->rows || !v->watched || !v->dv) {
        object_free(v);
        return nullptr;
    }
    if (t_dictionary *d = argc > 0 ? object_dictionaryarg(argc, argv) : nullptr) attr_dictionary_process(v, d);
    const ConsoleSettings &s = consoleSettings();
    // Comes after the dictionary's attributes, so the height derived from the font replaces any
    // "rowheight" given there. It must precede setupDataView, which reads it.
    v->rowheight = kRowHeightPerFontHeight * fontHeight(s.fontname, s.fontsize);
    setupDataView(v);
    return v;
}

void viewerFree(t_tesselviewer *v) {
    // The data view lets go of its rows before they are freed, so it is never left holding dead
    // ones.
    if (v->dv) jdataview_clear(v->dv);
    if (v->rows) tesselviewer_freerows(v);
    if (v->watched) {
        for (auto &[object, head] : *v->watched)
            if (object::isLiveObject(object)) object_detach_byptr(v, object);
        delete v->watched;
        v->watched = nullptr;
    }
    delete v->rows;
    v->rows = nullptr;
    if (v->dv) object_free(v->dv);
    v->dv = nullptr;
}

// A posting object went: its rows forget it.
t_max_err viewerNotify(t_tesselviewer *v, t_symbol *, t_symbol *msg, void *sender, void *) {
    static t_symbol *const sFree = gensym("free");
    // Sent by an object the viewer attached to in watch(). Other messages are ignored.
    if (msg == sFree && sender && v->watched) forgetObject(v, static_cast<t_object *>(sender));
    return KERNEL_ERR_NONE;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void postrow_initclass() {
    // A second call does nothing, so the class is registered once.
    if (rowClass) return;
    // No constructor: rows are allocated directly and filled in by postwindow_newrow_taking.
    t_class *c = class_new("postrow", nullptr, fn(rowFree), int32_t(sizeof(t_postrow)), nullptr, 0, 0);
    class_register(gensym("nobox"), c);
    rowClass = c;
}

void tesselviewer_initclass() {
    if (viewerClass) return;
    t_class *c = class_new("tesselviewer", fn(viewerNew), fn(viewerFree), int32_t(sizeof(t_tesselviewer)), nullptr,
                           ATOMTYPE_GIMME, 0);
    // Users can read the data view through this attribute but not set it.
    class_addattr(c, attr_offset_new("dv", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(t_tesselviewer, dv))));
    class_addattr(c, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_tesselviewer, rowheight))));
    // The default of 24 does not last: viewerNew replaces it with a height taken from the font.
    class_attr_addattr_parse(c, "rowheight", "default", gensym("float64"), 0, "24");
    class_addmethod(c, fn(viewerNotify), "notify", ATOMTYPE_CANT, 0);
    tesselviewer_addclientmethods(c);
    class_register(gensym("nobox"), c);
    viewerClass = c;
}

// Passes no arguments, so viewerNew finds no dictionary to process.
t_tesselviewer *tesselviewer_new() {
    return static_cast<t_tesselviewer *>(object_new(gensym("nobox"), gensym("tesselviewer")));
}

t_jdataview *tesselviewer_dataview(t_tesselviewer *v) { return v ? v->dv : nullptr; }

// Ownership of the text passes only when a row is returned. On null the caller still has it and
// must free it, which drainEntry and postwindow_newrow count on.
t_postrow *postwindow_newrow_taking(t_postwindow *x, t_object *object, t_symbol *name, char *text, int32_t kind) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_tesselviewer *v = x ? x->viewer : nullptr;
    if (!v || !text) return nullptr;
    auto *row = static_cast<t_postrow *>(object_alloc(rowClass));
    if (!row) return nullptr;
    static t_symbol *const sJpatcher = gensym("jpatcher"), *const sPatcher = gensym("patcher");
    row->object = object;
    // An object named "jpatcher" is shown as "patcher"; a missing name becomes the empty symbol.
    row->name = name == sJpatcher ? sPatcher : name ? name : gensym("");
    row->text = text;
    row->kind = kind;
    row->namewidth = -1;
    row->order = int32_t(v->rows->size());
    // Kept even when the filter hides it, so that tesselviewer_relist can show it later.
    v->rows->push_back(row);
    watch(v, row);
    // Kind 0 is what the filter hides; every other kind passes it.
    if (!(x->showonlyerrors && kind == 0)) {
        v->batch[v->batchcount++] = row;
        // Sent as soon as the batch is full, so the write above always has a free slot. A
        // part-filled batch waits for a later call, such as the one that ends each drain run.
        if (v->batchcount == kRowBatch) tesselviewer_addbatch(v);
    }
    return row;
}

t_postrow *postwindow_newrow(t_postwindow *x, t_object *object, t_symbol *name, const char *text, int32_t kind) {
    char *copy = copyText(text);
    t_postrow *row = copy ? postwindow_newrow_taking(x, object, name, copy, kind) : nullptr;
    // No row took the copy, so it is freed here.
    if (!row && copy) sysmem_freeptr(copy);
    return row;
}

void postwindow_appendtorow(t_postwindow *x, t_postrow *row, const char *text) {
    if (!x || !x->viewer || !row) return;
    // The row may still be waiting in the batch; it must be in the data view before it is redrawn.
    tesselviewer_addbatch(x->viewer);
    const size_t have = row->text ? std::strlen(row->text) : 0, more = std::strlen(text);
    // Room for the old text, a blank, the new text and the terminator: "ab" and "cd" take 2 + 1 +
    // 2 + 1 = 6 bytes for "ab cd".
    auto *joined = static_cast<char *>(sysmem_newptr(have + 1 + more + 1));
    // Out of memory, the row keeps the text it had.
    if (!joined) return;
    if (have) std::memcpy(joined, row->text, have);
    joined[have] = ' ';
    // The extra byte copies the terminator along.
    std::memcpy(joined + have + 1, text, more + 1);
    if (row->text) sysmem_freeptr(row->text);
    row->text = joined;
    jdataview_redrawrow(x->viewer->dv, row);
}

void tesselviewer_addbatch(t_tesselviewer *v) {
    if (!v || v->batchcount == 0) return;
    const int32_t n = v->batchcount;
    // Reset before the data view is called, so a call that comes back here meanwhile finds nothing
    // to add twice.
    v->batchcount = 0;
    jdataview_addrows(v->dv, n, reinterpret_cast<t_rowref *>(v->batch));
    // Scrolls to the newest row of the batch, so the list follows what is posted.
    jdataview_showrow(v->dv, v->batch[n - 1]);
}

// Counts every row kept, including those hidden by the errors filter.
int64_t tesselviewer_numrows(t_tesselviewer *v) { return v && v->rows ? int64_t(v->rows->size()) : 0; }

// The index runs over all kept rows in posting order, so with the filter on it is not the position
// in the visible list. Out of range gives null.
t_postrow *tesselviewer_row(t_tesselviewer *v, int64_t index) {
    if (!v || !v->rows || index < 0 || size_t(index) >= v->rows->size()) return nullptr;
    return (*v->rows)[size_t(index)];
}

// Does not touch the data view, so the caller must clear that first, as viewerFree does.
void tesselviewer_freerows(t_tesselviewer *v) {
    if (!v || !v->rows) return;
    // Waiting rows are about to be freed, so they are dropped, not added.
    v->batchcount = 0;
    v->hovered = nullptr;
    std::vector<t_postrow *> rows;
    // Empties the viewer's list before any row is freed, so nothing can find a dying row through
    // it.
    rows.swap(*v->rows);
    // All chains go at once, so objects are detached here without unlinking row by row. An object
    // already freed is not touched.
    for (auto &[object, head] : *v->watched)
        if (object::isLiveObject(object)) object_detach_byptr(v, object);
    v->watched->clear();
    v->lastobject = nullptr;
    v->lastchain = nullptr;
    for (t_postrow *row : rows) object_free(row);
}

void tesselviewer_deleterows(t_tesselviewer *v, t_rowref *rows, int64_t count) {
    if (!v || !rows || count <= 0) return;
    // A row to be deleted may still wait in the batch. Adding it first keeps a freed pointer from
    // being sent to the data view later.
    tesselviewer_addbatch(v);
    // Taken out of the data view before the rows are freed below.
    jdataview_deleterows(v->dv, t_atom_long(count), rows);
    // A set of the rows to delete: one listed twice is freed once, and the sweep over all rows
    // needs a single pass.
    std::unordered_map<t_postrow *, bool> gone;
    for (int64_t i = 0; i < count; ++i) gone[static_cast<t_postrow *>(rows[i])] = true;
    std::erase_if(*v->rows, [&](t_postrow *r) { return gone.count(r) != 0; });
    for (auto &[row, unused] : gone) {
        if (row == v->hovered) v->hovered = nullptr;
        // Must precede the free, since it reads the row's object and links.
        unwatch(v, row);
        object_free(row);
    }
}

void tesselviewer_relist(t_tesselviewer *v, bool onlyErrors) {
    if (!v) return;
    // Waiting rows are also in the full list walked below; left in the batch they would be added
    // twice.
    v->batchcount = 0;
    jdataview_clear(v->dv);
    for (t_postrow *row : *v->rows) {
        if (onlyErrors && row->kind == 0) continue;
        v->batch[v->batchcount++] = row;
        // With 300 rows to show, batches of 128 and 128 go out here and the last 44 after the
        // loop.
        if (v->batchcount == kRowBatch) tesselviewer_addbatch(v);
    }
    tesselviewer_addbatch(v);
}

void tesselviewer_setfont(t_tesselviewer *v, t_symbol *name, double size) {
    if (!v) return;
    // The row height follows the font, so both have to be handed to the data view together.
    v->rowheight = kRowHeightPerFontHeight * fontHeight(name, size);
    jdataview_setfontname(v->dv, name);
    jdataview_setfontsize(v->dv, size);
    jdataview_setheight(v->dv, t_atom_long(v->rowheight));
}

bool postrow_haslivingobject(const t_postrow *row) {
    // The pointer alone is not enough: the object is also looked up among the live ones.
    return row && row->object && object::isLiveObject(row->object);
}

void postrow_reveal(t_postrow *row) {
    if (!postrow_haslivingobject(row)) return;
    // The row's text goes along as the highlight's annotation. The string object is made here and
    // freed at the end, after the highlight has been sent.
    t_string *annotation = string_new(row->text ? row->text : "");
    t_object *view = object_reveal(row->object, 1);
    // Opening the patcher may give no view, or one that is no longer live; then nothing is
    // highlighted.
    if (view && object::isLiveObject(view)) {
        t_object *objects[1] = {row->object};
        t_atom note;
        atom_setobj(&note, annotation);
        // If the string could not be made, the box is still highlighted, without an annotation.
        patcherview_tingeboxes(view, 1, objects, annotation ? &note : nullptr);
    }
    if (annotation) object_free(annotation);
}

} // namespace tessel::inspector
