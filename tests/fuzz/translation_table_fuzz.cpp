// Fuzz target: any bytes as an interface translation table, in either of
// its text forms (the first byte's lowest bit picks the CSV lines or the
// quoted pairs), read into the table the interface texts are looked up in.
// A translated printf format is used only when it reads the arguments of the
// English one: glibc's own account of both formats must then agree, and
// formatting with the English arguments must stay in its buffer.
#include <printf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/translations.h"
#include "inspector/console/console_entry.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/symbol.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The argument types glibc reads for a format, or one entry -1 when it
// cannot say. A character is passed as an int, so "%c" reads what "%d"
// reads.
std::vector<int> argumentTypes(const char *format) {
    std::vector<int> types(64);
    const size_t n = parse_printf_format(format, types.size(), types.data());
    if (n > types.size()) return {-1};
    types.resize(n);
    for (int &t : types)
        if (t == PA_CHAR) t = PA_INT;
    return types;
}

// Formats of the interface's texts, and their arguments.
void formatAll() {
    char out[256];
    const char *text = "Untitled";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    auto check = [](const char *english) {
        const char *f = tessel::app::translatedFormat(english);
        if (f != english && argumentTypes(f) != argumentTypes(english)) __builtin_trap();
        return f;
    };
    std::snprintf(out, sizeof out, check("Remove %s"), text);
    std::snprintf(out, sizeof out, check("Save changes to %s before closing?"), text);
    std::snprintf(out, sizeof out, check("can't load patcher: error %d opening %s"), -1, text);
    std::snprintf(out, sizeof out, check("Too many lines (more than %ld) were posted at once; output truncated."),
                  10000L);
    std::snprintf(out, sizeof out, check("%s for Selected Object"), text);
    std::snprintf(out, sizeof out, check("%.2f of %lld at %p, %c%%"), 1.5, 7LL, static_cast<void *>(out), 'x');
    std::snprintf(out, sizeof out, check("%*d|%-*.*s"), 4, 5, 6, 2, text);
    std::snprintf(out, sizeof out, "%s", check("Show Root Patcher on Tab"));
#pragma GCC diagnostic pop
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    // The table's text as a loader hands it over: up to its first NUL.
    const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    tessel::app::translationClear();
    if (data[0] & 1) translation_parse_csv(text.c_str());
    else translation_parse_text(text.c_str());
    tessel::app::translationSetActive(true);
    formatAll();
    // Every lookup answers a text: its translation or itself.
    for (const char *s : {"Remove %s", "", "File", "New Text", "Untitled"})
        if (!str_tr(s) || !gensym_tr(s) || !symbol_tr(gensym(s))) __builtin_trap();
    tessel::app::translationClear();
    tessel::inspector::clearPendingConsoleEntries();
    return 0;
}
