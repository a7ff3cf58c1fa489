// The console entry point. Entries posted before the console window exists
// wait in memory, in order, to be handed to it when it is first made: at
// most as many as the console's ring holds, the oldest going first once that
// many wait, so a headless run that posts for ever keeps the newest ones and
// a notice of the cut. With the mirror switch on, each text also goes to the
// debugger output.
#include "inspector/console_entry.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/debug_output.h"
#include "runtime/post.h"
#include "tessel/app/translation.h"
#include "tessel/inspector/console.h"

namespace {

// The early list as the console's ring will hold it: a bounded run of the
// newest entries, and how many older ones went.
class EarlyEntries {
public:
    void push(tessel::inspector::ConsoleEntry entry) {
        if (entries_.size() == tessel::inspector::kConsoleRingSlots) {
            entries_.pop_front();
            ++dropped_;
        }
        entries_.push_back(std::move(entry));
    }
    // Oldest first, after the notice of a cut when there was one.
    std::vector<tessel::inspector::ConsoleEntry> snapshot() const {
        std::vector<tessel::inspector::ConsoleEntry> out;
        out.reserve(entries_.size() + 1);
        if (dropped_) out.push_back(truncationNotice());
        out.insert(out.end(), entries_.begin(), entries_.end());
        return out;
    }
    void clear() {
        entries_.clear();
        dropped_ = 0;
    }

private:
    static tessel::inspector::ConsoleEntry truncationNotice() {
        char text[256];
        sprintf_tr(text, "Too many lines (more than %ld) were posted to the Tessel Console at once; output truncated.",
                   long(tessel::inspector::kConsoleRingSlots));
        return {nullptr, tessel::inspector::kConsoleErrorKind, 0, text};
    }

    std::deque<tessel::inspector::ConsoleEntry> entries_;
    uint64_t dropped_ = 0;
};

std::mutex consoleMutex;
EarlyEntries &pending() {
    static auto *d = new EarlyEntries;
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
    return pending().snapshot();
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
    pending().push({x, kind, flags, std::move(copy)});
}

void postwindow_show(void) {
    // There is no console window yet: the entries stay in memory.
}
