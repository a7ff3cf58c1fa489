// The controller of the template pop-over, "saveastemplatewindow": it hears
// the pop-over's name field ("searchtext") and default toggle ("modified"),
// saves the view's patcher as a template when the save control is released,
// and closes on any release or on a click outside (through the click screen
// over the view). At most one per view, kept in the window table.
// Main thread only.
#include "inspector/toolbar/template_window.h"

#include <unordered_map>

#include "tessel/app/templates.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

t_class *windowClass = nullptr;

std::unordered_map<t_object *, t_saveastemplatewindow *> &windowTable() {
    static auto *t = new std::unordered_map<t_object *, t_saveastemplatewindow *>; // kept for the run
    return *t;
}

void *windowNew() {
    auto *x = static_cast<t_saveastemplatewindow *>(object_alloc(windowClass));
    if (!x) return nullptr;
    x->windowpatcher = x->view = x->savebutton = x->defaulttoggle = nullptr;
    x->name = gensym("");
    x->makedefault = 0;
    x->closing = 0;
    return x;
}

void windowFree(t_saveastemplatewindow *x) {
    x->closing = 1;
    if (x->view) {
        auto *root = static_cast<t_object *>(object_method(x->view, gensym("rootpatcherview")));
        object_method(root ? root : x->view, gensym("removeclickscreen"));
        auto &table = windowTable();
        auto it = table.find(x->view);
        if (it != table.end() && it->second == x) table.erase(it);
    }
    if (x->windowpatcher) object_free(x->windowpatcher);
    x->windowpatcher = nullptr;
}

t_max_err windowNotify(t_saveastemplatewindow *x, t_symbol *, t_symbol *msg, void *, void *data) {
    if (msg == gensym("searchtext")) {
        x->name = data ? static_cast<t_symbol *>(data) : gensym("");
    } else if (msg == gensym("modified") && x->defaulttoggle) {
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        object_method(x->defaulttoggle, gensym("getvalueof"), &argc, &argv);
        x->makedefault = char(argc > 0 && argv ? atom_getlong(argv) : 0);
        if (argv) sysmem_freeptr(argv);
    }
    return KERNEL_ERR_NONE;
}

void *windowMouseUp(t_saveastemplatewindow *x, t_object *control) {
    if (control && control == x->savebutton && x->view)
        templates_savepatcher(patcherview_get_patcher(x->view), x->name, x->makedefault);
    object_free(x);
    return nullptr;
}

void *windowClickInScreen(t_saveastemplatewindow *x) {
    if (!x->closing) object_free(x);
    return nullptr;
}

} // namespace

t_saveastemplatewindow *saveastemplatewindow_find(t_object *view) {
    auto &table = windowTable();
    auto it = table.find(view);
    return it == table.end() ? nullptr : it->second;
}

void saveastemplatewindow_enter(t_saveastemplatewindow *x) {
    if (x && x->view) windowTable()[x->view] = x;
}

void saveastemplatewindow_initclass() {
    if (windowClass) return;
    t_class *c = class_new("saveastemplatewindow", toolbarMethod(windowNew), toolbarMethod(windowFree),
                           int32_t(sizeof(t_saveastemplatewindow)), nullptr, 0);
    class_addmethod(c, toolbarMethod(windowNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(windowMouseUp), "clickscreen_mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(windowClickInScreen), "clickinscreen", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    windowClass = c;
}

} // namespace tessel::inspector
