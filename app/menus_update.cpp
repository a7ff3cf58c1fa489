// Menus brought up to date before they are shown: the commands of windows
// follow the active window, each item asks its receiver whether it is
// enabled, the window list is rebuilt, and the clippings of a context menu
// are listed again once the object database has changed.
#include "app/menus_update.h"

#include <cstring>

#include "app/menu_registry.h"
#include "app/window_list.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

namespace tessel::app {

namespace {

// One per clippings kind; set together by "dbupdated", cleared as each
// context menu lists its clippings again.
struct ClippingsMenu {
    const char *menu;
    const char *command;
    bool stale;
};
ClippingsMenu clippings[] = {
    {"patchercontextmenu_box", "pastefrom_box", false},
    {"patchercontextmenu_dsp.kyt", "pastefrom_dsp.kyt", false},
    {"patchercontextmenu_wft.kyt", "pastefrom_wft.kyt", false},
};

t_jmenu *ownerMenu(t_sysmenu *native) {
    t_object *owner = native ? sysmenu_getowner(native) : nullptr;
    return owner && object_class(owner) == menuModel().menuClass ? reinterpret_cast<t_jmenu *>(owner) : nullptr;
}

// The window object highest in the desktop order, when the window class
// can tell.
t_object *topmostWindow() {
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method topmost = windows ? class_method(windows, gensym("gettopmost")) : nullptr;
    return topmost ? reinterpret_cast<t_object *(*)()>(topmost)() : nullptr;
}

} // namespace

void tessel_updatemenus(t_sysmenu *native) {
    auto &m = menuModel();
    t_object *context = m.menucontext;
    if (!context) {
        t_tessel *t = tesselObject();
        context = t ? t->activewindow : nullptr;
    }
    t_jmenu *menu = nullptr;
    if (native && !(menu = ownerMenu(native))) return;
    t_symbol *window = gensym("window"), *owner = gensym("owner");
    t_object *assoc = nullptr;
    if (context) {
        if (object_classname(context) == gensym("jwind")) {
            jmenu_command_enableall_fortarget(window, 1);
        } else {
            jmenu_command_enableall_fortarget(owner, 0);
            jmenu_command_enableall_fortarget(window, 0);
        }
        assoc = static_cast<t_object *>(object_method(context, gensym("getassoc")));
        jmenu_command_enable(gensym("close"), object_method(context, gensym("canclose")) ? 1 : 0);
        jmenu_command_enable(gensym("selectwindow"), context != topmostWindow() ? 1 : 0);
    } else {
        jmenu_command_enableall_fortarget(owner, 0);
        jmenu_command_enableall_fortarget(window, 0);
    }
    if (!menu) return;
    jmenu_update(menu, assoc);
    if (menu->name == gensym("windowmenu") || menu->name == gensym("windowsubmenu"))
        jmenu_command_invalidate(gensym("window"), nullptr, nullptr);
}

void *tessel_updatemenu(t_tessel *x, t_sysmenu *native) {
    if (t_jmenu *menu = ownerMenu(native))
        for (ClippingsMenu &c : clippings)
            if (c.stale && menu->name == gensym(c.menu)) {
                c.stale = false;
                jmenu_command_invalidate(gensym(c.command), nullptr, &x->ob);
            }
    if (!titleChanging()) tessel_updatemenus(native);
    return nullptr;
}

void *tessel_refreshmenu(t_tessel *, t_symbol *command) {
    if (command) jmenu_command_invalidate(command, nullptr, nullptr);
    return nullptr;
}

void *tessel_dbupdated(t_tessel *) {
    for (ClippingsMenu &c : clippings) c.stale = true;
    return nullptr;
}

} // namespace tessel::app
