// Inside view of the console's entry point: the posts kept while no console
// exists, the copy of posts a reader may ask to be kept (what the tests
// read), and the stream the headless application prints posts to.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

// The posts waiting for the console before it exists are at most as many
// as its ring holds; beyond that the oldest are dropped, and a notice of the
// cut stands before the newest.
constexpr int32_t kMostEarlyPosts = 10000;

struct ConsoleEntry {
    t_object *object;
    int32_t kind;
    int32_t flags;
    std::string text; // as posted
};

// A copy of the posts waiting for the console, oldest first, after the
// error entry that tells of a cut when older ones went; and dropping them.
std::vector<ConsoleEntry> pendingConsoleEntries();
void clearPendingConsoleEntries();

// While at least one record is open, every post is also copied, as posted,
// into the record; opening one empties it. Any thread.
void openConsoleRecord();
void closeConsoleRecord();
std::vector<ConsoleEntry> consoleRecord();

// Also prints each post to this stream (null: do not print), a line each
// without its trailing newline, errors, warnings and bugs with their kind in
// front. The application uses standard output, so a run without a display
// shows its posts there.
void setConsoleEcho(FILE *stream);

} // namespace tessel::inspector
