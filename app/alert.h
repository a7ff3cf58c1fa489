// Inside view of the alerts: the record an alert is shown from, and the
// answerer that tests (and headless runs) put in place of a person.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "tessel/app/alert.h"

namespace tessel::app {

struct AlertRecord {
    std::string buttons[3]; // empty: the button is hidden
    std::string message;
    std::string explanation;
    bool enabled[3] = {true, true, true};
};

// Answers an alert instead of showing it: 1, 2 or 3 for a button, 0 for
// closing it without one. Null restores the dialog. Returns the answerer
// that was in place.
using AlertAnswerer = std::function<int(const AlertRecord &)>;
AlertAnswerer setAlertAnswerer(AlertAnswerer answerer);

// What happens without a display, and what test programs put in place of
// the dialog: the message goes to the console as an error (the explanation
// after it), and the alert counts as closed without a button.
int logAlert(const AlertRecord &r);

// Forgets a "no Cancel button" request that no alert has used: a window's
// close sequence refused before it asked its question.
void clearAlertNoCancel();

// Whether an alert is on screen now.
bool alertShowing();

// ouchstring with its arguments in a list: the kernel's alert (installed by
// the application's layer services).
void ouchstringv(const char *fmt, va_list ap);

} // namespace tessel::app
