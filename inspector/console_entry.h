// Inside view of the console's entry point: the entries kept while no
// console window exists, readable by tests and the headless application.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

struct ConsoleEntry {
    t_object *object;
    int32_t kind;
    int32_t flags;
    std::string text;
};

// A copy of the entries waiting for the console, oldest first.
std::vector<ConsoleEntry> pendingConsoleEntries();
void clearPendingConsoleEntries();

// While no console window exists, also print each entry to this stream
// (null: do not print). The headless application uses standard output.
void setConsoleEcho(FILE *stream);

} // namespace tessel::inspector
