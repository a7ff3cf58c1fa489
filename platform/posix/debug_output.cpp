// Debugger output: there is no debugger channel on this system, so texts go
// to standard error when asked for, and to a capture buffer for tests.
#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace tessel::platform {

namespace {
std::mutex captureMutex;
std::string captured;
std::atomic<bool> capturing{false};
std::atomic<int> toStderr{-1}; // -1: not decided yet, read from the environment
} // namespace

void setDebugOutputToStderr(bool on) { toStderr.store(on ? 1 : 0, std::memory_order_relaxed); }

void debugOutput(const char *text) {
    if (!text) return;
    int mode = toStderr.load(std::memory_order_relaxed);
    if (mode < 0) {
        const char *env = getenv("TESSEL_DEBUG_OUTPUT");
        mode = (env && *env == '1') ? 1 : 0;
        toStderr.store(mode, std::memory_order_relaxed);
    }
    if (mode == 1) {
        // One write call per text keeps texts from different threads whole.
        ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
        (void)ignored;
    }
    if (capturing.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(captureMutex);
        captured += text;
    }
}

void debugOutputCaptureBegin() {
    std::lock_guard<std::mutex> g(captureMutex);
    captured.clear();
    capturing.store(true, std::memory_order_release);
}

std::string debugOutputCaptureEnd() {
    capturing.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> g(captureMutex);
    std::string out;
    out.swap(captured);
    return out;
}

} // namespace tessel::platform
