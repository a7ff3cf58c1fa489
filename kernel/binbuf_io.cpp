// Binbufs as text files, and whole text files read into handles. Reading a
// file only fills the binbuf; its messages run only when a caller evaluates
// it.
#include <cstdint>

#include "kernel/binbuf.h"
#include "kernel/file_services.h"
#include "kernel/memory.h"
#include "kernel/posting.h"
#include "kernel/user_alert.h"
#include "tessel/kernel/memory.h"

using namespace tessel::kernel;

namespace {

constexpr uint64_t kMaxText = INT32_MAX; // 2^31 - 1 bytes
constexpr t_fourcc kTextType = 0x54455854; // 'TEXT'

int32_t readText(t_binbuf *x, const char *name, t_pathid path) {
    t_sysfile *f = nullptr;
    int16_t openErr = fileOpen(name, path, &f, kFileReadPermission);
    if (openErr || !f) {
        postError("%s: can't load, error %d", name, int(openErr ? openErr : -1));
        return -1;
    }
    t_handle h = nullptr;
    t_max_err err = fileReadToHandle(f, &h);
    fileClose(f);
    if (err == KERNEL_ERR_OUT_OF_MEM) {
        postError("%s: can't load, out of memory", name);
        return -1;
    }
    if (err || !h) {
        sysmem_freehandle(h);
        postError("%s: can't load, error %d", name, int(err ? err : -1));
        return -1;
    }
    uint64_t size = sysmem_handlesize(h);
    if (size > kMaxText) {
        postError("%s: too large for binbuf to handle, truncating", name);
        size = kMaxText;
    }
    OutOfMemoryScope memory;
    int32_t result = binbuf_text(x, h, t_atom_long(size));
    sysmem_freehandle(h);
    if (result != 0 && memory.ranOut()) {
        postError("%s: can't load, out of memory", name);
        return -1;
    }
    return result;
}

int32_t writeText(t_binbuf *x, const char *name, t_pathid path) {
    t_handle h = sysmem_newhandle(0);
    t_atom_long length = 0;
    if (!h || binbuf_totext(x, h, &length)) {
        sysmem_freehandle(h);
        postError("%s: out of memory before writing file", name);
        return 1;
    }
    sysmem_resizehandle(h, uint64_t(length));
    t_sysfile *f = nullptr;
    t_max_err err = fileCreate(name, path, kTextType, &f);
    if (err || !f) {
        sysmem_freehandle(h);
        postError("%s: error %d creating file", name, int(err ? err : -1));
        return 1;
    }
    err = fileWriteText(f, h, kFileTextCrlf);
    t_max_err closeErr = fileClose(f);
    sysmem_freehandle(h);
    // A file that was not written whole is a failure, not a saved file.
    if (err || closeErr) {
        postError("%s: error %d writing file", name, int(err ? err : closeErr));
        return 1;
    }
    return 0;
}

} // namespace

int32_t binbuf_read(t_binbuf *x, const char *filename, t_pathid path, int32_t binary) {
    if (!x || !x->handle || !filename) return -1;
    return binary ? binbufReadBinary(x, filename, path) : readText(x, filename, path);
}

int32_t binbuf_write(t_binbuf *x, const char *filename, t_pathid path, int32_t binary) {
    if (!x || !x->handle || !filename) return 1;
    return binary ? binbufWriteBinary(x, filename, path) : writeText(x, filename, path);
}

int32_t readtohandle(const char *filename, t_pathid path, t_handle *out, t_atom_long *length) {
    if (!filename || !out || !length) return 1;
    *out = nullptr;
    *length = 0;
    t_sysfile *f = nullptr;
    if (fileOpen(filename, path, &f, kFileReadPermission) || !f) {
        postError("%s: can't open", filename);
        return 1;
    }
    uint64_t size = 0;
    if (fileLength(f, &size)) {
        fileClose(f);
        postError("%s: read failed", filename);
        return 1;
    }
    t_handle h = sysmem_newhandle(size);
    if (!h || (size && !*h)) {
        sysmem_freehandle(h);
        fileClose(f);
        tessel::kernel::alertUser("Not enough memory to open %s", filename);
        return 1;
    }
    if (fileReadText(f, h, 0, kFileTextCrlf)) {
        sysmem_freehandle(h);
        fileClose(f);
        postError("%s: read failed", filename);
        return 1;
    }
    fileClose(f);
    uint64_t n = sysmem_handlesize(h);
    if (n > kMaxText) {
        postError("readtohandle: size is being truncated reading %s", filename);
        n = kMaxText;
    }
    *out = h;
    *length = t_atom_long(n);
    return 0;
}
