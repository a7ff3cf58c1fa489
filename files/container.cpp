// Open containers: the "xpcoll" and "xpcentry" classes, the list of open
// containers with their volume numbers, references and the release clock
// of containers made from data, and the container messages.
//
// Containers are big-endian chunk files: a header pointing to a "dlst"
// directory of "dire" records (files/container_chunks.cpp checks every chunk
// size and offset against its parent and the file before use). Entry names
// that become file names (copy-outs, plug-in extraction) must be one plain
// name component. tools/tesselpack writes them at build time
// (tessel_add_container in cmake/TesselContainer.cmake runs it; the sample
// application is packed into TesselRT.tsf).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/container_merge_internal.h"
#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "kernel/char_class.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::files;

namespace {

// Volumes start at 10; 0x7fff is the folder code of containers in memory,
// so no volume takes it.
constexpr int16_t kFirstVolume = 10;
constexpr int16_t kLastVolume = 0x7ffe;

// Containers are opened and freed on the main thread, but lookups may come
// from any thread: the list has a lock of its own, taken before an entry
// list's lock and never the other way round.
std::mutex listMutex;
std::vector<t_xpcoll *> &openList() {
    static std::vector<t_xpcoll *> list;
    return list;
}
int16_t nextVolume = kFirstVolume;

t_class *entryClassRecord = nullptr;
t_class *collClassRecord = nullptr;

void entryFree(t_xpcentry *) {}

void collFree(t_xpcoll *x) {
    {
        std::lock_guard<std::mutex> g(listMutex);
        auto &l = openList();
        l.erase(std::remove(l.begin(), l.end(), x), l.end());
    }
    if (x->entries) object_free(x->entries);
    x->entries = nullptr;
    if (x->releaseclock) freeobject(reinterpret_cast<t_object *>(x->releaseclock));
    x->releaseclock = nullptr;
    if (x->file) sysfile_close(x->file);
    x->file = nullptr;
    // A container freed before it was finished is no container: its
    // temporary file goes, and the file it would have replaced stays.
    if (x->stagedname) path_deletefile(x->stagedname->s_name, x->path);
    x->stagedname = nullptr;
    sysmem_freeptr(x->argv);
    x->argv = nullptr;
    deleteContainerTempFolder(x);
}

void releaseTick(t_xpcoll *x) {
    if (x->refcount <= 0) object_free(x);
}

t_atom_long hasLowPriority(t_xpcoll *x) {
    t_atom_long found = 0;
    forEachEntry(x, [&](t_xpcentry *e) {
        if (e->flags & XPCENTRY_FLAG_LOWPRIORITY) found = 1;
        return found != 0;
    });
    return found;
}

void renameEntry(t_xpcoll *x, t_symbol *name, t_symbol *newname) {
    if (!name || !newname) return;
    t_xpcentry *e = xpcoll_findentry(x, name);
    if (!e) return;
    e->storedname = newname;
    e->name = lowercaseName(newname->s_name, true);
}

t_atom_long getEntryFlags(t_xpcoll *x, t_symbol *name) {
    t_xpcentry *e = name ? xpcoll_findentry(x, name) : nullptr;
    return e ? t_atom_long(e->flags) : 0;
}

void setEntryFlags(t_xpcoll *x, t_symbol *name, t_atom_long flags) {
    if (t_xpcentry *e = name ? xpcoll_findentry(x, name) : nullptr) e->flags = uint32_t(flags);
}

t_class *entryClass() {
    if (!entryClassRecord) {
        t_class *c = class_new("xpcentry", nullptr, reinterpret_cast<method>(entryFree), int32_t(sizeof(t_xpcentry)),
                               nullptr, 0);
        class_register(gensym("nobox"), c);
        entryClassRecord = c;
    }
    return entryClassRecord;
}

} // namespace

namespace tessel::files {

t_symbol *lowercaseName(const char *name, bool limit) {
    if (!name) return nullptr;
    size_t n = std::strlen(name);
    if (limit && n > 511) n = 511;
    char stackBuf[512];
    char *buf = n < sizeof stackBuf ? stackBuf : sysmem_newptr(n + 1);
    if (!buf) return gensym(name);
    for (size_t i = 0; i < n; ++i) buf[i] = tessel::kernel::toLowerAscii(name[i]);
    buf[n] = 0;
    t_symbol *s = gensym(buf);
    if (buf != stackBuf) sysmem_freeptr(buf);
    return s;
}

t_class *containerClass() {
    if (!collClassRecord) {
        entryClass();
        t_class *c =
            class_new("xpcoll", nullptr, reinterpret_cast<method>(collFree), int32_t(sizeof(t_xpcoll)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(xpcoll_reference), "fopen", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(xpcoll_dereference), "fclose", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(hasLowPriority), "haslowpriority", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(renameEntry), "renameentry", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(getEntryFlags), "getentryflags", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(setEntryFlags), "setentryflags", ATOMTYPE_CANT, 0);
        addMergeMethods(c);
        class_register(gensym("nobox"), c);
        collClassRecord = c;
    }
    return collClassRecord;
}

t_xpcentry *newEntry(t_xpcoll *x) {
    auto *e = static_cast<t_xpcentry *>(object_alloc(entryClass()));
    if (!e) return nullptr;
    t_symbol *empty = gensym("");
    e->coll = x;
    e->owner = x;
    e->name = empty;
    e->storedname = empty;
    e->rsrcname = empty;
    e->author = empty;
    e->decryptor = empty;
    e->mergeaction = 2;
    return e;
}

int16_t takeVolume() {
    std::lock_guard<std::mutex> g(listMutex);
    // Skip volumes still in use once the counter has wrapped.
    for (int tries = 0; tries <= kLastVolume; ++tries) {
        int16_t v = nextVolume;
        nextVolume = v >= kLastVolume ? kFirstVolume : int16_t(v + 1);
        bool used = false;
        for (t_xpcoll *x : openList())
            if (x->vol == v) used = true;
        if (!used) return v;
    }
    return 0;
}

void resetVolumes() {
    std::lock_guard<std::mutex> g(listMutex);
    nextVolume = kFirstVolume;
}

void giveReleaseClock(t_xpcoll *x) {
    if (!x->releaseclock) x->releaseclock = clock_new(x, reinterpret_cast<method>(releaseTick));
}

std::vector<t_xpcoll *> openContainers() {
    std::lock_guard<std::mutex> g(listMutex);
    return openList();
}

} // namespace tessel::files

t_xpcoll *xpcoll_new(t_symbol *name, t_pathid path, t_sysfile *f, int16_t vol) {
    t_class *c = containerClass();
    auto *x = c ? static_cast<t_xpcoll *>(object_alloc(c)) : nullptr;
    if (!x) return nullptr;
    x->entries = linklist_new();
    if (!x->entries) {
        object_free(x);
        return nullptr;
    }
    x->name = name ? name : gensym("");
    x->path = path;
    x->vol = vol;
    x->recount = 1;
    {
        std::lock_guard<std::mutex> g(listMutex);
        openList().push_back(x);
    }
    // Only now does the container own the file: a failure above leaves it
    // to the caller.
    x->file = f;
    makeContainerTempFolder(x);
    return x;
}

void xpcoll_reference(t_xpcoll *x) {
    if (!x) return;
    ++x->refcount;
    if (x->releaseclock) clock_unset(x->releaseclock);
}

void xpcoll_dereference(t_xpcoll *x) {
    if (!x) return;
    --x->refcount;
    if (x->releaseclock) {
        clock_delay(x->releaseclock, 60000);
    } else if (x->refcount <= 0) {
        object_free(x);
    }
}

int16_t xpcoll_getvol(t_xpcoll *x) { return x ? x->vol : 0; }

t_xpcoll *xpcoll_findbyvol(int16_t vol) {
    if (vol <= 0) return nullptr;
    std::lock_guard<std::mutex> g(listMutex);
    for (t_xpcoll *x : openList())
        if (x->vol == vol) return x;
    return nullptr;
}
