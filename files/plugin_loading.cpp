// Loading plug-ins: a shared object found in a folder, or extracted from an
// open container into the private container temporary folder, is loaded,
// remembered for shutdown and its entry point called inside a class-building
// context. A file that failed is skipped silently until the low-priority
// queue has next run, so one missing class is reported once per burst.
//
// Plug-ins are found by class name (classfile_load, installed as the class-
// file loader; the class-name table may give another file name) with the nine
// class-file types. A plug-in in a container is written into the private
// container temporary folder (0700, checked before use) under a temporary
// name and renamed into place, then loaded from there unless a same-named
// plug-in on the search path is not older. Modules are opened RTLD_NOW |
// RTLD_LOCAL. The properties and version sections are read without loading
// (platform/posix/module_sections.cpp); the versions of the maker's own plug-
// ins are compared field by field with 7.3.5.
#include <cerrno>
#include <cstring>
#include <string>

#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "files/locatefile_internal.h"
#include "files/lookup_scope.h"
#include "files/plugin_loading.h"
#include "files/project_lookup.h"
#include "kernel/main_thread.h"
#include "kernel/memory.h"
#include "platform/module.h"
#include "platform/private_folder.h"
#include "tessel/files/nametable.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

// The loaded modules, newest first. Main thread only.
struct t_loadedexternal {
    t_loadedexternal *next;
    tessel::platform::Module *module;
};
t_loadedexternal *loaded = nullptr;

t_hashtab *failedTable = nullptr;

constexpr t_fourcc kPlugin = fourcc("ts64");

using EntryPoint = void (*)(void *);

void emptyFailedTable() {
    if (failedTable) hashtab_clear(failedTable);
}

// The file's full path as a symbol, or null.
t_symbol *fullPathSymbol(t_pathid path, const char *filename) {
    char full[MAX_PATH_CHARS];
    if (!filename || path_topathname(path, filename, full) != 0) return nullptr;
    return gensym(full);
}

t_symbol *boxNamespace() { return gensym("box"); }

} // namespace

int externals_hasfailed(t_pathid path, const char *filename) {
    t_symbol *key = fullPathSymbol(path, filename);
    t_atom_long value = 0;
    return key && failedTable && hashtab_lookuplong(failedTable, key, &value) == KERNEL_ERR_NONE ? 1 : 0;
}

void externals_markfailed(t_pathid path, const char *filename) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *key = fullPathSymbol(path, filename);
    if (!key) return;
    if (!failedTable) {
        failedTable = hashtab_new(0);
        if (!failedTable) return;
    }
    hashtab_storelong(failedTable, key, 1);
    defer_low(nullptr, reinterpret_cast<method>(emptyFailedTable), nullptr, 0, nullptr);
}

void externals_remember(void *module) {
    auto *r = reinterpret_cast<t_loadedexternal *>(sysmem_newptr(sizeof(t_loadedexternal)));
    if (!r) {
        error("out of memory !");
        return;
    }
    if (tessel::kernel::allocationsWatched()) [[unlikely]]
        tessel::kernel::noteLastingBlock(r); // kept until the modules are unloaded at quit
    r->module = static_cast<tessel::platform::Module *>(module);
    r->next = loaded;
    loaded = r;
}

void unload_external_dlls(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    while (t_loadedexternal *r = loaded) {
        loaded = r->next;
        tessel::platform::unloadModule(r->module);
        sysmem_freeptr(r);
    }
}

int load_external_dll(const char *filename, t_pathid path, t_symbol *classname) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!filename) return -1;
    if (path > 0) return xpcoll_loaddll(filename, classname, int16_t(path));
    if (externals_hasfailed(path, filename)) return -1;
    t_symbol *full = fullPathSymbol(path, filename);
    if (!full) return -1;
    const char *shown = classname ? classname->s_name : filename;

    std::string why;
    errno = 0;
    tessel::platform::Module *module = tessel::platform::loadModule(full->s_name, &why);
    if (!module) {
        error("Error %d loading external %s", errno ? errno : ENOEXEC, shown);
        if (!why.empty()) cpost("%s\n", why.c_str());
        externals_markfailed(path, filename);
        return -1;
    }
    externals_remember(module);
    auto entry = reinterpret_cast<EntryPoint>(tessel::platform::findSymbol(module, "ext_main"));
    if (!entry) entry = reinterpret_cast<EntryPoint>(tessel::platform::findSymbol(module, "main"));
    if (!entry) {
        // The module stays loaded and listed, as every loaded module does.
        error("invalid external %s, undefined ext_main or main", shown);
        externals_markfailed(path, filename);
        return -1;
    }
    // The record an older declaration fills with the class's constructor;
    // setup copies it into the class, so it lives only for the load.
    t_messlist constructor{classname, nullptr, {}};
    class_build_begin(&constructor, classname, path, gensym(filename));
    entry(module);
    if (classname) class_build_addfilealias(filename, classname->s_name);
    class_build_end(nullptr);
    factoryexternal_checkversion(filename, path, shown, 1);
    return 0;
}

int xpcoll_loaddll(const char *filename, t_symbol *classname, int16_t vol) {
    if (!filename || vol < 0) return -1;
    t_xpcoll *x = xpcoll_findbyvol(vol);
    if (!x) return -1;
    t_xpcentry *e = xpcoll_finddll(x, lowercaseName(filename));
    if (!e) return -1;
    // The name becomes a file name in a shared folder: one component only.
    if (!isSingleNameComponent(filename)) {
        error("xpcoll: refusing to extract %s: not a plain file name", filename);
        return -1;
    }
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0) return -1;
    t_handle h = nullptr;
    t_max_err readErr = sysfile_readtohandle(f, &h);
    sysfile_close(f);
    if (readErr || !h) {
        sysmem_freehandle(h);
        return -1;
    }
    std::string folder;
    t_pathid folderId = 0;
    if (!globalTempFolder(&folder, &folderId)) {
        error("xpcoll: no temp folder available.");
        sysmem_freehandle(h);
        return -1;
    }
    // Written under a temporary name and renamed into place: a library that
    // is loaded already is never rewritten in place, and a file someone else
    // left there is replaced, never loaded.
    int err = tessel::platform::writeFileReplacing(folder, filename, *h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    if (err) {
        error("xpcoll: can't write %s to the temporary folder (error %d)", filename, err);
        return -1;
    }
    return xpcoll_loaddll_preferdisk(filename, folderId, classname) == 0 ? 0 : -1;
}

int xpcoll_loaddll_preferdisk(const char *filename, t_pathid path, t_symbol *classname) {
    if (!filename) return -1;
    const char *shown = classname ? classname->s_name : filename;
    if (factoryexternal_checkversion(filename, path, shown, 0) == -1) {
        char name[MAX_PATH_CHARS];
        std::strncpy(name, filename, MAX_PATH_CHARS - 1);
        name[MAX_PATH_CHARS - 1] = 0;
        path_nfcnormalize(name);
        t_pathid found = 0;
        t_fourcc type = 0;
        const t_fourcc types[] = {kPlugin};
        t_object *project = tessel::files::currentProject();
        int16_t r = project && !tessel::files::containerOnlyLookup()
                        ? tessel::files::projectLocateFile(project, name, &found, &type, types, 1,
                                                               LOCATEFILE_NOCONTAINERS)
                        : locatefile_pathlists(name, &found, &type, types, 1, LOCATEFILE_NOCONTAINERS);
        if (r == 0 && found <= 0 && factoryexternal_checkversion(name, found, shown, 0) != -1)
            return load_external_dll(name, found, classname);
    }
    return load_external_dll(filename, path, classname);
}

t_symbol *auxtable_checksym(t_symbol *name) {
    t_class *c = name ? class_getifloaded_casefree(boxNamespace(), name) : nullptr;
    return c ? class_nameget(c) : nullptr;
}

int force_install(void) {
    post_bug("force_install: no longer supported");
    return 0;
}

t_object *newobj_fromloadedclass(t_symbol *name, int16_t argc, t_atom *argv) {
    int16_t found = 0;
    return newobj_ifclassloaded(&found, name, argc, argv);
}

t_object *newobj_ifclassloaded(int16_t *found, t_symbol *name, int16_t argc, t_atom *argv) {
    if (found) *found = 0;
    t_class *c = name ? class_getifloaded_casefree(boxNamespace(), name) : nullptr;
    if (!c) return nullptr;
    if (found) *found = 1;
    return static_cast<t_object *>(object_new_typed(boxNamespace(), class_nameget(c), argc, argv));
}

namespace tessel::files {

const t_fourcc kClassFileTypes[kClassFileTypeCount] = {
    fourcc("ts64"), fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
    fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak"),
};

int16_t locateClassFile(char *name, t_pathid *path, t_fourcc *type) {
    path_nfcnormalize(name);
    if (xpcoll_locatefile(name, path, type, kClassFileTypes, kClassFileTypeCount) == 0) return 0;
    if (t_object *project = tessel::files::currentProject())
        return tessel::files::projectLocateFile(project, name, path, type, kClassFileTypes,
                                                    kClassFileTypeCount, 0);
    return locatefile_pathlists(name, path, type, kClassFileTypes, kClassFileTypeCount, 0);
}

t_max_err classfile_load(t_symbol *classname) {
    if (!classname) return -1;
    char name[MAX_PATH_CHARS];
    nametab_filename(name, classname);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locateClassFile(name, &path, &type) != 0 || type != kPlugin) return -1;
    return load_external_dll(name, path, classname) == 0 ? 0 : -1;
}

bool boxClassAvailable(const char *classname) {
    if (!classname) return false;
    t_symbol *box = gensym("box"), *cls = gensym(classname);
    return class_findbyname(box, cls) || (classfile_load(cls) == 0 && class_findbyname(box, cls));
}

} // namespace tessel::files
