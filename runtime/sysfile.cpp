// System files: one handle over files of the operating system, caller's
// memory blocks, growable handles and views of any of them; whole-file
// reads, text files with line-ending conversion and character-set
// detection, and block copies.
//
// Writers that end a file at their position (text writing, block copies)
// replace the contents of a file of the operating system through a staged
// copy that is renamed over it at the end, so a failed write leaves the old
// file as it was. Plain sysfile_write keeps writing in place.
#include "runtime/sysfile.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"
#include "runtime/charset_converter.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/charset.h"

using tessel::platform::File;
using tessel::platform::FileReplacement;

namespace {

constexpr uint64_t kMaxSystemTransfer = 0xFFFFFFFFull; // bytes per system call, as the interface promises
constexpr uint64_t kBlock = 4096;

inline bool isMemory(const t_sysfile *f) { return f->memory || !f->osfile; }
inline bool isRestricted(const t_sysfile *f) { return !isMemory(f) && (f->flags & SYSFILE_VIEW); }
inline File *osFile(const t_sysfile *f) { return static_cast<File *>(f->osfile); }

// The memory's data and size. A file over a null handle has neither.
inline char *memData(const t_sysfile *f) { return f->memory ? *static_cast<char **>(f->memory) : nullptr; }
inline uint64_t memSize(const t_sysfile *f) {
    if (!f->memory) return 0;
    if (f->flags & SYSFILE_POINTER) return f->blocksize;
    return sysmem_handlesize(static_cast<t_handle>(f->memory));
}

// Bytes of memory from the view start plus pos to the memory's end: no
// transfer may pass it, whatever view or position a caller set.
inline uint64_t memRoomAt(const t_sysfile *f, uint64_t pos) {
    uint64_t size = memSize(f);
    if (f->viewstart > size || pos > size - f->viewstart) return 0;
    return size - f->viewstart - pos;
}

t_sysfile *newRecord() { return reinterpret_cast<t_sysfile *>(sysmem_newptrclear(sizeof(t_sysfile))); }

t_max_err osError(int err) { return err ? t_max_err(err) : 0; }

const char *lineEnding(uint32_t flags) {
    if (flags & SYSFILE_TEXT_CRLF) return "\r\n";
    if (flags & SYSFILE_TEXT_CR) return "\r";
    if ((flags & SYSFILE_TEXT_LF) && !(flags & SYSFILE_TEXT_PC)) return "\n";
    return "\r\n";
}

// Where the bytes of a writer that ends the file at its position go: a
// staged replacement for a file of the operating system, else the file.
class EndingWriter {
public:
    explicit EndingWriter(t_sysfile *f) : f_(f) {
        if (!isMemory(f) && !isRestricted(f)) staged_ = tessel::platform::fileReplaceBegin(osFile(f));
    }
    ~EndingWriter() { tessel::platform::fileReplaceAbort(staged_); }

    // 0, or -1 when the bytes could not all be written.
    t_max_err write(const void *src, uint64_t count) {
        if (count == 0) return 0;
        if (staged_) return tessel::platform::fileReplaceWrite(staged_, src, count) ? -1 : 0;
        if (isMemory(f_)) {
            uint64_t n = count;
            // A shorter write loses the rest of the text: a failure.
            return sysfile_write(f_, &n, src) == 0 && n == count ? 0 : -1;
        }
        if (isRestricted(f_)) return -1;
        uint64_t done = 0;
        return tessel::platform::fileWrite(osFile(f_), src, count, &done) ? -1 : 0;
    }

    // Ends the file at its position: the staged file replaces the old one,
    // or the file is cut where the writing stopped.
    t_max_err finish() {
        if (staged_) {
            FileReplacement *r = staged_;
            staged_ = nullptr;
            return tessel::platform::fileReplaceCommit(r) ? -1 : 0;
        }
        uint64_t pos = 0;
        t_max_err err = sysfile_getpos(f_, &pos);
        if (!err) err = sysfile_seteof(f_, pos);
        return err;
    }

private:
    t_sysfile *f_;
    FileReplacement *staged_ = nullptr;
};

} // namespace

namespace tessel::runtime {

t_sysfile *sysfileFromOsFile(File *file) {
    if (!file) return nullptr;
    t_sysfile *f = newRecord();
    if (f) f->osfile = file;
    return f;
}

} // namespace tessel::runtime

t_max_err sysfile_openhandle(t_handle h, uint32_t flags, t_sysfile **out) {
    if (!out) return -1;
    *out = nullptr;
    t_sysfile *f = newRecord();
    if (!f) return -1;
    f->flags = flags | SYSFILE_HANDLE;
    f->memory = h;
    f->length = h ? sysmem_handlesize(h) : 0;
    *out = f;
    return 0;
}

t_max_err sysfile_openptrsize(char *p, uint64_t size, uint32_t flags, t_sysfile **out) {
    if (!out) return -1;
    *out = nullptr;
    if (flags & SYSFILE_GROWABLE) return -1; // a caller's block cannot grow
    t_sysfile *f = newRecord();
    if (!f) return -1;
    // The cell is shaped like a handle's first member, so reads find the data
    // pointer in the same place for both kinds.
    auto *cell = reinterpret_cast<char **>(sysmem_newptr(sizeof(char *)));
    if (!cell) {
        sysmem_freeptr(f);
        return -1;
    }
    *cell = p;
    f->flags = flags | SYSFILE_POINTER;
    f->memory = cell;
    f->length = p ? size : 0;
    f->blocksize = p ? size : 0;
    *out = f;
    return 0;
}

void sysfile_setobject(t_sysfile *f, t_object *owner) {
    if (f) f->owner = owner;
}

t_max_err sysfile_close(t_sysfile *f) {
    if (!f) return -1;
    t_max_err err = 0;
    if (f->memory) {
        bool pointer = (f->flags & SYSFILE_POINTER) != 0;
        if (!(f->flags & SYSFILE_LEAVEMEMORY)) {
            if ((f->flags & SYSFILE_GROWABLE) && !pointer)
                sysmem_resizehandle(static_cast<t_handle>(f->memory), f->viewstart + f->length);
            if (!pointer && !(f->flags & SYSFILE_NOFREE) &&
                ((f->flags & SYSFILE_FREEHANDLE) || !(f->flags & SYSFILE_HANDLE)))
                sysmem_freehandle(static_cast<t_handle>(f->memory));
        }
        // The cell is this file's own, whatever the flags say about the
        // caller's block it points to.
        if (pointer) sysmem_freeptr(f->memory);
        f->memory = nullptr;
    } else if (f->osfile) {
        err = osError(tessel::platform::fileClose(osFile(f)));
        f->osfile = nullptr;
    }
    if (f->owner) object_method(f->owner, gensym("fclose"));
    sysmem_freeptr(f);
    return err;
}

t_max_err sysfile_read(t_sysfile *f, uint64_t *count, void *dst) {
    if (!f || !count) return -1;
    if (*count && !dst) return -1;
    if (isMemory(f)) {
        uint64_t n = f->position < f->length ? std::min(*count, f->length - f->position) : 0;
        n = std::min(n, memRoomAt(f, f->position));
        if (n) std::memcpy(dst, memData(f) + f->viewstart + f->position, n);
        f->position += n;
        *count = n;
        return 0;
    }
    uint64_t want = *count;
    if (isRestricted(f)) {
        uint64_t at = 0;
        int e = tessel::platform::fileTell(osFile(f), &at);
        if (e) {
            *count = 0;
            return osError(e);
        }
        uint64_t end = f->viewstart + f->length;
        if (at >= end) {
            *count = 0;
            return SYSFILE_ERR_EOF;
        }
        want = std::min(want, end - at);
    }
    want = std::min(want, kMaxSystemTransfer);
    uint64_t done = 0;
    int e = tessel::platform::fileRead(osFile(f), dst, want, &done);
    *count = done;
    return osError(e);
}

t_max_err sysfile_readdirect(t_sysfile *f, uint64_t *count, void *dst) { return sysfile_read(f, count, dst); }

t_max_err sysfile_write(t_sysfile *f, uint64_t *count, const void *src) {
    if (!f || !count) return -1;
    if (*count && !src) return -1;
    uint64_t n = *count;
    if (isMemory(f)) {
        *count = 0;
        if (!(f->flags & SYSFILE_WRITABLE)) return -1;
        uint64_t pos = f->position, len = f->length;
        if (pos > len || n > len - pos) {
            if (f->flags & SYSFILE_GROWABLE) {
                auto h = static_cast<t_handle>(f->memory);
                if (!h || (f->flags & SYSFILE_POINTER)) return -1;
                if (n > UINT64_MAX - pos || pos + n > UINT64_MAX / 2 - f->viewstart) return -1;
                uint64_t end = pos + n;
                // The bytes go after the view start: the handle must hold the
                // view start as well, not only the file's own length.
                uint64_t needed = f->viewstart + end;
                if (sysmem_handlesize(h) < needed && sysmem_resizehandle(h, needed * 2) != 0) return -1;
                // A gap between the old end and the position reads as zeros.
                if (pos > len) std::memset(*h + f->viewstart + len, 0, pos - len);
                f->length = end;
            } else {
                n = pos < len ? len - pos : 0;
            }
        }
        n = std::min(n, memRoomAt(f, pos));
        if (n) std::memmove(memData(f) + f->viewstart + pos, src, n);
        f->position += n;
        *count = n;
        return 0;
    }
    if (isRestricted(f)) {
        *count = 0;
        return -1;
    }
    uint64_t done = 0;
    int e = tessel::platform::fileWrite(osFile(f), src, std::min(n, kMaxSystemTransfer), &done);
    *count = done;
    return osError(e);
}

t_max_err sysfile_writedirect(t_sysfile *f, uint64_t *count, const void *src) {
    if (!f || !count || !f->osfile) return -1;
    if (*count && !src) return -1;
    uint64_t done = 0;
    int e = tessel::platform::fileWrite(osFile(f), src, std::min(*count, kMaxSystemTransfer), &done);
    *count = done;
    return osError(e);
}

t_max_err sysfile_getpos(t_sysfile *f, uint64_t *pos) {
    if (!f || !pos) return -1;
    if (isMemory(f)) {
        *pos = f->position;
        return 0;
    }
    uint64_t at = 0;
    int e = tessel::platform::fileTell(osFile(f), &at);
    if (e) return osError(e);
    if (isRestricted(f)) at = at > f->viewstart ? at - f->viewstart : 0;
    *pos = at;
    return 0;
}

t_max_err sysfile_seek(t_sysfile *f, uint64_t offset) {
    if (!f) return -1;
    if (isMemory(f)) {
        if (offset < f->viewstart) return -1; // before the view: no position to stand for it
        f->position = offset - f->viewstart;
        return 0;
    }
    if (offset > uint64_t(INT64_MAX)) return -1;
    return osError(tessel::platform::fileSeek(osFile(f), int64_t(offset), tessel::platform::kFromStart));
}

t_max_err sysfile_setpos(t_sysfile *f, int32_t mode, int64_t offset) {
    if (!f) return -1;
    if (!isMemory(f) && !isRestricted(f)) {
        using namespace tessel::platform;
        if (mode == 0) return 0;
        int origin = mode == SYSFILE_FROMEOF ? kFromEnd : mode == SYSFILE_FROMMARK ? kFromCurrent : kFromStart;
        return osError(fileSeek(osFile(f), offset, origin));
    }
    uint64_t start = f->viewstart, end = f->viewstart + f->length;
    uint64_t magnitude = offset < 0 ? uint64_t(0) - uint64_t(offset) : uint64_t(offset);
    uint64_t target;
    switch (mode) {
    case SYSFILE_FROMSTART: target = start + (offset < 0 ? 0 : std::min(magnitude, f->length)); break;
    case SYSFILE_FROMEOF:
        // Neither past the end nor, for a large negative offset, before the
        // view's start (a view must not open onto the bytes before it).
        target = offset < 0 ? (magnitude > f->length ? start : end - magnitude) : end;
        break;
    case SYSFILE_FROMMARK: {
        uint64_t current;
        if (isMemory(f)) {
            current = start + f->position;
        } else {
            int e = tessel::platform::fileTell(osFile(f), &current);
            if (e) return osError(e);
        }
        if (current >= end) return 0;
        if (offset < 0)
            target = magnitude > current - std::min(current, start) ? start : current - magnitude;
        else
            target = magnitude > end - current ? end : current + magnitude;
        target = std::max(target, start);
        break;
    }
    default: return 0;
    }
    return sysfile_seek(f, target);
}

t_max_err sysfile_geteof(t_sysfile *f, uint64_t *length) {
    if (!f || !length) return -1;
    if (isMemory(f) || isRestricted(f)) {
        *length = f->length;
        return 0;
    }
    return osError(tessel::platform::fileSize(osFile(f), length));
}

t_max_err sysfile_seteof(t_sysfile *f, uint64_t length) {
    if (!f) return -1;
    if (isMemory(f)) {
        if (f->viewstart > memSize(f) || length > memSize(f) - f->viewstart) return -1;
        f->length = length;
        f->position = std::min(f->position, length);
        return 0;
    }
    // A view's file belongs to someone else (a container): never cut it.
    if (isRestricted(f)) return -1;
    if (length > uint64_t(INT64_MAX)) return -1;
    int e = tessel::platform::fileSeek(osFile(f), int64_t(length), tessel::platform::kFromStart);
    if (!e) e = tessel::platform::fileTruncate(osFile(f), length);
    return osError(e);
}

t_max_err sysfile_setview(t_sysfile *f, uint64_t start, uint64_t length) {
    if (!f) return -1;
    if (length > UINT64_MAX - start) return -1;
    f->flags |= SYSFILE_VIEW;
    f->viewstart = start;
    f->length = length;
    f->position = 0;
    if (isMemory(f)) return 0;
    if (start > uint64_t(INT64_MAX)) return -1;
    return osError(tessel::platform::fileSeek(osFile(f), int64_t(start), tessel::platform::kFromStart));
}

namespace {

t_max_err wholeLength(t_sysfile *f, uint64_t *size) {
    if (isMemory(f) || isRestricted(f)) {
        *size = f->length;
        return 0;
    }
    return osError(tessel::platform::fileSize(osFile(f), size));
}

} // namespace

t_max_err sysfile_readtohandle(t_sysfile *f, t_handle *out) {
    if (!f || !out) return -1;
    *out = nullptr;
    uint64_t size = 0;
    t_max_err err = wholeLength(f, &size);
    if (err) return err;
    // Cleared, so that bytes a short read leaves out read as zeros.
    t_handle h = sysmem_newhandleclear(size);
    if (!h || (size && !*h)) {
        sysmem_freehandle(h);
        return -1;
    }
    uint64_t n = size;
    if (size) err = sysfile_read(f, &n, *h);
    if (err) {
        sysmem_freehandle(h);
        return err;
    }
    *out = h;
    return 0;
}

t_max_err sysfile_readtoptr(t_sysfile *f, char **out) {
    if (!f || !out) return -1;
    *out = nullptr;
    uint64_t size = 0;
    t_max_err err = wholeLength(f, &size);
    if (err) return err;
    // An empty file still gets a block (of one zero byte): null means failure.
    char *p = sysmem_newptrclear(size ? size : 1);
    if (!p) return -1;
    uint64_t n = size;
    if (size) err = sysfile_read(f, &n, p);
    if (err) {
        sysmem_freeptr(p);
        return err;
    }
    *out = p;
    return 0;
}

namespace {

// The character-set step of text reading: UTF-8 loses a byte-order mark,
// other sets are converted to UTF-8, binary data is refused.
t_max_err textToUtf8(t_handle h, bool terminated) {
    uint64_t total = sysmem_handlesize(h);
    t_symbol *set = charset_detect(*h, int64_t(total));
    t_symbol *utf8 = gensym("utf-8");
    if (set == gensym("binary")) return -1;
    if (set == utf8) {
        if (total > 2 && std::memcmp(*h, "\xEF\xBB\xBF", 3) == 0) {
            std::memmove(*h, *h + 3, total - 3);
            sysmem_resizehandle(h, total - 3);
        }
        return 0;
    }
    // The terminator is left out of the conversion and put back after it, so
    // that a two-byte set does not see half a character at the end.
    uint64_t body = terminated && total ? total - 1 : total;
    if (body == 0) return 0;
    if (body > uint64_t(INT32_MAX)) return -1;
    t_object *conv = tessel::runtime::charsetConverterNew(set, utf8);
    if (!conv) return -1;
    char *out = nullptr;
    int32_t outlen = 0;
    t_max_err err = tessel::runtime::charsetConverterConvert(conv, *h, int32_t(body), &out, &outlen);
    object_free(conv);
    if (err) return -1;
    const char *text = out;
    uint64_t n = uint64_t(outlen);
    if (n >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        n -= 3;
    }
    if (sysmem_resizehandle(h, n + (terminated ? 1 : 0)) != 0) {
        sysmem_freeptr(out);
        return -1;
    }
    std::memcpy(*h, text, n);
    if (terminated) (*h)[n] = 0;
    sysmem_freeptr(out);
    return 0;
}

// Reads up to `size` bytes converting every line ending to `ending`.
t_max_err readConverted(t_sysfile *f, t_handle h, uint64_t size, const char *ending, bool terminated) {
    size_t endLength = strlen(ending);
    uint64_t out = 0, taken = 0;
    bool afterCr = false;
    char block[kBlock];
    t_max_err err = 0;
    // The whole reading stops at the size: a maximum length is a maximum.
    while (taken < size) {
        uint64_t n = std::min<uint64_t>(kBlock, size - taken);
        err = sysfile_read(f, &n, block);
        if (err == SYSFILE_ERR_EOF) err = 0;
        if (err || n == 0) break;
        taken += n;
        uint64_t room = out + n * endLength + (terminated ? 1 : 0);
        if (sysmem_handlesize(h) < room && sysmem_resizehandle(h, room) != 0) {
            err = -1;
            break;
        }
        char *dst = *h + out;
        for (uint64_t i = 0; i < n; ++i) {
            char c = block[i];
            if (c == '\r') {
                std::memcpy(dst, ending, endLength);
                dst += endLength;
                afterCr = true;
                continue;
            }
            if (c == '\n') {
                if (!afterCr) {
                    std::memcpy(dst, ending, endLength);
                    dst += endLength;
                }
            } else {
                *dst++ = c;
            }
            afterCr = false;
        }
        out = uint64_t(dst - *h);
    }
    // What was read so far stays in the handle, also after a failure.
    sysmem_resizehandle(h, out + (terminated ? 1 : 0));
    if (terminated) (*h)[out] = 0;
    return err;
}

} // namespace

t_max_err sysfile_readtextfile(t_sysfile *f, t_handle h, uint64_t maxlen, uint32_t flags) {
    if (!f || !h) return 0;
    bool terminated = (flags & SYSFILE_TEXT_NULLTERMINATE) != 0;
    uint64_t size = 0;
    t_max_err err = sysfile_geteof(f, &size);
    if (err) return err;
    if (maxlen && maxlen < size) size = maxlen;
    int32_t lockState = sysmem_lockhandle(h, 1);

    if (!(flags & 0xF)) {
        if (sysmem_resizehandle(h, size + (terminated ? 1 : 0)) != 0) {
            sysmem_lockhandle(h, lockState);
            return -1;
        }
        uint64_t n = size;
        if (size) err = sysfile_read(f, &n, *h);
        if (err == SYSFILE_ERR_EOF) err = 0;
        // A read that comes up short leaves no stale bytes behind the text.
        sysmem_resizehandle(h, n + (terminated ? 1 : 0));
        if (terminated) (*h)[n] = 0;
    } else {
        err = readConverted(f, h, size, lineEnding(flags), terminated);
    }
    if (!err && !(flags & SYSFILE_TEXT_KEEPCHARSET)) err = textToUtf8(h, terminated);
    sysmem_lockhandle(h, lockState);
    return err;
}

namespace {

// Hands `out` the bytes a text becomes in a file, in pieces of at most a
// block and two: the terminator dropped, line endings made the ones the
// flags ask for (none converted for flags 0). Stops at the first piece
// `out` answers nonzero for, with that answer.
template <class Out> t_max_err eachTextPiece(t_handle h, uint32_t flags, Out out) {
    const char *text = *h;
    uint64_t n = sysmem_handlesize(h);
    if (n && !text[n - 1]) --n; // the terminator is not part of the text
    if (flags == 0) return n ? out(text, n) : 0;
    const char *ending = lineEnding(flags);
    size_t endLength = strlen(ending);
    char chunk[kBlock + 2];
    size_t used = 0;
    t_max_err err = 0;
    for (uint64_t i = 0; i < n && !err; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            std::memcpy(chunk + used, ending, endLength);
            used += endLength;
        } else {
            chunk[used++] = c;
        }
        if (used >= kBlock) {
            err = out(chunk, used);
            used = 0;
        }
    }
    if (!err && used) err = out(chunk, used);
    return err;
}

// Whether a file of the operating system, read from its start, holds
// exactly the text's bytes and nothing more. Afterwards the position is
// the end when it does, the start when it does not.
bool holdsText(t_sysfile *f, t_handle h, uint32_t flags) {
    File *file = osFile(f);
    uint64_t at = 1, size = 0, length = 0;
    if (tessel::platform::fileTell(file, &at) || at != 0 || tessel::platform::fileSize(file, &size)) return false;
    eachTextPiece(h, flags, [&](const char *, uint64_t count) -> t_max_err {
        length += count;
        return length > size ? -1 : 0;
    });
    if (length != size) return false;
    char disk[kBlock + 2];
    t_max_err differs = eachTextPiece(h, flags, [&](const char *piece, uint64_t count) -> t_max_err {
        uint64_t done = 0;
        if (tessel::platform::fileRead(file, disk, count, &done) || done != count) return -1;
        return std::memcmp(disk, piece, count) ? -1 : 0;
    });
    if (differs) tessel::platform::fileSeek(file, 0, tessel::platform::kFromStart);
    return !differs;
}

} // namespace

t_max_err sysfile_writetextfile(t_sysfile *f, t_handle h, uint32_t flags) {
    if (!f || !h) return 0;
    int32_t lockState = sysmem_lockhandle(h, 1);
    EndingWriter writer(f);
    t_max_err err =
        eachTextPiece(h, flags, [&](const char *piece, uint64_t count) { return writer.write(piece, count); });
    sysmem_lockhandle(h, lockState);
    if (err) return -1; // a staged replacement is dropped: the old file stays
    return writer.finish();
}

namespace tessel::runtime {

t_max_err sysfileWriteTextUnlessHeld(t_sysfile *f, t_handle h, uint32_t flags) {
    if (!f || !h) return 0;
    if (!isMemory(f) && !isRestricted(f)) {
        int32_t lockState = sysmem_lockhandle(h, 1);
        bool held = holdsText(f, h, flags);
        sysmem_lockhandle(h, lockState);
        if (held) return 0;
    }
    return sysfile_writetextfile(f, h, flags);
}

} // namespace tessel::runtime

t_max_err sysfile_spoolcopy(t_sysfile *src, t_sysfile *dst, uint64_t count) {
    if (!src || !dst) return -1;
    if (count == 0) {
        t_max_err err = sysfile_geteof(src, &count);
        if (err) return err;
    }
    EndingWriter writer(dst);
    char block[kBlock];
    uint64_t total = 0;
    while (total < count) {
        // Never more than the count asks for, also in the last block.
        uint64_t n = std::min<uint64_t>(kBlock, count - total);
        t_max_err err = sysfile_read(src, &n, block);
        if (err == SYSFILE_ERR_EOF) break;
        if (err) return err;
        if (n == 0) break;
        if (writer.write(block, n)) return -1;
        total += n;
    }
    return writer.finish();
}
