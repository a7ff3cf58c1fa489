// The extras and examples menus: patchers of the "extras" folders (the
// application's or the translation's, then the packages') and of the
// shared "Examples" folder become items of their commands; each listing
// keeps a record per item so that a chosen item, or a file named exactly,
// opens with its window left out of the window list.
#include <cstring>
#include <string>
#include <vector>

#include "app/extras_menus.h"
#include "app/patcher_services.h"
#include "app/translations.h"
#include "files/patcher_model.h"
#include "kernel/main_thread.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/loading.h"
#include "tessel/files/packages.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

constexpr t_fourcc kFolderType = 0x666f6c64; // 'fold'

struct Lists {
    bool extrasFound = false;
    t_pathid extrasFolder = 0;
    std::vector<t_pathid> extrasFolders;
    t_hashtab *extrasTable = nullptr;
    bool examplesFound = false;
    t_pathid examplesFolder = 0;
    t_hashtab *examplesTable = nullptr;
};

Lists &lists() {
    static auto *l = new Lists; // kept for the run
    return *l;
}

std::vector<t_pathid> extrasSubpathList(t_pathid own) {
    std::vector<t_pathid> out;
    if (t_linklist *list = packages_createsubpathlist("extras", int16_t(own))) {
        long n = long(linklist_getsize(list));
        for (long i = 0; i < n; ++i) out.push_back(t_pathid(reinterpret_cast<intptr_t>(linklist_getindex(list, i))));
        object_free(list);
    }
    return out;
}

// With the English interface the extras are the application's; another
// language's folder comes from its translation, when it has one.
void findExtrasFolder() {
    auto &l = lists();
    if (l.extrasFound) return;
    l.extrasFound = true;
    // The active translation's "extras" folder, when its folders were
    // applied, stands in for the application's own.
    l.extrasFolder = tessel::app::translationExtrasFolder();
    t_object *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    t_symbol *language = app ? object_attr_getsym(app, gensym("translation")) : nullptr;
    bool english = !language || !*language->s_name || std::strstr(language->s_name, "(en)");
    if (english && !l.extrasFolder) {
        t_pathid found = 0;
        if (path_sysnameinpath("extras", &found) == 0 || nameinpath("extras", &found) == 0) l.extrasFolder = found;
    }
    l.extrasFolders = extrasSubpathList(l.extrasFolder);
}

bool contains(const char *name, const char *part) { return name && std::strstr(name, part) != nullptr; }

// Every subfolder of an extras folder is a submenu; files only when they
// are patchers.
long extrasFilter(t_fourcc type, const char *name, t_pathid) {
    if (type == kFolderType) return 0;
    return contains(name, ".tesselpat") ? 0 : 1;
}

long examplesFilter(t_fourcc type, const char *name, t_pathid) {
    if (type == kFolderType) return std::strcmp(name, "lib") == 0 ? 1 : 0;
    return contains(name, ".tesselpat") || contains(name, ".tesselhelp") || contains(name, ".atsd") ? 0 : 1;
}

void openRecord(t_jenum *record) {
    if (!record) return;
    t_object *made = onecopy_fileload(record->name->s_name, record->path);
    if (!made || !tessel::files::isPatcherObject(made)) return;
    if (t_object *view = tessel::app::patcherFirstView(made)) object_attr_setlong(view, gensym("listwindow"), 0);
}

void openById(t_hashtab *table, const char *selector, t_atom_long argc, t_atom *argv) {
    if (argc < 2 || !argv) return;
    if (atom_gettype(argv + 1) != ATOMTYPE_LONG && atom_gettype(argv + 1) != ATOMTYPE_FLOAT) {
        object_error(nullptr, "%s: the item id must be a number", selector);
        return;
    }
    t_object *o = nullptr;
    std::string key = std::to_string(long(atom_getlong(argv + 1)));
    if (!table || hashtab_lookup(table, gensym(key.c_str()), &o) != KERNEL_ERR_NONE || !o) return;
    openRecord(reinterpret_cast<t_jenum *>(o));
}

void openByName(t_hashtab *table, const char *selector, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    if (atom_gettype(argv) != ATOMTYPE_SYM) {
        object_error(nullptr, "%s: needs a file name", selector);
        return;
    }
    openRecord(jenum_findbyname(table, atom_getsym(argv)));
}

} // namespace

namespace tessel::app {

void examplesSetFolder(t_pathid folder) {
    TESSEL_ASSERT_MAIN_THREAD();
    lists().examplesFound = true;
    lists().examplesFolder = folder;
}

void *tessel_listextras(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    auto &l = lists();
    findExtrasFolder();
    if (l.extrasFolders.empty() || !command) return nullptr;
    if (l.extrasTable) object_free(l.extrasTable);
    l.extrasTable = hashtab_new(0);
    for (size_t i = 0; i < l.extrasFolders.size(); ++i) {
        long flags = JMENU_PATH_SUBFOLDERS | JMENU_PATH_NOSUFFIX | (i ? JMENU_PATH_KEEPITEMS : 0);
        jmenu_enumerate_path(menu, command, l.extrasFolders[i], flags, extrasFilter, TYPELIST_DOCUMENTS, l.extrasTable,
                             "extras");
    }
    return nullptr;
}

void *tessel_listexamples(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    auto &l = lists();
    if (!l.examplesFound) {
        l.examplesFound = true;
        t_pathid found = 0;
        if (path_getsubfolder(path_commontesselfolder(), "Examples", &found) == 0) l.examplesFolder = found;
    }
    if (!l.examplesFolder || !command) return nullptr;
    if (l.examplesTable) object_free(l.examplesTable);
    l.examplesTable = hashtab_new(0);
    // Device files are examples too: their type joins the patcher types.
    jmenu_enumerate_path(menu, command, l.examplesFolder,
                         JMENU_PATH_SUBFOLDERS | JMENU_PATH_NOSUFFIX | JMENU_PATH_KEEPITEMS, examplesFilter,
                         TYPELIST_DOCUMENTS | TYPELIST_DEVICES, l.examplesTable, "examples");
    return nullptr;
}

t_max_err tessel_extra(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
    openById(lists().extrasTable, "extra", argc, argv);
    return KERNEL_ERR_NONE;
}

t_max_err tessel_example(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
    openById(lists().examplesTable, "example", argc, argv);
    return KERNEL_ERR_NONE;
}

void *tessel_extrabyname(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    openByName(lists().extrasTable, "extrabyname", argc, argv);
    return nullptr;
}

void *tessel_examplebyname(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    openByName(lists().examplesTable, "examplebyname", argc, argv);
    return nullptr;
}

} // namespace tessel::app

void extras_menu_refresh(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    auto &l = lists();
    // The new list replaces the old one before the command is rebuilt from it.
    if (l.extrasFound)
        l.extrasFolders = extrasSubpathList(l.extrasFolder);
    else
        findExtrasFolder();
    if (t_object *app = static_cast<t_object *>(gensym("tessel")->s_thing))
        if (method m = object_method_direct_getmethod(app, gensym("refreshmenu")))
            reinterpret_cast<void *(*)(t_object *, t_symbol *)>(m)(app, gensym("extra"));
}
