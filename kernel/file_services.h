// What the kernel's file users (binbufs read from and written to text files,
// whole files read into handles, the asynchronous file thread) ask of the
// path layer and the system files: opening and creating a file by name in a
// path, the operations on an open file, and the binary binbuf file form of
// the runtime. The application installs them before start-up. Until then no
// file opens: an open or a create answers -1, every operation on a file
// fails with -1, and a binary binbuf file is neither read nor written (1).
#pragma once

#include <cstdint>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

typedef struct _sysfile t_sysfile;

namespace tessel::kernel {

// The path layer's permissions and the system files' position mode and text
// flag the kernel passes (the installer checks they match the public ones).
constexpr int16_t kFileReadPermission = 1;
constexpr int32_t kFileFromStart = 1;
constexpr uint32_t kFileTextCrlf = 0x001;

struct FileServices {
    int16_t (*open)(const char *name, t_pathid path, t_sysfile **f, int16_t permission) = nullptr;
    int16_t (*create)(const char *name, t_pathid path, t_fourcc type, t_sysfile **f) = nullptr;
    t_max_err (*close)(t_sysfile *f) = nullptr;
    t_max_err (*setPosition)(t_sysfile *f, int32_t mode, int64_t offset) = nullptr;
    t_max_err (*readDirect)(t_sysfile *f, uint64_t *count, void *dst) = nullptr;
    t_max_err (*writeDirect)(t_sysfile *f, uint64_t *count, const void *src) = nullptr;
    t_max_err (*length)(t_sysfile *f, uint64_t *length) = nullptr;
    t_max_err (*setLength)(t_sysfile *f, uint64_t length) = nullptr;
    // The whole file into a new handle; the text with its line ends as the
    // flags ask, into a handle or from one.
    t_max_err (*readToHandle)(t_sysfile *f, t_handle *h) = nullptr;
    t_max_err (*readText)(t_sysfile *f, t_handle h, uint64_t maxlen, uint32_t flags) = nullptr;
    t_max_err (*writeText)(t_sysfile *f, t_handle h, uint32_t flags) = nullptr;
    // The binbuf file form behind binbuf_read and binbuf_write with the
    // binary flag: 0 on success, else the value those functions return.
    int32_t (*readBinbufBinary)(t_binbuf *x, const char *filename, t_pathid path) = nullptr;
    int32_t (*writeBinbufBinary)(t_binbuf *x, const char *filename, t_pathid path) = nullptr;
};

FileServices &fileServices();

// Each call goes to the installed service or fails as described above.
int16_t fileOpen(const char *name, t_pathid path, t_sysfile **f, int16_t permission);
int16_t fileCreate(const char *name, t_pathid path, t_fourcc type, t_sysfile **f);
t_max_err fileClose(t_sysfile *f);
t_max_err fileSetPosition(t_sysfile *f, int32_t mode, int64_t offset);
t_max_err fileReadDirect(t_sysfile *f, uint64_t *count, void *dst);
t_max_err fileWriteDirect(t_sysfile *f, uint64_t *count, const void *src);
t_max_err fileLength(t_sysfile *f, uint64_t *length);
t_max_err fileSetLength(t_sysfile *f, uint64_t length);
t_max_err fileReadToHandle(t_sysfile *f, t_handle *h);
t_max_err fileReadText(t_sysfile *f, t_handle h, uint64_t maxlen, uint32_t flags);
t_max_err fileWriteText(t_sysfile *f, t_handle h, uint32_t flags);
int32_t binbufReadBinary(t_binbuf *x, const char *filename, t_pathid path);
int32_t binbufWriteBinary(t_binbuf *x, const char *filename, t_pathid path);

} // namespace tessel::kernel
