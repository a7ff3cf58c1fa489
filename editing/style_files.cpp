// Style files: one style dictionary per ".tesselstyle" file, read once at
// start-up from the application's "styles" folder (the factory styles, and
// in subfolders named "vestibule" the styles found by name only), the
// user's and the packages' style folders and the preferences' one (the
// library), and written when a style is saved to the library. Styles of an
// older shared location are copied into the user's folder.
#include "editing/style_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/fourcc.h"
#include "kernel/main_thread.h"
#include "patcher/style.h"
#include "tessel/app/preferences.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

using namespace tessel::patcher;

namespace {

constexpr const char *kStyleSuffix = ".tesselstyle";
constexpr const char *kVestibule = "vestibule";
// A folder tree deeper than this is a loop of links, not style folders.
constexpr int kDeepestFolder = 32;

bool isFolder(t_fourcc type) { return type == tessel::kernel::fourcc("fold"); }

struct FolderEntry {
    std::string name;
    t_fourcc type;
};

// A folder's entries in the byte order of their names.
std::vector<FolderEntry> sortedEntries(t_pathid folder) {
    std::vector<FolderEntry> out;
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return out;
    t_fourcc type = 0;
    std::vector<char> name(MAX_PATH_CHARS);
    while (path_foldernextfile(f, &type, name.data(), 0)) out.push_back(FolderEntry{name.data(), type});
    path_closefolder(f);
    std::sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return out;
}

void readFolder(t_pathid folder, bool factory, bool vestibule, int depth) {
    if (depth > kDeepestFolder) return;
    for (const FolderEntry &e : sortedEntries(folder)) {
        if (isFolder(e.type)) {
            t_pathid sub = 0;
            if (path_getsubfolder(folder, e.name.c_str(), &sub) == 0 && sub)
                readFolder(sub, factory, e.name == kVestibule, depth + 1);
            continue;
        }
        if (e.name.find(kStyleSuffix) == std::string::npos) continue;
        t_dictionary *d = nullptr;
        if (dictionary_read(e.name.c_str(), folder, &d) != KERNEL_ERR_NONE || !d) continue;
        if (t_style *s = style_fromdictionary(d)) {
            t_hashtab *table = !factory ? style_librarytable() : vestibule ? style_vestibuletable() : style_factorytable();
            style_storeinglobal(table, s->name, s);
        }
        object_free(d);
    }
}

} // namespace

bool style_isfilename(t_symbol *name) {
    if (!name || !*name->s_name) return false;
    const char *s = name->s_name;
    return !std::strchr(s, '/') && !std::strchr(s, '\\') && !std::strstr(s, "..");
}

void style_readfolder(t_pathid folder, long factory, long vestibule) {
    if (folder) readFolder(folder, factory != 0, vestibule != 0, 0);
}

t_pathid style_prefsstylesfolder() {
    t_pathid prefs = 0, styles = 0;
    if (preferences_path(nullptr, 1, &prefs) != KERNEL_ERR_NONE || !prefs) return 0;
    if (preferences_subpath("styles", prefs, 1, &styles) != KERNEL_ERR_NONE) return 0;
    return styles;
}

t_pathid style_userstylesfolder() {
    t_pathid folder = 0;
    if (t_pathid product = path_usertesselfolder())
        if (path_getsubfolder(product, "Styles", &folder) != 0 || !folder)
            if (path_createfolder(product, "Styles", &folder) != 0) folder = 0;
    if (!folder) folder = style_prefsstylesfolder();
    if (folder) style_migrateoldstyles(folder);
    return folder;
}

void style_copyoldstyles(t_pathid old, t_pathid destination) {
    if (!old || !destination) return;
    // The shared folder is every user's: its styles are copied, never moved
    // out of it, and a style the user already has is left as it is.
    for (const FolderEntry &e : sortedEntries(old)) {
        if (isFolder(e.type) || path_fileexists(destination, e.name.c_str())) continue;
        path_copyfile(old, e.name.c_str(), destination, e.name.c_str());
    }
}

void style_migrateoldstyles(t_pathid destination) {
    t_pathid common = path_commontesselfolder(), packages = 0, product = 0, old = 0;
    if (!destination || !common || path_getsubfolder(common, "Packages", &packages) != 0 ||
        path_getsubfolder(packages, "Tessel", &product) != 0 || path_getsubfolder(product, "styles", &old) != 0)
        return;
    style_copyoldstyles(old, destination);
}

void style_savelibraryfiles() {
    TESSEL_ASSERT_MAIN_THREAD();
    t_pathid folder = style_userstylesfolder();
    if (!folder) return;
    for (t_symbol *name : style_sortedkeys(style_librarytable())) {
        t_style *s = style_findbyname(nullptr, name);
        if (!s || !s->dirty) continue;
        // The name becomes a file name: one that could reach outside the
        // folder is never written.
        if (!style_isfilename(s->name)) {
            error("style %s: not a name a style file can have", s->name->s_name);
            continue;
        }
        t_dictionary *d = dictionary_new();
        if (!d) continue;
        style_appendtodictionary(s, d);
        const std::string file = std::string(s->name->s_name) + kStyleSuffix;
        if (dictionary_write(d, file.c_str(), folder) == KERNEL_ERR_NONE) s->dirty = 0;
        object_free(d);
    }
}

void style_loadfiles() {
    TESSEL_ASSERT_MAIN_THREAD();
    t_pathid application = 0;
    if (path_sysnameinpath("styles", &application) == 0 && application) style_readfolder(application, 1, 0);
    std::vector<t_pathid> library;
    if (t_pathid user = style_userstylesfolder()) library.push_back(user);
    if (t_linklist *list = packages_createsubpathlist("styles", 0)) {
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            library.push_back(t_pathid(intptr_t(linklist_getindex(list, i))));
        object_free(list);
    }
    for (t_pathid folder : library) style_readfolder(folder, 0, 0);
    style_readfolder(style_prefsstylesfolder(), 0, 0);
}
