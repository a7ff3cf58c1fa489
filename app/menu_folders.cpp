// Menus filled from folders: the files of a folder (and, when asked, its
// subfolders as submenus) become items of an enumerating command, each with
// a record of the file kept under the item's id; folder watchers rebuild a
// command's items when a listed folder changes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/menu_registry.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::app;

namespace {

constexpr t_fourcc kFolderType = 0x666f6c64; // 'fold'

// The object header must stay the first member: the watcher is allocated as a plain object and
// handed to the file watcher as one, and the code casts between the two. `command` can be held as
// a bare pointer because commands live for the run.
struct PathWatcher {
    t_object ob;
    t_jcommand *command;
    t_pathid path;
    int32_t value;
    t_object *watcher;
};

void *noNew() { return nullptr; }
void noFree(t_object *) {}

// A change in a watched folder lists the command's folders again.
void *watcherChanged(PathWatcher *x, t_symbol *, t_pathid) {
    // The command is looked up again by its message, because a later command of the same name may
    // have taken its place in the registry. The null menu asks for a rebuild in every menu the
    // command enumerates into.
    t_jcommand *c = x->command ? jcommand_lookup(x->command->message) : nullptr;
    if (c && c->enummsg && *c->enummsg->s_name) jmenu_command_invalidate(c->message, nullptr, nullptr);
    return nullptr;
}

// The static's initializer builds and registers the class once, on the first call. Its constructor
// gives null because records are made with object_alloc and filled in by walkFolder.
t_class *enumClass() {
    static t_class *c = [] {
        t_class *k = class_new("jenum", reinterpret_cast<method>(noNew), reinterpret_cast<method>(noFree),
                               int32_t(sizeof(t_jenum)), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_class *watcherClass() {
    static t_class *c = [] {
        // Not entered in a namespace: only this layer makes watchers.
        t_class *k = class_new("jmenu_pathwatcher", reinterpret_cast<method>(noNew), reinterpret_cast<method>(noFree),
                               int32_t(sizeof(PathWatcher)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(watcherChanged), "filechanged", ATOMTYPE_CANT, 0);
        return k;
    }();
    return c;
}

t_symbol *idKey(long id) { return gensym(std::to_string(id).c_str()); }

// One Walk is passed unchanged through every level of the recursion, so a subfolder is listed
// under the same flags, filter, types and table as its parent. `typed` is kept apart from
// `typecount`: with `typed` set and a count of 0, typeListed refuses every entry, while with
// `typed` clear no entry is tested by type.
struct Walk {
    t_jcommand *command;
    long flags;
    t_jmenu_pathfilter filter;
    t_fourcc types[16];
    int16_t typecount;
    bool typed;
    t_hashtab *table;
    std::string tag;
};

bool typeListed(const Walk &w, t_fourcc type) {
    for (int16_t i = 0; i < w.typecount; ++i)
        if (w.types[i] == type) return true;
    return false;
}

// The submenu of a subfolder; a menu of the same name left by an earlier
// listing is emptied and used again, so no item can point at a freed one.
t_jmenu *folderSubmenu(const Walk &w, const char *folder, t_pathid parent) {
    // The parent's path id keeps subfolders of equal name apart: "Drums" in path 12 with the tag
    // "kit" gives "enumeratepath_Drums_kit_12", while the one in path 15 ends in "_15".
    std::string name = std::string("enumeratepath_") + folder + "_" + w.tag + "_" + std::to_string(int(parent));
    t_jmenu *sub = jmenu_lookup(gensym(name.c_str()));
    if (sub) {
        jmenu_removecommand(sub, w.command);
    } else {
        sub = jmenu_new(gensym(name.c_str()), gensym(folder), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                        nullptr);
    }
    if (sub) sub->flags |= JMENU_ENUMERATED | JMENU_FOLDER;
    return sub;
}

// A folder that can't be opened adds no items. An entry becomes an item only if its name doesn't
// start with a dot, its type is listed (when types are asked for) and the filter, if there is one,
// answers false; a true answer also stops the descent into a subfolder.
void walkFolder(const Walk &w, t_jmenu *menu, t_pathid path) {
    t_pathfolder *folder = path_openfolder(path);
    if (!folder) return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(folder, &type, name, 0)) {
        if (name[0] == '.') continue;
        bool isFolder = type == kFolderType;
        if (isFolder && (w.flags & JMENU_ENUM_DESCEND) && !(w.filter && w.filter(type, name, path))) {
            t_pathid subpath = 0;
            if (t_jmenu *sub = folderSubmenu(w, name, path); sub && path_getsubfolder(path, name, &subpath) == 0) {
                walkFolder(w, sub, subpath);
                jmenu_addsubmenu(menu, sub, w.command);
            }
        }
        if (w.typed && !typeListed(w, type)) continue;
        if (w.filter && w.filter(type, name, path)) continue;
        std::string text = name;
        if (w.flags & JMENU_ENUM_DROPSUFFIX) {
            char stripped[MAX_PATH_CHARS];
            // The suffix is taken off a copy, since `name` must stay whole: the record below keeps
            // the real file name while the item shows the shortened one.
            std::snprintf(stripped, sizeof stripped, "%s", name);
            fileformat_matchsuffix(stripped, w.typed ? w.types : nullptr, w.typed ? w.typecount : 0, 0);
            text = stripped;
        }
        if (w.flags & JMENU_ENUM_ELLIPSIS) text += "...";
        long id = jmenu_addenum(menu, w.command, text.c_str());
        if (!w.table || !id) continue;
        auto *record = static_cast<t_jenum *>(object_alloc(enumClass()));
        if (!record) continue;
        record->name = gensym(name);
        record->path = path;
        record->type = type;
        record->extra = 0;
        // The key is the id in decimal, so the item with id 4353 has its record under "4353", the
        // same symbol jmenu_enumerate_getfile builds to find it.
        hashtab_store(w.table, idKey(id), &record->ob);
    }
    path_closefolder(folder);
}

} // namespace

void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, t_pathid path, long flags, t_jmenu_pathfilter filter,
                          long typeflags, t_hashtab *table, const char *tag) {
    if (!command) return;
    // Clearing comes before the menu test, so a call with a null menu removes the command's items
    // from every menu showing them and lists nothing. JMENU_ENUM_KEEPITEMS lets several folders
    // add up in one menu.
    if (!(flags & JMENU_ENUM_KEEPITEMS)) jmenu_clearenums(menu, command);
    if (!menu) return;
    Walk w{command, flags, filter, {}, 0, typeflags != 0, table, tag ? tag : ""};
    if (w.typed) typelist_make(w.types, typeflags, &w.typecount);
    walkFolder(w, menu, path);
}

// Returns 0 when found and -1 otherwise, leaving the outputs untouched on failure. Each output may
// be null; `name` needs room for MAX_PATH_CHARS. The table may hold only t_jenum records, because
// the object found is cast without a check.
long jmenu_enumerate_getfile(t_hashtab *table, long id, t_fourcc *type, char *name, t_pathid *path, int64_t *extra) {
    t_object *o = nullptr;
    if (!table || hashtab_lookup(table, idKey(id), &o) != KERNEL_ERR_NONE || !o) return -1;
    auto *record = reinterpret_cast<t_jenum *>(o);
    if (type) *type = record->type;
    if (name) std::snprintf(name, MAX_PATH_CHARS, "%s", record->name->s_name);
    if (path) *path = record->path;
    if (extra) *extra = record->extra;
    return 0;
}

t_jenum *jenum_findbyname(t_hashtab *table, t_symbol *name) {
    if (!table || !name) return nullptr;
    int32_t count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(table, &count, &keys) != KERNEL_ERR_NONE || !keys) return nullptr;
    t_jenum *found = nullptr;
    long foundId = 0;
    for (int32_t i = 0; i < count; ++i) {
        t_object *o = nullptr;
        if (hashtab_lookup(table, keys[i], &o) != KERNEL_ERR_NONE || !o) continue;
        auto *record = reinterpret_cast<t_jenum *>(o);
        long id = std::strtol(keys[i]->s_name, nullptr, 10);
        // The same file name can occur in several folders, so the lowest id wins whatever order
        // the keys come in: with "a.txt" under "4360" and "4355", the record of 4355 is returned.
        if (record->name == name && (!found || id < foundId)) {
            found = record;
            foundId = id;
        }
    }
    sysmem_freeptr(keys);
    return found;
}

t_hashtab *jenum_table_new(void) {
    enumClass();
    return hashtab_new(0);
}

long jmenu_command_watchespath(t_jcommand *command, t_pathid path) {
    if (!command || !command->pathwatchers) return 0;
    long n = linklist_getsize(command->pathwatchers);
    for (long i = 0; i < n; ++i)
        if (auto *w = static_cast<PathWatcher *>(linklist_getindex(command->pathwatchers, i)); w && w->path == path)
            return 1;
    return 0;
}

// Adds a watcher on each call without looking for an earlier one on the same path;
// jmenu_command_watchespath answers that question beforehand.
void jmenu_command_watchpath(t_jcommand *command, t_pathid path) {
    if (!command) return;
    auto *x = static_cast<PathWatcher *>(object_alloc(watcherClass()));
    if (!x) return;
    x->command = command;
    x->path = path;
    x->watcher = filewatcher_new(&x->ob, path, "");
    if (x->watcher) filewatcher_start(x->watcher);
    if (!command->pathwatchers) {
        command->pathwatchers = linklist_new();
        linklist_flags(command->pathwatchers, COLLFLAG_REF); // kept for the run
    }
    linklist_append(command->pathwatchers, x);
}

void jmenu_refreshenums(t_jmenu *menu, t_object *context) {
    if (!menu || !menu->items) return;
    t_jcommand *done[64];
    int count = 0;
    long n = linklist_getsize(menu->items);
    for (long i = 0; i < n; ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(menu->items, i));
        t_jcommand *c = item ? item->command : nullptr;
        if (!c || !c->enummsg || !*c->enummsg->s_name) continue;
        bool seen = false;
        for (int k = 0; k < count; ++k) seen |= done[k] == c;
        // Commands are gathered first and rebuilt afterwards, because a rebuild removes and
        // appends items in the very list being walked. A command with 20 items here is rebuilt
        // once, not 20 times.
        if (!seen && count < 64) done[count++] = c;
    }
    for (int k = 0; k < count; ++k) jmenu_command_invalidate(done[k]->message, menu, context);
}
