// The MIDI Setup window: its owner "midisetup" (one per run), which makes a
// locked patcher window holding one "deviceviewer" box, and the device
// viewer, whose content is a data view of the ports, one "devdisplay" row
// per port, inputs first, with the viewer as the data view's client. The
// cells switch ports on and off and give them a letter and a channel
// offset. Everything here runs on the main thread.
#include "builtins/midi/setup_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/patcher_services.h"
#include "builtins/midi/port_system.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

constexpr int32_t kAbbrevItems = 27; // "_", then a to z
constexpr int32_t kOffsetItems = 20; // 0, 16 ... 304
constexpr int32_t kCheckBox = 1, kMenu = 5, kMenuOptions = 9;
constexpr int32_t kViewerNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;

// Stands for one port in the table, and its address is the row reference the data view passes
// back. The port is borrowed: dvPortDeleted has to remove the row when the port goes.
struct DevDisplay {
    t_object ob;
    t_sysmidiport *port;
    t_object *viewer;
    uint8_t input;
    uint8_t highlight;
};

// The rows are owned here and freed with the viewer. The vector sits behind a pointer because
// object_alloc does not run C++ constructors.
struct DeviceViewer {
    t_jbox box;
    t_jrgba flaggedRow, otherRow, selectedRow, text;
    t_jdataview *dv;
    double rowheight;
    t_sysmidi *sm;
    std::vector<t_object *> *rows;
};

// Owns the patcher, and through it the viewer box. Both are attached so that midisetupNotify hears
// of their end.
struct MidiSetup {
    t_object ob;
    t_object *viewer;
    t_object *patcher;
};

t_class *devdisplayClass = nullptr;
t_class *deviceviewerClass = nullptr;
t_class *midisetupClass = nullptr;
// The one open setup. It is cleared on both ways out, midisetupFree and midisetupNotify, so the
// next opening makes a new one.
MidiSetup *current = nullptr;
DeviceViewer *currentViewer = nullptr;
// The place of the next window. Closing stores the last rectangle here, so the window comes back
// where it was during the same run.
WindowRect nextRect{300, 100, 400, 400};

// The columns: name, label, width, smallest and largest width.
struct ColumnSpec {
    const char *name, *label;
    int width, min, max;
};
constexpr ColumnSpec kColumns[] = {
    {"kind", "Type", 50, 40, 80},   {"enable", "On", 29, 21, 50},   {"name", "Name", 180, 50, 280},
    {"abbrev", "Abbrev", 60, 30, 140}, {"offset", "Offset", 60, 30, 100},
};

// Liveness is tested before the class, since the class of a freed object must not be read. Null,
// dead and foreign objects come back as null.
DeviceViewer *asViewer(t_object *o) {
    if (!o || !object::isLiveObject(o) || object_class(o) != deviceviewerClass) return nullptr;
    return reinterpret_cast<DeviceViewer *>(o);
}

// A row reference may outlive its row, so the cell methods come through here and do nothing when
// it is no longer valid.
DevDisplay *asRow(t_rowref o) {
    auto *r = static_cast<t_object *>(o);
    if (!r || !object::isLiveObject(r) || object_class(r) != devdisplayClass) return nullptr;
    return reinterpret_cast<DevDisplay *>(r);
}

t_jrgba colourNamed(const char *name, t_jrgba fallback) {
    // The fallback is filled in first and stands if the lookup writes nothing.
    t_jrgba c = fallback;
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

bool is(t_symbol *column, const char *name) { return column && !std::strcmp(column->s_name, name); }

// ---- rows ----

void *devdisplayNotify(t_object *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }

t_object *rowNew(DeviceViewer *v, t_sysmidiport *p, bool input) {
    auto *r = static_cast<DevDisplay *>(object_alloc(devdisplayClass));
    if (!r) return nullptr;
    r->port = p;
    r->viewer = &v->box.b_ob;
    r->input = input ? 1 : 0;
    r->highlight = 0;
    // Named, so that it can stand for its row wherever the row goes.
    object_register(gensym("nobox"), symbol_unique(), r);
    return &r->ob;
}

void addRows(DeviceViewer *v, PortList *list, bool input) {
    if (!list) return;
    // Walks a snapshot, so changes to the port list during the loop do not disturb it. rowNew may
    // fail, and that port is then left out.
    for (t_sysmidiport *p : list->snapshot())
        if (t_object *r = rowNew(v, p, input)) {
            v->rows->push_back(r);
            jdataview_addrow(v->dv, r);
        }
}

// ---- the device viewer's cells ----

void *dvGetCellText(DeviceViewer *, t_symbol *column, t_rowref row, char *text, t_atom_long room) {
    DevDisplay *r = asRow(row);
    if (!text || room <= 0) return nullptr;
    // Emptied before anything is tested, so a dead row or an unknown column shows an empty cell.
    // The "enable" column has no text and ends up here too.
    text[0] = 0;
    if (!r || !r->port) return nullptr;
    t_sysmidiport *p = r->port;
    if (is(column, "abbrev")) {
        // The letters are numbered from 1, so 1 gives 'a' and 26 gives 'z'; 0 means no letter and
        // shows a dash.
        if (p->abbrev) std::snprintf(text, size_t(room), "%c", char(96 + p->abbrev));
        else std::snprintf(text, size_t(room), "-");
    } else if (is(column, "offset")) {
        std::snprintf(text, size_t(room), "%d", int(p->offset));
    } else if (is(column, "name")) {
        std::snprintf(text, size_t(room), "%s", p->name->s_name);
    } else if (is(column, "kind")) {
        std::snprintf(text, size_t(room), "%s", str_tr(r->input ? "input" : "output"));
    }
    return nullptr;
}

// The value of a cell: the offset's item, the letter's item, the state.
bool cellValueOf(DevDisplay *r, t_symbol *column, t_atom_long *value) {
    if (!r || !r->port) return false;
    // Offsets move in steps of 16, so offset 48 is item 3. dvGetCellMenu and dvOffsetSetValue use
    // the same scale, and the three have to agree.
    if (is(column, "offset")) *value = r->port->offset / 16;
    else if (is(column, "abbrev")) *value = r->port->abbrev;
    else if (is(column, "enable")) *value = r->port->enabled;
    else return false;
    return true;
}

void *dvGetCellValue(DeviceViewer *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *value) {
    t_atom_long v = 0;
    // *count comes in as the room in the array and goes out as the number of values written, which
    // is 0 for a bad row or column.
    if (!count || !value || *count < 1 || !cellValueOf(asRow(row), column, &v)) {
        if (count) *count = 0;
        return nullptr;
    }
    atom_setlong(value, v);
    *count = 1;
    return nullptr;
}

void *dvGetCellMenu(DeviceViewer *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *items,
                    char **enabled, t_atom_long *currentItem) {
    const int32_t n = is(column, "abbrev") ? kAbbrevItems : is(column, "offset") ? kOffsetItems : 0;
    // An array too small for the whole menu gets nothing, rather than a menu cut short whose items
    // would no longer cover the range.
    if (!count || !items || n == 0 || *count < n) {
        if (count) *count = 0;
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (n == kAbbrevItems) {
            // Item 1 is 'a' and item 26 is 'z'. For item 0 the character computed here is not
            // used, as "_" takes its place.
            const char letter[2] = {char('a' + i - 1), 0};
            atom_setsym(items + i, gensym(i == 0 ? "_" : letter));
        } else {
            atom_setlong(items + i, 16 * i);
        }
    }
    if (enabled) *enabled = nullptr; // all enabled
    t_atom_long v = 0;
    // For a dead row the caller's value stays as it was.
    if (currentItem && cellValueOf(asRow(row), column, &v)) *currentItem = v;
    *count = n;
    return nullptr;
}

void *dvGetRowColor(DeviceViewer *v, t_rowref, t_atom_long flag, t_jrgba *colour) {
    if (colour) *colour = flag ? v->flaggedRow : v->otherRow;
    return nullptr;
}

void *dvTextColor(DeviceViewer *v, t_symbol *, t_rowref, t_jrgba *colour) {
    if (colour) *colour = v->text;
    return nullptr;
}

// Every row keeps its style.
void *dvTextStyle(DeviceViewer *, t_symbol *, t_rowref, int32_t *, int32_t *) { return nullptr; }

void *dvCheckBoxComponent(DeviceViewer *, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *options) {
    if (kind) *kind = kCheckBox;
    if (options) *options = 0;
    return nullptr;
}

void *dvMenuComponent(DeviceViewer *, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *options) {
    if (kind) *kind = kMenu;
    if (options) *options = kMenuOptions;
    return nullptr;
}

// A message without arguments counts as 0, which switches a port off or picks the first menu item.
t_atom_long firstValue(t_atom_long argc, t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }

void *dvEnableSetValue(DeviceViewer *v, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    // Taken before the change, so that tellPortEnable receives the old state along with the port.
    int32_t previous = r->port->enabled;
    r->port->enabled = firstValue(argc, argv) != 0 ? 1 : 0;
    tellPortEnable(r->port, previous);
    jdataview_redrawrow(v->dv, row);
    return nullptr;
}

void *dvAbbrevSetValue(DeviceViewer *v, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    const t_atom_long item = firstValue(argc, argv);
    // Items outside 0 to 26 are ignored, which keeps the letter drawn by dvGetCellText between 'a'
    // and 'z'.
    if (item < 0 || item >= kAbbrevItems) return nullptr;
    r->port->abbrev = int16_t(item);
    jdataview_redrawrow(v->dv, row);
    return nullptr;
}

void *dvOffsetSetValue(DeviceViewer *v, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    const t_atom_long item = firstValue(argc, argv);
    if (item < 0 || item >= kOffsetItems) return nullptr;
    // Turns the menu item back into an offset: item 3 gives 48, and the last item, 19, gives 304.
    r->port->offset = int16_t(16 * item);
    jdataview_redrawrow(v->dv, row);
    return nullptr;
}

// Handles both "inportdeleted" and "outportdeleted". A port has one row, so the search ends at the
// first match.
void *dvPortDeleted(DeviceViewer *v, t_sysmidiport *port) {
    auto &rows = *v->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (DevDisplay *r = asRow(rows[i]); r && r->port == port) {
            t_object *gone = rows[i];
            // The row leaves the data view first, then the vector, and is freed last, so that
            // neither is left holding a freed object.
            jdataview_deleterow(v->dv, gone);
            rows.erase(rows.begin() + long(i));
            freeobject(gone);
            break;
        }
    return nullptr;
}

void *dvContainerSizeChange(DeviceViewer *v, double x, double y, double *width, double *height) {
    // Sizes the box so that its lower right corner lies on the given point: for a box at 0, 0 and
    // the point 400, 300 the size is 400 by 300.
    const double w = x - v->box.b_patching_rect.x, h = y - v->box.b_patching_rect.y;
    const t_size size{w, h};
    jbox_set_patching_size(&v->box.b_ob, &size);
    if (width) *width = w;
    if (height) *height = h;
    return reinterpret_cast<void *>(1);
}

// The data view is shown in each patcher view separately; dvFreePatcherView is the counterpart and
// has to be called with the same view.
void *dvNewPatcherView(DeviceViewer *v, t_object *view) {
    jdataview_patchervis(v->dv, &v->box.b_ob, view);
    return nullptr;
}

void *dvFreePatcherView(DeviceViewer *v, t_object *view) {
    jdataview_patcherinvis(v->dv, view);
    return nullptr;
}

t_max_err dvNotify(DeviceViewer *v, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&v->box, s, msg, sender, data);
}

// Runs before the rows are added, so they arrive in a table that already has its colours, font and
// columns.
void configureDataView(DeviceViewer *v) {
    t_jdataview *dv = v->dv;
    jdataview_setrowcolor1(dv, &v->flaggedRow);
    jdataview_setrowcolor2(dv, &v->otherRow);
    jdataview_setselectcolor(dv, &v->selectedRow);
    jdataview_notifycomponents(dv, gensym("rowcolorchanged"), nullptr);
    // From here the data view sends its questions about cells, such as "getcelltext", to the
    // viewer box.
    jdataview_setclient(dv, &v->box.b_ob);
    jdataview_setheight(dv, t_atom_long(v->rowheight));
    // An empty font name or a size of 0 leaves the data view's own setting in place.
    if (t_symbol *font = jbox_get_fontname(&v->box.b_ob); font && font->s_name[0]) jdataview_setfontname(dv, font);
    if (const double size = jbox_get_fontsize(&v->box.b_ob); size > 0) jdataview_setfontsize(dv, size);
    // The table fills the window.
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    for (const ColumnSpec &spec : kColumns) {
        const std::string name = spec.name;
        t_jcolumn *c = jdataview_addcolumn(dv, gensym(spec.name), nullptr);
        jcolumn_setlabel(c, gensym_tr(spec.label));
        jcolumn_setmaxwidth(c, spec.max);
        jcolumn_setminwidth(c, spec.min);
        jcolumn_setwidth(c, spec.width);
        jcolumn_sethideable(c, name == "name" || name == "abbrev");
        // The "enable" column is a check box and asks for no text style.
        if (name != "enable") jcolumn_setcelltextstylemsg(c, gensym("textstyle"));
        jcolumn_setcelltextcolormsg(c, gensym("textcolor"));
        if (name == "enable" || name == "abbrev" || name == "offset") {
            // The message names are built from the column's name: "offset" gives "offset_setvalue"
            // and "offset_rowcomponent". A renamed column needs the matching names in
            // registerClasses, or its cells can't be edited.
            jcolumn_setvaluemsg(c, gensym((name + "_setvalue").c_str()), nullptr, nullptr);
            jcolumn_setrowcomponentmsg(c, gensym((name + "_rowcomponent").c_str()));
        }
    }
}

void *deviceviewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The box is made from a dictionary, which comes as an object in the first argument; without
    // it no viewer is made.
    if (argc < 1 || !argv || atom_gettype(argv) != ATOMTYPE_OBJ) return nullptr;
    auto *v = static_cast<DeviceViewer *>(object_alloc(deviceviewerClass));
    if (!v) return nullptr;
    if (jbox_new(&v->box, kViewerNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(v);
        return nullptr;
    }
    // A starting value that the dictionary may replace on the next line, as the 21 of
    // makeViewerBox does. Both have to come before configureDataView, which passes the height on.
    v->rowheight = 18;
    attr_dictionary_process(v, object_dictionaryarg(argc, argv));
    object_attr_clearsetflags(v);
    v->sm = sysmidi_get();
    v->flaggedRow = colourNamed("inspector_background", {0.87, 0.97, 0.89, 1});
    v->otherRow = colourNamed("refbar_stripe2", {1, 1, 1, 1});
    v->text = colourNamed("tesselwindow_posttext", {0, 0, 0, 1});
    v->selectedRow = colourNamed("inspector_selectedrow", {0.7, 0.8, 1, 1});
    v->dv = jdataview_new();
    v->rows = new std::vector<t_object *>;
    if (v->dv) {
        configureDataView(v);
        if (v->sm) {
            // Inputs go in before outputs, and this sets the order of the rows.
            addRows(v, static_cast<PortList *>(object_method(v->sm, gensym("getinports"))), true);
            addRows(v, static_cast<PortList *>(object_method(v->sm, gensym("getoutports"))), false);
        }
    }
    jbox_ready(&v->box);
    currentViewer = v;
    return v;
}

void deviceviewerFree(DeviceViewer *v) {
    jbox_free(&v->box);
    // The data view goes before the rows because it still refers to them.
    if (v->dv) object_free(v->dv);
    v->dv = nullptr;
    if (v->rows)
        for (t_object *r : *v->rows) freeobject(r);
    delete v->rows;
    v->rows = nullptr;
    // A newer viewer may have taken this place, and it must not be forgotten when an older one is
    // freed.
    if (currentViewer == v) currentViewer = nullptr;
}

// ---- the window owner ----

t_object *makePatcher() {
    // The window opens at the remembered rectangle, which at first is 400 by 400 at 300, 100.
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid \"\"",
        double(nextRect.x), double(nextRect.y), double(nextRect.width), double(nextRect.height),
        str_tr("MIDI Setup"), 1.0, 1.0, 1.0, 1.0);
    return app::newLockedPatcher(d, false);
}

t_object *makeViewerBox(t_object *patcher) {
    t_symbol *font = preferences_uifontname();
    const char *fontname = font && font->s_name[0] ? font->s_name : "Arial";
    t_rect r{};
    object_attr_get_rect(patcher, gensym("rect"), &r);
    t_dictionary *box = dictionary_sprintf(
        "@tesselclass deviceviewer @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" \t\t@fontsize 14. "
        "@rowheight 21. @frgba .87 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
        0.0, 0.0, r.width > 0 ? r.width : double(nextRect.width), r.height > 0 ? r.height : double(nextRect.height),
        fontname);
    if (!box) return nullptr;
    t_dictionary *entry = dictionary_new();
    // The box description is placed under the key "box", the form newobject_fromdictionary is
    // given here.
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, entry);
    object_free(entry);
    return made;
}

// The window's rectangle on the screen, from the patcher's first view.
void rememberWindowRect(MidiSetup *x) {
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    t_rect r{};
    // With no view or an empty width the earlier rectangle is kept, so a window that can't be
    // measured does not spoil the next opening.
    if (!view || object_attr_get_rect(view, gensym("rect"), &r) != KERNEL_ERR_NONE || r.width <= 0) return;
    nextRect = {int(r.x), int(r.y), int(r.width), int(r.height)};
}

void *midisetupNew() {
    auto *x = static_cast<MidiSetup *>(object_alloc(midisetupClass));
    if (!x) return nullptr;
    x->patcher = makePatcher();
    if (x->patcher) {
        // The attachment is what brings the patcher's "free" message to midisetupNotify when the
        // user closes the window.
        object_attach_byptr_register(x, x->patcher, gensym("nobox"));
        t_object *made = makeViewerBox(x->patcher);
        // The box made is its own object.
        x->viewer = made && asViewer(made) ? made : nullptr;
        if (x->viewer) object_attach_byptr_register(x, x->viewer, gensym("box"));
        else error("could not make deviceviewer");
    }
    return x;
}

void midisetupFree(MidiSetup *x) {
    if (current == x) current = nullptr;
    // The viewer belongs to the patcher and may have gone already, so it is tested for life before
    // it is detached.
    if (x->viewer && object::isLiveObject(x->viewer)) object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
    if (t_object *p = x->patcher) {
        // Has to come while the patcher is still held, since the rectangle is read from its view.
        rememberWindowRect(x);
        x->patcher = nullptr;
        // Detached before it is freed, or the patcher's "free" message would reach midisetupNotify
        // and free this owner a second time.
        object_detach_byptr(x, p);
        object_free(p); // the device viewer goes with it
    }
}

// The patcher going away closes the window owner with it.
void *midisetupNotify(MidiSetup *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    // The viewer is attached too, so the sender is compared: only the end of the patcher closes
    // the owner.
    if (msg != gensym("free") || sender != x->patcher) return nullptr;
    rememberWindowRect(x);
    object_detach_byptr(x, x->patcher);
    // Set to null so that midisetupFree, run by object_free below, does not free a patcher that is
    // already on its way out.
    x->patcher = nullptr;
    if (x->viewer && object::isLiveObject(x->viewer)) object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
    if (current == x) current = nullptr;
    object_free(x);
    return nullptr;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

void registerClasses() {
    // The test is on the class that is set last, so a second call does nothing.
    if (midisetupClass) return;
    t_class *r = class_new("devdisplay", nullptr, nullptr, int32_t(sizeof(DevDisplay)), nullptr, 0);
    class_addmethod(r, fn(devdisplayNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), r);
    devdisplayClass = r;

    t_class *v = class_new("deviceviewer", fn(deviceviewerNew), fn(deviceviewerFree), int32_t(sizeof(DeviceViewer)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(v, JBOX_FONTATTR);
    // The data view can be read as an attribute, but users can't set it.
    class_addattr(v, attr_offset_new("dv", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(DeviceViewer, dv))));
    class_addattr(v, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(DeviceViewer, rowheight))));
    class_attr_addattr_parse(v, "rowheight", "default", gensym("float64"), 0, "18");
    class_attr_addattr_parse(v, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    const std::pair<method, const char *> messages[] = {
        {fn(dvNotify), "notify"},
        {fn(dvNewPatcherView), "newpatcherview"},
        {fn(dvFreePatcherView), "freepatcherview"},
        {fn(dvContainerSizeChange), "containersizechange"},
        {fn(dvGetCellText), "getcelltext"},
        {fn(dvGetCellValue), "getcellvalue"},
        {fn(dvGetCellMenu), "getcellmenu"},
        {fn(dvGetRowColor), "getrowcolor"},
        {fn(dvTextColor), "textcolor"},
        {fn(dvTextStyle), "textstyle"},
        {fn(dvCheckBoxComponent), "enable_rowcomponent"},
        {fn(dvMenuComponent), "abbrev_rowcomponent"},
        {fn(dvMenuComponent), "offset_rowcomponent"},
        {fn(dvEnableSetValue), "enable_setvalue"},
        {fn(dvAbbrevSetValue), "abbrev_setvalue"},
        {fn(dvOffsetSetValue), "offset_setvalue"},
        {fn(dvPortDeleted), "inportdeleted"},
        {fn(dvPortDeleted), "outportdeleted"},
    };
    for (auto [m, name] : messages) class_addmethod(v, m, name, ATOMTYPE_CANT, 0);
    class_register(gensym("box"), v);
    deviceviewerClass = v;

    t_class *m = class_new("midisetup", fn(midisetupNew), fn(midisetupFree), int32_t(sizeof(MidiSetup)), nullptr, 0);
    class_addmethod(m, fn(midisetupNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), m);
    midisetupClass = m;
}

} // namespace

t_object *midisetupCurrent() { return current ? &current->ob : nullptr; }
t_object *deviceViewerCurrent() { return currentViewer ? &currentViewer->box.b_ob : nullptr; }
t_object *midisetupPatcher() { return current ? current->patcher : nullptr; }

t_jdataview *deviceViewerDataView(t_object *viewer) {
    DeviceViewer *v = asViewer(viewer);
    return v ? v->dv : nullptr;
}

void midisetupClose() {
    // midisetupFree clears current itself, so a second call does nothing.
    if (current) object_free(&current->ob);
}

WindowRect midisetupRect() { return nextRect; }

std::vector<t_object *> deviceViewerRows(t_object *viewer) {
    DeviceViewer *v = asViewer(viewer);
    // The vector is a copy, but the row objects in it still belong to the viewer and go when it
    // does.
    return v && v->rows ? *v->rows : std::vector<t_object *>{};
}

t_sysmidiport *devdisplayPort(t_object *row) {
    DevDisplay *r = asRow(row);
    return r ? r->port : nullptr;
}

std::string viewerCellText(t_object *viewer, const char *column, t_object *row) {
    char text[512] = {};
    // Asks with the same message the data view uses, so the answer is the text the cell shows.
    object_method(viewer, gensym("getcelltext"), gensym(column), row, text, reinterpret_cast<void *>(sizeof text));
    return text;
}

t_atom_long viewerCellValue(t_object *viewer, const char *column, t_object *row) {
    t_atom_long count = 1;
    t_atom value{};
    object_method(viewer, gensym("getcellvalue"), gensym(column), row, &count, &value);
    // Returns 0 when the cell has no value, which looks the same as a real 0.
    return count ? atom_getlong(&value) : 0;
}

std::vector<std::string> viewerCellMenu(t_object *viewer, const char *column, t_object *row) {
    // 512 items is well above the 27 of the longest menu, so the viewer's test for room passes.
    std::vector<t_atom> items(512);
    t_atom_long count = t_atom_long(items.size()), currentItem = -1;
    char *enabled = nullptr;
    object_method(viewer, gensym("getcellmenu"), gensym(column), row, &count, items.data(), &enabled, &currentItem);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < count; ++i) out.push_back(atom_string(&items[size_t(i)]));
    sysmem_freeptr(enabled);
    return out;
}

void viewerSetValue(t_object *viewer, const char *column, t_object *row, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    std::string selector = std::string(column) + "_setvalue";
    // The 1 is the argument count, passed in a pointer-sized argument, and &a is the list of that
    // one atom.
    object_method(viewer, gensym(selector.c_str()), gensym(column), row, reinterpret_cast<void *>(1), &a);
}

t_jrgba viewerRowColour(t_object *viewer, t_object *row, bool flagged) {
    t_jrgba c{1, 1, 1, 1};
    object_method(viewer, gensym("getrowcolor"), row, reinterpret_cast<void *>(intptr_t(flagged ? 1 : 0)), &c);
    return c;
}

t_jrgba viewerTextColour(t_object *viewer) {
    t_jrgba c{0, 0, 0, 1};
    object_method(viewer, gensym("textcolor"), nullptr, nullptr, &c);
    return c;
}

// After the port system renumbered its ports every row shows again.
void setupWindowRedraw() {
    if (currentViewer && currentViewer->dv) jdataview_redrawrow(currentViewer->dv, nullptr);
}

void setupWindowPortDeleted(t_symbol *selector, t_sysmidiport *port) {
    // The selector is passed on unchanged and has to be one the viewer knows, "inportdeleted" or
    // "outportdeleted". With no viewer open there are no rows to remove.
    if (currentViewer) object_method(&currentViewer->box.b_ob, selector, port);
}

} // namespace tessel::midi

using namespace tessel::midi;

void midisetup_open(void) {
    registerClasses();
    // An owner that is already open is used again, so calling this twice brings the same window to
    // the front.
    if (!current) current = static_cast<MidiSetup *>(object_new(gensym("nobox"), gensym("midisetup")));
    if (current && current->patcher) object_method(current->patcher, gensym("front"));
}
