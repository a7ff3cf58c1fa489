// Posting below the runtime. Every entry is formatted on the caller's stack
// and the finished text handed to the installed console entry point, which
// copies it; the text is never used as a format a second time.
#include "kernel/posting.h"

#include <atomic>
#include <cstdio>

#include "platform/c_locale.h"
#include "platform/debug_output.h"

namespace tessel::kernel {
namespace {

// Relaxed order is enough throughout: the atomic add keeps errors posted at once from several
// threads from being lost, and no other data is published through the count.
std::atomic<int32_t> errors{0};

void emit(t_object *x, int32_t kind, const char *text) {
    // The pointer is read once, so the one tested is the one called. Without a console, x and kind
    // are dropped and only the text is written.
    if (auto postString = postServices().postString) {
        postString(x, kind, kPostEntryFlags, text);
    } else {
        platform::debugOutput(text);
        platform::debugOutput("\n");
    }
}

void emitError(t_object *x, const char *text) {
    emit(x, kPostError, text);
    const PostServices &svc = postServices();
    if (svc.haveErrorSubscribers && svc.notifyErrorSubscribers && svc.haveErrorSubscribers())
        svc.notifyErrorSubscribers(x, text);
    // Raised last and with or without a console, so a subscriber that asks for errorCount() while
    // being told does not yet see this error in it.
    errors.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

PostServices &postServices() {
    // Made on the first call, so code that runs during static initialisation can already install
    // or read the services.
    static PostServices services;
    return services;
}

void formatPostText(PostText &b, bool keepOverlong, const char *fmt, va_list ap) {
    if (!fmt) fmt = "";
    int n = platform::formatInCLocale(b.text, sizeof b.text, fmt, ap);
    b.text[kPostBufferSize] = 0;
    // n is the length the whole text needed. For 3,000 characters the buffer holds the first
    // 2,048; the zero at index 2,047 leaves 2,047, while keepOverlong leaves all 2,048. At n =
    // 2,048 nothing was lost and nothing is cut. A negative n, a failed format, is treated as
    // overlong.
    if ((n < 0 || n > kPostBufferSize) && !keepOverlong) b.text[kPostBufferSize - 1] = 0;
}

void postEntryText(t_object *x, int32_t kind, const char *text) {
    // Only kPostError takes the counting path; warnings and bug reports leave the error count
    // alone.
    if (kind == kPostError) emitError(x, text);
    else emit(x, kind, text);
}

void vpostEntry(t_object *x, int32_t kind, bool keepOverlong, const char *fmt, va_list ap) {
    PostText b;
    formatPostText(b, keepOverlong, fmt, ap);
    postEntryText(x, kind, b.text);
}

// A macro because va_start must stand in the variadic function itself, with fmt as its last named
// parameter.
#define TESSEL_POST_ENTRY(x, kind, keep, fmt)                                                                         \
    do {                                                                                                              \
        va_list ap;                                                                                                   \
        va_start(ap, fmt);                                                                                            \
        vpostEntry(x, kind, keep, fmt, ap);                                                                           \
        va_end(ap);                                                                                                   \
    } while (0)

void postMessage(const char *fmt, ...) { TESSEL_POST_ENTRY(nullptr, kPostMessage, false, fmt); }
void postError(const char *fmt, ...) { TESSEL_POST_ENTRY(nullptr, kPostError, false, fmt); }
void objectPost(t_object *x, const char *fmt, ...) { TESSEL_POST_ENTRY(x, kPostMessage, false, fmt); }
void objectError(t_object *x, const char *fmt, ...) { TESSEL_POST_ENTRY(x, kPostError, false, fmt); }
void objectWarn(t_object *x, const char *fmt, ...) { TESSEL_POST_ENTRY(x, kPostWarning, false, fmt); }
void objectBug(t_object *x, const char *fmt, ...) { TESSEL_POST_ENTRY(x, kPostBug, false, fmt); }
void postWarning(const char *fmt, ...) { TESSEL_POST_ENTRY(nullptr, kPostWarning, false, fmt); }
// A bug report keeps a text of more than 2,048 characters at 2,048.
void postBug(const char *fmt, ...) { TESSEL_POST_ENTRY(nullptr, kPostBug, true, fmt); }

#undef TESSEL_POST_ENTRY

void debugPost(const char *fmt, ...) {
    PostText b;
    va_list ap;
    va_start(ap, fmt);
    formatPostText(b, false, fmt, ap);
    va_end(ap);
    // Bypasses emit, so no newline is added here: the caller's format must bring its own.
    platform::debugOutput(b.text);
}

int32_t errorCount() { return errors.load(std::memory_order_relaxed); }
void setErrorCount(int32_t count) { errors.store(count, std::memory_order_relaxed); }

} // namespace tessel::kernel
