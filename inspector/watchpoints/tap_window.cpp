// The Watchpoints window. The controller makes a locked patcher titled
// "Watchpoints" with one "tapviewer" box; the box's data view has one row
// per watchpoint, a "tapdisplay" attached to it, which redraws when the
// watchpoint keeps a message or changes its mode and goes when the
// watchpoint goes. Changes of a watchpoint made here go through the cord's
// "wiretap_info" in a transaction of the cord's patcher, so they undo like
// any edit. Closing the window frees the controller; the window's place and
// its column widths are kept for the next opening. Main thread only.
#include "inspector/watchpoints/tap_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/patcher_services.h"
#include "app/trace_mode.h"
#include "box/box_internal.h"
#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "inspector/inspector/attribute_queries.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/preferences.h"
#include "tessel/app/trace.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Shows the live watchpoints as rows of a data view and turns menu choices in its cells into
// changes of those watchpoints. The controller makes the window and its list box; the list box
// makes one row object per watchpoint, and each row listens to its watchpoint and asks the data
// view to redraw or drop it. The data view calls back by message name, so the names in the column
// table, the cell functions and the class registration must agree. One current viewer and one
// controller are kept in file-level pointers, which the outside entry points test before doing
// anything.
constexpr const char *kWidthsFile = "tapwindow.tesselpref";
constexpr int32_t kViewerFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;
constexpr t_atom_long kValueMenu = 5, kNumberMenuFlags = 13, kActionMenuFlags = 9;

// One row of the list. The title is read once, when the row is made, and the list box pointer is
// checked with asViewer before it is used.
struct t_tapdisplay {
    t_object ob;
    t_wiretap *watchpoint; // attached, not owned
    t_object *listbox;
    t_symbol *title;
};

struct t_tapviewer {
    t_jbox box;
    t_jrgba brgba, frgba, frgba2;
    t_jdataview *dv;  // owned
    t_linklist *rows; // of t_tapdisplay, owned
    double rowheight;
};

// The controller frees the patcher, and the list box goes with it. The widths dictionary is owned
// as well and may be null when no widths have been stored.
struct t_tapcontroller {
    t_object ob;
    t_object *listbox; // in the patcher, which owns it
    t_object *patcher; // owned
    t_dictionary *widths;
};

t_class *s_displayClass = nullptr;
t_class *s_viewerClass = nullptr;
t_class *s_controllerClass = nullptr;
t_tapviewer *s_viewer = nullptr;
t_tapcontroller *s_controller = nullptr;
// Left, top, width and height of the window. The values serve the next opening and are read and
// written by the invisible preference at the end of the file.
double s_rect[4] = {300, 100, 380, 400};

t_symbol *sym(const char *s) { return gensym(s); }

// Row references arrive as untyped pointers from the data view and from the deferred queue, so
// liveness is tested before the class is read, and the class before the cast.
t_tapdisplay *asDisplay(void *o) {
    auto *x = static_cast<t_object *>(o);
    return x && object::isLiveObject(x) && object_class(x) == s_displayClass ? reinterpret_cast<t_tapdisplay *>(x)
                                                                              : nullptr;
}

t_tapviewer *asViewer(t_object *o) {
    return o && object::isLiveObject(o) && object_class(o) == s_viewerClass ? reinterpret_cast<t_tapviewer *>(o)
                                                                            : nullptr;
}

// Null when either the row or its watchpoint is no longer valid; the cell functions rely on this
// single check.
t_wiretap *watchpointOf(t_rowref row) {
    t_tapdisplay *d = asDisplay(row);
    return d ? asWiretap(d->watchpoint) : nullptr;
}

// --- rows ---

void *displayNew(t_object *listbox, t_wiretap *w) {
    auto *x = static_cast<t_tapdisplay *>(object_alloc(s_displayClass));
    if (!x) return nullptr;
    x->listbox = listbox;
    x->watchpoint = w;
    x->title = w && w->patcher ? jpatcher_get_title(w->patcher) : nullptr;
    // A patcher read from a file without a title of its own goes by its name.
    if ((!x->title || !*x->title->s_name) && w && w->patcher) x->title = jpatcher_get_name(w->patcher);
    if (!x->title) x->title = sym("");
    object_register(sym("nobox"), symbol_unique(), x);
    if (w) object_attach_byptr(x, w);
    return x;
}

void displayFree(t_tapdisplay *x) {
    // Only a live watchpoint is detached from. removeRow clears the pointer beforehand, so a row
    // dropped because its watchpoint is going skips this step.
    if (x->watchpoint && object::isLiveObject(x->watchpoint)) object_detach_byptr(x, x->watchpoint);
    x->watchpoint = nullptr;
}

// The row goes into the owning list first and then into the data view, which shows it but does not
// own it.
void addRow(t_tapviewer *v, t_wiretap *w) {
    auto *row = static_cast<t_tapdisplay *>(object_new(sym("nobox"), sym("tapdisplay"), &v->box.b_ob, w));
    if (!row) return;
    linklist_append(v->rows, row);
    if (v->dv) jdataview_addrow(v->dv, row);
}

void removeRow(t_tapviewer *v, t_tapdisplay *row) {
    // The data view forgets the row before it is freed, and the list lets go of it without freeing
    // it, so the one release is the object_free below.
    if (v->dv) jdataview_deleterow(v->dv, row);
    linklist_chuckobject(v->rows, row);
    // The watchpoint is being freed: its clients go with it.
    row->watchpoint = nullptr;
    object_free(row);
}

t_max_err displayNotify(t_tapdisplay *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    // Only the watched object's messages matter, so notifications from any other sender are
    // dropped here.
    if (!sender || sender != x->watchpoint) return KERNEL_ERR_NONE;
    t_tapviewer *v = asViewer(x->listbox);
    if (msg == sym("attr_modified") && data && v && v->dv) {
        // For "attr_modified" the data is the attribute that changed, and it is asked for its
        // name. A new message or mode redraws the whole row, because several cells depend on them.
        auto *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
        if (name == sym("lastmessage") || name == sym("flags")) jdataview_redrawrow(v->dv, x);
    } else if (msg == sym("free") && v) {
        // This frees x, so nothing after it may touch the row.
        removeRow(v, x);
    }
    return KERNEL_ERR_NONE;
}

// --- the list box ---

struct ColumnSpec {
    // The name is both the column's key in the data view and the symbol the cell functions compare
    // against; the label is the text shown in the header. Widths are in pixels.
    const char *name, *label;
    int width, min, max;
    bool hideable;
};

// The number column has equal width, minimum and maximum, so it stays at 22, which leaves 3 on
// each side of the 16 wide badge. Number and value cannot be hidden.
constexpr ColumnSpec kColumns[] = {
    {"number", "", 22, 22, 22, false},          {"action", "Action", 50, 40, 80, true},
    {"classname", "Sender", 75, 50, 150, true}, {"patchername", "Patcher", 75, 50, 150, true},
    {"value", "Value", 75, 50, 250, false},     {"count", "Count", 60, 30, 100, true},
    {"history", "History", 100, 30, 350, true},
};

void configure(t_tapviewer *v) {
    t_jdataview *dv = v->dv;
    jdataview_setclient(dv, &v->box.b_ob);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    // The row height is read once, so the box's attributes must be in place before configure runs.
    jdataview_setheight(dv, t_atom_long(v->rowheight));
    jdataview_setcolumnheadercluemsg(dv, sym("columnclue"));
    if (t_symbol *font = jbox_get_fontname(&v->box.b_ob); font && font->s_name[0]) jdataview_setfontname(dv, font);
    if (const double size = jbox_get_fontsize(&v->box.b_ob); size > 0) jdataview_setfontsize(dv, size);
    for (const ColumnSpec &spec : kColumns) {
        t_jcolumn *c = jdataview_addcolumn(dv, sym(spec.name), nullptr);
        jcolumn_setlabel(c, *spec.label ? gensym_tr(spec.label) : sym(""));
        jcolumn_setwidth(c, spec.width);
        jcolumn_setminwidth(c, spec.min);
        jcolumn_setmaxwidth(c, spec.max);
        jcolumn_sethideable(c, spec.hideable ? 1 : 0);
        const std::string name = spec.name;
        if (name == "number") jcolumn_setcustompaint(c, sym("number_paint"));
        if (name == "number" || name == "action") {
            // The message names are built from the column name: "action" gives
            // "action_rowcomponent" and "action_setvalue". Each has to be registered under exactly
            // that name in tapwindow_initclasses.
            jcolumn_setrowcomponentmsg(c, sym((name + "_rowcomponent").c_str()));
            jcolumn_setvaluemsg(c, sym((name + "_setvalue").c_str()), nullptr, nullptr);
        }
    }
}

void *viewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *v = static_cast<t_tapviewer *>(object_alloc(s_viewerClass));
    if (!v) return nullptr;
    if (jbox_new(&v->box, kViewerFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(v);
        return nullptr;
    }
    // The defaults are set before the dictionary is processed, so values saved or given with the
    // box win. makeListBox gives a row height of 21, which replaces the 18 here.
    v->brgba = {1, 1, 1, 1};
    v->frgba = {0.95, 0.95, 0.95, 1};
    v->frgba2 = {0.65, 0.67, 0.75, 1};
    v->rowheight = 18;
    attr_dictionary_process(v, d);
    v->rows = linklist_new();
    v->dv = jdataview_new();
    if (v->dv) configure(v);
    // Watchpoints that exist already get their rows here; later ones come through
    // tapviewer_addwatchpoint. The data view has to be configured first, since addRow puts each
    // row straight into it.
    if (t_linklist *all = watchpointList())
        for (t_atom_long i = 0, n = linklist_getsize(all); i < n; ++i)
            addRow(v, static_cast<t_wiretap *>(linklist_getindex(all, i)));
    jbox_ready(&v->box);
    s_viewer = v;
    return v;
}

void viewerFree(t_tapviewer *v) {
    // Cleared only if it still points here, because a viewer made later may have taken its place.
    if (s_viewer == v) s_viewer = nullptr;
    if (v->rows) {
        // Each row leaves the list before it is freed. The data view is not told row by row, since
        // it is itself freed further down.
        while (linklist_getsize(v->rows) > 0) {
            auto *row = static_cast<t_tapdisplay *>(linklist_getindex(v->rows, 0));
            linklist_chuckindex(v->rows, 0);
            object_free(row);
        }
        linklist_chuck(v->rows);
        v->rows = nullptr;
    }
    jbox_free(&v->box);
    if (v->dv) object_free(v->dv);
    v->dv = nullptr;
}

t_max_err viewerNotify(t_tapviewer *v, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&v->box, s, msg, sender, data);
}

void *viewerNewPatcherView(t_tapviewer *v, t_object *view) {
    if (v->dv) jdataview_patchervis(v->dv, &v->box.b_ob, view);
    return nullptr;
}

void *viewerFreePatcherView(t_tapviewer *v, t_object *view) {
    if (v->dv) jdataview_patcherinvis(v->dv, view);
    return nullptr;
}

void *viewerContainerSizeChange(t_tapviewer *v, double px, double py, double *width, double *height) {
    // The box is stretched from its own corner to the container's far corner: at 0, 0 in a
    // container of 380 by 400 it becomes 380 by 400. The new size is also handed back through the
    // two pointers.
    const double w = px - v->box.b_patching_rect.x, h = py - v->box.b_patching_rect.y;
    const t_size size{w, h};
    jbox_set_patching_size(&v->box.b_ob, &size);
    if (width) *width = w;
    if (height) *height = h;
    return reinterpret_cast<void *>(1);
}

void copyText(const std::string &text, char *buffer, t_atom_long size) {
    if (!buffer || size <= 0) return;
    // Text too long for the buffer is cut and still ends in a null. The fixed format keeps percent
    // signs in a message from being read as directives.
    std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

void *viewerGetCellText(t_tapviewer *, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    t_wiretap *w = watchpointOf(row);
    t_tapdisplay *d = asDisplay(row);
    // The buffer is left untouched when the watchpoint is gone. The same holds for the number and
    // action columns, which have no branch below: one is painted, the other is a menu.
    if (!w || !text || size <= 0) return nullptr;
    if (column == sym("classname")) {
        copyText(w->senderclass ? w->senderclass->s_name : "", text, size);
    } else if (column == sym("value")) {
        t_atom_long length = 0;
        char *value = nullptr;
        // The text comes back in a buffer allocated for this call, which has to be released once
        // it is copied.
        attr_getvaluetext(&w->ob, sym("lastmessage"), false, &length, &value);
        copyText(value ? value : "", text, size);
        sysmem_freeptr(value);
    } else if (column == sym("patchername")) {
        copyText(d->title ? d->title->s_name : "", text, size);
    } else if (column == sym("count")) {
        std::snprintf(text, size_t(size), "%ld", long(wiretap_count(w)));
    } else if (column == sym("history")) {
        copyText(wiretap_recenttext(w), text, size);
    }
    return nullptr;
}

void *viewerGetCellValue(t_tapviewer *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *atoms) {
    t_wiretap *w = watchpointOf(row);
    if (!count) return nullptr;
    // The count holds the room in the atoms on entry and the number written on return. Only the
    // action column has a value, the mode, which is also its position in the menu; other columns
    // report 0.
    if (w && column == sym("action") && atoms && *count >= 1) {
        atom_setlong(atoms, w->flags);
        *count = 1;
        return nullptr;
    }
    *count = 0;
    return nullptr;
}

// Indexed by the watchpoint's flags, so the order is fixed: 3 is both bits set, hence
// "break/watch". The menu position chosen is stored back as the mode.
const char *const kModeNames[] = {"none", "watch", "break", "break/watch"};

void *viewerGetCellMenu(t_tapviewer *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *items,
                        char **enabled, t_atom_long *current) {
    t_wiretap *w = watchpointOf(row);
    if (!count || !items || !w) {
        if (count) *count = 0;
        return nullptr;
    }
    // The caller's count must allow for all seven entries, otherwise the menu is reported as
    // empty. The positions are the case numbers in numberSetValue, so an entry added or moved here
    // has to be moved there too.
    if (column == sym("number") && *count >= 7) {
        const int32_t held = wiretap_historysize(w);
        const char *labels[7] = {"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                 w->historyon ? "Disable History" : "Enable History", "Clear History",
                                 "Open History in Text Window"};
        // The separator is passed as it stands; the other labels are translated.
        for (int i = 0; i < 7; ++i) atom_setsym(items + i, i == 3 ? sym("-") : gensym_tr(labels[i]));
        if (enabled) {
            *enabled = static_cast<char *>(sysmem_newptr(7));
            if (char *e = *enabled) {
                // One flag per entry, in menu order. Removing is off while the trace is held, the
                // separator is never selectable, and clearing or opening the history needs at
                // least one kept message. The array is handed to the caller, and if it cannot be
                // allocated the menu goes out without flags.
                const char on[7] = {char(trace_isheld() ? 0 : 1), 1, 1, 0, 1, char(held > 0), char(held > 0)};
                std::memcpy(e, on, 7);
            }
        }
        *count = 7;
        return nullptr;
    }
    if (column == sym("action") && *count >= 4) {
        for (int i = 0; i < 4; ++i) atom_setsym(items + i, gensym_tr(kModeNames[i]));
        // No flags are supplied for this menu; the current mode is passed instead, as an index
        // into the same four names.
        if (enabled) *enabled = nullptr;
        if (current) *current = w->flags;
        *count = 4;
        return nullptr;
    }
    *count = 0;
    return nullptr;
}

void *viewerGetRowObject(t_tapviewer *, t_rowref row) { return asDisplay(row); }

void *viewerSelected(t_tapviewer *) { return nullptr; }

// Both menu columns use the same kind of cell component and differ only in their flags.
void *numberRowComponent(t_tapviewer *, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *flags) {
    if (kind) *kind = kValueMenu;
    if (flags) *flags = kNumberMenuFlags;
    return nullptr;
}

void *actionRowComponent(t_tapviewer *, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *flags) {
    if (kind) *kind = kValueMenu;
    if (flags) *flags = kActionMenuFlags;
    return nullptr;
}

// The cord's "wiretap_info" set in a named step of its patcher's history.
void setCordInfo(t_wiretap *w, const char *step, t_atom_long number, t_atom_long mode) {
    // Without a controller or a cord nothing is changed, and the caller is not told. A number and
    // mode of 0 mean no watchpoint; the step name is what the patcher's history shows for Undo.
    t_object *controller = w->patcher ? jpatcher_get_controller(w->patcher) : nullptr;
    if (!controller || !w->cord) return;
    t_atom cord, info[2];
    atom_setobj(&cord, w->cord);
    atom_setlong(&info[0], number);
    atom_setlong(&info[1], mode);
    jpatchercontroller_begintransaction_tr(controller, step);
    jpatchercontroller_setattrforobjects(controller, 1, &cord, sym("wiretap_info"), -1, 2, info);
    jpatchercontroller_endtransaction(controller);
}

// Run from the low-priority queue, after the row's menu has closed.
void removeDeferred(t_tapdisplay *row, t_symbol *, short, t_atom *) {
    // The row may have been freed between the menu choice and this call, so both it and its
    // watchpoint are tested again before use.
    if (t_wiretap *w = asDisplay(row) ? asWiretap(row->watchpoint) : nullptr) setCordInfo(w, "Remove Watchpoint", 0, 0);
}

void openHistoryText(t_wiretap *w) {
    const std::string text = wiretap_wholetext(w);
    // An empty history opens no window.
    if (text.empty()) return;
    auto *editor = static_cast<t_object *>(object_new(sym("nobox"), sym("jed"), nullptr));
    if (!editor) return;
    object_method(editor, sym("settext"), text.c_str(), sym("utf-8"));
    char title[512];
    // A title longer than the buffer is cut. The sender's class tells several open history windows
    // apart.
    std::snprintf(title, sizeof title, "%s (%s)", str_tr("Wiretap History"),
                  w->senderclass ? w->senderclass->s_name : "");
    object_attr_setsym(editor, sym("title"), gensym(title));
}

void *numberSetValue(t_tapviewer *v, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    t_wiretap *w = watchpointOf(row);
    if (!w || argc < 1 || !argv) return nullptr;
    // The value is the position in the menu built by viewerGetCellMenu. Position 3 is the
    // separator and falls through to the default.
    switch (atom_getlong(argv)) {
    // Removing the watchpoint ends in removeRow freeing this very row, which must not happen while
    // the data view is still inside the call for it.
    case 0: defer_sys_low(row, reinterpret_cast<method>(removeDeferred), nullptr, 0, nullptr); break;
    case 1:
        if (w->patcher) object_method(w->patcher, sym("vis"));
        break;
    case 2:
        wiretap_resetcount(w);
        // A count reset is not among the changes displayNotify reacts to, so the cell is redrawn
        // here.
        if (v->dv) jdataview_redrawcell(v->dv, sym("count"), row);
        break;
    case 4: w->historyon = !w->historyon; break;
    case 5: wiretap_clearhistory(w); break;
    case 6: openHistoryText(w); break;
    default: break;
    }
    return nullptr;
}

void *actionSetValue(t_tapviewer *v, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    t_wiretap *w = watchpointOf(row);
    if (!w || argc < 1 || !argv) return nullptr;
    const t_atom_long index = atom_getlong(argv);
    // Choosing the mode already set is ignored, so it leaves no step in the history. The number is
    // passed along unchanged, because "wiretap_info" sets both values at once.
    if (index >= 0 && index <= 3 && index != w->flags) setCordInfo(w, "Modify Watchpoint", w->number, index);
    // Redrawn even when nothing was set, so the cell shows the mode the watchpoint really has.
    if (v->dv) jdataview_redrawrow(v->dv, row);
    return nullptr;
}

// The header's clue: the clue window's stored entry of the column
// (the data view's buffers hold 256 and 2048 bytes).
void *columnClue(t_tapviewer *, t_symbol *column, char *title, char *text, char *reference) {
    if (title) std::snprintf(title, 256, "%s", "tapwindow");
    if (text) std::snprintf(text, 2048, "%s", column ? column->s_name : "");
    if (reference) *reference = 1;
    return nullptr;
}

// The badge: the mode's colour, a red centre for break/watch, the number.
void *numberPaint(t_tapviewer *, t_object *view, t_symbol *, t_rowref row, double width, double, t_atom_long,
                  t_atom_long) {
    t_wiretap *w = watchpointOf(row);
    t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
    if (!w || !g) return nullptr;
    // Half the column width serves as the centre in both directions, which keeps the badge round
    // and at a fixed distance from the top of the row. At width 22 the centre is 11 and the circle
    // spans 3 to 19.
    const double c = width / 2;
    const int32_t mode = w->flags;
    const t_jrgba watch{0.921569, 0.631373, 0.345098, 1}, brk{0.866667, 0.27451, 0.321569, 1},
        none{0.8, 0.858824, 0.8, 1};
    // The watch bit is tested first, so a watchpoint with both bits gets the watch colour and is
    // told apart by the centre drawn below.
    const t_jrgba badge = (mode & kWatchBit) ? watch : (mode & kBreakBit) ? brk : none;
    jgraphics_set_source_jrgba(g, &badge);
    jgraphics_ellipse(g, c - 8, c - 8, 16, 16);
    jgraphics_fill(g);
    if (mode == 3) {
        // The centre is fully opaque while tracing is on and fainter otherwise.
        jgraphics_set_source_rgba(g, brk.red, brk.green, brk.blue, app::traceState().on ? 1.0 : 0.68);
        jgraphics_ellipse(g, c - 5, c - 5, 9, 9);
        jgraphics_fill(g);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%ld", long(w->number));
    t_symbol *fontname = preferences_uifontname();
    t_jfont *font = jfont_create(fontname ? fontname->s_name : "", JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, 11.5);
    if (t_jtextlayout *layout = jtextlayout_withbgcolor(g, &badge)) {
        // White figures on the coloured badges, black on the pale one of a watchpoint with no
        // mode.
        const t_jrgba text = mode ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
        jtextlayout_set(layout, number, font, c - 4, c - 7, 20, 20, 9, 1);
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
        jtextlayout_destroy(layout);
    }
    if (font) jfont_destroy(font);
    return nullptr;
}

// --- the controller ---

t_object *makeWindowPatcher() {
    return app::newLockedPatcher(
        dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @noedit 1 "
                           "@presentation 0 @toolbarid \"\"",
                           s_rect[0], s_rect[1], s_rect[2], s_rect[3], str_tr("Watchpoints"), 1.0, 1.0, 1.0, 1.0),
        false);
}

t_object *makeListBox(t_object *patcher) {
    t_rect r{};
    // The box starts out as large as the patcher; viewerContainerSizeChange fits it to the window
    // from then on.
    object_attr_get_rect(patcher, sym("rect"), &r);
    t_symbol *font = preferences_uifontname();
    // The font name is quoted so that a name with blanks stays one value.
    t_dictionary *box = dictionary_sprintf("@tesselclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" "
                                           "\t\t@fontsize 14. @rowheight 21. @frgba .97 .97 .89 1.0 @brgba 1.0 1.0 "
                                           "1.0 1.0",
                                           0.0, 0.0, r.width, r.height, font ? font->s_name : "");
    if (!box) return nullptr;
    t_dictionary *entry = dictionary_new();
    // The box description is wrapped under the key "box", the form a patcher file uses for a box.
    // Only the wrapping entry is freed afterwards, as the description has gone into it.
    dictionary_appenddictionary(entry, sym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, entry);
    object_free(entry);
    return made;
}

void *controllerNew() {
    auto *x = static_cast<t_tapcontroller *>(object_alloc(s_controllerClass));
    if (!x) return nullptr;
    x->patcher = makeWindowPatcher();
    // Attached so that controllerNotify hears when the window's patcher is freed.
    if (x->patcher) object_attach_byptr_register(x, x->patcher, sym("nobox"));
    x->widths = nullptr;
    // Without a readable widths file the pointer stays null, and the columns open at the widths in
    // kColumns.
    if (preferences_readdictionary(kWidthsFile, &x->widths) != KERNEL_ERR_NONE) x->widths = nullptr;
    if (x->patcher) {
        x->listbox = makeListBox(x->patcher);
        // The result is checked for class as well as for null. On failure the controller remains
        // with a null list box, which the functions using it test for.
        if (!asViewer(x->listbox)) {
            x->listbox = nullptr;
            error("could not make tapviewer");
        } else {
            object_attach_byptr_register(x, x->listbox, sym("box"));
        }
    }
    return x;
}

void storeViewRect(t_tapcontroller *x) {
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    t_rect r{};
    // The stored place is replaced only by a rectangle that was really read and has some width;
    // otherwise the earlier one stays.
    if (view && object_attr_get_rect(view, sym("rect"), &r) == KERNEL_ERR_NONE && r.width > 0) {
        s_rect[0] = r.x, s_rect[1] = r.y, s_rect[2] = r.width, s_rect[3] = r.height;
    }
}

void controllerFree(t_tapcontroller *x) {
    if (s_controller == x) s_controller = nullptr;
    if (x->listbox && object::isLiveObject(x->listbox)) object_detach_byptr(x, x->listbox);
    x->listbox = nullptr;
    if (t_object *p = x->patcher) {
        // Cleared and detached before the patcher is freed, so its "free" message cannot come back
        // to a controller already being torn down. When controllerNotify started this, the pointer
        // is null and the block is skipped.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->widths) object_free(x->widths);
    x->widths = nullptr;
}

t_max_err controllerNotify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != sym("free")) return KERNEL_ERR_NONE;
    if (sender == x->patcher) {
        // The place is read first, while the patcher can still be asked for its view. Clearing the
        // pointer next keeps controllerFree from freeing the patcher a second time, and freeing
        // the controller comes last because x is gone after it. The next tapcontroller_show then
        // makes a new one.
        storeViewRect(x);
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        x->listbox = nullptr;
        object_free(x);
    } else if (sender == x->listbox) {
        x->listbox = nullptr;
    }
    return KERNEL_ERR_NONE;
}

void *controllerInvis(t_tapcontroller *x) {
    t_tapviewer *v = asViewer(x->listbox);
    if (!v || !v->dv) return nullptr;
    // The old dictionary is released before the data view fills in a new one. That one is both
    // written to the preferences file and kept, so it serves a later opening by the same
    // controller.
    if (x->widths) object_free(x->widths);
    x->widths = nullptr;
    jdataview_savecolumnwidths(v->dv, &x->widths);
    if (x->widths) preferences_writedictionary(x->widths, kWidthsFile);
    return nullptr;
}

t_atom_long controllerUpdateCommand(t_tapcontroller *x, t_symbol *command, int32_t *enabled) {
    // A command counts as enabled unless its enabler says otherwise. The answer goes out both
    // through the pointer and as the result.
    t_atom_long on = 1;
    method enabler = nullptr;
    if (command && object_getenabler(&x->ob, command, &enabler) == KERNEL_ERR_NONE && enabler)
        on = reinterpret_cast<t_atom_long (*)(t_tapcontroller *, t_symbol *)>(enabler)(x, command);
    if (enabled) *enabled = int32_t(on);
    return on;
}

// --- the window's place as an invisible preference ---

t_max_err rectGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 4);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    double r[4] = {s_rect[0], s_rect[1], s_rect[2], s_rect[3]};
    // An open window's actual rectangle takes precedence over the stored one, so the preference is
    // right even if it is read before the window closes.
    t_object *view = s_controller && s_controller->patcher ? jpatcher_get_firstview(s_controller->patcher) : nullptr;
    t_rect shown{};
    if (view && object_attr_get_rect(view, sym("rect"), &shown) == KERNEL_ERR_NONE)
        r[0] = shown.x, r[1] = shown.y, r[2] = shown.width, r[3] = shown.height;
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
    return KERNEL_ERR_NONE;
}

t_max_err rectSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    // Fewer than four values are ignored without an error. Setting the place does not move a
    // window that is already open.
    if (ac < 4 || !av) return KERNEL_ERR_NONE;
    for (int i = 0; i < 4; ++i) s_rect[i] = atom_getfloat(av + i);
    return KERNEL_ERR_NONE;
}

} // namespace

t_object *tapviewer_current() { return s_viewer ? &s_viewer->box.b_ob : nullptr; }

void tapviewer_addwatchpoint(t_wiretap *w) {
    // With no viewer there is nothing to do, since viewerNew reads the whole watchpoint list when
    // the window is next made.
    if (s_viewer && w) addRow(s_viewer, w);
}

void tapviewer_redrawall() {
    if (!s_viewer || !s_viewer->dv || !s_controller || !s_controller->patcher) return;
    // A patcher without a view has nothing on screen to redraw.
    if (!jpatcher_get_firstview(s_controller->patcher)) return;
    for (const ColumnSpec &spec : kColumns) jdataview_redrawcolumn(s_viewer->dv, sym(spec.name));
}

void tapcontroller_show() {
    // The pointer is cleared in controllerFree, so a closed window leads to a fresh controller
    // here, while an open one is reused.
    if (!s_controller) s_controller = static_cast<t_tapcontroller *>(object_new(sym("nobox"), sym("tapcontroller")));
    t_tapcontroller *x = s_controller;
    if (!x || !x->patcher) return;
    t_tapviewer *v = asViewer(x->listbox);
    // Widths are restored only when no view exists yet; showing a window that is already open
    // leaves the user's current widths alone.
    if (!jpatcher_get_firstview(x->patcher) && x->widths && v && v->dv) jdataview_restorecolumnwidths(v->dv, x->widths);
    object_method(x->patcher, sym("vis"));
    // The view exists only after "vis", so the owner can be set no earlier.
    if (t_object *view = jpatcher_get_firstview(x->patcher)) object_attr_setobj(view, sym("owner"), &x->ob);
}

void tapwindow_initclasses() {
    // A second call returns here, before any class is registered again.
    if (s_controllerClass) return;
    // The constructor takes raw pointers, the list box and the watchpoint, so rows are made from
    // code through addRow and not from typed arguments.
    t_class *d = class_new("tapdisplay", M(displayNew), M(displayFree), int32_t(sizeof(t_tapdisplay)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(d, M(displayNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), d);
    s_displayClass = d;

    t_class *v = class_new("tapviewer", M(viewerNew), M(viewerFree), int32_t(sizeof(t_tapviewer)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    // Readable but not settable, because the viewer itself makes and frees the data view.
    class_addattr(v, attr_offset_new("dv", sym("object"), ATTR_FLAG_USER_NO_SET | ATTR_FLAG_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(t_tapviewer, dv))));
    // The default colours, like the row height of 18 below, repeat the values set in viewerNew;
    // change both together.
    const struct {
        const char *name, *value;
        int32_t offset;
    } colours[] = {{"brgba", "1. 1. 1. 1.", int32_t(offsetof(t_tapviewer, brgba))},
                   {"frgba", "0.95 0.95 0.95 1.", int32_t(offsetof(t_tapviewer, frgba))},
                   {"frgba2", "0.65 0.67 0.75 1.", int32_t(offsetof(t_tapviewer, frgba2))}};
    for (const auto &c : colours) {
        class_addattr(v, attr_offset_array_new(c.name, sym("float64"), 4, 0, nullptr, M(jgraphics_attr_setrgba), 0,
                                               c.offset));
        class_attr_addattr_parse(v, c.name, "style", sym("symbol"), 0, "rgba");
        class_attr_addattr_parse(v, c.name, "default", sym("float64"), 0, c.value);
        class_attr_addattr_parse(v, c.name, "paint", sym("long"), 0, "1");
    }
    class_addattr(v, attr_offset_new("rowheight", sym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_tapviewer, rowheight))));
    class_attr_addattr_parse(v, "rowheight", "default", sym("float64"), 0, "18");
    class_attr_addattr_parse(v, "patching_rect", "default", sym("float64"), 0, "0. 0. 200. 200.");
    // The names the data view, the box and the patcher view send. The ones for number and action
    // must match what configure builds from the column names.
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(viewerNotify), "notify"},
        {M(viewerNewPatcherView), "newpatcherview"},
        {M(viewerFreePatcherView), "freepatcherview"},
        {M(viewerContainerSizeChange), "containersizechange"},
        {M(viewerGetCellText), "getcelltext"},
        {M(viewerGetCellValue), "getcellvalue"},
        {M(viewerGetCellMenu), "getcellmenu"},
        {M(viewerGetRowObject), "getrowobject"},
        {M(viewerSelected), "selected"},
        {M(numberPaint), "number_paint"},
        {M(numberRowComponent), "number_rowcomponent"},
        {M(numberSetValue), "number_setvalue"},
        {M(actionRowComponent), "action_rowcomponent"},
        {M(actionSetValue), "action_setvalue"},
        {M(columnClue), "columnclue"},
    };
    for (const auto &m : messages) class_addmethod(v, m.fn, m.name, ATOMTYPE_CANT, 0);
    // Registered among the boxes, unlike the other two classes, so that the dictionary in
    // makeListBox can create it inside a patcher by its class name.
    class_register(sym("box"), v);
    s_viewerClass = v;

    t_class *c = class_new("tapcontroller", M(controllerNew), M(controllerFree), int32_t(sizeof(t_tapcontroller)),
                           nullptr, 0);
    class_addmethod(c, M(controllerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(controllerInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(controllerUpdateCommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    s_controllerClass = c;

    // The symbol carries the address of a plain function, which lets code elsewhere find it by
    // name. It is not an object, so it must be cast back and called, never sent a message.
    sym("tapcontroller_show")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(&tapcontroller_show));
    preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows", 0, M(rectGet),
                       M(rectSet), PREFERENCE_INVISIBLE);
}

} // namespace tessel::inspector
