// The objects of the package scan: the "packages" object, which answers
// "getsubpaths" for callers that speak messages, and the package watcher,
// one file watcher per root folder whose change rescans the packages and
// tells the package-manager interface. The watcher is stopped while the
// installer changes package folders, so that its own changes rescan once.
#include <cstring>
#include <mutex>
#include <string>

#include "files/application_services.h"
#include "files/packages_internal.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::files {

namespace {

struct PackagesObject {
    // The object header has to stay the first member: the code casts between this struct and
    // t_object.
    t_object ob;
};

struct PackageWatcher {
    t_object ob;
    // An entry is null when its root ID is 0, so each loop over the three tests it first.
    t_object *watchers[3]; // one per root, in root order
    // 1 from a successful start until packagesStopWatcher; a failed start leaves 0.
    char active[3];
};

t_class *packagesClass = nullptr;
t_class *watcherClass = nullptr;
t_object *theObject = nullptr;
PackageWatcher *watcher = nullptr;
// Root IDs as of the last packagesMakeObjects, by the same index as the watchers. startRoot reads
// them, so a root has to be stored here before it is started.
t_pathid watchedRoots[3] = {};

t_max_err getsubpaths(PackagesObject *, t_symbol *, int64_t argc, t_atom *argv, t_atom *rv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM) return -1;
    // A missing or non-integer second argument means flags 0. The value is cut to 16 bits, so
    // 65537 arrives as 1.
    int16_t flags = argc > 1 && argv[1].a_type == ATOMTYPE_LONG ? int16_t(argv[1].a_w.w_long) : 0;
    t_linklist *list = packages_createsubpathlist(argv[0].a_w.w_sym->s_name, flags);
    t_atomarray *paths = atomarray_new(0, nullptr);
    if (!paths) {
        if (list) object_free(list);
        return -1;
    }
    // A null list skips the loop, and the caller gets an empty array with a success result.
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i) {
        char text[MAX_PATH_CHARS] = "";
        // The list holds folder IDs in its pointer slots, not pointers to anything; going through
        // intptr_t keeps the sign of a negative ID.
        auto id = t_pathid(intptr_t(linklist_getindex(list, i)));
        // A folder that can't be turned into a path still adds an empty symbol, so the array keeps
        // the length and order of the list.
        if (path_toabsolutesystempath(id, "", text) != 0) text[0] = 0;
        t_atom a;
        atom_setsym(&a, gensym(text));
        atomarray_appendatom(paths, &a);
    }
    if (list) object_free(list);
    atom_setobj(rv, reinterpret_cast<t_object *>(paths));
    return 0;
}

void *filechanged(PackageWatcher *, char *, t_atom_long) {
    // The scan comes first, so that the menu and the interface told afterwards see the new package
    // dictionary.
    packages_scan();
    packagesRefreshExtras();
    packagesNotifyChanged();
    return nullptr;
}

void startRoot(PackageWatcher *x, int i) {
    // A positive ID stands for an open container, not a folder on disk, so it is never started.
    if (!x->watchers[i] || watchedRoots[i] > 0) return;
    x->active[i] = filewatcher_start(x->watchers[i]) == 0 ? 1 : 0;
}

// Runs when object_free takes the package watcher, which owns its file watchers. Each is stopped
// before it is freed, whatever its active flag says.
void watcherFree(PackageWatcher *x) {
    for (int i = 0; i < 3; ++i) {
        if (!x->watchers[i]) continue;
        filewatcher_stop(x->watchers[i]);
        object_free(x->watchers[i]);
        x->watchers[i] = nullptr;
    }
}

void makeClasses() {
    packagesClass = class_new("packages", nullptr, nullptr, int32_t(sizeof(PackagesObject)), nullptr, 0, 0);
    if (packagesClass) {
        class_addmethod(packagesClass, reinterpret_cast<method>(getsubpaths), "getsubpaths", ATOMTYPE_GIMMEBACK, 0);
        // On failure the pointer goes back to null, which packagesMakeObjects takes as "make no
        // object".
        if (class_register(gensym("nobox"), packagesClass) != KERNEL_ERR_NONE) packagesClass = nullptr;
    }
    watcherClass = class_new("packagewatcher", nullptr, reinterpret_cast<method>(watcherFree),
                             int32_t(sizeof(PackageWatcher)), nullptr, 0, 0);
    if (watcherClass) {
        class_addmethod(watcherClass, reinterpret_cast<method>(filechanged), "filechanged", ATOMTYPE_CANT, 0);
        if (class_register(gensym("nobox"), watcherClass) != KERNEL_ERR_NONE) watcherClass = nullptr;
    }
}

void *freeAtQuit(void *) {
    if (watcher) object_free(watcher);
    // With the pointer null, later stop, restart and query calls do nothing or answer null or
    // false.
    watcher = nullptr;
    return nullptr;
}

} // namespace

void packagesMakeObjects() {
    static std::once_flag once;
    std::call_once(once, [] {
        makeClasses();
        quittask_install(reinterpret_cast<method>(freeAtQuit), nullptr);
        // Package archives open as documents by their suffix.
        fileformat_registertype(gensym(".tesselpack"), gensym("tPak"), 0, gensym("Tessel package"), gensym("package"));
    });
    // Made once and kept: a later call with new roots replaces only the watcher.
    if (!theObject && packagesClass) theObject = static_cast<t_object *>(object_alloc(packagesClass));
    // The roots may change (tests, the first install): watch the current ones.
    if (watcher) object_free(watcher);
    watcher = watcherClass ? static_cast<PackageWatcher *>(object_alloc(watcherClass)) : nullptr;
    if (!watcher) return;
    for (int i = 0; i < 3; ++i) {
        watchedRoots[i] = packagesRootAt(i);
        watcher->watchers[i] = watchedRoots[i] ? filewatcher_new(&watcher->ob, watchedRoots[i], "") : nullptr;
        startRoot(watcher, i);
    }
}

void packagesStopWatcher() {
    if (!watcher) return;
    for (int i = 0; i < 3; ++i)
        if (watcher->watchers[i] && watcher->active[i]) {
            filewatcher_stop(watcher->watchers[i]);
            watcher->active[i] = 0;
        }
}

void packagesRestartWatcher() {
    if (!watcher) return;
    // Uses the roots already recorded; changed roots need packagesMakeObjects.
    for (int i = 0; i < 3; ++i) startRoot(watcher, i);
}

void packagesNotifyChanged() {
    auto *manager = static_cast<t_object *>(gensym("##quillwort_pman##")->s_thing);
    if (manager) object_method(manager, gensym("package_changed"));
}

t_object *packagesObject() { return theObject; }
t_object *packagesWatcherObject() { return watcher ? &watcher->ob : nullptr; }
// The range test precedes the array access, so -1 or 3 answers false.
bool packagesRootWatched(int i) { return watcher && i >= 0 && i < 3 && watcher->active[i]; }

void packagesRefreshExtras() { refreshExtrasMenu(); }

} // namespace tessel::files
