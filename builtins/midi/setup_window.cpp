// The MIDI Setup window: its owner "midisetup" (one per run), which makes a
// locked patcher holding one "deviceviewer" box, and the device viewer,
// which answers the cell messages of a table of the ports, one
// "devdisplay" row per port, inputs first. Until patcher windows show
// their boxes, the table is a toolkit component in a window of its own.
// Everything here runs on the main thread.
//
// The table is a TableListBox in a uikit::ComponentWindow
// (setup_window_view.cpp) that reads the viewer's cell messages and sends its
// value messages.
#include "builtins/midi/setup_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/patcher_services.h"
#include "builtins/midi/port_system.h"
#include "builtins/midi/setup_window_view.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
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
#include "tessel/runtime/post.h"
#include "uikit/component_window.h"

namespace tessel::midi {

namespace {

constexpr int32_t kAbbrevItems = 27; // "_", then a to z
constexpr int32_t kOffsetItems = 20; // 0, 16 ... 304
constexpr int32_t kCheckBox = 1, kMenu = 5, kMenuOptions = 9;

struct DevDisplay {
    t_object ob;
    t_sysmidiport *port;
    t_object *viewer;
    uint8_t input;
    uint8_t highlight;
};

struct DeviceViewer {
    t_jbox box;
    t_jrgba flaggedRow, otherRow, selectedRow, text;
    t_object *dv; // the data view, when there is one
    double rowheight;
    t_sysmidi *sm;
    std::vector<t_object *> *rows;
};

struct MidiSetup {
    t_object ob;
    t_object *viewer;
    t_object *patcher;
    uikit::ComponentWindow *window;
};

t_class *devdisplayClass = nullptr;
t_class *deviceviewerClass = nullptr;
t_class *midisetupClass = nullptr;
MidiSetup *current = nullptr;
DeviceViewer *currentViewer = nullptr;
WindowRect nextRect{300, 100, 400, 400};

DeviceViewer *asViewer(t_object *o) {
    if (!o || !object::isLiveObject(o) || object_class(o) != deviceviewerClass) return nullptr;
    return reinterpret_cast<DeviceViewer *>(o);
}

DevDisplay *asRow(t_object *o) {
    if (!o || !object::isLiveObject(o) || object_class(o) != devdisplayClass) return nullptr;
    return reinterpret_cast<DevDisplay *>(o);
}

t_jrgba colourNamed(const char *name, t_jrgba fallback) {
    t_jrgba c = fallback;
    jcolor_getcolor(gensym(name), &c, nullptr);
    return c;
}

// ---- rows ----

void *devdisplayNotify(t_object *, t_symbol *, t_symbol *, void *, void *) { return nullptr; }

t_object *rowNew(DeviceViewer *v, t_sysmidiport *p, bool input) {
    auto *r = static_cast<DevDisplay *>(object_alloc(devdisplayClass));
    if (!r) return nullptr;
    r->port = p;
    r->viewer = &v->box.b_ob;
    r->input = input ? 1 : 0;
    r->highlight = 0;
    return &r->ob;
}

void addRows(DeviceViewer *v, PortList *list, bool input) {
    if (!list) return;
    for (t_sysmidiport *p : list->snapshot())
        if (t_object *r = rowNew(v, p, input)) v->rows->push_back(r);
}

void refreshView() {
    if (MidiSetupView *view = midisetupView()) view->refresh();
}

// ---- the device viewer's cells ----

void *dvGetCellText(DeviceViewer *, t_symbol *column, t_object *row, char *text, t_atom_long room) {
    DevDisplay *r = asRow(row);
    if (!text || room <= 0) return nullptr;
    text[0] = 0;
    if (!r || !r->port) return nullptr;
    const char *c = column ? column->s_name : "";
    t_sysmidiport *p = r->port;
    if (!std::strcmp(c, "abbrev")) {
        if (p->abbrev) std::snprintf(text, size_t(room), "%c", char(96 + p->abbrev));
        else std::snprintf(text, size_t(room), "-");
    } else if (!std::strcmp(c, "offset")) {
        std::snprintf(text, size_t(room), "%d", int(p->offset));
    } else if (!std::strcmp(c, "name")) {
        std::snprintf(text, size_t(room), "%s", p->name->s_name);
    } else if (!std::strcmp(c, "kind")) {
        std::snprintf(text, size_t(room), "%s", str_tr(r->input ? "input" : "output"));
    }
    return nullptr;
}

void *dvGetCellValue(DeviceViewer *, t_symbol *column, t_object *row, t_atom_long *count, t_atom *value) {
    if (count) *count = 0;
    DevDisplay *r = asRow(row);
    if (!r || !r->port || !value || !count) return nullptr;
    const char *c = column ? column->s_name : "";
    if (!std::strcmp(c, "offset")) atom_setlong(value, r->port->offset / 16);
    else if (!std::strcmp(c, "abbrev")) atom_setlong(value, r->port->abbrev);
    else if (!std::strcmp(c, "enable")) atom_setlong(value, r->port->enabled);
    else return nullptr;
    *count = 1;
    return nullptr;
}

void *dvGetCellMenu(DeviceViewer *, t_symbol *column, t_object *, t_atom_long *count, t_symbol ***items,
                    char **enabled) {
    if (count) *count = 0;
    if (!count || !items) return nullptr;
    const char *c = column ? column->s_name : "";
    int32_t n = !std::strcmp(c, "abbrev") ? kAbbrevItems : !std::strcmp(c, "offset") ? kOffsetItems : 0;
    if (!n) return nullptr;
    *items = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * size_t(n)));
    if (enabled) *enabled = reinterpret_cast<char *>(sysmem_newptr(size_t(n)));
    if (!*items) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        char text[16];
        if (n == kAbbrevItems) std::snprintf(text, sizeof text, "%s", i == 0 ? "_" : std::string(1, char('a' + i - 1)).c_str());
        else std::snprintf(text, sizeof text, "%d", 16 * i);
        (*items)[i] = gensym(text);
        if (enabled && *enabled) (*enabled)[i] = 1;
    }
    *count = n;
    return nullptr;
}

void *dvGetRowColor(DeviceViewer *v, t_object *, t_atom_long flag, t_jrgba *colour) {
    if (colour) *colour = flag ? v->flaggedRow : v->otherRow;
    return nullptr;
}

void *dvTextColor(DeviceViewer *v, t_object *, t_jrgba *colour) {
    if (colour) *colour = v->text;
    return nullptr;
}

void *dvTextStyle(DeviceViewer *) { return nullptr; }

void *dvCheckBoxComponent(DeviceViewer *, t_object *, t_atom_long *kind, t_atom_long *options) {
    if (kind) *kind = kCheckBox;
    if (options) *options = 0;
    return nullptr;
}

void *dvMenuComponent(DeviceViewer *, t_object *, t_atom_long *kind, t_atom_long *options) {
    if (kind) *kind = kMenu;
    if (options) *options = kMenuOptions;
    return nullptr;
}

t_atom_long firstValue(t_atom_long argc, t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }

void *dvEnableSetValue(DeviceViewer *, t_object *row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    int32_t previous = r->port->enabled;
    r->port->enabled = firstValue(argc, argv) != 0 ? 1 : 0;
    tellPortEnable(r->port, previous);
    refreshView();
    return nullptr;
}

void *dvAbbrevSetValue(DeviceViewer *, t_object *row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    r->port->abbrev = int16_t(firstValue(argc, argv));
    refreshView();
    return nullptr;
}

void *dvOffsetSetValue(DeviceViewer *, t_object *row, t_atom_long argc, t_atom *argv) {
    DevDisplay *r = asRow(row);
    if (!r || !r->port) return nullptr;
    r->port->offset = int16_t(16 * firstValue(argc, argv));
    refreshView();
    return nullptr;
}

void *dvPortDeleted(DeviceViewer *v, t_sysmidiport *port) {
    auto &rows = *v->rows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (DevDisplay *r = asRow(rows[i]); r && r->port == port) {
            t_object *gone = rows[i];
            rows.erase(rows.begin() + long(i));
            freeobject(gone);
            break;
        }
    refreshView();
    return nullptr;
}

void *dvContainerSizeChange(DeviceViewer *v, double x, double y, double *width, double *height) {
    double w = x - v->box.b_patching_rect.x, h = y - v->box.b_patching_rect.y;
    v->box.b_patching_rect.width = w;
    v->box.b_patching_rect.height = h;
    if (width) *width = w;
    if (height) *height = h;
    return reinterpret_cast<void *>(1);
}

void *dvNothing(DeviceViewer *) { return nullptr; }

void *deviceviewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || atom_gettype(argv) != ATOMTYPE_OBJ) return nullptr;
    auto *v = static_cast<DeviceViewer *>(object_alloc(deviceviewerClass));
    if (!v) return nullptr;
    jbox_new(&v->box, JBOX_TEXTFIELD | JBOX_FONTATTR | JBOX_COLOR | 64, argc, argv);
    v->rowheight = 18;
    attr_dictionary_process(v, object_dictionaryarg(argc, argv));
    object_attr_clearsetflags(v);
    v->sm = sysmidi_get();
    v->flaggedRow = colourNamed("inspector_background", {0.87, 0.97, 0.89, 1});
    v->otherRow = colourNamed("refbar_stripe2", {1, 1, 1, 1});
    v->text = colourNamed("tesselwindow_posttext", {0, 0, 0, 1});
    v->selectedRow = colourNamed("inspector_selectedrow", {0.7, 0.8, 1, 1});
    v->dv = nullptr;
    v->rows = new std::vector<t_object *>;
    if (v->sm) {
        addRows(v, static_cast<PortList *>(object_method(v->sm, gensym("getinports"))), true);
        addRows(v, static_cast<PortList *>(object_method(v->sm, gensym("getoutports"))), false);
    }
    jbox_ready(&v->box);
    currentViewer = v;
    return v;
}

void deviceviewerFree(DeviceViewer *v) {
    jbox_free(&v->box);
    if (v->rows)
        for (t_object *r : *v->rows) freeobject(r);
    delete v->rows;
    v->rows = nullptr;
    if (currentViewer == v) currentViewer = nullptr;
}

// ---- the window owner ----

t_object *makePatcher() {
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
    t_dictionary *box = dictionary_sprintf(
        "@tesselclass deviceviewer @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" \t\t@fontsize 14. "
        "@rowheight 21. @frgba .87 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
        0.0, 0.0, double(nextRect.width), double(nextRect.height), fontname);
    if (!box) return nullptr;
    t_dictionary *entry = dictionary_new();
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, entry);
    object_free(entry);
    return made;
}

void showWindow(MidiSetup *x) {
    if (x->window || !uikit::ComponentWindow::displayAvailable() || !asViewer(x->viewer)) return;
    auto view = std::make_unique<MidiSetupView>(x->viewer);
    x->window = new uikit::ComponentWindow(str_tr("MIDI Setup"), std::move(view),
                                           {nextRect.x, nextRect.y, nextRect.width, nextRect.height},
                                           [] { midisetupClose(); });
}

void rememberWindowRect(MidiSetup *x) {
    if (!x->window) return;
    juce::Rectangle<int> r = x->window->getBounds();
    nextRect = {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
}

void closeWindowOf(MidiSetup *x) {
    rememberWindowRect(x);
    // The table reads the viewer while it lives: the window goes first.
    delete x->window;
    x->window = nullptr;
}

void *midisetupNew() {
    auto *x = static_cast<MidiSetup *>(object_alloc(midisetupClass));
    if (!x) return nullptr;
    x->patcher = makePatcher();
    if (x->patcher) {
        object_attach_byptr_register(x, x->patcher, gensym("nobox"));
        t_object *made = makeViewerBox(x->patcher);
        // The box made is its own object.
        x->viewer = made && asViewer(made) ? made : (currentViewer ? &currentViewer->box.b_ob : nullptr);
        if (!x->viewer) error("could not make deviceviewer");
    }
    return x;
}

void midisetupFree(MidiSetup *x) {
    closeWindowOf(x);
    if (current == x) current = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    x->viewer = nullptr;
}

// The patcher going away closes the window owner with it.
void *midisetupNotify(MidiSetup *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != gensym("free") || sender != x->patcher) return nullptr;
    closeWindowOf(x);
    object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
    x->viewer = nullptr;
    if (current == x) current = nullptr;
    object_free(x);
    return nullptr;
}

void registerClasses() {
    if (midisetupClass) return;
    using M = method;
    t_class *r = class_new("devdisplay", nullptr, nullptr, int32_t(sizeof(DevDisplay)), nullptr, 0);
    class_addmethod(r, M(devdisplayNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), r);
    devdisplayClass = r;

    t_class *v = class_new("deviceviewer", M(deviceviewerNew), M(deviceviewerFree), int32_t(sizeof(DeviceViewer)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(v, 0);
    class_addattr(v, attr_offset_new("dv", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(DeviceViewer, dv))));
    class_addattr(v, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(DeviceViewer, rowheight))));
    class_attr_addattr_parse(v, "rowheight", "default", gensym("float64"), 0, "18");
    class_attr_addattr_parse(v, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(v, M(dvNothing), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvNothing), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvContainerSizeChange), "containersizechange", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvGetCellValue), "getcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvGetCellMenu), "getcellmenu", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvGetRowColor), "getrowcolor", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvTextColor), "textcolor", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvTextStyle), "textstyle", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvCheckBoxComponent), "enable_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvMenuComponent), "abbrev_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvMenuComponent), "offset_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvEnableSetValue), "enable_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvAbbrevSetValue), "abbrev_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvOffsetSetValue), "offset_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvPortDeleted), "inportdeleted", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(dvPortDeleted), "outportdeleted", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), v);
    deviceviewerClass = v;

    t_class *m = class_new("midisetup", M(midisetupNew), M(midisetupFree), int32_t(sizeof(MidiSetup)), nullptr, 0);
    class_addmethod(m, M(midisetupNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), m);
    midisetupClass = m;
}

} // namespace

t_object *midisetupCurrent() { return current ? &current->ob : nullptr; }
t_object *deviceViewerCurrent() { return currentViewer ? &currentViewer->box.b_ob : nullptr; }

MidiSetupView *midisetupView() {
    if (!current || !current->window) return nullptr;
    return dynamic_cast<MidiSetupView *>(current->window->content());
}

void midisetupClose() {
    if (current) object_free(&current->ob);
}

WindowRect midisetupRect() { return nextRect; }

std::vector<t_object *> deviceViewerRows(t_object *viewer) {
    DeviceViewer *v = asViewer(viewer);
    return v && v->rows ? *v->rows : std::vector<t_object *>{};
}

t_sysmidiport *devdisplayPort(t_object *row) {
    DevDisplay *r = asRow(row);
    return r ? r->port : nullptr;
}

std::string viewerCellText(t_object *viewer, const char *column, t_object *row) {
    char text[512] = {};
    object_method(viewer, gensym("getcelltext"), gensym(column), row, text, reinterpret_cast<void *>(sizeof text));
    return text;
}

t_atom_long viewerCellValue(t_object *viewer, const char *column, t_object *row) {
    t_atom_long count = 0;
    t_atom value{};
    object_method(viewer, gensym("getcellvalue"), gensym(column), row, &count, &value);
    return count ? atom_getlong(&value) : 0;
}

std::vector<std::string> viewerCellMenu(t_object *viewer, const char *column, t_object *row) {
    t_atom_long count = 0;
    t_symbol **items = nullptr;
    char *enabled = nullptr;
    object_method(viewer, gensym("getcellmenu"), gensym(column), row, &count, &items, &enabled);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < count && items; ++i) out.push_back(items[i]->s_name);
    sysmem_freeptr(items);
    sysmem_freeptr(enabled);
    return out;
}

void viewerSetValue(t_object *viewer, const char *column, t_object *row, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    std::string selector = std::string(column) + "_setvalue";
    object_method(viewer, gensym(selector.c_str()), row, reinterpret_cast<void *>(1), &a);
}

t_jrgba viewerRowColour(t_object *viewer, t_object *row, bool flagged) {
    t_jrgba c{1, 1, 1, 1};
    object_method(viewer, gensym("getrowcolor"), row, reinterpret_cast<void *>(intptr_t(flagged ? 1 : 0)), &c);
    return c;
}

t_jrgba viewerTextColour(t_object *viewer) {
    t_jrgba c{0, 0, 0, 1};
    object_method(viewer, gensym("textcolor"), nullptr, &c);
    return c;
}

void setupWindowRedraw() { refreshView(); }

void setupWindowPortDeleted(t_symbol *selector, t_sysmidiport *port) {
    if (currentViewer) object_method(&currentViewer->box.b_ob, selector, port);
}

} // namespace tessel::midi

using namespace tessel::midi;

void midisetup_open(void) {
    registerClasses();
    if (!current) current = static_cast<MidiSetup *>(object_new(gensym("nobox"), gensym("midisetup")));
    if (!current) return;
    if (current->patcher) object_method(current->patcher, gensym("front"));
    showWindow(current);
    if (current->window) current->window->toFront(true);
}
