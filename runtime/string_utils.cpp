// String utilities exported to plug-ins: bounded copies and prints, quoting,
// LIKE-pattern escaping, kernel-memory duplicates and version comparison.
// The quoting buffers are per thread, so threads never see each other's
// results.
#include "tessel/runtime/string_utils.h"

#include <cstdarg>
#include <cstring>

#include "kernel/bounded_text.h"
#include "kernel/char_class.h"
#include "kernel/thread_block.h"
#include "platform/c_locale.h"
#include "tessel/kernel/memory.h"

namespace {

constexpr size_t kQuoteBufferSize = 2048;
constexpr size_t kQuoteExamined = kQuoteBufferSize - 3; // room for two quotes and the NUL

// Each thread's result texts, made on first use.
struct QuoteTag;
struct EscapedQuoteTag;
char *quoteBuffer() { return tessel::kernel::threadBuffer<kQuoteBufferSize, QuoteTag>(); }
char *escapedQuoteBuffer() { return tessel::kernel::threadBuffer<kQuoteBufferSize, EscapedQuoteTag>(); }

// Blanks are the C locale's white space; bytes of 0x80 and above never are.
using tessel::kernel::isBlank;

bool holdsBlank(const char *s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (isBlank(s[i])) return true;
    return false;
}

size_t min(size_t a, size_t b) { return a < b ? a : b; }

} // namespace

char *strncpy_zero(char *dst, const char *src, int32_t size) { return tessel::kernel::copyTextZero(dst, src, size); }

char *strncat_zero(char *dst, const char *src, int32_t size) { return tessel::kernel::appendTextZero(dst, src, size); }

int32_t snprintf_zero(char *buffer, size_t size, const char *format, ...) {
    if (!buffer || size == 0 || !format) return 0;
    va_list ap;
    va_start(ap, format);
    int n = tessel::platform::formatInCLocale(buffer, size, format, ap);
    va_end(ap);
    if (n < 0 || size_t(n) >= size) buffer[size - 1] = 0;
    return n;
}

void debug_printf(const char *, ...) {}

const char *quotestring(const char *s) {
    char *out = quoteBuffer();
    if (!s || s == out) return s;
    size_t len = std::strlen(s);
    if (len == 0 || (len >= 2 && s[0] == '"' && s[len - 1] == '"')) return s;
    size_t n = min(len, kQuoteExamined);
    if (!holdsBlank(s, n) || !out) return s;
    out[0] = '"';
    std::memcpy(out + 1, s, n);
    out[n + 1] = '"';
    out[n + 2] = 0;
    return out;
}

const char *quotestring_escaped(const char *s, int32_t escape) {
    if (!s) s = "";
    size_t len = std::strlen(s);
    bool blank = holdsBlank(s, min(len, kQuoteExamined));
    const char *open = "", *close = "";
    if (blank && escape) {
        open = "\"\\\"";
        close = "\\\"\"";
    } else if (blank || escape) {
        open = close = "\"";
    }
    size_t lo = std::strlen(open), lc = std::strlen(close);
    size_t n = min(len, kQuoteBufferSize - 1 - lo - lc);
    char *out = escapedQuoteBuffer();
    if (!out) return s;
    // The text may be this buffer itself: move it before writing the quotes.
    std::memmove(out + lo, s, n);
    std::memcpy(out, open, lo);
    std::memcpy(out + lo + n, close, lc);
    out[lo + n + lc] = 0;
    return out;
}

char *db_escapelike(const char *s) {
    if (!s) return nullptr;
    size_t n = 0;
    for (const char *p = s; *p; ++p) n += (*p == '%' || *p == '_' || *p == '\\') ? 2 : 1;
    char *out = sysmem_newptr(n + 1);
    if (!out) return nullptr;
    char *o = out;
    for (const char *p = s; *p; ++p) {
        if (*p == '%' || *p == '_' || *p == '\\') *o++ = '\\';
        *o++ = *p;
    }
    *o = 0;
    return out;
}

char *sysmem_strdup(const char *s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char *out = sysmem_newptr(n); // reports a failure on the debugger output
    if (out) std::memcpy(out, s, n);
    return out;
}
