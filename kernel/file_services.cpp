// The kernel's file calls and their answers while no file service is
// installed (see the header).
#include "kernel/file_services.h"

namespace tessel::kernel {

namespace {
// Matches the int16_t that open and create return; asyncfile_create takes a nonzero result as
// failure and hands it on to its caller.
constexpr int16_t kNoFile = -1;
constexpr t_max_err kFailed = -1;
constexpr int32_t kNoBinbufFile = 1; // what binbuf_read and binbuf_write answer for a file they cannot use
} // namespace

// The table is built on the first call, so code running during static initialisation can already
// use it. Its members start null, and no lock guards later changes to them.
FileServices &fileServices() {
    static FileServices services;
    return services;
}

// With no service *f is left unwritten, so a caller that tests it afterwards must set it to null
// first, as asyncfile_create does with its cleared block.
int16_t fileOpen(const char *name, t_pathid path, t_sysfile **f, int16_t permission) {
    auto open = fileServices().open;
    return open ? open(name, path, f, permission) : kNoFile;
}

int16_t fileCreate(const char *name, t_pathid path, t_fourcc type, t_sysfile **f) {
    auto create = fileServices().create;
    return create ? create(name, path, type, f) : kNoFile;
}

t_max_err fileClose(t_sysfile *f) {
    auto close = fileServices().close;
    return close ? close(f) : kFailed;
}

t_max_err fileSetPosition(t_sysfile *f, int32_t mode, int64_t offset) {
    auto setPosition = fileServices().setPosition;
    return setPosition ? setPosition(f, mode, offset) : kFailed;
}

// On entry *count is the size wanted, and carryOut takes its value afterwards as the size
// transferred. With no service it stays unchanged: a request for 512 bytes still shows 512 beside
// the -1, so the result must be tested first.
t_max_err fileReadDirect(t_sysfile *f, uint64_t *count, void *dst) {
    auto readDirect = fileServices().readDirect;
    return readDirect ? readDirect(f, count, dst) : kFailed;
}

t_max_err fileWriteDirect(t_sysfile *f, uint64_t *count, const void *src) {
    auto writeDirect = fileServices().writeDirect;
    return writeDirect ? writeDirect(f, count, src) : kFailed;
}

// *length is written only by a service; carryOut starts it at 0 and uses it only when the result
// is 0.
t_max_err fileLength(t_sysfile *f, uint64_t *length) {
    auto getLength = fileServices().length;
    return getLength ? getLength(f, length) : kFailed;
}

t_max_err fileSetLength(t_sysfile *f, uint64_t length) {
    auto setLength = fileServices().setLength;
    return setLength ? setLength(f, length) : kFailed;
}

t_max_err fileReadToHandle(t_sysfile *f, t_handle *h) {
    auto readToHandle = fileServices().readToHandle;
    return readToHandle ? readToHandle(f, h) : kFailed;
}

t_max_err fileReadText(t_sysfile *f, t_handle h, uint64_t maxlen, uint32_t flags) {
    auto readText = fileServices().readText;
    return readText ? readText(f, h, maxlen, flags) : kFailed;
}

t_max_err fileWriteText(t_sysfile *f, t_handle h, uint32_t flags) {
    auto writeText = fileServices().writeText;
    return writeText ? writeText(f, h, flags) : kFailed;
}

// Failure here is positive, unlike the -1 of the calls above, so callers must compare with 0
// rather than test for a negative value.
int32_t binbufReadBinary(t_binbuf *x, const char *filename, t_pathid path) {
    auto read = fileServices().readBinbufBinary;
    return read ? read(x, filename, path) : kNoBinbufFile;
}

int32_t binbufWriteBinary(t_binbuf *x, const char *filename, t_pathid path) {
    auto write = fileServices().writeBinbufBinary;
    return write ? write(x, filename, path) : kNoBinbufFile;
}

} // namespace tessel::kernel
