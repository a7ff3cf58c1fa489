// Inside view of the process services: the command-line splitting that
// launching uses, and the architecture test with its number of attempts.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::runtime {

// The arguments of a command-line text, as the original system's C runtime
// reads them: blanks and tabs separate; a double quote starts or ends a
// group (inside one, two quotes stand for one); 2n backslashes before a
// quote give n backslashes and the quote's meaning, 2n + 1 give n and a
// literal quote; other backslashes stay as they are.
std::vector<std::string> splitCommandLine(const char *text);

// sysprocess_fitsarch with the number of attempts to read the executable.
int32_t fitsArchitecture(int32_t pid, int attempts);

} // namespace tessel::runtime
