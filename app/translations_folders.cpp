// The active translation's folders on the search path: its help, content,
// tours and extras folders take the place of the application's folders of
// the same names, its "docs" folder replaces the application's, and its
// "interfaces" folder supplies the interface files it holds.
#include <string>
#include <unordered_map>

#include "app/translations.h"
#include "files/fourcc.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/symbol.h"

namespace tessel::app {

namespace {

t_pathid interfacesFolder = 0;
// Interface file name -> the folder below the interfaces folder holding it.
std::unordered_map<t_symbol *, t_pathid> interfaceFiles;
t_pathid extrasFolder = 0;

t_pathid subfolder(t_pathid folder, const char *name) {
    t_pathid id = 0;
    return path_getsubfolder(folder, name, &id) == 0 ? id : 0;
}

template <class Fn> void forEachEntry(t_pathid folder, Fn fn) {
    t_pathfolder *f = path_openfolder(folder);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && path_foldernextfile(f, &type, name, 0)) fn(type == files::fourcc("fold"), name);
    if (f) path_closefolder(f);
}

// Every subfolder of P, at any depth, stands in for the search path's
// folder of its name.
void overrideWalk(Translation &t, t_pathid parent, int depth = 0) {
    if (depth > 32) return;
    forEachEntry(parent, [&](bool isFolder, const char *name) {
        t_pathid sub = isFolder ? subfolder(parent, name) : 0;
        if (!sub) return;
        t.overrides.push_back({sub, gensym(name), false});
        t_pathid existing = 0;
        if (nameinpath(name, &existing) == 0 && existing != sub) searchpath_remove(nullptr, existing, 1);
        path_addpath(sub, 1, 0);
        overrideWalk(t, sub, depth + 1);
    });
}

// A folder of the translation that replaces the search path's folder of
// that name (only that folder; what lies below it stays).
void replaceNamed(Translation &t, t_pathid folder, const char *name) {
    overrideWalk(t, folder);
    t_pathid existing = 0;
    if (nameinpath(name, &existing) == 0 && existing != folder) searchpath_remove(nullptr, existing, 0);
    path_build(path_searchlist(), folder, 1);
}

void collectInterfaceFiles(t_pathid folder, int depth = 0) {
    if (depth > 32) return;
    forEachEntry(folder, [&](bool isFolder, const char *name) {
        if (!isFolder)
            interfaceFiles.emplace(gensym(name), folder);
        else if (t_pathid sub = subfolder(folder, name))
            collectInterfaceFiles(sub, depth + 1);
    });
}

} // namespace

void translationForgetFolders() {
    interfacesFolder = 0;
    interfaceFiles.clear();
    extrasFolder = 0;
}

t_pathid translationExtrasFolder() { return extrasFolder; }

} // namespace tessel::app

using namespace tessel::app;

void translation_applyfolders(void) {
    Translation *t = activeTranslation();
    if (!t) return;
    if (t_pathid help = subfolder(t->folder, "help")) overrideWalk(*t, help);
    if (t_pathid docs = subfolder(t->folder, "docs")) {
        t_pathid own = 0;
        if (path_sysnameinpath("docs", &own) == 0 && own != docs) {
            searchpath_remove(nullptr, own, 1);
            t->replaceddocs = own;
        }
        path_build(path_searchlist(), docs, 1);
        t->docsfolder = docs;
    }
    if (t_pathid content = subfolder(t->folder, "content")) overrideWalk(*t, content);
    if (t_pathid tours = subfolder(t->folder, "tours")) replaceNamed(*t, tours, "tours");
    if (t_pathid extras = subfolder(t->folder, "extras")) {
        replaceNamed(*t, extras, "extras");
        extrasFolder = extras;
    }
    if (t_pathid interfaces = subfolder(t->folder, "interfaces")) {
        interfacesFolder = interfaces;
        interfaceFiles.clear();
        collectInterfaceFiles(interfaces);
    }
}

int16_t translation_getinterfacepath(const char *name, t_pathid *folder) {
    if (name && interfacesFolder && activeTranslation()) {
        auto it = interfaceFiles.find(gensym(name));
        if (it != interfaceFiles.end()) {
            if (folder) *folder = it->second;
            return 0;
        }
    }
    t_pathid own = 0;
    int16_t err = path_sysnameinpath("interfaces", &own);
    if (folder) *folder = err == 0 ? own : 0;
    return err;
}
