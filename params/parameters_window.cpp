// The Parameters window of a hub: a locked patcher window ("param_hub_window"
// owns it) holding one "param_hub_windata" box, a data-view client whose
// rows are the hub's parameter objects and whose columns are their
// settings. A cell the parameter's type lets users edit is edited in
// place, and the edit goes through the editing controller of the
// parameter's own patcher, so it is one undoable step there. The table
// follows the hub: parameters added, removed and changed. Main thread only.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/patcher_services.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "params/param_atoms.h"
#include "params/param_hub.h"
#include "params/param_symbols.h"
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
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

using tessel::M;

namespace tessel::params {

namespace {

constexpr int32_t kWindataFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;

struct ColumnSpec {
    const char *setting; // the parameter attribute the column shows
    const char *label;
    int width, min, max;
    bool hidden;
};

// The columns as the window shows them at first, in order.
constexpr ColumnSpec kColumns[] = {
    {"parameter_order", "#", 30, 20, 60, false},
    {"parameter_longname", "Name", 100, 50, 200, false},
    {"parameter_scriptname", "Scripting Name", 100, 50, 200, true},
    {"parameter_shortname", "Short Name", 80, 50, 200, false},
    {"parameter_type", "Type", 50, 40, 120, false},
    {"parameter_range", "Range", 60, 40, 200, false},
    {"parameter_modmode", "Mod Mode", 80, 40, 120, false},
    {"parameter_modrange", "Mod Range", 80, 40, 200, false},
    {"parameter_invisible", "Visibility", 70, 40, 160, false},
    {"parameter_unitstyle", "Unit Style", 70, 40, 160, false},
    {"parameter_units", "Custom Units", 70, 40, 200, true},
    {"parameter_exponent", "Exponent", 60, 40, 120, false},
    {"parameter_steps", "Steps", 50, 40, 120, false},
    {"parameter_speedlim", "Speedlim", 60, 40, 120, false},
    {"parameter_initial_enable", "I", 20, 20, 20, false},
    {"parameter_initial", "Initial Value", 80, 40, 200, false},
    {"parameter_maxval", "Value", 100, 40, -1, false},
};

// Menu settings show their item's label.
const char *const kTypeLabels[] = {"Float", "Int (0-255)", "Enum", "Blob", "File"};
const char *const kUnitLabels[] = {"Integer",         "Floating-point", "Milliseconds", "Frequency (Hertz)",
                                   "Loudness (Decibels)", "Percent",     "Stereo Pan",   "Semitones",
                                   "Midi Note Names", "Custom",         "Native (Type-based)"};
const char *const kModLabels[] = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
const char *const kVisibilityLabels[] = {"Automated and Stored", "Stored Only", "Hidden"};

struct Windata {
    t_jbox box;
    t_jdataview *dv;
    double rowheight;
    t_object *hub;
    std::vector<t_param_object *> *rows;
};

struct HubWindow {
    t_object ob;
    t_object *patcher; // the window's patcher, owned
    t_object *table;   // the windata box in it
    t_object *hub;
};

t_class *s_windataClass = nullptr;
t_class *s_windowClass = nullptr;
t_rect s_nextRect{50, 100, 1050, 300};

t_param_object *rowParam(t_rowref row) {
    auto *o = static_cast<t_object *>(row);
    return isParamObject(o) ? reinterpret_cast<t_param_object *>(o) : nullptr;
}

const char *labelOf(const char *const *labels, size_t n, t_atom_long i) {
    return i >= 0 && size_t(i) < n ? str_tr(labels[i]) : "";
}

// The text of a setting of a parameter, as the cell shows it.
std::string cellText(t_param_object *p, t_symbol *column) {
    const ParamSymbols &s = psym();
    if (!p || !column) return "";
    if (column == s.parameter_type) return labelOf(kTypeLabels, 5, p->parameter_type);
    if (column == s.parameter_unitstyle) return labelOf(kUnitLabels, 11, p->parameter_unitstyle);
    if (column == s.parameter_modmode) return labelOf(kModLabels, 5, object_attr_getlong(p, s.parameter_modmode));
    if (column == s.parameter_invisible) return labelOf(kVisibilityLabels, 3, object_attr_getlong(p, s.parameter_invisible));
    if (column == s.parameter_maxval && p->owner && isNumeric(p)) {
        // The value in its unit style.
        return param_object_valuetostring(p, p->parameter_liveval, nullptr);
    }
    OwnedAtoms v;
    if (object_attr_getvalueof(p, column, &v.count, &v.atoms) != KERNEL_ERR_NONE || v.empty()) return "";
    char *text = nullptr;
    t_atom_long size = 0;
    if (atom_gettext(v.count, v.atoms, &size, &text, 2) != KERNEL_ERR_NONE || !text) return "";
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

Windata *asWindata(t_object *o) {
    return o && tessel::object::isLiveObject(o) && object_class(o) == s_windataClass ? reinterpret_cast<Windata *>(o)
                                                                                      : nullptr;
}

void *wdGetCellText(Windata *, t_symbol *column, t_rowref row, char *text, t_atom_long room) {
    if (!text || room <= 0) return nullptr;
    std::snprintf(text, size_t(room), "%s", cellText(rowParam(row), column).c_str());
    return nullptr;
}

void *wdGetCellEditable(Windata *, t_symbol *column, t_rowref row) {
    t_param_object *p = rowParam(row);
    // The value's text is the unit style's: it is read back, not edited.
    if (!p || column == psym().parameter_maxval) return nullptr;
    return parameter_attr_iseditable(p, column) ? reinterpret_cast<void *>(1) : nullptr;
}

// A label typed into a cell that shows one names its item.
bool itemOfLabel(t_symbol *column, t_symbol *label, t_atom_long *item) {
    const ParamSymbols &s = psym();
    const char *const *labels = nullptr;
    size_t n = 0;
    if (column == s.parameter_type) labels = kTypeLabels, n = 5;
    else if (column == s.parameter_unitstyle) labels = kUnitLabels, n = 11;
    else if (column == s.parameter_modmode) labels = kModLabels, n = 5;
    else if (column == s.parameter_invisible) labels = kVisibilityLabels, n = 3;
    for (size_t i = 0; i < n; ++i)
        if (!std::strcmp(label->s_name, str_tr(labels[i])) || !std::strcmp(label->s_name, labels[i])) {
            *item = t_atom_long(i);
            return true;
        }
    return false;
}

void *wdSetValue(Windata *x, t_symbol *column, t_rowref row, t_atom_long argc, t_atom *argv) {
    t_param_object *p = rowParam(row);
    if (!p || !column || !parameter_attr_iseditable(p, column)) return nullptr;
    // A text cell hands over its text: read as atoms it is the setting.
    std::vector<t_atom> atoms(argv, argv + (argc > 0 && argv ? argc : 0));
    t_atom_long item = 0;
    if (atoms.size() == 1 && atom_gettype(&atoms[0]) == ATOMTYPE_SYM && itemOfLabel(column, atom_getsym(&atoms[0]), &item)) {
        atom_setlong(&atoms[0], item);
    } else if (atoms.size() == 1 && atom_gettype(&atoms[0]) == ATOMTYPE_SYM) {
        t_atom_long n = 0;
        t_atom *parsed = nullptr;
        if (atom_setparse(&n, &parsed, atom_getsym(&atoms[0])->s_name) == KERNEL_ERR_NONE && parsed) {
            atoms.assign(parsed, parsed + n);
            sysmem_freeptr(parsed);
        }
    }
    parameter_setattr_undoable(column, t_atom_long(atoms.size()), atoms.data(), p);
    jdataview_redrawrow(x->dv, row);
    return nullptr;
}

void *wdGetRowObject(Windata *, t_rowref row) { return row; }

void *wdNewPatcherView(Windata *x, t_object *view) {
    jdataview_patchervis(x->dv, &x->box.b_ob, view);
    return nullptr;
}

void *wdFreePatcherView(Windata *x, t_object *view) {
    jdataview_patcherinvis(x->dv, view);
    return nullptr;
}

void *wdContainerSizeChange(Windata *x, double px, double py, double *width, double *height) {
    const double w = px - x->box.b_patching_rect.x, h = py - x->box.b_patching_rect.y;
    const t_size size{w, h};
    jbox_set_patching_size(&x->box.b_ob, &size);
    if (width) *width = w;
    if (height) *height = h;
    return reinterpret_cast<void *>(1);
}

void addRow(Windata *x, t_param_object *p) {
    if (!p || std::find(x->rows->begin(), x->rows->end(), p) != x->rows->end()) return;
    x->rows->push_back(p);
    jdataview_addrow(x->dv, p);
}

void removeRow(Windata *x, t_param_object *p) {
    auto it = std::find(x->rows->begin(), x->rows->end(), p);
    if (it == x->rows->end()) return;
    x->rows->erase(it);
    jdataview_deleterow(x->dv, p);
}

// The hub tells the table of parameters that come, go and change.
t_max_err wdNotify(Windata *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    const ParamSymbols &sy = psym();
    if (sender && sender == x->hub) {
        if (msg == sy.param_add) addRow(x, rowParam(data));
        else if (msg == sy.param_remove) removeRow(x, static_cast<t_param_object *>(data));
        else if (msg == gensym("param_modify")) {
            if (auto *record = static_cast<ParamModify *>(data); record && rowParam(record->parameter))
                jdataview_redrawrow(x->dv, record->parameter);
        } else if (msg == sy.param_valuechanged) {
            jdataview_redrawcolumn(x->dv, sy.parameter_maxval);
        } else if (msg == sy.freeSel) {
            x->hub = nullptr;
            x->rows->clear();
            jdataview_clear(x->dv);
        }
        return KERNEL_ERR_NONE;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void configure(Windata *x) {
    t_jdataview *dv = x->dv;
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setheight(dv, t_atom_long(x->rowheight));
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    for (const ColumnSpec &spec : kColumns) {
        t_jcolumn *c = jdataview_addcolumn(dv, gensym(spec.setting), nullptr);
        jcolumn_setlabel(c, gensym(str_tr(spec.label)));
        jcolumn_setminwidth(c, spec.min);
        jcolumn_setmaxwidth(c, spec.max);
        jcolumn_setwidth(c, spec.width);
        jcolumn_setsortable(c, 1);
        jcolumn_sethideable(c, std::strcmp(spec.setting, "parameter_longname") != 0);
        jcolumn_setvaluemsg(c, gensym("setparametervalue"), nullptr, nullptr);
        if (spec.hidden) jcolumn_setvisible(c, 0);
    }
}

void *windataNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || atom_gettype(argv) != ATOMTYPE_OBJ) return nullptr;
    auto *x = static_cast<Windata *>(object_alloc(s_windataClass));
    if (!x) return nullptr;
    if (jbox_new(&x->box, kWindataFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->rowheight = 18;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    object_attr_clearsetflags(x);
    x->rows = new std::vector<t_param_object *>;
    x->dv = jdataview_new();
    if (x->dv) configure(x);
    jbox_ready(&x->box);
    return x;
}

void windataFree(Windata *x) {
    if (x->hub && tessel::object::isLiveObject(x->hub)) object_detach_byptr(x, x->hub);
    jbox_free(&x->box);
    if (x->dv) object_free(x->dv);
    x->dv = nullptr;
    delete x->rows;
    x->rows = nullptr;
}

// Shows the hub's parameters in the hub's order.
void showHub(Windata *x, t_object *hub) {
    x->hub = hub;
    object_attach_byptr_register(x, hub, psym().nobox);
    auto *h = reinterpret_cast<t_param_hub *>(hub);
    param_hub_gather(h, 0);
    param_hub_swap(h);
    for (t_param_object *p : param_hub_list(h))
        if (p->parameter_bogus == kParamLive) addRow(x, p);
}

t_object *makeWindowPatcher(t_object *hub) {
    t_object *owner = reinterpret_cast<t_param_hub *>(hub)->owner;
    t_symbol *title = owner ? object_attr_getsym(owner, gensym("title")) : nullptr;
    std::string name = std::string(str_tr("Parameters")) + (title && title->s_name[0] ? std::string(" - ") + title->s_name : "");
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title \"%s\" @presentation 0 @noedit 1 @toolbarid \"\"",
                                         s_nextRect.x, s_nextRect.y, s_nextRect.width, s_nextRect.height, name.c_str());
    return app::newLockedPatcher(d, false);
}

t_object *makeTable(t_object *patcher) {
    t_dictionary *box = dictionary_sprintf(
        "@tesselclass param_hub_windata @patching_rect 0. 0. %.6f %.6f @fontname Arial @fontsize 12. @rowheight 18.",
        s_nextRect.width, s_nextRect.height);
    if (!box) return nullptr;
    t_dictionary *entry = dictionary_new();
    dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, entry);
    object_free(entry);
    return made;
}

void rememberRect(HubWindow *w) {
    t_object *view = w->patcher ? jpatcher_get_firstview(w->patcher) : nullptr;
    t_rect r{};
    if (view && object_attr_get_rect(view, gensym("rect"), &r) == KERNEL_ERR_NONE && r.width > 0) s_nextRect = r;
}

void *windowNew(t_object *hub) {
    if (!s_windowClass || !hub) return nullptr;
    auto *w = static_cast<HubWindow *>(object_alloc(s_windowClass));
    if (!w) return nullptr;
    w->hub = hub;
    w->patcher = makeWindowPatcher(hub);
    if (w->patcher) {
        object_attach_byptr_register(w, w->patcher, psym().nobox);
        t_object *made = makeTable(w->patcher);
        if (Windata *x = asWindata(made)) {
            w->table = made;
            showHub(x, hub);
        } else {
            error("could not make param_hub_windata");
        }
        object_method(w->patcher, gensym("vis"));
    }
    return w;
}

void windowFree(HubWindow *w) {
    if (auto *h = reinterpret_cast<t_param_hub *>(w->hub); h && tessel::object::isLiveObject(h) && h->window == &w->ob)
        h->window = nullptr;
    if (t_object *p = w->patcher) {
        rememberRect(w);
        w->patcher = nullptr;
        object_detach_byptr(w, p);
        object_free(p);
    }
}

// The window's patcher closing ends the window object; the hub forgets it.
void *windowNotify(HubWindow *w, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg != psym().freeSel || sender != w->patcher) return nullptr;
    rememberRect(w);
    object_detach_byptr(w, w->patcher);
    w->patcher = nullptr;
    if (auto *h = reinterpret_cast<t_param_hub *>(w->hub); h && tessel::object::isLiveObject(h) && h->window == &w->ob)
        h->window = nullptr;
    object_free(w);
    return nullptr;
}

void *windowGetViewer(HubWindow *w, t_object **out) {
    if (out) *out = w->table;
    return nullptr;
}

void *windowGetPatcherView(HubWindow *w) { return w->patcher ? jpatcher_get_firstview(w->patcher) : nullptr; }

} // namespace

void param_hub_window_initclass() {
    if (s_windowClass) return;
    t_class *v = class_new("param_hub_windata", M(windataNew), M(windataFree), int32_t(sizeof(Windata)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(v, JBOX_FONTATTR);
    class_addattr(v, attr_offset_new("dv", gensym("object"), ATTR_FLAG_USER_NO_SET | ATTR_FLAG_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(Windata, dv))));
    class_addattr(v, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Windata, rowheight))));
    class_addmethod(v, M(wdGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdGetCellEditable), "getcelleditable", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdSetValue), "setparametervalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdGetRowObject), "getrowobject", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdContainerSizeChange), "containersizechange", ATOMTYPE_CANT, 0);
    class_addmethod(v, M(wdNotify), "notify", ATOMTYPE_CANT, 0);
    if (class_register(psym().box, v) != KERNEL_ERR_NONE) return;
    s_windataClass = v;
    t_class *w = class_new("param_hub_window", M(windowNew), M(windowFree), int32_t(sizeof(HubWindow)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(w, M(windowNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(w, M(windowGetViewer), "getviewer", ATOMTYPE_CANT, 0);
    class_addmethod(w, M(windowGetPatcherView), "getpatcherview", ATOMTYPE_CANT, 0);
    if (class_register(psym().nobox, w) == KERNEL_ERR_NONE) s_windowClass = w;
}

// "show_window": the hub's window, made on first demand, brought to the front.
t_object *param_hub_show_window(t_param_hub *h) {
    param_hub_window_initclass();
    if (h->window && tessel::object::isLiveObject(h->window)) {
        auto *w = reinterpret_cast<HubWindow *>(h->window);
        if (w->patcher) object_method(w->patcher, gensym("vis"));
        return h->window;
    }
    h->window = static_cast<t_object *>(object_new(psym().nobox, gensym("param_hub_window"), h));
    return h->window;
}

} // namespace tessel::params
