// Fatal-signal handling over sigaction and sigaltstack, with glibc's
// backtrace for the stack and /proc/self/maps for the loaded modules.
#include "platform/fatal_signal.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace tessel::platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

// The installing thread's alternate stack; threads the runtime starts make
// their own (ThreadSignalStack).
alignas(16) char alternateStack[64 * 1024];

std::atomic<FatalSignalWriter> installedWriter{nullptr};

void onFatalSignal(int sig, siginfo_t *info, void *) {
    FatalSignalWriter writer = installedWriter.load(std::memory_order_acquire);
    if (writer) writer(sig, info ? info->si_addr : nullptr);
    // Back to the default action, then once more: a signal raised by kill or
    // abort is delivered when this handler returns, and a hardware fault
    // simply recurs at the same instruction.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

size_t textLength(const char *s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

} // namespace

bool installFatalSignalHandler(FatalSignalWriter writer) {
    // backtrace() loads libgcc on its first call, which allocates: do it now.
    void *frames[4];
    backtrace(frames, 4);

    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = alternateStack;
    ss.ss_size = sizeof alternateStack;
    if (sigaltstack(&ss, nullptr) != 0) return false;

    installedWriter.store(writer, std::memory_order_release);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    bool ok = true;
    for (int sig : kFatalSignals) ok = sigaction(sig, &sa, nullptr) == 0 && ok;
    return ok;
}

const char *fatalSignalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "signal";
    }
}

intptr_t dumpFileCreate(const char *path) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    return fd < 0 ? -1 : fd;
}

void dumpFileWrite(intptr_t handle, const char *text, size_t length) {
    if (handle < 0) return;
    while (length > 0) {
        ssize_t n = write(int(handle), text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

void dumpFileWriteText(intptr_t handle, const char *text) { dumpFileWrite(handle, text, textLength(text)); }

void dumpFileClose(intptr_t handle) {
    if (handle >= 0) close(int(handle));
}

void dumpMakeFolders(const char *path) {
    char prefix[4096];
    size_t n = textLength(path);
    if (n == 0 || n >= sizeof prefix) return;
    memcpy(prefix, path, n + 1);
    // Each level from the top down; mkdir of an existing one simply fails.
    for (size_t i = 1; i <= n; ++i) {
        if (prefix[i] != '/' && prefix[i] != 0) continue;
        char keep = prefix[i];
        prefix[i] = 0;
        mkdir(prefix, 0700);
        prefix[i] = keep;
    }
}

void dumpWriteBacktrace(intptr_t handle) {
    if (handle < 0) return;
    void *frames[128];
    int n = backtrace(frames, 128);
    backtrace_symbols_fd(frames, n, int(handle));
}

void dumpWriteModules(intptr_t handle) {
    if (handle < 0) return;
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    // Lines look like "start-end perms offset dev inode   path". Consecutive
    // mappings of one file are joined into one module line.
    char buf[8192];
    char line[4096];
    size_t lineLength = 0;
    char current[4096];
    size_t currentLength = 0;
    char start[32] = {0}, end[32] = {0};
    auto flush = [&] {
        if (currentLength == 0) return;
        dumpFileWriteText(handle, start);
        dumpFileWrite(handle, "-", 1);
        dumpFileWriteText(handle, end);
        dumpFileWrite(handle, " ", 1);
        dumpFileWrite(handle, current, currentLength);
        dumpFileWrite(handle, "\n", 1);
        currentLength = 0;
    };
    auto takeLine = [&] {
        line[lineLength] = 0;
        const char *dash = strchr(line, '-');
        const char *blank = dash ? strchr(dash, ' ') : nullptr;
        const char *path = strchr(line, '/');
        if (!dash || !blank || !path || size_t(dash - line) >= sizeof start || size_t(blank - dash - 1) >= sizeof end)
            return;
        size_t pathLength = lineLength - size_t(path - line);
        if (currentLength == pathLength && memcmp(current, path, pathLength) == 0) {
            memcpy(end, dash + 1, size_t(blank - dash - 1));
            end[blank - dash - 1] = 0;
            return;
        }
        flush();
        memcpy(start, line, size_t(dash - line));
        start[dash - line] = 0;
        memcpy(end, dash + 1, size_t(blank - dash - 1));
        end[blank - dash - 1] = 0;
        memcpy(current, path, pathLength);
        currentLength = pathLength;
    };
    for (;;) {
        ssize_t n = read(maps, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                takeLine();
                lineLength = 0;
            } else if (lineLength < sizeof line - 1) {
                line[lineLength++] = buf[i];
            }
        }
    }
    if (lineLength > 0) takeLine();
    flush();
    close(maps);
}

int64_t dumpWallClockSeconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec);
}

int64_t dumpThreadId() { return int64_t(syscall(SYS_gettid)); }

void dumpPause() {
    timespec ts{0, 1000000};
    nanosleep(&ts, nullptr);
}

namespace {
constexpr size_t kThreadSignalStack = 64 * 1024;
size_t pageSize() { return size_t(sysconf(_SC_PAGESIZE)); }
} // namespace

// The block is one guard page below the stack, so an overflow of the
// handler itself faults instead of writing over other memory.
ThreadSignalStack::ThreadSignalStack() {
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return; // has one already
    size_t guard = pageSize();
    void *block = mmap(nullptr, guard + kThreadSignalStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    mprotect(block, guard, PROT_NONE);
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = static_cast<char *>(block) + guard;
    ss.ss_size = kThreadSignalStack;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(block, guard + kThreadSignalStack);
        return;
    }
    block_ = block;
}

ThreadSignalStack::~ThreadSignalStack() {
    if (!block_) return;
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    munmap(block_, pageSize() + kThreadSignalStack);
}

} // namespace tessel::platform
