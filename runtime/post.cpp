// Console posting. Every function formats on the caller's stack into a
// 2,048-character buffer and hands the finished text to the console's entry
// point (object_poststring, installed as a post service), which copies it;
// the text is never used as a format a second time.
#include "runtime/post.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "kernel/atom_text.h"
#include "kernel/patcher_services.h"
#include "platform/c_locale.h"
#include "platform/debug_output.h"
#include "runtime/post_services.h"
#include "tessel/runtime/post.h"

using namespace tessel::runtime;

namespace {

std::atomic<int32_t> errorCount{0};
std::atomic<bool> mirror{false};

struct PostBuffer {
    char text[kPostBufferSize + 1];
};

// A text of exactly 2,048 characters stays whole; an overlong one is cut to
// 2,047 unless keepOverlong is set.
void format(PostBuffer &b, bool keepOverlong, const char *fmt, va_list ap) {
    if (!fmt) fmt = "";
    int n = tessel::platform::formatInCLocale(b.text, sizeof b.text, fmt, ap);
    b.text[kPostBufferSize] = 0;
    if ((n < 0 || n > kPostBufferSize) && !keepOverlong) b.text[kPostBufferSize - 1] = 0;
}

void emit(t_object *x, int kind, const char *text) {
    if (auto postString = postServices().postString) {
        postString(x, kind, kPostEntryFlags, text);
    } else {
        tessel::platform::debugOutput(text);
        tessel::platform::debugOutput("\n");
    }
}

void emitError(t_object *x, const char *text) {
    emit(x, POSTKIND_ERROR, text);
    const PostServices &svc = postServices();
    if (svc.haveErrorSubscribers && svc.notifyErrorSubscribers && svc.haveErrorSubscribers())
        svc.notifyErrorSubscribers(x, text);
    errorCount.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

namespace tessel::runtime {
PostServices &postServices() {
    static PostServices services;
    return services;
}

void setMirrorToConsole(bool on) { mirror.store(on, std::memory_order_relaxed); }
bool mirrorToConsole() { return mirror.load(std::memory_order_relaxed); }
} // namespace tessel::runtime

#define TESSEL_FORMAT(buffer, keep, fmt)                                                                              \
    PostBuffer buffer;                                                                                                \
    do {                                                                                                              \
        va_list ap;                                                                                                   \
        va_start(ap, fmt);                                                                                            \
        format(buffer, keep, fmt, ap);                                                                                \
        va_end(ap);                                                                                                   \
    } while (0)

void post(const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emit(nullptr, POSTKIND_POST, b.text);
}

void error(const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emitError(nullptr, b.text);
}

void object_post(t_object *x, const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emit(x, POSTKIND_POST, b.text);
}

void object_error(t_object *x, const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emitError(x, b.text);
}

void object_warn(t_object *x, const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emit(x, POSTKIND_WARNING, b.text);
}

void object_bug(t_object *x, const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emit(x, POSTKIND_BUG, b.text);
}

void post_warning(const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    emit(nullptr, POSTKIND_WARNING, b.text);
}

void post_bug(const char *fmt, ...) {
    TESSEL_FORMAT(b, true, fmt);
    emit(nullptr, POSTKIND_BUG, b.text);
}

void object_error_obtrusive(t_object *x, const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    const tessel::kernel::PatcherServices &patchers = tessel::kernel::patcherServices();
    t_object *patcher = patchers.patcherOfObject ? patchers.patcherOfObject(x) : nullptr;
    if (patcher && patchers.postObtrusiveError) {
        patchers.postObtrusiveError(patcher, x, b.text);
        return;
    }
    emitError(x, b.text);
}

void poststring(const char *s) { emit(nullptr, POSTKIND_POST, s ? s : ""); }

// The atom's text as atom_appendtext writes it, blank included; a separator
// has no text and posts nothing. The text is not cut to the format buffer.
void postatom(const t_atom *a) {
    tessel::kernel::TextBuilder text;
    tessel::kernel::appendAtomText(text, a);
    if (text.size() && !text.failed()) emit(nullptr, POSTKIND_POST, text.text());
}

void xsetpost(void) { emit(nullptr, POSTKIND_POST, "\n"); }

void post_displayrecent(void) { emit(nullptr, POSTKIND_BUG, "post_displayrecent: deprecated and no longer supported"); }

void cpost(const char *fmt, ...) {
    TESSEL_FORMAT(b, false, fmt);
    tessel::platform::debugOutput(b.text);
}

int32_t errorcount_get(void) { return errorCount.load(std::memory_order_relaxed); }
void errorcount_set(int32_t count) { errorCount.store(count, std::memory_order_relaxed); }
