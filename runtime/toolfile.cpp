// Tool files: a byte stream over a system file or a memory handle with one
// 512-byte buffer. Reading refills the buffer from the file; writing sends
// it to the file (or appends it to a handle) whenever it is full, and once
// more on rewind and on free.
#include "runtime/toolfile.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "kernel/file_services.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr int32_t kBufferSize = 512;

} // namespace

struct _toolfile {
    t_object ob;
    t_sysfile *file;
    int16_t eof;
    int16_t writing;
    t_pathid path;
    // Indexes into the buffer, or into the handle's data for a handle.
    int64_t pos;
    int64_t end;
    char buffer[kBufferSize];
    int16_t writeError;
    int16_t readFailed;
    t_handle handle;
    int16_t savedLock;
    char fromHandle;
    char ownsHandle; // made by toolfile_readtohandle: freed with the stream
};

namespace {

t_class *toolfileClass = nullptr;

bool flushPending(t_toolfile *x) {
    if (!x->writing || x->pos <= 0) return true;
    uint64_t count = uint64_t(x->pos);
    bool ok;
    if (x->handle) {
        uint64_t size = sysmem_handlesize(x->handle);
        ok = sysmem_resizehandle(x->handle, size + count) == KERNEL_ERR_NONE;
        if (ok) std::memcpy(*x->handle + size, x->buffer, size_t(count));
    } else {
        ok = x->file && sysfile_write(x->file, &count, x->buffer) == KERNEL_ERR_NONE && count == uint64_t(x->pos);
    }
    x->pos = 0;
    if (!ok) x->writeError = -1;
    return ok;
}

void toolfileFree(t_toolfile *x) {
    flushPending(x);
    if (x->fromHandle) {
        if (x->handle && x->ownsHandle) sysmem_freehandle(x->handle);
        else if (x->handle) sysmem_lockhandle(x->handle, x->savedLock);
    } else if (x->file) {
        sysfile_close(x->file);
    }
    x->file = nullptr;
}

// A box of this class cannot pass a file name, a folder and a type: none
// is made.
void *toolfileBoxNew() { return nullptr; }

t_class *toolfileClassGet() {
    // Registered with the built-in classes; a stream wanted earlier in the
    // start-up makes the class first.
    static std::once_flag once;
    std::call_once(once, [] {
        toolfileClass = class_new("toolfile", reinterpret_cast<method>(toolfileBoxNew),
                                  reinterpret_cast<method>(toolfileFree), int32_t(sizeof(t_toolfile)), nullptr, 0);
        class_register(gensym("box"), toolfileClass);
    });
    return toolfileClass;
}

t_toolfile *allocate() {
    auto *x = static_cast<t_toolfile *>(object_alloc(toolfileClassGet()));
    if (!x) return nullptr;
    x->file = nullptr;
    x->eof = x->writing = 0;
    x->path = 0;
    x->pos = x->end = 0;
    x->writeError = x->readFailed = 0;
    x->handle = nullptr;
    x->savedLock = 0;
    x->fromHandle = 0;
    x->ownsHandle = 0;
    return x;
}

// The bytes being read: the handle's data or the buffer.
const char *source(t_toolfile *x) { return x->fromHandle ? *x->handle : x->buffer; }

bool refill(t_toolfile *x) {
    if (x->readFailed || x->fromHandle || !x->file) {
        x->eof = 1;
        return false;
    }
    uint64_t count = kBufferSize;
    if (sysfile_read(x->file, &count, x->buffer) != KERNEL_ERR_NONE) x->readFailed = 1;
    if (count == 0 || count > uint64_t(kBufferSize)) {
        x->eof = 1;
        return false;
    }
    x->pos = 0;
    x->end = int64_t(count);
    return true;
}

} // namespace

namespace tessel::runtime {

void toolfile_initclass() { toolfileClassGet(); }

int16_t toolfileFlush(t_toolfile *x) {
    if (!x) return -1;
    flushPending(x);
    return x->writeError;
}

} // namespace tessel::runtime

t_toolfile *toolfile_new(const char *filename, t_pathid path, t_fourcc type) {
    if (!filename) return nullptr;
    t_sysfile *f = nullptr;
    if (type == 0) {
        if (tessel::kernel::fileOpen(filename, path, &f, tessel::kernel::kFileReadPermission) != 0 || !f)
            return nullptr;
    } else {
        if (tessel::kernel::fileCreate(filename, path, type, &f) != 0 || !f) return nullptr;
        sysfile_seteof(f, 0);
    }
    t_toolfile *x = allocate();
    if (!x) {
        sysfile_close(f);
        return nullptr;
    }
    x->file = f;
    x->path = path;
    x->writing = type != 0;
    return x;
}

t_toolfile *toolfile_new_fromhandle(t_handle h, t_atom_long length) {
    if (!h || length < 0) return nullptr;
    // Never read past the handle's own data.
    uint64_t size = sysmem_handlesize(h);
    if (uint64_t(length) > size) length = t_atom_long(size);
    t_toolfile *x = allocate();
    if (!x) return nullptr;
    x->handle = h;
    x->savedLock = int16_t(sysmem_lockhandle(h, 1));
    x->fromHandle = 1;
    x->end = length;
    return x;
}

int32_t toolfile_getc(t_toolfile *x) {
    if (!x || x->eof || x->writing) return -1;
    if (x->pos >= x->end && !refill(x)) {
        x->eof = 1;
        return -1;
    }
    return static_cast<unsigned char>(source(x)[x->pos++]);
}

t_atom_long toolfile_fread(t_toolfile *x, void *buffer, t_atom_long count) {
    if (!x || !buffer || count <= 0) return 0;
    auto *out = static_cast<char *>(buffer);
    t_atom_long done = 0;
    while (done < count && !x->eof && !x->writing) {
        if (x->pos >= x->end && !refill(x)) break;
        int64_t n = std::min<int64_t>(x->end - x->pos, count - done);
        std::memcpy(out + done, source(x) + x->pos, size_t(n));
        x->pos += n;
        done += n;
    }
    return done;
}

int32_t toolfile_putc(t_toolfile *x, int32_t byte) {
    if (!x || !x->writing) return -1;
    if (x->pos >= kBufferSize && !flushPending(x)) return -1;
    x->buffer[x->pos++] = char(byte);
    return 0;
}

t_atom_long toolfile_fwrite(t_toolfile *x, const void *bytes, t_atom_long count) {
    if (!x || !x->writing || !bytes || count <= 0) return 0;
    const auto *in = static_cast<const char *>(bytes);
    t_atom_long done = 0;
    while (done < count) {
        if (x->pos >= kBufferSize && !flushPending(x)) break;
        int64_t n = std::min<int64_t>(kBufferSize - x->pos, count - done);
        std::memcpy(x->buffer + x->pos, in + done, size_t(n));
        x->pos += n;
        done += n;
    }
    return done;
}

void toolfile_rewind(t_toolfile *x) {
    if (!x) return;
    if (x->writing) flushPending(x);
    if (x->fromHandle) {
        x->pos = 0;
    } else {
        if (x->file) sysfile_setpos(x->file, SYSFILE_FROMSTART, 0);
        if (!x->writing) x->pos = x->end = 0;
    }
    x->eof = 0;
    x->readFailed = 0;
}

t_max_err toolfile_readtohandle(t_toolfile *x) {
    if (!x || x->fromHandle || !x->file) return KERNEL_ERR_GENERIC;
    uint64_t length = 0, position = 0;
    sysfile_geteof(x->file, &length);
    sysfile_getpos(x->file, &position);
    // Bytes read ahead into the buffer and not taken yet are the start of
    // the rest: the handle begins at the reader's position, not the file's.
    if (!x->writing && x->end > x->pos) {
        uint64_t unread = uint64_t(x->end - x->pos);
        position = position > unread ? position - unread : 0;
        sysfile_setpos(x->file, SYSFILE_FROMSTART, int64_t(position));
    }
    uint64_t rest = length > position ? length - position : 0;
    t_handle h = sysmem_newhandle(rest);
    if (!h) return KERNEL_ERR_GENERIC;
    uint64_t count = rest;
    if (rest && sysfile_read(x->file, &count, *h) != KERNEL_ERR_NONE) count = 0;
    sysfile_close(x->file);
    x->file = nullptr;
    x->handle = h;
    x->savedLock = int16_t(sysmem_lockhandle(h, 1));
    x->pos = 0;
    x->end = int64_t(count);
    x->writing = x->eof = x->writeError = x->readFailed = 0;
    x->fromHandle = 1;
    x->ownsHandle = 1;
    return KERNEL_ERR_NONE;
}

int32_t toolfile_getlength(t_toolfile *x) {
    if (!x) return 0;
    if (x->handle) return int32_t(sysmem_handlesize(x->handle));
    uint64_t length = 0;
    if (!x->file || sysfile_geteof(x->file, &length) != KERNEL_ERR_NONE) return 0;
    return int32_t(length);
}
