// The single inspector: one per inspected object, for as long as the object
// lives. Its window is a locked patcher holding one "inspector" box over its
// whole area, under the toolbar the object names; the object places, titles
// and customises it through direct methods it may answer ("inspector_rect",
// "inspector_customize", "inspector_title", "inspector_toolbarid",
// "inspector_clueclass", "inspector_getcommontabname", "inspector_editor").
// The toolbar commands the object takes go on to it while its
// "command_enable" allows them. Closing the window frees the patcher; the
// next request builds it again. Main thread only.
#include "inspector/single_inspector.h"

#include <cstddef>
#include <cstdint>
#include <map>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/patcher_services.h"
#include "inspector/inspector_rows_view.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Where a window goes, and its size, where the object leaves them at 0.
constexpr double kDefaultLeft = 100, kDefaultTop = 100, kDefaultWidth = 300, kDefaultHeight = 400;
constexpr double kSingleNameWidth = 200;

struct SingleInspector {
    t_object ob;
    double name_width;
    t_atom_long cluelookupattr;
    t_object *inspected; // attached both ways while it lives
    t_object *patcher;   // the window's patcher, null while it is closed
    t_object *box;       // the inspector box in it
};

t_class *inspectorClass = nullptr;

// Object to its single inspector.
std::map<t_object *, SingleInspector *> &inspectors() {
    static auto *table = new std::map<t_object *, SingleInspector *>; // kept for the run
    return *table;
}

SingleInspector *asInspector(t_object *x) {
    return x && object::isLiveObject(x) && object_class(x) == inspectorClass ? reinterpret_cast<SingleInspector *>(x)
                                                                               : nullptr;
}

// Whether the object answers a direct method of that name.
bool answers(t_object *o, const char *selector) { return o && zgetfn(o, gensym(selector)) != nullptr; }

// A symbol the object gives through a direct method, or null.
t_symbol *askSymbol(t_object *o, const char *selector) {
    t_symbol *s = nullptr;
    if (answers(o, selector)) object_method(o, gensym(selector), &s);
    return s;
}

InspectorRowsView *rowsOf(SingleInspector *x) {
    if (!x || !x->box) return nullptr;
    return static_cast<InspectorRowsView *>(object_method(x->box, gensym("getinspectorview")));
}

void refreshRows(SingleInspector *x) {
    if (InspectorRowsView *view = rowsOf(x)) view->refresh();
}

void forgetWindow(SingleInspector *x) {
    if (x->patcher) object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
    x->box = nullptr;
}

void closeWindow(SingleInspector *x) {
    t_object *p = x->patcher;
    forgetWindow(x);
    if (p) object_free(p);
}

// The object tells its inspector of every attribute change, so the window
// shows values set by messages or other windows too; the window's patcher
// tells it when it goes, the object when it goes.
void *inspectorNotify(SingleInspector *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    static t_symbol *const sFree = gensym("free"), *const sModified = gensym("attr_modified");
    if (msg == sFree && sender && sender == x->patcher) {
        forgetWindow(x);
    } else if (msg == sFree && sender && sender == x->inspected) {
        inspectors().erase(x->inspected);
        object_detach_byptr(x, x->inspected);
        x->inspected = nullptr;
        closeWindow(x);
        object_free(x);
    } else if (msg == sModified && sender == x->inspected) {
        if (juce::MessageManager::existsAndIsCurrentThread()) {
            refreshRows(x);
        } else {
            juce::Component::SafePointer<InspectorRowsView> rows(rowsOf(x));
            juce::MessageManager::callAsync([rows] {
                if (rows) rows.getComponent()->refresh();
            });
        }
    }
    return nullptr;
}

// The row a forwarded command is about: the rows have no selection here,
// so always none.
t_symbol *selectedRowName(SingleInspector *) { return gensym(""); }

// A forwarded command is enabled when the object's "command_enable" says
// so for the command and the row.
t_atom_long forwardEnabled(SingleInspector *x, t_symbol *command) {
    method enable = x->inspected ? zgetfn(x->inspected, gensym("command_enable")) : nullptr;
    if (!enable) return 0;
    using Enable = t_atom_long (*)(t_object *, t_symbol *, t_symbol *);
    return reinterpret_cast<Enable>(enable)(x->inspected, command, selectedRowName(x)) ? 1 : 0;
}

// The command goes on to the object with its arguments, the row's name in
// the result; a direct method of the object takes no arguments.
t_max_err forwardCommand(SingleInspector *x, t_symbol *command, t_atom_long ac, t_atom *av, t_atom *rv) {
    if (!x->inspected || !forwardEnabled(x, command)) return KERNEL_ERR_GENERIC;
    t_atom result;
    atom_setsym(&result, selectedRowName(x));
    if (object_method_typed(x->inspected, command, ac, av, &result) != KERNEL_ERR_NONE)
        object_method(x->inspected, command);
    if (rv) atom_setlong(rv, 1);
    return KERNEL_ERR_NONE;
}

// A menu's or toolbar's enable query: the commands the window forwards
// answer through their enablers; the others are left to the view.
t_atom_long inspectorUpdatecommand(SingleInspector *x, t_symbol *command, int32_t *enabled) {
    method enabler = nullptr;
    if (!command || object_getenabler(&x->ob, command, &enabler) != KERNEL_ERR_NONE || !enabler) return 0;
    const t_atom_long answer = reinterpret_cast<t_atom_long (*)(SingleInspector *, t_symbol *)>(enabler)(x, command);
    if (enabled) *enabled = int32_t(answer);
    return answer;
}

// The name of the common tab: the object's, else the colours' tab.
void *inspectorGetcommontabname(SingleInspector *x, t_symbol **out) {
    t_symbol *name = x->inspected ? askSymbol(x->inspected, "inspector_getcommontabname") : nullptr;
    if (out) *out = name ? name : symbol_tr(gensym("Color"));
    return nullptr;
}

t_jrgba interfaceColour(const char *name) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    jcolor_getcolor(gensym(name), &on, &off);
    return on;
}

// The window's patcher and its inspector box; false when no patcher could
// be made.
bool buildWindow(SingleInspector *x) {
    t_object *inspected = x->inspected;
    double r[4] = {0, 0, 0, 0};
    if (answers(inspected, "inspector_rect")) object_method(inspected, gensym("inspector_rect"), r, r + 1, r + 2, r + 3);
    const double left = r[0] != 0 ? r[0] : kDefaultLeft, top = r[1] != 0 ? r[1] : kDefaultTop;
    const double width = r[2] != 0 ? r[2] : kDefaultWidth, height = r[3] != 0 ? r[3] : kDefaultHeight;
    t_symbol *toolbar = askSymbol(inspected, "inspector_toolbarid");
    t_symbol *title = askSymbol(inspected, "inspector_title");
    const t_jrgba bg = interfaceColour("inspector_background");
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid %s @defaultfocusbox insp",
        left, top, width, height, title ? title->s_name : str_tr("inspector"), bg.red, bg.green, bg.blue, bg.alpha,
        toolbar && *toolbar->s_name ? toolbar->s_name : "\"\"");
    t_object *patcher = app::newLockedPatcher(d, false);
    if (!patcher) return false;
    for (const char *word : {"nomenu", "exec"}) {
        t_atom w;
        atom_setsym(&w, gensym(word));
        object_method_typed(patcher, gensym("window"), 1, &w, nullptr);
    }
    if (object_attach_byptr(x, patcher) != KERNEL_ERR_NONE) object_attach_byptr_register(x, patcher, gensym("nobox"));
    x->patcher = patcher;

    t_symbol *font = preferences_uifontname();
    const t_jrgba odd = interfaceColour("inspector_background"), even = interfaceColour("refbar_stripe2");
    t_dictionary *box = dictionary_sprintf(
        "@tesselclass inspector @patching_rect 0. 0. %.6f %.6f @autosize 1 @fontname \"%s\" @fontsize 14. "
        "@rowheight 24. @frgba %.3f %.3f %.3f %.3f @brgba %.3f %.3f %.3f %.3f @boxtarget 0 @attrvisible 0",
        width, height, font && *font->s_name ? font->s_name : "Lato Regular", odd.red, odd.green, odd.blue, odd.alpha,
        even.red, even.green, even.blue, even.alpha);
    if (box) {
        t_atom who;
        atom_setlong(&who, t_atom_long(intptr_t(inspected)));
        dictionary_appendatoms(box, gensym("inspectees"), 1, &who);
    }
    t_dictionary *entry = box ? dictionary_new() : nullptr;
    if (entry) dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    else if (box) object_free(box);
    t_object *made = entry ? newobject_fromdictionary(patcher, entry) : nullptr;
    if (entry) object_free(entry);
    if (!made) {
        error("could not make inspector");
        return true;
    }
    x->box = made;
    object_attr_setobj(made, gensym("controller"), &x->ob);
    object_attr_setsym(made, gensym("varname"), gensym("insp"));
    if (x->cluelookupattr) object_attr_setlong(made, gensym("cluelookupattr"), 1);
    // The object learns its box, and names the clue class of the rows.
    if (answers(inspected, "inspector_editor")) object_method(inspected, gensym("inspector_editor"), made);
    if (t_symbol *clues = askSymbol(inspected, "inspector_clueclass")) {
        object_attr_setsym(made, gensym("clueclass"), clues);
        object_attr_setlong(made, gensym("cluelookupattr"), 1);
    }
    return true;
}

void showWindow(SingleInspector *x) {
    if (!x->patcher) return;
    object_method(x->patcher, gensym("vis"));
    if (t_object *view = app::patcherFirstView(x->patcher)) object_attr_setobj(view, gensym("owner"), &x->ob);
}

// The object's single inspector, made on the first request; every request
// brings its window up, built again after it was closed.
void *inspectorNew(t_object *inspected) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!inspected || !object::isLiveObject(inspected)) return nullptr;
    SingleInspector *x = nullptr;
    if (auto it = inspectors().find(inspected); it != inspectors().end()) {
        x = it->second;
    } else {
        x = static_cast<SingleInspector *>(object_alloc(inspectorClass));
        if (!x) return nullptr;
        x->name_width = kSingleNameWidth;
        x->inspected = inspected;
        object_attach_byptr_register(&x->ob, inspected, gensym("nobox"));
        object_register(gensym("nobox"), symbol_unique(), x);
        inspectors()[inspected] = x;
        if (answers(inspected, "inspector_customize")) object_method(inspected, gensym("inspector_customize"), &x->ob);
    }
    if (!x->patcher && !buildWindow(x)) return x;
    showWindow(x);
    refreshRows(x);
    return x;
}

void inspectorFree(SingleInspector *x) {
    if (x->inspected) {
        inspectors().erase(x->inspected);
        object_detach_byptr(x, x->inspected);
        x->inspected = nullptr;
    }
    closeWindow(x);
}

template <class F> method asMethod(F f) { return reinterpret_cast<method>(f); }

} // namespace

void singleInspectorClassInit() {
    if (inspectorClass) return;
    t_class *c = class_new("singleinspector", asMethod(inspectorNew), asMethod(inspectorFree), int32_t(sizeof(SingleInspector)),
                           nullptr, ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("name_width", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(SingleInspector, name_width))));
    class_addattr(c, attr_offset_new("cluelookupattr", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(SingleInspector, cluelookupattr))));
    class_addattr(c, attr_offset_new("inspectee", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(SingleInspector, inspected))));
    class_addattr(c, attr_offset_new("inspector_patcher", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(SingleInspector, patcher))));
    class_addmethod(c, asMethod(inspectorNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, asMethod(inspectorUpdatecommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, asMethod(inspectorGetcommontabname), "getcommontabname", ATOMTYPE_CANT, 0);
    // The toolbar commands an inspected object may take.
    for (const char *command : {"loadskin", "saveskin", "listpaths", "defaultdefaults", "showprefsfolder"})
        class_addcommand(c, asMethod(forwardCommand), asMethod(forwardEnabled), nullptr, command);
    class_register(gensym("nobox"), c);
    inspectorClass = c;
}

t_object *singleInspectorOf(t_object *inspected) {
    auto it = inspectors().find(inspected);
    return it == inspectors().end() ? nullptr : &it->second->ob;
}

t_object *singleInspectorPatcher(t_object *inspector) {
    SingleInspector *x = asInspector(inspector);
    return x ? x->patcher : nullptr;
}

InspectorRowsView *singleInspectorRows(t_object *inspector) { return rowsOf(asInspector(inspector)); }

void singleInspectorClose(t_object *inspector) {
    if (SingleInspector *x = asInspector(inspector)) closeWindow(x);
}

} // namespace tessel::inspector
