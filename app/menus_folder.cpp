// Menus filled from the files of a folder: one command item per file, in
// sorted order, with a file record per item that the command's handler
// reads back by the item's id; subfolders may become submenus of their own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/menu_registry.h"
#include "files/fourcc.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/database.h"

using namespace tessel::app;

namespace {

constexpr int kMostTypes = 16; // typelist_make fills at most 15

struct FolderWalk {
    bool database; // files come from the object database, folders from the disk
    t_tesseldb_filterproc databaseFilter;
    t_jcommand *command;
    long flags;
    t_jmenu_filterfn fileFilter;
    t_jmenu_filterfn folderFilter;
    const t_fourcc *types;
    int16_t typeCount;
    t_hashtab *table;
    const char *tag;
};

bool listed(const FolderWalk &w, t_fourcc type) {
    for (int16_t i = 0; i < w.typeCount; ++i)
        if (w.types[i] == type) return true;
    return false;
}

void storeRecord(t_hashtab *table, long id, const char *name, t_pathid path, t_fourcc type) {
    auto *e = static_cast<t_jenum *>(object_alloc(menuModel().enumClass));
    if (!e) return;
    e->name = gensym(name);
    e->path = path;
    e->type = type;
    e->extra = 0;
    hashtab_store(table, itemKey(long(id)), &e->ob);
}

void walkFolder(t_jmenu *menu, t_pathid path, const FolderWalk &w);

// A subfolder's submenu, replacing the one of the same name an earlier
// walk made.
void subfolderMenu(t_jmenu *menu, t_pathid parent, const char *folder, const FolderWalk &w) {
    char name[MAX_PATH_CHARS * 2];
    std::snprintf(name, sizeof name, "enumeratepath_%s_%s_%d", folder, w.tag ? w.tag : "", int(parent));
    if (t_jmenu *old = jmenu_lookup(gensym(name))) freeMenu(old);
    t_pathid sub = 0;
    if (path_getsubfolder(parent, folder, &sub) != 0) return;
    t_jmenu *submenu = jmenu_new(gensym(name), gensym(folder), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                 JMENU_ENUMERATED | JMENU_FOLDER, 0, nullptr);
    if (!submenu) return;
    walkFolder(submenu, sub, w);
    // The next rebuild must find the menu to take this submenu off it.
    if (jmenu_addsubmenu(menu, submenu, w.command)) appendOnce(w.command->menus, menu);
}

void walkFolder(t_jmenu *menu, t_pathid path, const FolderWalk &w) {
    t_pathfolder *folder = path_openfolder(path);
    if (!folder) return;
    const t_fourcc kFolder = tessel::files::fourcc("fold");
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(folder, &type, name, 0)) {
        if (name[0] == '.') continue;
        bool isFolder = type == kFolder;
        bool asFile = !w.database && (!w.typeCount || listed(w, type));
        if (asFile && w.fileFilter && w.fileFilter(type, name, path)) asFile = false;
        if (asFile) {
            char text[MAX_PATH_CHARS + 4];
            std::snprintf(text, sizeof text, "%s", name);
            if (w.flags & JMENU_PATH_NOSUFFIX) fileformat_matchsuffix(text, w.types, w.typeCount, 0);
            if (w.flags & JMENU_PATH_ELLIPSIS) std::strncat(text, "...", sizeof text - std::strlen(text) - 1);
            long id = jmenu_addenum(menu, w.command, text);
            if (w.table && id) storeRecord(w.table, id, name, path, type);
        }
        if (isFolder && (w.flags & JMENU_PATH_SUBFOLDERS) && !(w.folderFilter && w.folderFilter(type, name, path)))
            subfolderMenu(menu, path, name, w);
    }
    path_closefolder(folder);
    if (w.database) tesseldb_enumfolder(path, w.databaseFilter, w.types, w.typeCount);
}

} // namespace

namespace tessel::app {

void folderEnumerationInitClasses() {
    auto &m = menuModel();
    m.watcherClass = pathWatcherNewClass();
    m.enumClass = class_new("jenum", nullptr, nullptr, int32_t(sizeof(t_jenum)), nullptr, 0);
    if (m.enumClass) class_register(gensym("nobox"), m.enumClass);
}

} // namespace tessel::app

namespace {

// Both walks: the command's items go first unless kept, then the folder.
void enumerateFolder(t_jmenu *menu, t_pathid path, long typeflags, FolderWalk walk) {
    if (!walk.command) return;
    jmenu_init();
    if (!(walk.flags & JMENU_PATH_KEEPITEMS)) jmenu_clearenums(menu, walk.command);
    if (!menu) return;
    t_fourcc types[kMostTypes] = {};
    int16_t count = 0;
    if (typeflags) typelist_make(types, typeflags, &count);
    walk.types = types;
    walk.typeCount = count;
    walkFolder(menu, path, walk);
}

} // namespace

void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, t_pathid path, long flags, t_jmenu_filterfn filter,
                          long typeflags, t_hashtab *table, const char *tag) {
    // One filter decides for files and for subfolders; it is told the
    // entry's type, so it can keep every folder.
    enumerateFolder(menu, path, typeflags,
                    FolderWalk{false, nullptr, command, flags, filter, filter, nullptr, 0, table, tag});
}

void jmenu_enumerate_path_database(t_jmenu *menu, t_jcommand *command, t_pathid path, long flags,
                                   t_tesseldb_filterproc filter, long typeflags, t_hashtab *table, const char *tag) {
    enumerateFolder(menu, path, typeflags,
                    FolderWalk{true, filter, command, flags, nullptr, nullptr, nullptr, 0, table, tag});
}

long jmenu_enumerate_getfile(t_hashtab *table, long id, t_fourcc *type, char *name, t_pathid *path, int64_t *extra) {
    t_object *o = nullptr;
    if (!table || hashtab_lookup(table, itemKey(id), &o) != 0 || !o) return -1;
    auto *e = reinterpret_cast<t_jenum *>(o);
    if (type) *type = e->type;
    if (name) std::snprintf(name, MAX_PATH_CHARS, "%s", e->name->s_name);
    if (path) *path = e->path;
    if (extra) *extra = e->extra;
    return 0;
}

// The table keeps no order, but ids grow as items are made: the record of
// the lowest id is the one listed first (an earlier folder's file before a
// later folder's file of the same name).
t_jenum *jenum_findbyname(t_hashtab *table, t_symbol *name) {
    if (!table || !name) return nullptr;
    int32_t kc = 0;
    t_symbol **kv = nullptr;
    if (hashtab_getkeys(table, &kc, &kv) != 0) return nullptr;
    t_jenum *found = nullptr;
    long foundId = 0;
    t_class *records = menuModel().enumClass;
    for (int32_t i = 0; i < kc; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(table, kv[i], &o) != 0 || !o || object_class(o) != records ||
            reinterpret_cast<t_jenum *>(o)->name != name)
            continue;
        long id = std::strtol(kv[i]->s_name, nullptr, 10);
        if (!found || id < foundId) {
            found = reinterpret_cast<t_jenum *>(o);
            foundId = id;
        }
    }
    sysmem_freeptr(kv);
    return found;
}
