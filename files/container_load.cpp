// The copy-out and load passes over a container's entries. Each pass walks
// the entries once in directory order (hidden ones included); a failing
// entry never stops a pass. Names of entries become file names only when
// they are one name component.
#include "files/container_entries.h"
#include "files/container_load.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "files/container_types.h"
#include "files/container_volumes.h"
#include "files/locatefile_internal.h"
#include "files/object_byname_internal.h"
#include "files/plugin_loading.h"
#include "object/class_record.h"
#include "tessel/files/container.h"
#include "tessel/files/path.h"
#include "platform/private_folder.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

// The entries as they stand now: the passes call out for each one (loading
// may open further entries of the same container), so no lock is held.
std::vector<t_xpcentry *> snapshot(t_xpcoll *x) {
    std::vector<t_xpcentry *> all;
    try {
        forEachEntry(x, [&](t_xpcentry *e) {
            all.push_back(e);
            return false;
        });
    } catch (...) {
        all.clear();
    }
    return all;
}

t_handle readEntry(t_xpcoll *x, t_xpcentry *e) { return readEntryBytes(x, e); }

const char *collName(const t_xpcoll *x) { return x->name ? x->name->s_name : ""; }

// A name from a container that is to become a file name: refused with a
// message unless it is one name component.
bool acceptedFileName(const t_xpcoll *x, const char *name) {
    if (isSingleNameComponent(name)) return true;
    error("%s: entry %s is not a plain file name, not written", collName(x), name ? name : "");
    return false;
}

void copyOutPasses(t_xpcoll *x) {
    std::vector<t_xpcentry *> entries = snapshot(x);
    for (t_xpcentry *e : entries)
        if (e->type == fourcc("aPcs")) xpcoll_copylibrary(x, e);
    for (t_xpcentry *e : entries) {
        t_symbol *kind = entryKind(e->storedname->s_name, e->type);
        if (kind && kind == gensym("java")) xpcoll_copytotemp(x, e);
    }
    for (t_xpcentry *e : entries)
        if (e->flags & XPCENTRY_FLAG_COPYTOTEMP) xpcoll_copytotemp(x, e);
}

bool isRunOptions(const t_xpcentry *e) {
    return e->type == fourcc("TEXT") && std::strncmp(e->name->s_name, "init*", 5) == 0;
}

bool opensAtLoad(const t_xpcentry *e) {
    return (e->flags & XPCENTRY_FLAG_OPEN) &&
           (e->type == fourcc("TEXT") || e->type == fourcc("tsxb") || e->type == fourcc("JSON"));
}

// The path layer reaches files of container volumes through these.
int16_t volumeOpenFile(const char *name, t_pathid vol, t_sysfile **f, int16_t perm) {
    return xpcoll_openfile(name, vol, f, perm);
}

int16_t volumeEntryInfo(const char *name, t_pathid vol, t_fileinfo *info, const t_fourcc *types, int16_t count) {
    t_fourcc type = 0;
    if (xpcoll_entryinfo(name, vol, const_cast<t_fourcc *>(types), count, &type) != 0) return -1;
    if (info) *info = t_fileinfo{type, 0, 0, 0};
    return 0;
}

int16_t volumeContainerFile(t_pathid vol, t_pathid *folder, char *name) {
    t_xpcoll *x = xpcoll_findbyvol(vol);
    if (!x) return -1;
    if (folder) *folder = x->path;
    if (name) {
        std::strncpy(name, collName(x), MAX_PATH_CHARS - 1);
        name[MAX_PATH_CHARS - 1] = 0;
    }
    return 0;
}

void installVolumeFunctions() {
    ContainerVolumes functions{volumeOpenFile, volumeEntryInfo, volumeContainerFile};
    installContainerVolumes(&functions);
}

} // namespace

namespace tessel::files {

ContainerLoadServices &containerLoadServices() {
    static ContainerLoadServices services;
    return services;
}

void containerStartup() {
    resetVolumes();
    installVolumeFunctions();
    containerClass();
    xpcoll_tempfolder_init();
    xpcoll_tempfolder_clear();
    xpcoll_tempfolder_create();
    publishLookupSymbols();
    tessel::object::setClassFileLoader(classfile_load);
    installObjectByNameReceiver();
}

void containerShutdown() {
    // Their folders go first: the global folder is removed only when empty.
    deleteOpenContainerTempFolders();
    xpcoll_tempfolder_clear();
}

} // namespace tessel::files

void xpcoll_copyouts(t_xpcoll *x) {
    if (!x) return;
    ++x->refcount;
    copyOutPasses(x);
    --x->refcount;
}

t_max_err xpcoll_load(t_xpcoll *x, int16_t argc, t_atom *argv) {
    if (!x) return 0;
    // Raised and lowered directly: the passes never free the container.
    ++x->refcount;
    copyOutPasses(x);
    sysmem_freeptr(x->argv);
    x->argv = nullptr;
    x->argc = 0;
    if (argc > 0 && argv) {
        x->argv = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(argc)));
        if (x->argv) {
            std::memcpy(x->argv, argv, sizeof(t_atom) * size_t(argc));
            x->argc = argc;
        }
    }
    x->loading = 1;
    std::vector<t_xpcentry *> entries = snapshot(x);
    for (t_xpcentry *e : entries)
        if (isRunOptions(e)) xpcoll_loadentry(x, e);
    for (t_xpcentry *e : entries)
        if (opensAtLoad(e)) xpcoll_loadentry(x, e);
    --x->refcount;
    x->loading = 0;
    return 0;
}

void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientfn callback) {
    if (!x) return;
    x->client = client;
    x->callback = callback;
}

void xpcoll_loadentry(t_xpcoll *x, t_xpcentry *e) {
    if (!x || !e) return;
    ContainerLoadServices &s = containerLoadServices();
    t_object *loaded = s.loadFile ? s.loadFile(e->storedname->s_name, x->vol, e->type) : nullptr;
    if (x->client && x->callback) {
        x->callback(x->client, x, loaded);
    } else if (loaded && x->loading) {
        bool stayOpen = s.topLevelPatchersStayOpen && s.topLevelPatchersStayOpen();
        object_method(loaded, gensym("frontcoll"), x, reinterpret_cast<void *>(intptr_t(stayOpen ? 1 : 0)));
    }
}

void xpcoll_copylibrary(t_xpcoll *x, t_xpcentry *e) {
    if (!x || !e) return;
    std::string folder;
    if (!globalTempFolder(&folder, nullptr)) {
        error("xpcoll: no temp folder available.");
        return;
    }
    t_handle bytes = readEntry(x, e);
    if (!bytes) {
        error("%s: can't read library %s", collName(x), e->storedname->s_name);
        return;
    }
    if (acceptedFileName(x, e->name->s_name)) {
        if (int err = tessel::platform::writeFileReplacing(folder, e->name->s_name, *bytes, sysmem_handlesize(bytes)))
            error("%s: error %d writing library %s", collName(x), err, e->storedname->s_name);
    }
    sysmem_freehandle(bytes);
}

int16_t xpcoll_copytotemp(t_xpcoll *x, t_xpcentry *e) {
    if (!x || !e) return -1;
    std::string folder = containerTempFolderPath(x);
    if (!x->tempfolder || folder.empty()) {
        cpost("error getting temporary path for '%s'\n", x->name ? x->name->s_name : "unknown");
        return -1;
    }
    const char *name = e->storedname->s_name;
    if (!acceptedFileName(x, name)) return -1;
    t_handle bytes = readEntry(x, e);
    if (!bytes) return -1;
    int err = tessel::platform::writeFileReplacing(folder, name, *bytes, sysmem_handlesize(bytes));
    sysmem_freehandle(bytes);
    if (err) {
        cpost("error creating file '%s' in temporary folder '%s'\n", name, folder.c_str());
        return -1;
    }
    return 0;
}
