// Handles of the older interface, the load-bang suppression switch, inlet
// information and assistance strings, and the calls that only report that
// they are no longer supported.
#include "tessel/runtime/compat.h"

#include <atomic>
#include <cstdarg>

#include "object/inlet_info.h"
#include "tessel/runtime/post.h"

namespace {
// Relaxed ordering suffices for the get and set calls below, as the flag stands alone and
// publishes no other data.
std::atomic<int32_t> noLoadbangDisable{0};
}

// A negative size becomes 0 before the conversion to unsigned; otherwise -1 would ask for 2^64 - 1
// bytes.
t_handle newhandle(int32_t size) { return sysmem_newhandle(size < 0 ? 0 : uint64_t(size)); }

void disposhandle(t_handle h) { sysmem_freehandle(h); }

// Reduces the kernel's error codes to the older 0 or -1. A null handle or negative size is refused
// before the resize is tried.
int16_t growhandle(t_handle h, int32_t size) {
    if (!h || size < 0) return -1;
    return sysmem_resizehandle(h, uint64_t(size)) == KERNEL_ERR_NONE ? 0 : -1;
}

int32_t noloadbangdisable_get(void) { return noLoadbangDisable.load(std::memory_order_relaxed); }

// Returns the value just stored, not the previous one.
int32_t noloadbangdisable_set(int32_t value) {
    noLoadbangDisable.store(value, std::memory_order_relaxed);
    return value;
}

// Only the index and the text buffer matter; the object and the second pointer are ignored.
void stdinletinfo(t_object *, void *, int32_t index, char *t) { tessel::object::standardInletInfo(index, t); }

// A non-null dst needs room for at least one byte, the terminator. The other arguments are not
// read.
int16_t assist_string(int16_t, int32_t, int32_t, int16_t, int16_t, char *dst, ...) {
    // No string lists are registered: the chosen string is always empty.
    if (dst) *dst = 0;
    return 0;
}

// These two do nothing silently, whereas the unsupported calls below report to the console.
void appbuilder_keyword(void) {}
void appbuilder_register(void) {}

void plug_setloopfun(void *, method) { post_bug("plug_setloopfun: no longer supported in tessel 5."); }
void drawstr(const char *) { post_bug("drawstr: no longer supported"); }
void GWorldFromPict(void *, void *) { post_bug("GWorldFromPict: no longer supported"); }
void CopyFromGWorld(void *, void *) { post_bug("CopyFromGWorld: no longer supported on windows"); }

int16_t handle2tempfile(t_handle, void *, void *) {
    post_bug("handle2tempfile: unsupported in this version");
    return -1;
}

void *qti_extra_new(void) {
    post_bug("qti_extra_new: unsupported in this version");
    return nullptr;
}
void qti_extra_free(void *) { post_bug("qti_extra_free: unsupported in this version"); }

// The flags pair reports 0 after posting, unlike the functions made by the macro below, which
// return -1.
t_max_err qti_extra_flags_set(void *, int32_t) {
    post_bug("qti_extra_flags_set: unsupported in this version");
    return 0;
}
// Nothing is written through the pointer, so the caller's variable keeps its earlier value.
t_max_err qti_extra_flags_get(void *, int32_t *) {
    post_bug("qti_extra_flags_get: unsupported in this version");
    return 0;
}

// Defines a whole function from a name and its parameter types. #name turns the name into text
// that joins the message, as in "qtimage_open: unsupported in this version".
#define TESSEL_UNSUPPORTED(name, ...)                                                                                 \
    t_max_err name(__VA_ARGS__) {                                                                                     \
        post_bug(#name ": unsupported in this version");                                                              \
        return -1;                                                                                                    \
    }

// No semicolon follows these lines because each expands to a complete function body. Output
// pointers are left unwritten.
TESSEL_UNSUPPORTED(qti_extra_time_set, void *, double)
TESSEL_UNSUPPORTED(qti_extra_time_get, void *, double *)
TESSEL_UNSUPPORTED(qti_extra_scalemode_set, void *, int32_t)
TESSEL_UNSUPPORTED(qti_extra_scalemode_get, void *, int32_t *)
TESSEL_UNSUPPORTED(qti_extra_rect_set, void *, const void *)
TESSEL_UNSUPPORTED(qti_extra_rect_get, void *, void *)
TESSEL_UNSUPPORTED(qti_extra_pixelformat_set, void *, int32_t)
TESSEL_UNSUPPORTED(qti_extra_pixelformat_get, void *, int32_t *)
TESSEL_UNSUPPORTED(qti_extra_matrix_set, void *, const void *)
TESSEL_UNSUPPORTED(qti_extra_matrix_get, void *, void *)
TESSEL_UNSUPPORTED(qtimage_open, const char *, int16_t, void **, void *)
TESSEL_UNSUPPORTED(qtimage_getrect, void *, void *)
