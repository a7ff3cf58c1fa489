// The container writer: entries' bytes appended in the order they are
// added, then the directory chunk and the header that points to it. A
// chunk that holds chunks is written with size 0 and its size rewritten
// once its payload is complete. The first write error is kept in the
// container, so finishing reports a container that is not whole.
#include <cstring>
#include <string>

#include "files/container_chunks.h"
#include "files/container_record.h"
#include "files/path_files_internal.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/path.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

constexpr uint64_t kBlock = 4096;
constexpr t_fourcc kContainerType = fourcc("ts@c");

// Keeps the first failure; later writes still run, so the file stays as
// consistent as it can.
t_max_err failed(t_xpcoll *x, t_max_err err) {
    if (!x->writeerror) x->writeerror = int32_t(err ? err : -1);
    return err ? err : -1;
}

t_max_err writeBytes(t_xpcoll *x, const void *p, uint64_t n) {
    if (!x->file) return failed(x, -1);
    uint64_t done = n;
    t_max_err err = n ? sysfile_write(x->file, &done, p) : 0;
    if (err || done != n) return failed(x, err);
    return 0;
}

t_max_err position(t_xpcoll *x, uint64_t *pos) {
    if (!x->file) return failed(x, -1);
    t_max_err err = sysfile_getpos(x->file, pos);
    return err ? failed(x, err) : 0;
}

t_max_err moveTo(t_xpcoll *x, uint64_t pos) {
    if (pos > uint64_t(INT64_MAX)) return failed(x, -1);
    t_max_err err = sysfile_setpos(x->file, SYSFILE_FROMSTART, int64_t(pos));
    return err ? failed(x, err) : 0;
}

const char *nameOf(t_xpcoll *x) { return x->name ? x->name->s_name : ""; }

// The position where the next entry's bytes go, when it fits the format's
// 32-bit offsets.
bool entryStart(t_xpcoll *x, uint64_t *at) {
    if (position(x, at)) return false;
    return *at <= UINT32_MAX;
}

t_xpcentry *record(t_xpcoll *x, const char *name, t_fourcc type, uint64_t offset, uint64_t size, t_fourcc rsrctype,
                   int16_t rsrcid, uint32_t flags, uint64_t date) {
    t_xpcentry *e = newEntry(x);
    if (!e) return nullptr;
    if (name) {
        e->storedname = gensym(name);
        e->name = lowercaseName(name);
    }
    e->type = type;
    e->offset = uint32_t(offset);
    e->size = uint32_t(size);
    e->rsrctype = rsrctype;
    e->rsrcid = uint32_t(uint16_t(rsrcid));
    e->flags = rsrctype ? (flags | XPCENTRY_FLAG_HIDDEN) : flags;
    e->moddate = date;
    if (linklist_append(x->entries, e) < 0) {
        object_free(e);
        return nullptr;
    }
    return e;
}

t_max_err writeEntryChunk(t_xpcoll *x, void *e) { return xpcoll_writedire(x, static_cast<t_xpcentry *>(e)); }

t_max_err writeEntries(t_xpcoll *x, void *) {
    t_max_err first = 0;
    forEachEntry(x, [&](t_xpcentry *e) {
        t_max_err err = xpcoll_writechunk(x, fourcc("dire"), writeEntryChunk, e);
        if (err && !first) first = err;
        return false;
    });
    return first;
}

} // namespace

int16_t xpcoll_create(const char *name, t_pathid path, t_xpcoll **out) {
    if (!out) return -1;
    *out = nullptr;
    // The container is written under a temporary name beside its file and
    // renamed over it when finished whole, so a rebuild that fails leaves
    // the old container as it was.
    std::string staged = name ? std::string(name) + ".writing" : std::string();
    t_sysfile *f = nullptr;
    if (name) path_deletefile(staged.c_str(), path);
    t_max_err err = name ? path_createsysfile(staged.c_str(), path, kContainerType, &f) : -1;
    if (err || !f) {
        error("%s: can't create file error %d", name ? name : "", int(err));
        return -1;
    }
    if (xpcoll_createfromsysfile(name, path, f, out) != 0) {
        sysfile_close(f);
        path_deletefile(staged.c_str(), path);
        return -1;
    }
    (*out)->stagedname = gensym(staged.c_str());
    return 0;
}

int16_t xpcoll_createfromsysfile(const char *name, t_pathid path, t_sysfile *f, t_xpcoll **out) {
    if (!out) return -1;
    *out = nullptr;
    if (!f || sysfile_seteof(f, 0) != 0) return -1;
    t_xpcoll *x = xpcoll_new(gensym(name ? name : ""), path, f, 0);
    if (!x) return -1;
    if (xpcoll_writeheader(x, 0) != 0) {
        x->file = nullptr; // the caller keeps its file
        object_free(x);
        return -1;
    }
    *out = x;
    return 0;
}

t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc rsrctype,
                             int16_t rsrcid, uint32_t flags, uint64_t date) {
    if (!x) return nullptr;
    uint64_t size = h ? sysmem_handlesize(h) : 0;
    uint64_t at = 0;
    if (!entryStart(x, &at) || size > UINT32_MAX) {
        error("%s: %s does not fit in the container", nameOf(x), name ? name : "");
        failed(x, -1);
        return nullptr;
    }
    if (t_max_err err = size ? writeBytes(x, *h, size) : 0) {
        error("%s: error %d writing %s", nameOf(x), int(err), name ? name : "");
        return nullptr;
    }
    return record(x, name, type, at, size, rsrctype, rsrcid, flags, date);
}

t_xpcentry *xpcoll_addsysfile(t_xpcoll *x, const char *name, t_sysfile *src, t_fourcc type, uint64_t date,
                              uint32_t flags) {
    if (!x || !src) return nullptr;
    uint64_t size = 0, at = 0;
    t_max_err err = sysfile_geteof(src, &size);
    if (!err) err = sysfile_setpos(src, SYSFILE_FROMSTART, 0);
    if (err) {
        error("%s: error %d reading %s", nameOf(x), int(err), name ? name : "");
        failed(x, err);
        return nullptr;
    }
    if (!entryStart(x, &at) || size > UINT32_MAX) {
        error("%s: %s does not fit in the container", nameOf(x), name ? name : "");
        failed(x, -1);
        return nullptr;
    }
    char block[kBlock];
    uint64_t copied = 0;
    while (copied < size) {
        uint64_t n = size - copied < kBlock ? size - copied : kBlock;
        err = sysfile_read(src, &n, block);
        if (err || n == 0) {
            // The source ended early or failed: its entry would be wrong.
            error("%s: error %d reading %s", nameOf(x), int(err ? err : -1), name ? name : "");
            failed(x, err);
            return nullptr;
        }
        if ((err = writeBytes(x, block, n))) {
            error("%s: error %d writing %s", nameOf(x), int(err), name ? name : "");
            return nullptr;
        }
        copied += n;
    }
    return record(x, name, type, at, size, 0, 0, flags, date);
}

t_xpcentry *xpcoll_copyentry(t_xpcentry *e, t_xpcoll *dest) {
    if (!e || !dest || !e->coll) return nullptr;
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(e->coll, e, &f) != 0) return nullptr;
    const char *name = e->storedname->s_name[0] ? e->storedname->s_name : nullptr;
    t_xpcentry *made = nullptr;
    if (e->rsrctype) {
        t_handle h = nullptr;
        if (sysfile_readtohandle(f, &h) == 0) {
            made = xpcoll_addhandle(dest, h, name, e->type, e->rsrctype, int16_t(e->rsrcid), e->flags, e->moddate);
            sysmem_freehandle(h);
        }
    } else {
        made = xpcoll_addsysfile(dest, name, f, e->type, e->moddate, e->flags);
    }
    if (made) made->rsrcname = e->rsrcname;
    sysfile_close(f);
    return made;
}

t_max_err xpcoll_writeheader(t_xpcoll *x, uint64_t offset) {
    if (!x) return -1;
    uint8_t header[16];
    putU32(header, kContainerType);
    putU32(header + 4, 16);
    putU64(header + 8, offset);
    return writeBytes(x, header, sizeof header);
}

t_max_err xpcoll_writechunkheader(t_xpcoll *x, t_fourcc tag, uint32_t size) {
    if (!x) return -1;
    uint8_t header[kChunkHeader];
    putU32(header, tag);
    putU32(header + 4, size);
    return writeBytes(x, header, sizeof header);
}

t_max_err xpcoll_writelongchunk(t_xpcoll *x, t_fourcc tag, uint32_t value) {
    if (!x) return -1;
    uint8_t chunk[12];
    putU32(chunk, tag);
    putU32(chunk + 4, 12);
    putU32(chunk + 8, value);
    return writeBytes(x, chunk, sizeof chunk);
}

t_max_err xpcoll_writetextchunk(t_xpcoll *x, t_fourcc tag, const char *text) {
    if (!x) return -1;
    if (!text) text = "";
    uint64_t len = std::strlen(text);
    // The text, its zero, and zeros up to a multiple of 4.
    uint64_t size = (kChunkHeader + len + 1 + 3) & ~uint64_t(3);
    if (size > UINT32_MAX) return failed(x, -1);
    t_max_err err = xpcoll_writechunkheader(x, tag, uint32_t(size));
    if (!err) err = writeBytes(x, text, len);
    static const uint8_t zeros[4] = {};
    if (!err) err = writeBytes(x, zeros, size - kChunkHeader - len);
    return err;
}

t_max_err xpcoll_writechunk(t_xpcoll *x, t_fourcc tag, t_xpcoll_chunkwriter writer, void *arg) {
    if (!x) return -1;
    uint64_t start = 0, end = 0;
    t_max_err err = position(x, &start);
    if (!err) err = xpcoll_writechunkheader(x, tag, 0);
    if (err) return err;
    t_max_err inner = writer ? writer(x, arg) : 0;
    if ((err = position(x, &end))) return err;
    if (end - start > UINT32_MAX) return failed(x, -1);
    if (!(err = moveTo(x, start))) err = xpcoll_writechunkheader(x, tag, uint32_t(end - start));
    if (!err) err = moveTo(x, end);
    return err ? err : inner;
}

t_max_err xpcoll_writedire(t_xpcoll *x, t_xpcentry *e) {
    if (!x || !e) return -1;
    t_max_err first = 0;
    auto keep = [&](t_max_err err) {
        if (err && !first) first = err;
    };
    keep(xpcoll_writelongchunk(x, fourcc("type"), e->type));
    if (e->storedname && e->storedname->s_name[0])
        keep(xpcoll_writetextchunk(x, fourcc("fnam"), e->storedname->s_name));
    keep(xpcoll_writelongchunk(x, fourcc("sz32"), e->size));
    keep(xpcoll_writelongchunk(x, fourcc("of32"), e->offset));
    keep(xpcoll_writelongchunk(x, fourcc("vers"), e->version));
    if (e->type == fourcc("rsrc")) {
        keep(xpcoll_writelongchunk(x, fourcc("rsrc"), e->rsrctype));
        keep(xpcoll_writelongchunk(x, fourcc("rsid"), e->rsrcid));
        if (e->rsrcname && e->rsrcname->s_name[0]) keep(xpcoll_writetextchunk(x, fourcc("rnam"), e->rsrcname->s_name));
    }
    if (e->author && e->author->s_name[0]) keep(xpcoll_writetextchunk(x, fourcc("auth"), e->author->s_name));
    if (e->creator) keep(xpcoll_writelongchunk(x, fourcc("crea"), e->creator));
    if (e->creatorversion) keep(xpcoll_writelongchunk(x, fourcc("cvrs"), e->creatorversion));
    if (e->compression) keep(xpcoll_writelongchunk(x, fourcc("comp"), e->compression));
    if (e->decryptor && e->decryptor->s_name[0]) keep(xpcoll_writetextchunk(x, fourcc("dcpt"), e->decryptor->s_name));
    keep(xpcoll_writelongchunk(x, fourcc("flag"), e->flags));
    keep(xpcoll_writelongchunk(x, fourcc("mdat"), uint32_t(e->moddate)));
    return first;
}

t_max_err xpcoll_writedirectory(t_xpcoll *x) {
    if (!x || !x->entries) return -1;
    uint64_t directory = 0;
    t_max_err err = position(x, &directory);
    if (!err) err = moveTo(x, 0);
    if (!err) err = xpcoll_writeheader(x, directory);
    if (!err) err = moveTo(x, directory);
    if (!err) err = xpcoll_writechunk(x, fourcc("dlst"), writeEntries, nullptr);
    return err;
}

t_max_err xpcoll_finishwrite(t_xpcoll *x) {
    if (!x) return -1;
    t_max_err err = x->file ? xpcoll_writedirectory(x) : -1;
    if (x->releaseclock) freeobject(reinterpret_cast<t_object *>(x->releaseclock));
    x->releaseclock = nullptr;
    if (x->file) {
        t_max_err closed = sysfile_close(x->file);
        x->file = nullptr;
        if (closed) failed(x, closed);
    }
    if (!err && x->writeerror) err = x->writeerror;
    if (x->stagedname) {
        t_symbol *staged = x->stagedname;
        x->stagedname = nullptr;
        if (!err && replaceFile(staged->s_name, x->path, nameOf(x)) != 0) err = -1;
        if (err) path_deletefile(staged->s_name, x->path);
    }
    if (err) error("%s: error %d writing file", nameOf(x), int(err));
    return err;
}
