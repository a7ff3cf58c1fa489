// Inside view of the console's entry point: the entries kept while no
// console window exists, readable by tests and the headless application.
// The console's ring will take them over; its size bounds them already.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

// The entries the console's ring holds, and the kind of an error entry.
constexpr size_t kConsoleRingSlots = 10000;
constexpr int32_t kConsoleErrorKind = 1;

struct ConsoleEntry {
    t_object *object;
    int32_t kind;
    int32_t flags;
    std::string text;
};

// A copy of the entries waiting for the console, oldest first: at most the
// ring's count, the newest kept, with the error entry that tells of the cut
// before them when older ones went.
std::vector<ConsoleEntry> pendingConsoleEntries();
void clearPendingConsoleEntries();

// While no console window exists, also print each entry to this stream
// (null: do not print). The headless application uses standard output.
void setConsoleEcho(FILE *stream);

} // namespace tessel::inspector
