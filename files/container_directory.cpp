// Reading a container's directory: the header chunk gives the offset of the
// "dlst" chunk, whose "dire" chunks become the entries. Anything that does
// not fit (a chunk past its parent or the file, an entry whose bytes lie
// outside the container, a text without its terminator) ends the parse
// with an error instead of being read.
#include <atomic>
#include <cstdio>

#include "files/container_chunks.h"
#include "files/container_record.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

// Relaxed loads and stores are enough, as the flag guards no other data: a parse on another thread
// may see a change a little late, but never a torn value.
std::atomic<bool> dumpOn{false};

constexpr t_fourcc kDirectory = fourcc("dlst");
constexpr t_fourcc kEntry = fourcc("dire");

// A four-character code as its characters, a zero code as "<zero>".
struct CodeText {
    // The longest content is "<zero>", seven bytes with its terminator; a real code needs five.
    char text[8];
    explicit CodeText(t_fourcc c) {
        if (!c) {
            std::snprintf(text, sizeof text, "<zero>");
            return;
        }
        // Takes the highest byte first, matching how readU32 builds a tag: 0x64697265 gives
        // "dire". A zero byte inside the code ends the printed text early.
        for (int i = 0; i < 4; ++i) text[i] = char((c >> (24 - 8 * i)) & 0xff);
        text[4] = 0;
    }
};

void dumpDate(uint64_t date) {
    if (!date) {
        cpost("  file mod date is zero\n");
        return;
    }
    t_datetime d{};
    systime_secondstodate(date, &d);
    cpost("  file mod date: %d/%d/%d, %d:%d:%d\n", d.month, d.day, d.year, d.hour, d.minute, d.second);
}

// One sub-chunk of a "dire" into the entry's fields; false when it is
// damaged.
bool readField(t_xpcentry *e, const Chunk &c, bool dump) {
    // Scratch for values that are changed or checked before they reach the entry; the other cases
    // let chunkU32 write straight into the field, which stays untouched when the payload is too
    // short.
    uint32_t v = 0;
    t_symbol *s = nullptr;
    switch (c.tag) {
    case fourcc("type"):
        if (!chunkU32(c, &v)) return false;
        // An entry stored as "xdll" carries the type "iLaF" from here on, so later type
        // comparisons, and the dump line below, see only "iLaF".
        e->type = v == fourcc("xdll") ? fourcc("iLaF") : v;
        if (dump) cpost("  filetype: %s\n", CodeText(e->type).text);
        return true;
    case fourcc("fnam"):
        if (!chunkText(c, &s)) return false;
        // The spelling of the file is kept for display and the folded symbol for lookup.
        // findVisible compares only the folded one, so whoever changes one of the two must change
        // the other, as renameEntry does.
        e->storedname = s;
        e->name = lowercaseName(s->s_name);
        if (dump) cpost("  filename: %s\n", s->s_name);
        return true;
    case fourcc("sz32"):
        // Size and offset are only stored here. They are checked together in readEntry, since the
        // sub-chunks may come in any order.
        if (!chunkU32(c, &e->size)) return false;
        if (dump) cpost("  size: %ld\n", long(e->size));
        return true;
    case fourcc("of32"):
        if (!chunkU32(c, &e->offset)) return false;
        if (dump) cpost("  offset: %ld\n", long(e->offset));
        return true;
    case fourcc("vers"):
        if (!chunkU32(c, &e->version)) return false;
        if (dump && e->version) cpost("  version: %ld\n", long(e->version));
        return true;
    case fourcc("rsrc"):
        if (!chunkU32(c, &e->rsrctype)) return false;
        if (dump) cpost("  resource type: %s\n", CodeText(e->rsrctype).text);
        return true;
    case fourcc("rsid"):
        if (!chunkU32(c, &e->rsrcid)) return false;
        if (dump) cpost("  resource id: %d\n", int(e->rsrcid));
        return true;
    case fourcc("rnam"):
        if (!chunkText(c, &e->rsrcname)) return false;
        if (dump) cpost("  resource name: %s\n", e->rsrcname->s_name);
        return true;
    case fourcc("auth"):
        if (!chunkText(c, &e->author)) return false;
        if (dump) cpost("  author info: %s\n", e->author->s_name);
        return true;
    case fourcc("crea"):
        if (!chunkU32(c, &e->creator)) return false;
        if (dump) cpost("  creator type: %s\n", CodeText(e->creator).text);
        return true;
    case fourcc("cvrs"):
        if (!chunkU32(c, &e->creatorversion)) return false;
        if (dump) cpost("  creator version: %d\n", int(e->creatorversion));
        return true;
    case fourcc("comp"):
        if (!chunkU32(c, &e->compression)) return false;
        if (dump) cpost("  compression data: %lx\n", static_cast<unsigned long>(e->compression));
        return true;
    case fourcc("cksm"):
        if (!chunkU32(c, &e->checksum)) return false;
        if (dump) cpost("  checksum: %ld\n", long(e->checksum));
        return true;
    case fourcc("dcpt"):
        // A name that is not empty makes xpcoll_openentry pass the entry's bytes through an object
        // of that class before anyone reads them.
        if (!chunkText(c, &e->decryptor)) return false;
        if (dump) cpost("  decryptor name: %s\n", e->decryptor->s_name);
        return true;
    case fourcc("flag"):
        if (!chunkU32(c, &e->flags)) return false;
        if (dump && e->flags) cpost("  item flags: %lx\n", static_cast<unsigned long>(e->flags));
        return true;
    case fourcc("mdat"):
        if (!chunkU32(c, &v)) return false;
        e->moddate = v;
        if (dump) dumpDate(e->moddate);
        return true;
    // Skipping is enough because ChunkReader has already moved past the chunk by its own size, so
    // containers with additional fields still load.
    default: return true; // a field this reader does not know
    }
}

// Reads one "dire" into a new entry and appends it; false when the entry
// is damaged or its bytes lie outside the container.
bool readEntry(t_xpcoll *x, const Chunk &dire, uint64_t containerLength, bool dump) {
    // newEntry sets the back pointers and gives the names the empty symbol, so a field missing
    // from the "dire" keeps a usable default. Until the append succeeds the entry belongs to this
    // function, and each failure below has to free it.
    t_xpcentry *e = newEntry(x);
    if (!e) return false;
    ChunkReader fields(dire);
    Chunk c;
    int r;
    while ((r = fields.next(&c)) == 0) {
        if (!readField(e, c, dump)) {
            object_free(e);
            return false;
        }
    }
    // Added in 64 bits, because in 32 an offset of 0xFFFFFFF0 with a size of 0x20 would wrap to
    // 0x10 and pass. An entry ending exactly at the container's length is accepted.
    if (r == kChunkCorrupt || uint64_t(e->offset) + e->size > containerLength) {
        object_free(e);
        return false;
    }
    if (dump) cpost("-------\n");
    // A negative result means the list did not take the entry, so it is still ours to free.
    if (linklist_append(x->entries, e) < 0) {
        object_free(e);
        return false;
    }
    return true;
}

// Squeezes an error into the 16-bit result without ever turning it into success or another number:
// 5 stays 5, kChunkCorrupt (-2) becomes -1, and 40000 becomes -1 where a plain cast would give
// -25536.
int16_t errorCode(t_max_err err) { return err > 0 && err < 32768 ? int16_t(err) : int16_t(-1); }

} // namespace

namespace tessel::files {

bool dumpingDirectories() { return dumpOn.load(std::memory_order_relaxed); }

} // namespace tessel::files

void xpcoll_setdumpdirectories(int32_t on) { dumpOn.store(on != 0, std::memory_order_relaxed); }

// Appends to whatever the list already holds, so call it once for a container. On an error the
// entries read so far stay in the list, and the caller has to treat a result other than 0 as an
// incomplete directory.
int16_t xpcoll_readdirectory(t_xpcoll *x) {
    if (!x || !x->file || !x->entries) return -1;
    // Sampled once, so that switching the flag during a parse cannot give half a dump.
    const bool dump = dumpingDirectories();
    const unsigned long self = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x));
    const char *name = x->name ? x->name->s_name : "";
    t_sysfile *f = x->file;

    // Positions are taken from the container's start: a view's first byte
    // for a container inside another file.
    t_max_err err = sysfile_setpos(f, SYSFILE_FROMSTART, 0);
    if (err) {
        if (dump) cpost("xpcoll %lx (%s) error %d seeking to zero\n", self, name, int(err));
        return errorCode(err);
    }
    FileChunk header;
    err = header.read(f);
    // readU64 below takes eight bytes without looking at the length, so a shorter payload has to
    // stop here.
    if (!err && header.chunk().length < 8) err = kChunkCorrupt;
    if (err) {
        if (dump) cpost("xpcoll %lx (%s) error %d getting header\n", self, name, int(err));
        return errorCode(err);
    }
    uint64_t offset = readU64(header.chunk().payload);
    if (dump) cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", self, name, long(offset));

    uint64_t length = 0;
    err = sysfile_geteof(f, &length);
    // Comparing while both are unsigned also keeps huge offsets away from the cast below, where
    // 2^63 and above would turn negative.
    if (!err && offset >= length) err = -1;
    if (!err) err = sysfile_setpos(f, SYSFILE_FROMSTART, int64_t(offset));
    if (err) {
        if (dump) cpost("xpcoll %lx (%s) error %d seeking to %ld\n", self, name, int(err), long(offset));
        return errorCode(err);
    }
    FileChunk directory;
    err = directory.read(f);
    if (err) {
        if (dump) cpost("xpcoll %lx (%s) error %d getting directory chunk\n", self, name, int(err));
        return errorCode(err);
    }
    if (directory.chunk().tag != kDirectory) {
        if (dump) cpost("the first chunk is %s, not dlst, bailing\n", CodeText(directory.chunk().tag).text);
        return -1;
    }

    // The readers and their chunks point into the block owned by directory, which must therefore
    // outlive this loop. The entries keep only numbers and interned symbols, so nothing refers to
    // the block afterwards.
    ChunkReader entries(directory.chunk());
    Chunk c;
    int r;
    while ((r = entries.next(&c)) == 0) {
        if (dump) cpost("--- chunk type %s:\n", CodeText(c.tag).text);
        if (c.tag != kEntry) continue;
        // One damaged entry fails the whole directory. The limit passed is the length of the
        // container, not of the directory chunk, because entry offsets count from the container's
        // start.
        if (!readEntry(x, c, length, dump)) return -1;
    }
    // The loop also stops at the regular end, which is success even for a directory without
    // entries.
    if (r == kChunkCorrupt) return -1;
    if (dump) cpost("---- end of directory for %lx (%s)\n", self, name);
    return 0;
}
