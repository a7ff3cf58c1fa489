// Alerts: the text is formatted on the caller's stack and shown to the user.
// Until the application has its dialogs, an alert is an obtrusive console
// error, which the console shows in front whatever thread posted it.
#include "tessel/app/alert.h"

#include <cstdarg>

#include "platform/c_locale.h"
#include "tessel/runtime/post.h"

void ouchstring(const char *fmt, ...) {
    if (!fmt) return;
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    tessel::platform::formatInCLocale(text, sizeof text, fmt, ap);
    va_end(ap);
    object_error_obtrusive(nullptr, "%s", text);
}
