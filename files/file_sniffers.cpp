// Sniffers: content tests that recognise a file type from a file's first
// bytes, at most one per type, offered in installation order. A file is
// opened at most once per sniff and read only as far as the sniffers
// offered need. The list is published as snapshots, like the type table,
// so sniffing takes no lock.
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "files/fourcc.h"
#include "files/file_types_internal.h"
#include "platform/file.h"
#include "runtime/sysfile.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"

namespace tessel::files {

namespace {

struct Sniffer {
    t_fourcc type;
    int32_t count;
    t_sniffer_test test;
    const int16_t *pattern;
};

std::atomic<const std::vector<Sniffer> *> published{nullptr};
std::mutex writeLock;
// Lists replaced by a newer one, kept (and reachable) for readers that may
// still walk them; under writeLock.
// Never destroyed: the retired lists must stay reachable to the very end.
auto *retired = new std::vector<const std::vector<Sniffer> *>;

// False when a sniffer of the type is there already (the first
// installation of a type stays).
bool addLocked(const Sniffer &s) {
    const std::vector<Sniffer> *old = published.load(std::memory_order_acquire);
    if (old)
        for (const Sniffer &known : *old)
            if (known.type == s.type) return false;
    auto *next = old ? new std::vector<Sniffer>(*old) : new std::vector<Sniffer>;
    next->push_back(s);
    published.store(next, std::memory_order_release);
    if (old) retired->push_back(old);
    return true;
}

int32_t textTest(t_sysfile *, const unsigned char *bytes, int32_t, int32_t available, uint64_t, const int16_t *) {
    for (int32_t i = 0; i < available; ++i) {
        unsigned char c = bytes[i];
        if (!((c >= 0x20 && c <= 0x7E) || (c >= 0x09 && c <= 0x0D))) return 0;
    }
    return 1;
}

// The buffer is zero-filled past the bytes read, so a one-byte file 02
// passes too.
int32_t oldPatcherTest(t_sysfile *, const unsigned char *bytes, int32_t, int32_t, uint64_t, const int16_t *) {
    return (bytes[0] == 2 || bytes[0] == 3) && bytes[1] == 0;
}

constexpr int16_t kContainer[] = {'t', 's', '@', 'c'};
constexpr int16_t kAiff[] = {'F', 'O', 'R', 'M', -1, -1, -1, -1, 'A', 'I', 'F'};
constexpr int16_t kNextSound[] = {'.', 's', 'n', 'd'};
constexpr int16_t kWave[] = {'R', 'I', 'F', 'F', -1, -1, -1, -1, 'W', 'A', 'V', 'E'};
constexpr int16_t kMidi[] = {'M', 'T', 'h', 'd'};
constexpr int16_t kGif[] = {'G', 'I', 'F'};
// A JPEG begins with the start-of-image marker and the first segment's marker.
constexpr int16_t kJpeg[] = {0xFF, 0xD8, 0xFF, -1, -1, -1, -1, -1, -1, -1};
constexpr int16_t kMovie[] = {-1, -1, -1, -1, 'm', 'o', 'o', 'v'};

// Where sniffed bytes come from: an open file, read on demand, or memory.
struct Bytes {
    unsigned char buf[FILEFORMAT_SNIFF_BYTES] = {0};
    int32_t have = 0;
    uint64_t size = 0;
    t_sysfile *file = nullptr;
    bool opened = false;
    bool failed = false;
};

bool openSource(const char *name, t_pathid path, const char *fullpath, Bytes &b) {
    if (fullpath) {
        int err = 0;
        platform::File *os = platform::fileOpen(fullpath, platform::kFileRead, false, &err);
        if (!os) return false;
        b.file = runtime::sysfileFromOsFile(os);
        if (!b.file) {
            platform::fileClose(os);
            return false;
        }
        return true;
    }
    return path_opensysfile(name, path, &b.file, PATH_READ_PERM) == 0 && b.file;
}

// Makes sure the first `count` bytes are read, as far as the file has them.
void readFor(const char *name, t_pathid path, const char *fullpath, Bytes &b, int32_t count) {
    if (b.failed || (!fullpath && !name)) return;
    if (!b.opened) {
        b.opened = true;
        if (!openSource(name, path, fullpath, b)) {
            b.failed = true;
            return;
        }
        sysfile_geteof(b.file, &b.size);
    }
    if (b.have >= count) return;
    if (b.have > 0 && b.size < uint64_t(count)) return;
    uint64_t n = uint64_t(count - b.have);
    if (sysfile_read(b.file, &n, b.buf + b.have) == 0) b.have += int32_t(n);
}

template <typename Offer> bool offerAll(const t_fourcc *types, int count, Offer offer) {
    const std::vector<Sniffer> *list = published.load(std::memory_order_acquire);
    if (!list) return false;
    if (!types || count <= 0) {
        for (const Sniffer &s : *list)
            if (offer(s)) return true;
        return false;
    }
    for (int i = 0; i < count; ++i)
        for (const Sniffer &s : *list)
            if (s.type == types[i] && offer(s)) return true;
    return false;
}

} // namespace

int32_t patternTest(t_sysfile *, const unsigned char *bytes, int32_t, int32_t available, uint64_t,
                    const int16_t *pattern) {
    if (!pattern) return 0;
    for (int32_t i = 0; i < available; ++i)
        if (pattern[i] != -1 && pattern[i] != bytes[i]) return 0;
    return 1;
}

void installBaseSniffers() {
    std::lock_guard<std::mutex> g(writeLock);
    addLocked({fourcc("TEXT"), 16, textTest, nullptr});
    addLocked({fourcc("tsxb"), 16, oldPatcherTest, nullptr});
    addLocked({fourcc("ts@c"), 4, patternTest, kContainer});
    addLocked({fourcc("AIFF"), 11, patternTest, kAiff});
    addLocked({fourcc("NxTS"), 4, patternTest, kNextSound});
    addLocked({fourcc("WAVE"), 12, patternTest, kWave});
    addLocked({fourcc("Midi"), 4, patternTest, kMidi});
    addLocked({fourcc("GIFf"), 3, patternTest, kGif});
    addLocked({fourcc("JPEG"), 10, patternTest, kJpeg});
    addLocked({fourcc("MooV"), 8, patternTest, kMovie});
}

bool sniffFile(const char *name, t_pathid path, const char *fullpath, t_fourcc *type, const t_fourcc *types,
               int count) {
    Bytes b;
    t_fourcc found = 0;
    bool hit = offerAll(types, count, [&](const Sniffer &s) {
        readFor(name, path, fullpath, b, s.count);
        if (b.failed) return true; // a file that cannot be opened stops everything
        int32_t available = b.have < s.count ? b.have : s.count;
        if (!s.test(b.file, b.buf, 0, available, b.size, s.pattern)) return false;
        found = s.type;
        return true;
    });
    if (b.file) sysfile_close(b.file);
    if (!hit || b.failed) return false;
    if (type) *type = found;
    return true;
}

void definesnifferMessage(long argc, const t_atom *argv) {
    if (argc < 1 || !argv || atom_gettype(&argv[0]) != ATOMTYPE_SYM) return;
    t_fourcc type;
    fourcc_fromsymbol(atom_getsym(&argv[0]), &type);
    long cells = argc - 1 > long(FILEFORMAT_SNIFF_BYTES) ? long(FILEFORMAT_SNIFF_BYTES) : argc - 1;
    // The pattern lives as long as its sniffer, that is for the whole run.
    auto *pattern = reinterpret_cast<int16_t *>(sysmem_newptrclear(uint64_t(cells + 1) * sizeof(int16_t)));
    if (!pattern) return;
    for (long i = 0; i < cells; ++i) {
        const t_atom *a = &argv[i + 1];
        int16_t cell = -1;
        if (atom_gettype(a) == ATOMTYPE_SYM) {
            const char *s = atom_getsym(a)->s_name;
            cell = strcmp(s, "*") == 0 ? -1 : int16_t(static_cast<unsigned char>(s[0]));
        } else if (atom_gettype(a) == ATOMTYPE_LONG) {
            cell = int16_t(atom_getlong(a) & 0xFFFF);
        }
        pattern[i] = cell;
    }
    // The list keeps the cells of the sniffer it takes; a second sniffer
    // of the type is not taken.
    if (!published.load(std::memory_order_acquire)) file_type_table_init();
    std::lock_guard<std::mutex> g(writeLock);
    if (!addLocked({type, int32_t(cells), patternTest, pattern})) sysmem_freeptr(pattern);
}

} // namespace tessel::files

using namespace tessel::files;

void fileformat_installsniffer(t_fourcc type, t_sniffer_test test, int32_t count, const int16_t *pattern) {
    if (!test) return;
    if (!published.load(std::memory_order_acquire)) file_type_table_init();
    if (count < 0) count = 0;
    if (count > FILEFORMAT_SNIFF_BYTES) count = FILEFORMAT_SNIFF_BYTES;
    std::lock_guard<std::mutex> g(writeLock);
    addLocked({type, count, test, pattern});
}

int16_t fileformat_sniff(const char *name, t_pathid path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    if (!name) return 0;
    return sniffFile(name, path, nullptr, type, types, count) ? 1 : 0;
}

int16_t fileformat_sniffdata(const void *data, uint64_t length, t_fourcc *type, const t_fourcc *types,
                             int16_t count) {
    Bytes b;
    if (data && length) {
        b.have = int32_t(length < uint64_t(FILEFORMAT_SNIFF_BYTES) ? length : uint64_t(FILEFORMAT_SNIFF_BYTES));
        memcpy(b.buf, data, size_t(b.have));
    }
    t_fourcc found = 0;
    bool hit = offerAll(types, count, [&](const Sniffer &s) {
        int32_t available = b.have < s.count ? b.have : s.count;
        if (!s.test(nullptr, b.buf, 0, available, 0, s.pattern)) return false;
        found = s.type;
        return true;
    });
    if (!hit) return 0;
    if (type) *type = found;
    return 1;
}
