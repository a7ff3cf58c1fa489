// The path table: one process-wide array of folder records, indexed by the
// magnitude of their (negative) path identifiers. Records are never removed
// and slots never reused, so an identifier keeps naming its folder for the
// whole run and a record's address never changes. One lock guards the
// array, its size and the index by folder text; nothing is called out
// while it is held.
#include "files/path_table.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "files/path_lists_internal.h"
#include "files/path_text.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

constexpr int32_t kGrowBy = 512;
// Identifiers are 16-bit: slots 1 to 32767 give -1 to -32767.
constexpr int32_t kMaxSlots = 32768;

struct Table {
    std::mutex lock;
    std::vector<t_pathentry *> slots; // slot 0 is never used
    int32_t high = 0;                 // the highest slot ever filled
    // Folder texts are interned symbols, so equal texts are one key. Only the
    // first slot of a text is indexed, as a scan from slot 1 would find it.
    std::unordered_map<t_symbol *, int32_t> byFolder;
};

Table &table() {
    static Table *t = new Table; // used until the process ends; never destroyed
    return *t;
}

// Under the lock. False when the array cannot be allocated (the old one stays).
bool resizeLocked(Table &t, int32_t count) {
    if (count > kMaxSlots) count = kMaxSlots;
    if (count <= int32_t(t.slots.size())) return true;
    try {
        t.slots.resize(size_t(count), nullptr);
    } catch (...) {
        return false;
    }
    return true;
}

// Under the lock: the slot of an equal record, or 0. Two records with
// identifiers are equal when the identifiers are; otherwise their folder
// texts must be equal byte for byte (folders that differ only in letter case
// are different folders on this system).
int32_t findLocked(Table &t, const t_pathentry &entry) {
    if (entry.id < 0) {
        int32_t slot = -int32_t(entry.id);
        if (slot <= t.high && slot < int32_t(t.slots.size()) && t.slots[size_t(slot)]) return slot;
        return 0;
    }
    if (entry.id > 0 || !entry.folder) return 0;
    auto found = t.byFolder.find(entry.folder);
    return found == t.byFolder.end() ? 0 : found->second;
}

// Under the lock: stores the copy in the next free slot, growing the array
// when it is full. 0 when the table cannot grow.
t_pathid storeLocked(Table &t, t_pathentry *copy) {
    int32_t slot = t.high + 1;
    if (slot >= int32_t(t.slots.size())) {
        if (!resizeLocked(t, int32_t(t.slots.size() == 0 ? kGrowBy : t.slots.size() + kGrowBy))) return 0;
        if (slot >= int32_t(t.slots.size())) return 0;
    }
    if (copy->folder) {
        try {
            t.byFolder.emplace(copy->folder, slot);
        } catch (...) {
            return 0;
        }
    }
    copy->id = t_pathid(-slot);
    t.slots[size_t(slot)] = copy;
    t.high = slot;
    return copy->id;
}

} // namespace

int32_t pathTableCapacity() {
    Table &t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return int32_t(t.slots.size());
}

int32_t pathTableHigh() {
    Table &t = table();
    std::lock_guard<std::mutex> g(t.lock);
    return t.high;
}

t_pathid pathTableAdd(const std::string &folder) {
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, folder.c_str()) != 0) return 0;
    return path_id_ensure(&entry);
}

bool pathTableFolder(t_pathid path, std::string *folder) {
    t_pathentry *entry = path_indexlookup(path);
    if (!entry || !entry->folder) return false;
    *folder = entry->folder->s_name;
    return true;
}

bool pathTableFilePath(const char *name, t_pathid path, std::string *out) {
    char full[MAX_PATH_CHARS];
    if (!name || !*name || !pairPath(path, name, full, false)) return false;
    *out = full;
    return true;
}

} // namespace tessel::files

using namespace tessel::files;

int16_t path_table_resize(int32_t count, int32_t take_lock) {
    Table &t = table();
    // Without take_lock the caller is the only thread that can see the table
    // (start-up); the lock is cheap enough to take either way.
    (void)take_lock;
    std::lock_guard<std::mutex> g(t.lock);
    return resizeLocked(t, count) ? 0 : -1;
}

t_pathid path_id_new(t_pathentry *entry) {
    if (!entry) return 0;
    auto *copy = new (std::nothrow) t_pathentry(*entry); // made before the lock is taken
    if (!copy) return 0;
    Table &t = table();
    t_pathid id;
    {
        std::lock_guard<std::mutex> g(t.lock);
        id = storeLocked(t, copy);
    }
    if (!id) {
        delete copy;
        return 0;
    }
    entry->id = id;
    return id;
}

t_pathid path_id_find(t_pathentry *entry) {
    if (!entry) return 0;
    Table &t = table();
    int32_t slot;
    {
        std::lock_guard<std::mutex> g(t.lock);
        slot = findLocked(t, *entry);
    }
    if (!slot) return 0;
    entry->id = t_pathid(-slot);
    return entry->id;
}

t_pathid path_id_ensure(t_pathentry *entry) {
    if (!entry) return 0;
    if (entry->id) return entry->id;
    auto *copy = new (std::nothrow) t_pathentry(*entry);
    if (!copy) return 0;
    Table &t = table();
    t_pathid id;
    bool stored = false;
    {
        // One hold of the lock for the find and the registration, so that one
        // folder never gets two identifiers.
        std::lock_guard<std::mutex> g(t.lock);
        int32_t slot = findLocked(t, *entry);
        if (slot) {
            id = t_pathid(-slot);
        } else {
            id = storeLocked(t, copy);
            stored = id != 0;
        }
    }
    if (!stored) delete copy;
    if (id) entry->id = id;
    return id;
}

t_pathentry *path_indexlookup(t_pathid id) {
    if (id == 0) id = defaultPathId();
    if (id >= 0) return nullptr;
    Table &t = table();
    int32_t slot = -int32_t(id);
    t_pathentry *found = nullptr;
    bool inRange;
    {
        std::lock_guard<std::mutex> g(t.lock);
        inRange = slot < int32_t(t.slots.size());
        if (inRange) found = t.slots[size_t(slot)];
    }
    if (inRange && !found) cpost("path_indexlookup: NULL pointer at %d", slot);
    return found;
}

void path_setpermanent(t_pathid, int16_t) {}
