// Inside view of containers: the container and entry records, in the field
// order the rest of the runtime was written against, and the helpers the
// reader, the writer and the load passes share.
#pragma once

#include <cstdint>
#include <vector>

#include "files/fourcc.h"
#include "kernel/linklist.h"
#include "tessel/files/container.h"
#include "tessel/kernel/types.h"

struct _xpcentry {
    t_object ob;
    t_xpcoll *coll;  // owning container
    t_symbol *name;  // stored name with A-Z folded to a-z
    uint32_t offset; // of the entry's bytes from the container's start
    t_fourcc type;
    uint32_t size;
    t_fourcc rsrctype;
    t_symbol *rsrcname;
    uint32_t flags; // XPCENTRY_FLAG_*
    uint32_t rsrcid;
    uint32_t version;
    t_symbol *author;
    t_fourcc creator;
    uint32_t creatorversion;
    uint32_t compression;
    uint32_t checksum;
    t_symbol *decryptor;  // a class name; the empty symbol for none
    t_symbol *storedname; // case kept
    uint64_t moddate;     // seconds since 1 January 1904; 0 unknown
    t_xpcoll *owner;      // the container once more (merging reads it)
    // Merge state: the same-named file on disk and what to do with it.
    t_pathid mergepath;
    uint64_t mergedate;
    int32_t mergesize;
    int32_t mergeaction;
};

struct _xpcoll {
    t_object ob;
    t_symbol *name;      // the file name it was opened under
    t_linklist *entries; // of t_xpcentry, in directory order
    int16_t vol;         // its positive path identifier (0 while written by a builder)
    t_pathid path;       // folder of its file; XPCOLL_MEMORY_PATH in memory
    t_sysfile *file;     // kept open while the container lives
    int16_t argc;        // load arguments
    t_atom *argv;
    int16_t loading; // 1 while the load passes run
    int32_t refcount;
    t_object *client;
    t_xpcoll_clientfn callback;
    uint32_t flags; // bit 0: not found by xpcoll_findcollective
    int32_t conflicts;
    int32_t unresolved;
    int32_t recount;
    t_clock *releaseclock; // only containers made from data
    t_pathid tempfolder;   // its own temporary folder, 0 when none
    int32_t writeerror;    // a write to the file failed (writers report it)
    t_symbol *stagedname;  // while written by xpcoll_create: the file that
                           // replaces `name` once finished, or is deleted
};

namespace tessel::files {

constexpr uint32_t kCollFlagNotFound = 0x1;

// A name with A-Z folded to a-z, interned; the first 511 bytes at most when
// `limit` is set.
t_symbol *lowercaseName(const char *name, bool limit = false);

// The container's registered class, made on first use.
t_class *containerClass();
// A new entry record of the container (not yet in its list).
t_xpcentry *newEntry(t_xpcoll *x);

// Whether the directory dump is on.
bool dumpingDirectories();

// The next free volume number (0 when every one is taken); start-up sets
// the counter back to its first value.
int16_t takeVolume();
void resetVolumes();
// Containers made from data are freed by a clock a minute after their last
// use.
void giveReleaseClock(t_xpcoll *x);
// A copy of the list of open containers, in order of opening.
std::vector<t_xpcoll *> openContainers();

// The first entry, in directory order, for which pred(entry) is true, or
// null. The entry list's lock is held while pred runs, so pred must only
// look at the entry.
template <class Pred> t_xpcentry *findEntry(t_xpcoll *x, Pred &&pred) {
    if (!x || !x->entries) return nullptr;
    kernel::ListLock lock(x->entries);
    for (_llelem *n = x->entries->head; n; n = n->next) {
        if (n->marked) continue;
        auto *e = static_cast<t_xpcentry *>(n->thing);
        if (pred(e)) return e;
    }
    return nullptr;
}

// Calls fn(entry) for every entry in order until it returns true.
template <class Fn> void forEachEntry(t_xpcoll *x, Fn &&fn) { findEntry(x, fn); }

} // namespace tessel::files
