// The interface description file: found in the "interfaces" folder at
// start-up (the active translation's, when it holds one) and read once, section by section in a fixed order (a menu can
// only name commands already made), into colours, commands, command groups,
// menus and the menu bar of the command model.
//
// The file is app/resources/interfaces/tesselinterface.json, which the build
// copies into build/bin/resources/interfaces, the "interfaces" resource
// folder the search path holds. Most commands address the application object
// `tessel`; the edit commands address the active window's patcher ("owner")
// and the window commands the window itself ("window"), so they are greyed
// without one.
//
// The order is colours (app/interface_colour_file.cpp into
// app/interface_colours.cpp), commands (app/commands.cpp), menus and the menu
// bar (app/menus.cpp), command groups, the accelerator table, then the
// toolbar controls, toolbars and groups (app/toolbars.cpp). Interface texts
// pass through symbol_tr (app/translations.cpp).
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/interface_colours.h"
#include "app/menu_registry.h"
#include "app/toolbars.h"
#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "tessel/app/translation.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::app;

namespace {

void *noNew() { return nullptr; } // model objects are made only by this layer
void noFree(t_object *) {}

t_class *modelClass(const char *name, int32_t size) {
    t_class *c = class_new(name, reinterpret_cast<method>(noNew), reinterpret_cast<method>(noFree), size, nullptr, 0);
    if (c) class_register(gensym("nobox"), c);
    return c;
}

t_jmenuitem *sharedSeparator() {
    auto *item = static_cast<t_jmenuitem *>(object_alloc(menuModel().itemClass));
    if (item) {
        item->kind = JMENUITEM_SEPARATOR;
        item->enabled = 1;
    }
    return item;
}

bool isStringObject(const t_atom &a) {
    return a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("string");
}

// Each dictionary element of an array section; a section that is not an
// array (a lone dictionary included) is skipped.
template <typename Fn> void forEachElement(t_dictionary *interface, const char *section, Fn fn) {
    t_symbol *key = gensym(section);
    if (!dictionary_entryisatomarray(interface, key)) return;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(interface, key, &argc, &argv) != 0) return;
    for (t_atom_long i = 0; i < argc; ++i)
        if (argv[i].a_type == ATOMTYPE_OBJ && argv[i].a_w.w_obj && object_classname(argv[i].a_w.w_obj) == gensym("dictionary"))
            fn(reinterpret_cast<t_dictionary *>(argv[i].a_w.w_obj));
}

long parseInterface(t_dictionary *interface) {
    forEachElement(interface, "colors", [](t_dictionary *d) { colourFromDictionary(d); });
    forEachElement(interface, "commands", [](t_dictionary *d) { jcommand_fromdictionary(d); });
    forEachElement(interface, "menus", [](t_dictionary *d) { jmenu_fromdictionary(d); });
    t_object *bar = nullptr;
    if (dictionary_entryisdictionary(interface, gensym("menubar")) &&
        dictionary_getdictionary(interface, gensym("menubar"), &bar) == 0)
        jmenubar_fromdictionary(reinterpret_cast<t_dictionary *>(bar));
    forEachElement(interface, "controls", [](t_dictionary *d) { jcontrolFromDictionary(d); });
    forEachElement(interface, "commandgroups", [](t_dictionary *d) {
        t_symbol *id = nullptr;
        if (dictionary_getsym(d, gensym("id"), &id) != 0 || !id) return;
        t_atom_long argc = 0;
        t_atom *argv = nullptr;
        dictionary_getatoms(d, gensym("commands"), &argc, &argv);
        jcommandgroup_new(id, long(argc), argv);
    });
    forEachElement(interface, "toolbars", [](t_dictionary *d) { toolbarFromDictionary(d); });
    forEachElement(interface, "toolbargroups", [](t_dictionary *d) { toolbargroupFromDictionary(d); });
    jmenu_buildaccelerators();
    return 0;
}

} // namespace

void jmenu_init(void) {
    auto &m = menuModel();
    if (m.ready) return;
    m.ready = true;
    m.commandClass = modelClass("command", int32_t(sizeof(t_jcommand)));
    // Each command keeps its own attribute store, so typed attributes can be
    // added to one command.
    if (m.commandClass) class_obexoffset_set(m.commandClass, int32_t(offsetof(t_jcommand, obex)));
    m.itemClass = modelClass("jmenuitem", int32_t(sizeof(t_jmenuitem)));
    m.menuClass = modelClass("menu", int32_t(sizeof(t_jmenu)));
    menuClassAddMethods(m.menuClass);
    menuProxyInitClass();
    m.menubarClass = modelClass("jmenubar", int32_t(sizeof(t_jmenubar)));
    toolbarClassesInit();
    folderEnumerationInitClasses();
    m.groupClass = modelClass("jcommandgroup", int32_t(sizeof(t_jcommandgroup)));
    for (const char *s : {"", "-", "tessel", "number", "index", "name", "window", "updatecommand", "getassoc", "getptr",
                          "owner"})
        gensym(s);
    m.separator = sharedSeparator();
}

long jmenu_getlist(t_dictionary *d, const char *key, long *argc, t_atom **argv) {
    if (!argc || !argv) return -1;
    *argc = 0;
    *argv = nullptr;
    if (!d || !key) return -1;
    std::string k = key;
    t_symbol *variants[] = {gensym((k + "_runtime").c_str()), gensym((k + "_runtime_windows").c_str()),
                            gensym(k.c_str()), gensym((k + "_windows").c_str())};
    t_symbol *found = nullptr;
    if (dictionary_entryisatomarray(d, variants[0]))
        found = variants[0];
    else
        for (int i = 1; i < 4 && !found; ++i)
            if (dictionary_hasentry(d, variants[i])) found = variants[i];
    if (!found) return -1;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, found, &n, &av) != 0 || n <= 0) return n == 0 ? 0 : -1;
    auto *out = reinterpret_cast<t_atom *>(sysmem_newptr(long(sizeof(t_atom) * size_t(n))));
    if (!out) return -1;
    for (t_atom_long i = 0; i < n; ++i) {
        out[i] = av[i];
        if (isStringObject(av[i]))
            atom_setsym(out + i, gensym(string_getptr(reinterpret_cast<t_string *>(av[i].a_w.w_obj))));
    }
    *argc = long(n);
    *argv = out;
    return 0;
}

long jmenu_interface_fromfile(const char *name, t_pathid path) {
    if (!name) return -1;
    char filename[512];
    std::snprintf(filename, sizeof filename, "%s", name);
    t_fileinfo info{};
    if (path_fileinfo(filename, path, &info) != 0) return -1;
    // Any other type builds nothing; that is a failure, not a success.
    if (info.type != tessel::files::fourcc("JSON") && info.type != tessel::files::fourcc("TEXT")) return -1;
    // A file that is there but cannot be used leaves the model as it was;
    // the console says so, since the reader's own account goes only to the
    // debug output and the application would otherwise just lack its menus.
    t_dictionary *file = nullptr;
    t_max_err err = tessel::files::readDictionaryFile(filename, path, &file);
    if (err != 0 || !file) {
        error("%s: the interface description cannot be read, nothing was built from it", filename);
        return err ? long(err) : -1;
    }
    long result = -1;
    t_object *interface = nullptr;
    if (dictionary_entryisdictionary(file, gensym("interface")) &&
        dictionary_getdictionary(file, gensym("interface"), &interface) == 0 && interface) {
        auto *d = reinterpret_cast<t_dictionary *>(interface);
        result = parseInterface(d);
        dictionary_chuckentry(file, gensym("interface")); // kept for the run
        menuModel().interfaces.push_back(d);
    } else {
        error("%s: no \"interface\" dictionary, nothing was built from it", filename);
    }
    object_free(file);
    return result;
}

void jmenu_interface_load(void) {
    // The active translation's own copy of the file, when it has one, else
    // the application's "interfaces" folder.
    t_pathid folder = 0;
    if (translation_getinterfacepath("tesselinterface.json", &folder) != 0) {
        cpost("no interfaces folder, you are in serious trouble!\n");
        return;
    }
    jmenu_init();
    jmenu_interface_fromfile("tesselinterface.json", folder);
}

t_jcommandgroup *jcommandgroup_new(t_symbol *id, long argc, t_atom *argv) {
    jmenu_init();
    auto &m = menuModel();
    auto *g = static_cast<t_jcommandgroup *>(object_alloc(m.groupClass));
    if (!g) return nullptr;
    g->id = id;
    g->count = argc > 0 ? argc : 0;
    g->commands = g->count ? reinterpret_cast<t_symbol **>(sysmem_newptr(long(sizeof(t_symbol *) * size_t(g->count)))) : nullptr;
    for (long i = 0; i < g->count && g->commands; ++i) {
        if (argv[i].a_type == ATOMTYPE_SYM)
            g->commands[i] = argv[i].a_w.w_sym;
        else if (isStringObject(argv[i]))
            g->commands[i] = gensym(string_getptr(reinterpret_cast<t_string *>(argv[i].a_w.w_obj)));
        else
            g->commands[i] = gensym("");
    }
    // A group of the same id made before stays for the run, as replaced
    // commands and menus do: whoever looked it up may still hold it.
    if (auto earlier = m.groups.find(id); earlier != m.groups.end() && earlier->second)
        m.kept.push_back(&earlier->second->ob);
    m.groups[id] = g;
    return g;
}

t_jcommandgroup *jcommandgroup_lookup(t_symbol *id) {
    auto &t = menuModel().groups;
    auto it = t.find(id);
    return it == t.end() ? nullptr : it->second;
}

long jcommandgroup_contains(t_symbol *group, t_symbol *name) {
    t_jcommandgroup *g = jcommandgroup_lookup(group);
    if (!g || !g->commands) return 0;
    for (long i = 0; i < g->count; ++i)
        if (g->commands[i] == name) return 1;
    return 0;
}
