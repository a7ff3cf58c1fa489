// Posting for the kernel and the object model, which sit below the runtime's
// public posting calls: the same four kinds of console entries, formatted the
// same way (printf-style, in the C locale, into 2,048 characters on the
// caller's stack), counted the same way, and handed to the console entry
// point the application installs at start-up. Until one is installed, or in
// a program without a console, a text goes to the debugger output and no
// error subscriber is told. The runtime's post(), error(), object_error()
// and the others are thin wrappers over vpostEntry. Safe from any thread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "tessel/kernel/types.h"

namespace tessel::kernel {

constexpr int kPostBufferSize = 2048;
constexpr int kPostEntryFlags = 7;

// The kinds of console entries (the values of the public POSTKIND).
enum PostKind : int32_t { kPostMessage = 0, kPostError = 1, kPostWarning = 2, kPostBug = 3 };

struct PostServices {
    // Appends a finished text of a kind to the console.
    void (*postString)(t_object *x, int32_t kind, int32_t flags, const char *text) = nullptr;
    // Whether any object subscribed to errors, and telling them of one.
    bool (*haveErrorSubscribers)() = nullptr;
    void (*notifyErrorSubscribers)(t_object *x, const char *text) = nullptr;
};

PostServices &postServices();

// A formatted text: at most 2,048 characters and the terminating zero.
struct PostText {
    char text[kPostBufferSize + 1];
};

// Formats into the text in the C locale. A text of exactly 2,048 characters
// stays whole; a longer one is cut to 2,047 unless keepOverlong is set.
void formatPostText(PostText &b, bool keepOverlong, const char *fmt, va_list ap);

// Formats and posts one entry of a kind for x (null: no reporting object).
// An error entry is counted and told to the error subscribers.
void vpostEntry(t_object *x, int32_t kind, bool keepOverlong, const char *fmt, va_list ap);
// Posts a finished text as it stands (not used as a format, not cut).
void postEntryText(t_object *x, int32_t kind, const char *text);

// The kernel's and the object model's spellings of post, error,
// object_post, object_error, object_warn, object_bug, post_warning,
// post_bug and cpost (which writes only to the debugger output).
void postMessage(const char *fmt, ...) TESSEL_PRINTF(1, 2);
void postError(const char *fmt, ...) TESSEL_PRINTF(1, 2) TESSEL_COLD;
void objectPost(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3);
void objectError(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
void objectWarn(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
void objectBug(t_object *x, const char *fmt, ...) TESSEL_PRINTF(2, 3) TESSEL_COLD;
void postWarning(const char *fmt, ...) TESSEL_PRINTF(1, 2);
void postBug(const char *fmt, ...) TESSEL_PRINTF(1, 2) TESSEL_COLD;
void debugPost(const char *fmt, ...) TESSEL_PRINTF(1, 2);

// The count of error entries posted (what errorcount_get answers).
int32_t errorCount();
void setErrorCount(int32_t count);

} // namespace tessel::kernel
