// Console posting. The public calls are thin wrappers over the kernel's
// posting (kernel/posting.h), which formats on the caller's stack into a
// 2,048-character buffer and hands the finished text to the console's entry
// point; the text is never used as a format a second time.
#include "runtime/post.h"

#include <atomic>
#include <cstdarg>

#include "kernel/atom_text.h"
#include "kernel/patcher_services.h"
#include "kernel/posting.h"
#include "platform/debug_output.h"
#include "tessel/runtime/post.h"

using tessel::kernel::postEntryText;
using tessel::kernel::vpostEntry;

namespace {
std::atomic<bool> mirror{false};
} // namespace

namespace tessel::runtime {
void setMirrorToConsole(bool on) { mirror.store(on, std::memory_order_relaxed); }
bool mirrorToConsole() { return mirror.load(std::memory_order_relaxed); }
} // namespace tessel::runtime

#define TESSEL_POST(x, kind, keep, fmt)                                                                               \
    do {                                                                                                              \
        va_list ap;                                                                                                   \
        va_start(ap, fmt);                                                                                            \
        vpostEntry(x, kind, keep, fmt, ap);                                                                           \
        va_end(ap);                                                                                                   \
    } while (0)

void post(const char *fmt, ...) { TESSEL_POST(nullptr, POSTKIND_POST, false, fmt); }
void error(const char *fmt, ...) { TESSEL_POST(nullptr, POSTKIND_ERROR, false, fmt); }
void object_post(t_object *x, const char *fmt, ...) { TESSEL_POST(x, POSTKIND_POST, false, fmt); }
void object_error(t_object *x, const char *fmt, ...) { TESSEL_POST(x, POSTKIND_ERROR, false, fmt); }
void object_warn(t_object *x, const char *fmt, ...) { TESSEL_POST(x, POSTKIND_WARNING, false, fmt); }
void object_bug(t_object *x, const char *fmt, ...) { TESSEL_POST(x, POSTKIND_BUG, false, fmt); }
void post_warning(const char *fmt, ...) { TESSEL_POST(nullptr, POSTKIND_WARNING, false, fmt); }
// A bug report keeps a text of more than 2,048 characters at 2,048.
void post_bug(const char *fmt, ...) { TESSEL_POST(nullptr, POSTKIND_BUG, true, fmt); }

void object_error_obtrusive(t_object *x, const char *fmt, ...) {
    tessel::kernel::PostText b;
    va_list ap;
    va_start(ap, fmt);
    tessel::kernel::formatPostText(b, false, fmt, ap);
    va_end(ap);
    const tessel::kernel::PatcherServices &patchers = tessel::kernel::patcherServices();
    t_object *patcher = patchers.patcherOfObject ? patchers.patcherOfObject(x) : nullptr;
    if (patcher && patchers.postObtrusiveError) {
        patchers.postObtrusiveError(patcher, x, b.text);
        return;
    }
    postEntryText(x, POSTKIND_ERROR, b.text);
}

void poststring(const char *s) { postEntryText(nullptr, POSTKIND_POST, s ? s : ""); }

// The atom's text as atom_appendtext writes it, blank included; a separator
// has no text and posts nothing. The text is not cut to the format buffer.
void postatom(const t_atom *a) {
    tessel::kernel::TextBuilder text;
    tessel::kernel::appendAtomText(text, a);
    if (text.size() && !text.failed()) postEntryText(nullptr, POSTKIND_POST, text.text());
}

void xsetpost(void) { postEntryText(nullptr, POSTKIND_POST, "\n"); }

void post_displayrecent(void) {
    postEntryText(nullptr, POSTKIND_BUG, "post_displayrecent: deprecated and no longer supported");
}

void cpost(const char *fmt, ...) {
    tessel::kernel::PostText b;
    va_list ap;
    va_start(ap, fmt);
    tessel::kernel::formatPostText(b, false, fmt, ap);
    va_end(ap);
    tessel::platform::debugOutput(b.text);
}

int32_t errorcount_get(void) { return tessel::kernel::errorCount(); }
void errorcount_set(int32_t count) { tessel::kernel::setErrorCount(count); }
