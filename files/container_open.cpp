// Opening containers: a container file by name, a file already open (a
// container inside another file, or any file as a container of one entry),
// and containers in memory made from a block of named data.
#include "files/container_load.h"
#include "files/container_record.h"
#include "files/container_types.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

bool hasDirectory(t_fourcc type) { return type == fourcc("ts@c") || type == fourcc("tsxc") || type == fourcc("tsfr"); }

// One entry over the whole file, loaded when the container is loaded.
bool addWholeFile(t_xpcoll *x, const char *name, t_fourcc type) {
    uint64_t size = 0;
    if (sysfile_geteof(x->file, &size) != 0 || size > UINT32_MAX) return false;
    t_xpcentry *e = newEntry(x);
    if (!e) return false;
    e->type = type;
    e->size = uint32_t(size);
    e->storedname = gensym(name);
    e->name = lowercaseName(name);
    e->flags = XPCENTRY_FLAG_OPEN;
    if (linklist_append(x->entries, e) < 0) {
        object_free(e);
        return false;
    }
    return true;
}

void finishOpen(t_xpcoll *x, int16_t load, int16_t argc, t_atom *argv) {
    if (load)
        xpcoll_load(x, argc, argv);
    else
        xpcoll_copyouts(x);
}

} // namespace

t_xpcoll *xpcoll_openbyname(t_symbol *name, t_pathid path) {
    if (!name) return nullptr;
    t_sysfile *f = nullptr;
    if (path_opensysfile(name->s_name, path, &f, PATH_READ_PERM) != 0 || !f) return nullptr;
    int16_t vol = takeVolume();
    t_xpcoll *x = vol ? xpcoll_new(name, path, f, vol) : nullptr;
    if (!x) sysfile_close(f);
    return x;
}

t_xpcoll *xpcoll_open(const char *name, t_pathid path, t_fourcc type, int16_t load, int16_t argc, t_atom *argv) {
    const char *shown = name ? name : "";
    t_xpcoll *x = (name && type == fourcc("ts@c")) ? xpcoll_openbyname(gensym(name), path) : nullptr;
    if (!x) {
        error("%s: error opening file", shown);
        return nullptr;
    }
    if (int16_t err = xpcoll_readdirectory(x)) {
        error("%s: error %d making directory", shown, int(err));
        object_free(x);
        return nullptr;
    }
    finishOpen(x, load, argc, argv);
    return x;
}

t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_sysfile *f, int16_t load, int16_t argc, t_atom *argv) {
    const char *shown = name ? name : "";
    int16_t vol = f ? takeVolume() : 0;
    t_xpcoll *x = vol ? xpcoll_new(gensym(shown), XPCOLL_MEMORY_PATH, f, vol) : nullptr;
    if (!x) {
        error("%s: error opening file", shown);
        return nullptr;
    }
    int16_t err = 0;
    if (hasDirectory(type))
        err = xpcoll_readdirectory(x);
    else if (!addWholeFile(x, shown, type))
        err = -1;
    if (err) {
        error("%s: error %d making directory", shown, int(err));
        x->file = nullptr; // the caller keeps its file
        object_free(x);
        return nullptr;
    }
    finishOpen(x, load, argc, argv);
    return x;
}

t_xpcoll *xpcoll_fromnameddata(t_handle h, int16_t flag, const char *name) {
    if (!name) return nullptr;
    if (t_xpcoll *held = xpcoll_findcollective(gensym(name))) return held;
    if (!h || !flag) return nullptr;

    t_handle storage = sysmem_newhandle(0);
    t_sysfile *memory = nullptr;
    if (!storage || sysfile_openhandle(storage, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_FREEHANDLE, &memory)) {
        sysmem_freehandle(storage);
        return nullptr;
    }
    int16_t vol = takeVolume();
    t_xpcoll *x = vol ? xpcoll_new(symbol_unique(), XPCOLL_MEMORY_PATH, memory, vol) : nullptr;
    if (!x) {
        sysfile_close(memory);
        return nullptr;
    }
    giveReleaseClock(x);
    t_sysfile *source = nullptr;
    bool added = false;
    if (sysfile_openhandle(h, 0, &source) == 0) {
        added = xpcoll_addsysfile(x, name, source, entryTypeForName(name), 0, 0) != nullptr;
        sysfile_close(source);
    }
    if (!added) {
        object_free(x);
        return nullptr;
    }
    return x;
}
