// The C locale on POSIX: a locale object made once and switched in for the
// calling thread only (uselocale), so other threads keep theirs.
#include "platform/c_locale.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace tessel::platform {

namespace {
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}
} // namespace

int formatInCLocale(char *buffer, size_t size, const char *format, va_list ap) {
    locale_t c = cLocale();
    locale_t previous = c ? uselocale(c) : locale_t(0);
    int n = vsnprintf(buffer, size, format, ap);
    if (c) uselocale(previous);
    return n;
}

} // namespace tessel::platform
