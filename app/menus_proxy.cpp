// Proxy popups: a list of names shown as a popup menu for an object that
// has a window, answering the index of the chosen name. A proxy object bound
// to "__jmenu_proxy__" fills the menu through an enumerating command and
// hears the choice as that command's message.
#include "app/menu_registry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::app;

namespace {

struct MenuProxy {
    t_object ob;
    int32_t count;
    t_symbol **names; // the caller's, for the popup's duration
    int32_t chosen;   // -1 until a name is chosen
};

t_class *proxyClass = nullptr;

// "-" is a separator; a name beginning with "(" shows greyed without it.
void *proxyEnumerate(MenuProxy *x, t_jmenu *menu, t_jcommand *c) {
    for (int32_t i = 0; i < x->count; ++i) {
        t_symbol *name = x->names[i] ? x->names[i] : gensym("");
        if (name == gensym("-")) {
            jmenu_addseparator(menu);
        } else if (name->s_name[0] == '(') {
            jmenu_enableitem(menu, jmenu_addenum(menu, c, name->s_name + 1), 0);
        } else {
            jmenu_addenum(menu, c, name->s_name);
        }
    }
    return nullptr;
}

// The chosen item's text, its id and its data word.
void *proxyInvoke(MenuProxy *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_symbol *text = argc > 0 ? atom_getsym(argv) : nullptr;
    for (int32_t i = 0; text && i < x->count; ++i)
        if (x->names[i] == text) {
            x->chosen = i;
            break;
        }
    return nullptr;
}

} // namespace

namespace tessel::app {

void menuProxyInitClass() {
    proxyClass = class_new("menu_proxy", nullptr, nullptr, int32_t(sizeof(MenuProxy)), nullptr, 0);
    if (!proxyClass) return;
    class_addmethod(proxyClass, reinterpret_cast<method>(proxyEnumerate), "enumerate", ATOMTYPE_CANT, 0);
    class_addmethod(proxyClass, reinterpret_cast<method>(proxyInvoke), "invoke", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), proxyClass);
}

} // namespace tessel::app

long jmenu_proxy_popup(long count, t_symbol **names, t_object *owner, long x, long y) {
    auto *window = owner ? static_cast<t_object *>(object_method(owner, gensym("getwind"))) : nullptr;
    if (!window) return -1;
    jmenu_init();
    auto *proxy = proxyClass ? static_cast<MenuProxy *>(object_alloc(proxyClass)) : nullptr;
    if (!proxy) return -1;
    proxy->count = names && count > 0 ? int32_t(count) : 0;
    proxy->names = names;
    proxy->chosen = -1;
    t_symbol *binding = gensym("__jmenu_proxy__");
    void *previous = binding->s_thing;
    binding->s_thing = &proxy->ob;
    t_jmenu *menu = jmenu_new(gensym("proxypop"), gensym("proxypop"), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, 0, 0, nullptr);
    t_jcommand *invoke = jcommand_new(gensym("invoke"), gensym("Inv"), binding, binding, gensym("enumerate"), nullptr,
                                      nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                      nullptr);
    if (menu && invoke) {
        jmenu_addcommand(menu, invoke);
        jmenu_popup(menu, window, x, y, nullptr);
    }
    long chosen = proxy->chosen;
    freeMenu(menu);
    binding->s_thing = previous;
    object_free(proxy);
    return chosen;
}
