// Toolbar groups, toolbars, toolbar items and toolbar controls of the
// interface description file. An item's name is resolved once, when its
// toolbar is read: a command of that name wins, then a menu (with the
// command its "defaultcommand" names), then a control.
//
// A click runs the item's command, or pops its menu up after rebuilding the
// menu's enumerations. The template, extras, examples and preference-editor
// lists of `tessel` (app/templates.cpp, app/extras_menus.cpp,
// app/preferences_window.cpp) open a chosen item through its file record with
// onecopy_fileload.
#include <cstddef>
#include <unordered_map>

#include "app/toolbars.h"
#include "kernel/main_thread.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::app;

namespace {

struct ToolbarModel {
    t_class *toolbarClass = nullptr;
    t_class *groupClass = nullptr;
    t_class *itemClass = nullptr;
    t_class *controlClass = nullptr;
    std::unordered_map<t_symbol *, t_toolbar *> toolbars;
    std::unordered_map<t_symbol *, t_toolbargroup *> groups;
    std::unordered_map<t_symbol *, t_jcontrol *> controls;
};

ToolbarModel &model() {
    static auto *m = new ToolbarModel; // kept for the run
    return *m;
}

bool isEmptySymbol(t_symbol *s) { return !s || !*s->s_name; }

void *noNew() { return nullptr; } // definitions are made only by this layer
void noFree(t_object *) {}

t_class *definitionClass(const char *name, size_t size) {
    t_class *c = class_new(name, reinterpret_cast<method>(noNew), reinterpret_cast<method>(noFree), int32_t(size),
                           nullptr, 0);
    return c;
}

// "getname": the command a menu item stands for, else the item's name.
void *itemGetname(t_toolbaritem *x, t_symbol **out) {
    if (!out) return nullptr;
    *out = x->menu && x->menu->defaultcommand ? x->menu->defaultcommand : x->name;
    return nullptr;
}

void *itemGetlabel(t_toolbaritem *x, t_symbol **out) {
    if (!out) return nullptr;
    t_symbol *label = nullptr;
    if (x->menu)
        label = x->menu->label;
    else if (x->command)
        label = x->command->label;
    else if (x->control)
        label = x->control->label;
    *out = label ? label : gensym("");
    return nullptr;
}

t_symbol *symOf(t_dictionary *d, const char *key, t_symbol *def) {
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 && s ? s : def;
}

int32_t longOf(t_dictionary *d, const char *key, int32_t def) {
    t_atom_long v = def;
    if (dictionary_hasentry(d, gensym(key)) && dictionary_getlong(d, gensym(key), &v) != 0) v = def;
    return int32_t(v);
}

double numberOf(t_dictionary *d, const char *key, double def) {
    double v = def;
    if (dictionary_hasentry(d, gensym(key)) && dictionary_getfloat(d, gensym(key), &v) != 0) v = def;
    return v;
}

} // namespace

namespace tessel::app {

void toolbarClassesInit() {
    TESSEL_ASSERT_MAIN_THREAD();
    auto &m = model();
    if (m.toolbarClass) return;
    t_symbol *nobox = gensym("nobox");
    m.toolbarClass = definitionClass("toolbar", sizeof(t_toolbar));
    m.groupClass = definitionClass("toolbargroup", sizeof(t_toolbargroup));
    m.itemClass = definitionClass("toolbaritem", sizeof(t_toolbaritem));
    class_addmethod(m.itemClass, reinterpret_cast<method>(itemGetname), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(m.itemClass, reinterpret_cast<method>(itemGetlabel), "getlabel", ATOMTYPE_CANT, 0);
    class_addattr(m.itemClass, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                               int32_t(offsetof(t_toolbaritem, dragrole))));
    m.controlClass = definitionClass("jcontrol", sizeof(t_jcontrol));
    for (t_class *c : {m.toolbarClass, m.groupClass, m.itemClass, m.controlClass}) class_register(nobox, c);
}

t_jcontrol *jcontrolFromDictionary(t_dictionary *d) {
    if (!d) return nullptr;
    t_symbol *name = symOf(d, "id", nullptr);
    t_symbol *classname = symOf(d, "classname", nullptr);
    if (!name || !classname) return nullptr;
    jmenu_init();
    auto *x = static_cast<t_jcontrol *>(object_alloc(model().controlClass));
    if (!x) return nullptr;
    t_symbol *empty = gensym("");
    x->name = name;
    x->label = symOf(d, "label", empty);
    x->classname = classname;
    x->updatemessage = symOf(d, "updatemessage", gensym("update"));
    x->target = symOf(d, "target", gensym("owner"));
    x->length = longOf(d, "length", 100);
    x->minlength = longOf(d, "minlength", 100);
    x->initial = numberOf(d, "initial", 0.0);
    x->minimum = numberOf(d, "min", 0.0);
    x->maximum = numberOf(d, "max", 1.0);
    x->enabler = symOf(d, "enabler", empty);
    x->enablercommand = nullptr;
    x->color = symOf(d, "color", empty);
    x->flags = longOf(d, "flags", 0);
    model().controls[name] = x;
    return x;
}

t_toolbar *toolbarFromDictionary(t_dictionary *d) {
    if (!d) return nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    if (jmenu_getlist(d, "commands", &argc, &argv) != 0 || argc <= 0) {
        sysmem_freeptr(argv);
        return nullptr;
    }
    jmenu_init();
    auto *bar = static_cast<t_toolbar *>(object_alloc(model().toolbarClass));
    if (!bar) {
        sysmem_freeptr(argv);
        return nullptr;
    }
    bar->name = symOf(d, "id", gensym(""));
    bar->items = linklist_new();
    // Entered before its items are made, as the window side may look it
    // up while an item resolves.
    model().toolbars[bar->name] = bar;
    for (long i = 0; i < argc; ++i) {
        t_symbol *name = gensym("");
        if (argv[i].a_type == ATOMTYPE_SYM) {
            if (!argv[i].a_w.w_sym) continue;
            name = argv[i].a_w.w_sym;
        }
        if (t_toolbaritem *item = toolbaritem_new(name)) linklist_append(bar->items, item);
    }
    sysmem_freeptr(argv);
    bar->flags = longOf(d, "flags", 0);
    return bar;
}

t_toolbargroup *toolbargroupFromDictionary(t_dictionary *d) {
    if (!d) return nullptr;
    t_symbol *name = symOf(d, "id", nullptr);
    if (!name) return nullptr;
    jmenu_init();
    auto *g = static_cast<t_toolbargroup *>(object_alloc(model().groupClass));
    if (!g) return nullptr;
    g->name = name;
    g->bottom = symOf(d, "toolbar", nullptr);
    g->top = symOf(d, "toptoolbar", nullptr);
    g->left = symOf(d, "lefttoolbar", nullptr);
    g->right = symOf(d, "righttoolbar", nullptr);
    model().groups[name] = g;
    return g;
}

} // namespace tessel::app

t_toolbar *toolbar_lookup(t_symbol *name) {
    auto &t = model().toolbars;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

t_toolbargroup *toolbargroup_lookup(t_symbol *name) {
    auto &t = model().groups;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

t_symbol *toolbargroup_edge(t_toolbargroup *group, long edge) {
    if (!group) return nullptr;
    switch (edge) {
    case TOOLBAR_EDGE_BOTTOM: return group->bottom;
    case TOOLBAR_EDGE_TOP: return group->top;
    case TOOLBAR_EDGE_LEFT: return group->left;
    case TOOLBAR_EDGE_RIGHT: return group->right;
    default: return nullptr;
    }
}

t_jcontrol *jcontrol_lookup(t_symbol *name) {
    auto &t = model().controls;
    auto it = t.find(name);
    return it == t.end() ? nullptr : it->second;
}

t_toolbaritem *toolbaritem_new(t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    jmenu_init();
    auto *item = static_cast<t_toolbaritem *>(object_alloc(model().itemClass));
    if (!item) return nullptr;
    item->name = name ? name : gensym("");
    item->command = jcommand_lookup(item->name);
    if (!item->command) {
        item->menu = jmenu_lookup(item->name);
        if (item->menu && item->menu->defaultcommand)
            item->command = jcommand_lookup(item->menu->defaultcommand);
        else if (!item->menu)
            item->control = jcontrol_lookup(item->name);
    }
    item->dragrole = gensym("object");
    return item;
}

void toolbaritem_click(t_toolbaritem *item, t_object *context, t_object *assoc, long menuclick, long x, long y) {
    if (!item) return;
    if (item->menu && menuclick) {
        jmenu_refreshenums(item->menu, assoc);
        if (!(item->menu->flags & JMENU_NOPOPUP)) jmenu_popup(item->menu, context, x, y, item->name);
        return;
    }
    if (item->command) {
        long id = item->command->id;
        jcommand_invoke(item->command, jmenuitem_lookup_byid(id), id, context);
        return;
    }
    post("click, but no command object!");
}

long toolbaritem_isenabled(t_toolbaritem *item, t_object *assoc) {
    if (!item) return 0;
    t_jcommand *c = item->command;
    if (!c && item->control) {
        t_jcontrol *k = item->control;
        if (!k->enablercommand && !isEmptySymbol(k->enabler)) k->enablercommand = jcommand_lookup(k->enabler);
        c = k->enablercommand;
    }
    if (!c) return 1;
    long answer = jcommand_callupdate(c, assoc);
    return answer == -1 || answer != 0 ? 1 : 0;
}
