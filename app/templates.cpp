// Patcher templates: the template folders (rebuilt by every listing), the
// templates menu of the command model, the default template per class
// namespace, the empty template files the save-as-template window makes,
// and the application of a template's attributes to a patcher. Templates
// left in the old shared place move into the user's folder at a listing.
//
// The template folders are the user's "Templates", the shared one, then the
// "templates" folders of the application and the packages; each listing
// watches them, so a change lists them again.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/patcher_services.h"
#include "app/templates_internal.h"
#include "files/path_files_internal.h"
#include "files/patcher_model.h"
#include "kernel/main_thread.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/templates.h"
#include "tessel/app/translation.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/packages.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

namespace {

constexpr const char *kSuffix = ".tesselpat";
constexpr t_fourcc kFolderType = 0x666f6c64; // 'fold'

struct Templates {
    std::vector<t_pathid> folders;
    t_hashtab *menuTable = nullptr;
    t_jcommand *command = nullptr;
    std::unordered_map<t_symbol *, t_symbol *> defaults;
};

Templates &state() {
    static auto *t = new Templates; // kept for the run
    return *t;
}

std::string fileNameOf(t_symbol *name) {
    std::string s = name ? name->s_name : "";
    if (s.find(kSuffix) == std::string::npos) s += kSuffix;
    return s;
}

// A template name is a file name inside the template folders: one that
// holds a path separator or ".." would reach outside them.
bool templateNameIsSafe(t_symbol *name) {
    const std::string s = name ? name->s_name : "";
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
}

t_symbol *noneChoice() { return symbol_tr(gensym("<none>")); }

// The subfolder of a folder, made when missing; 0 when neither works.
t_pathid subfolder(t_pathid parent, const char *name, bool create) {
    if (!parent) return 0;
    t_pathid id = 0;
    if (path_getsubfolder(parent, name, &id) == 0 && id) return id;
    if (create && path_createfolder(parent, name, &id) == 0 && id) return id;
    return 0;
}

bool onlyHiddenFilesIn(t_pathid folder) {
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return true;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    bool only = true;
    while (only && path_foldernextfile(f, &type, name, 0)) {
        if (type == kFolderType) {
            t_pathid sub = 0;
            only = path_getsubfolder(folder, name, &sub) == 0 && onlyHiddenFilesIn(sub);
        } else {
            only = name[0] == '.';
        }
    }
    path_closefolder(f);
    return only;
}

// One entry of the old templates folder into the user's folder. Between
// two file systems a file is copied and then removed; an entry whose name
// the user's folder holds already is left alone.
bool moveTemplate(t_pathid from, const char *name, t_pathid to) {
    if (path_movefile(from, name, to, name) == 0) return true;
    if (path_fileexists(to, name) || path_copyfile(from, name, to, name) != 0) return false;
    return path_deletefile(name, from) == 0;
}

} // namespace

namespace tessel::app {

// Templates of the old shared place ("Packages/Tessel/templates" of the
// all-users product folder) move into the user's folder; the emptied
// folders go. Single moves that fail are not reported, but what could not
// move (a name the user's folder holds already, a file the system keeps)
// stays where it is with its folder: removing it would lose the template.
void templatesMoveOld(t_pathid common, t_pathid userFolder) {
    t_pathid packages = subfolder(common, "Packages", false);
    t_pathid product = subfolder(packages, "Tessel", false);
    t_pathid old = subfolder(product, "templates", false);
    if (!old) return;
    std::vector<std::string> entries;
    if (t_pathfolder *f = path_openfolder(old)) {
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0)) entries.emplace_back(name);
        path_closefolder(f);
    }
    bool allMoved = true;
    for (const std::string &name : entries)
        if (!moveTemplate(old, name.c_str(), userFolder)) allMoved = false;
    if (!allMoved) return;
    path_deleterecursive(product, "templates");
    if (onlyHiddenFilesIn(product)) path_deleterecursive(packages, "Tessel");
}

} // namespace tessel::app

namespace {

void rebuildFolderList() {
    auto &t = state();
    t.folders.clear();
    if (t_linklist *list = packages_createsubpathlist("templates", 1)) {
        long n = long(linklist_getsize(list));
        for (long i = 0; i < n; ++i)
            t.folders.push_back(t_pathid(reinterpret_cast<intptr_t>(linklist_getindex(list, i))));
        object_free(list);
    }
    if (t_pathid shared = subfolder(path_commontesselfolder(), "Templates", false))
        t.folders.insert(t.folders.begin(), shared);
    // The user's product folder may not exist; the templates folder in it
    // is made when it does.
    t_pathid user = path_usertesselfolder();
    if (user && path_isfolder(user, "", 0) != 0) {
        if (t_pathid mine = subfolder(user, "Templates", true)) {
            t.folders.insert(t.folders.begin(), mine);
            tessel::app::templatesMoveOld(path_commontesselfolder(), mine);
        }
    }
}

bool isPatcherType(t_fourcc type, const t_fourcc *types, int16_t count) {
    for (int16_t i = 0; i < count; ++i)
        if (types[i] == type) return true;
    return false;
}

// The patcher attribute a template key sets.
t_symbol *receivingAttribute(t_symbol *key) {
    static const std::pair<const char *, const char *> renamed[] = {{"bgcolor", "locked_bgcolor"},
                                                                     {"default_fontname", "fontname"},
                                                                     {"default_fontface", "fontface"},
                                                                     {"default_fontsize", "fontsize"}};
    for (const auto &[from, to] : renamed)
        if (key == gensym(from)) return gensym(to);
    return key;
}

t_atom_long attrMeta(t_object *attr, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_atom_long v = 0;
    if (object_attr_getvalueof(attr, gensym(name), &ac, &av) == 0 && ac > 0) v = atom_getlong(av);
    if (av) sysmem_freeptr(av);
    return v;
}

// Saved attributes take template values; the patcher's own attributes are
// saved by its writer, marked "selfsave". The style system has no
// attributes of its own yet, so no attribute counts as styled.
bool takesTemplateValue(t_object *patcher, t_symbol *attrname) {
    t_object *attr = object_attr_get(patcher, attrname);
    if (!attr) return false;
    return attrMeta(attr, "save") != 0 || attrMeta(attr, "selfsave") != 0;
}

void appendSymbols(t_dictionary *d, const char *key, t_linklist **list) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext(d, gensym(key), 1, &ac, &av) != 0) return;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (av[i].a_type != ATOMTYPE_SYM || !av[i].a_w.w_sym) continue;
        if (!*list) {
            *list = linklist_new();
            linklist_flags(*list, COLLFLAG_DATA);
        }
        linklist_append(*list, av[i].a_w.w_sym);
    }
    // The atoms are the dictionary's own: nothing to free.
}

} // namespace

namespace tessel::app {

void *tessel_listtemplates(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    auto &t = state();
    rebuildFolderList();
    if (t.folders.empty()) return nullptr;
    if (t.menuTable) object_free(t.menuTable);
    t.menuTable = hashtab_new(0);
    if (command) {
        for (size_t i = 0; i < t.folders.size(); ++i) {
            long flags = JMENU_PATH_SUBFOLDERS | JMENU_PATH_NOSUFFIX | (i ? JMENU_PATH_KEEPITEMS : 0);
            jmenu_enumerate_path(menu, command, t.folders[i], flags, nullptr, TYPELIST_DOCUMENTS, t.menuTable,
                                 "templates");
            if (!jmenu_command_watchespath(command, t.folders[i])) jmenu_command_watchpath(command, t.folders[i]);
        }
    }
    t.command = command;
    return nullptr;
}

const std::vector<t_pathid> &templateFolders() { return state().folders; }

t_hashtab *templateMenuTable() { return state().menuTable; }

} // namespace tessel::app

void templates_savepatcher(t_object *patcher, t_symbol *name, long makedefault) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name) return;
    // Without a patcher there is nothing to save: a template of the name
    // keeps its contents.
    if (!patcher) {
        object_error(nullptr, "%s: no patcher to save as a template", name->s_name);
        return;
    }
    if (!templateNameIsSafe(name)) {
        object_error(nullptr, "%s: a template name can't hold '/', '\\' or '..'", name->s_name);
        return;
    }
    auto &t = state();
    t_pathid folder = subfolder(path_usertesselfolder(), "Templates", true);
    if (!folder) {
        object_error(nullptr, "%s: can't create templates folder", name->s_name);
        return;
    }
    if (t.command && !jmenu_command_watchespath(t.command, folder)) jmenu_command_watchpath(t.command, folder);
    std::string file = fileNameOf(name);
    // The patcher is written under a temporary name and renamed over the
    // template, so a failed save leaves an older template of the name whole.
    t_dictionary *d = dictionary_new();
    if (!d) return;
    std::string staged = file + ".writing";
    bool saved = tessel::app::patcherAppendToDictionary(patcher, d) == KERNEL_ERR_NONE &&
                 tessel::files::writeDictionaryFile(d, staged.c_str(), folder) == KERNEL_ERR_NONE &&
                 tessel::files::replaceFile(staged.c_str(), folder, file.c_str()) == 0;
    object_free(d);
    if (!saved) {
        path_deletefile(staged.c_str(), folder);
        object_error(nullptr, "%s: can't save the template", name->s_name);
        return;
    }
    if (makedefault) {
        t_symbol *ns = object_attr_getsym(patcher, gensym("classnamespace"));
        templates_setdefault(name, ns ? ns : gensym("box"));
    }
}

void templates_applytopatcher(t_object *patcher, t_symbol *name) {
    if (!patcher || !name || !templateNameIsSafe(name)) return;
    std::string file = fileNameOf(name);
    t_pathid found = 0;
    for (t_pathid folder : state().folders)
        if (path_fileexists(folder, file.c_str())) {
            found = folder;
            break;
        }
    if (!found) return;
    t_dictionary *d = nullptr;
    if (tessel::files::readDictionaryFile(file.c_str(), found, &d) != 0 || !d) return;
    t_object *inner = nullptr;
    if (!dictionary_entryisdictionary(d, gensym("patcher")) ||
        dictionary_getdictionary(d, gensym("patcher"), &inner) != 0 || !inner) {
        object_free(d);
        return;
    }
    auto *pd = reinterpret_cast<t_dictionary *>(inner);
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(pd, &count, &keys) == 0) {
        for (t_atom_long i = 0; i < count; ++i) {
            t_symbol *attr = receivingAttribute(keys[i]);
            if (!takesTemplateValue(patcher, attr)) continue;
            dictionary_getattribute(pd, keys[i], attr, patcher);
            // Files write the grid flags as 2 (on) or 1 (off); the
            // patcher holds them as 1 or 0.
            if (attr == gensym("gridonopen") || attr == gensym("gridsnaponopen"))
                object_attr_setlong(patcher, attr, object_attr_getlong(patcher, attr) == 2 ? 1 : 0);
        }
        dictionary_freekeys(pd, count, keys);
    }
    const tessel::app::PatcherServices &patchers = tessel::app::patcherServices();
    if (t_linklist **additions = patchers.toolbarAdditions ? patchers.toolbarAdditions(patcher) : nullptr)
        appendSymbols(pd, "toolbaradditions", additions);
    if (t_linklist **exclusions = patchers.toolbarExclusions ? patchers.toolbarExclusions(patcher) : nullptr)
        appendSymbols(pd, "toolbarexclusions", exclusions);
    object_free(d);
}

t_object *templates_find(t_symbol *) { return nullptr; }

t_symbol *templates_getdefault(t_symbol *classnamespace) {
    auto &d = state().defaults;
    auto it = d.find(classnamespace);
    return it == d.end() || !it->second ? gensym("") : it->second;
}

void templates_setdefault(t_symbol *name, t_symbol *classnamespace) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!classnamespace) return;
    t_symbol *none = gensym("<none>");
    bool isNone = !name || name == none || name == noneChoice();
    state().defaults[classnamespace] = isNone ? gensym("") : name;
}

void templates_listnames(long *count, t_symbol ***names) {
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (!count || !names) return;
    t_fourcc types[16];
    int16_t typecount = 0;
    typelist_make(types, TYPELIST_DOCUMENTS, &typecount);
    std::vector<t_symbol *> found;
    for (t_pathid folder : state().folders) {
        t_pathfolder *f = path_openfolder(folder);
        if (!f) continue;
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0)) {
            if (name[0] == '.' || !isPatcherType(type, types, typecount)) continue;
            fileformat_matchsuffix(name, types, typecount, 0);
            found.push_back(gensym(name));
        }
        path_closefolder(f);
    }
    if (found.empty()) return;
    auto *out = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * (found.size() + 1)));
    if (!out) return;
    out[0] = noneChoice();
    std::copy(found.begin(), found.end(), out + 1);
    symbolarray_sort(t_atom_long(found.size()), out + 1);
    *count = long(found.size() + 1);
    *names = out;
}
