// The console entry point. Entries posted before the console window exists
// wait in memory, in order, to be handed to it when it is first made. With
// the mirror switch on, each text also goes to the debugger output.
#include "inspector/console_entry.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/debug_output.h"
#include "runtime/post.h"
#include "tessel/inspector/console.h"

namespace {

std::mutex consoleMutex;
std::deque<tessel::inspector::ConsoleEntry> &pending() {
    static auto *d = new std::deque<tessel::inspector::ConsoleEntry>;
    return *d;
}
std::atomic<FILE *> echo{nullptr};

const char *kindPrefix(int32_t kind) {
    switch (kind) {
    case 1: return "error: ";
    case 2: return "warning: ";
    case 3: return "bug: ";
    default: return "";
    }
}

} // namespace

namespace tessel::inspector {

std::vector<ConsoleEntry> pendingConsoleEntries() {
    std::lock_guard<std::mutex> g(consoleMutex);
    return {pending().begin(), pending().end()};
}

void clearPendingConsoleEntries() {
    std::lock_guard<std::mutex> g(consoleMutex);
    pending().clear();
}

void setConsoleEcho(FILE *stream) { echo.store(stream, std::memory_order_release); }

} // namespace tessel::inspector

void object_poststring(t_object *x, int32_t kind, int32_t flags, const char *text) {
    std::string copy = text ? text : "";
    if (tessel::runtime::mirrorToConsole()) {
        std::string line = copy + "\n";
        tessel::platform::debugOutput(line.c_str());
    }
    std::lock_guard<std::mutex> g(consoleMutex);
    if (FILE *f = echo.load(std::memory_order_acquire)) {
        // The console shows one line per entry: a trailing newline is dropped.
        size_t len = copy.size();
        if (len && copy[len - 1] == '\n') --len;
        fprintf(f, "%s%.*s\n", kindPrefix(kind), int(len), copy.c_str());
        fflush(f);
    }
    pending().push_back({x, kind, flags, std::move(copy)});
}

void postwindow_show(void) {
    // There is no console window yet: the entries stay in memory.
}
