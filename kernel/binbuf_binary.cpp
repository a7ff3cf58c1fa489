// The binbuf file form behind binbuf_read and binbuf_write with the binary
// flag set. Until that form is built here, both refuse with an error, so
// no caller takes an unread file for an empty one.
#include "kernel/binbuf.h"
#include "tessel/runtime/post.h"

namespace tessel::kernel {

int32_t binbufReadBinary(t_binbuf *, const char *filename, t_pathid) {
    error("%s: can't load binbuf files in this version", filename);
    return 1;
}

int32_t binbufWriteBinary(t_binbuf *, const char *filename, t_pathid) {
    error("%s: can't write binbuf files in this version", filename);
    return 1;
}

} // namespace tessel::kernel
