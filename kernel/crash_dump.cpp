// The crash-dump writer: on a fatal signal it writes a text dump (the
// signal, a backtrace, the loaded modules) into the "Logs" folder of the
// maker's folder, named after the application with the date, the time and
// the build's revision, then the process ends by the signal's default
// action. The writer runs inside a signal handler, so it formats every text
// itself into fixed buffers filled at installation.
//
// The dump goes to $XDG_CONFIG_HOME (or
// ~/.config)/Hollowbrook/Logs/Tessel-<date>_<time>-<revision>.dmp; every
// missing folder level is made at the fault. Sanitizer builds skip it. Only
// one dump is written per process: a fault inside the writer re-raises at
// once, a fault on another thread waits (at most ten seconds) for the writer
// to finish. Every thread the runtime starts (systhread_create, the periodic
// timer threads, the one-shot timer thread) holds an alternate signal stack
// of its own with a guard page (platform::ThreadSignalStack), so a stack
// overflow on any of them still gets its dump. The handler cannot ask the
// time-zone database, so the local-time offset is kept as a rule made outside
// it: the offset now, the instant of the next change found by weekly probes
// and halving, and the offset after it; the timer thread's tick remakes the
// rule once that instant has passed and every hour.
#include "kernel/crash_dump.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fatal_signal.h"
#include "platform/local_time.h"
#include "platform/special_folders.h"

#ifndef TESSEL_BUILD_REVISION
#define TESSEL_BUILD_REVISION ""
#endif

namespace tessel::kernel {

namespace {

constexpr size_t kPathMax = 4096;
constexpr const char *kBaseName = "Tessel";
constexpr const char *kMakerFolder = "Hollowbrook";
constexpr const char *kLogsFolder = "Logs";

// Filled at installation, read by the handler. The handler starts only after
// installation has finished storing them (the writer pointer is published
// with release order by the platform layer).
char appDataFolder[kPathMax];
char logsFolder[kPathMax];
char revision[16];
// The handler cannot ask the time-zone database, so the local-time offset
// is kept as a rule made outside it: the offset now, and the instant of its
// next change with the offset after it. The timer thread's tick remakes the
// rule once that instant has passed (and every hour), writing the slot the
// handler is not told to read and then publishing its index.
struct LocalTimeRule {
    int64_t offset = 0;
    int64_t changeAt = INT64_MAX;
    int64_t offsetAfter = 0;
};
LocalTimeRule localTimeRules[2];
std::atomic<int> activeRule{0};
std::atomic<int64_t> nextRuleRefresh{0};
std::atomic<bool> ruleBeingMade{false};

// The one thread writing a dump (0: none yet), and whether it has finished.
std::atomic<int64_t> writerThread{0};
std::atomic<bool> writerDone{false};

// A text being built in a fixed buffer; overlong texts are cut.
struct Text {
    char *buf;
    size_t cap;
    size_t len = 0;
    void add(const char *s) {
        while (*s && len + 1 < cap) buf[len++] = *s++;
        buf[len] = 0;
    }
    void addNumber(int64_t v, int minDigits = 1) {
        char digits[24];
        int n = 0;
        bool negative = v < 0;
        uint64_t u = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        while (n < minDigits) digits[n++] = '0';
        if (negative) digits[n++] = '-';
        char out[24];
        for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
        out[n] = 0;
        add(out);
    }
    void addHex(uint64_t v) {
        char out[19] = "0x";
        for (int i = 0; i < 16; ++i) out[2 + i] = "0123456789abcdef"[(v >> (60 - 4 * i)) & 0xF];
        out[18] = 0;
        add(out);
    }
};

bool copyInto(char *dst, const std::string &src) {
    if (src.size() + 1 > kPathMax) return false;
    memcpy(dst, src.c_str(), src.size() + 1);
    return true;
}

struct Civil {
    int64_t year;
    int month, day, hour, minute, second;
};

// Days since 1970-01-01 to a proleptic Gregorian date (Hinnant's algorithm):
// pure arithmetic, safe inside the handler.
Civil civilFromSeconds(int64_t secs) {
    int64_t days = secs / 86400, rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2);
    return Civil{year, int(month), int(day), int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
}

// year-month-day, the separator, hour, minute and second; the date's parts
// are joined by "-", the time's by timeSep.
void addCivilTime(Text &t, const Civil &c, const char *dateTimeSep, const char *timeSep) {
    t.addNumber(c.year);
    t.add("-");
    t.addNumber(c.month, 2);
    t.add("-");
    t.addNumber(c.day, 2);
    t.add(dateTimeSep);
    t.addNumber(c.hour, 2);
    t.add(timeSep);
    t.addNumber(c.minute, 2);
    t.add(timeSep);
    t.addNumber(c.second, 2);
}

void onFatalSignal(int sig, const void *address) { crashDumpWrite(sig, address); }

// The probes of one rule share one read of the zone (each read looks at
// the zone file again: 55 probes made 55 reads).
int64_t offsetAt(int64_t seconds) { return platform::localOffsetInZoneRead(seconds * 1000); }

// The rule in force from now: weekly probes for a year find the week of the
// next change (no zone changes twice within a week), halving finds its second.
// The zone is read again for every rule.
LocalTimeRule makeLocalTimeRule(int64_t now) {
    LocalTimeRule r;
    r.offset = r.offsetAfter = platform::localOffsetAt(now * 1000);
    constexpr int64_t kWeek = 7 * 86400;
    for (int64_t before = now, week = 1; week <= 54; ++week) {
        int64_t probe = now + week * kWeek;
        if (offsetAt(probe) == r.offset) {
            before = probe;
            continue;
        }
        while (probe - before > 1) {
            int64_t mid = before + (probe - before) / 2;
            (offsetAt(mid) == r.offset ? before : probe) = mid;
        }
        r.changeAt = probe;
        r.offsetAfter = offsetAt(probe);
        break;
    }
    return r;
}

void publishLocalTimeRule(int64_t now) {
    if (ruleBeingMade.exchange(true, std::memory_order_acquire)) return;
    int next = 1 - activeRule.load(std::memory_order_relaxed);
    localTimeRules[next] = makeLocalTimeRule(now);
    activeRule.store(next, std::memory_order_release); // the handler reads the slot after this
    nextRuleRefresh.store(std::min(localTimeRules[next].changeAt, now + 3600), std::memory_order_relaxed);
    ruleBeingMade.store(false, std::memory_order_release);
}

int64_t localOffsetNow(int64_t now) {
    const LocalTimeRule &r = localTimeRules[activeRule.load(std::memory_order_acquire)];
    return now >= r.changeAt ? r.offsetAfter : r.offset;
}

bool writeDump(int sig, const void *address);

} // namespace

bool crashDumpInstall() {
    writerThread.store(0, std::memory_order_relaxed);
    writerDone.store(false, std::memory_order_relaxed);
    try {
        std::string appData = platform::userAppDataFolder(false);
        if (!appData.empty()) {
            std::string logs = appData + "/" + kMakerFolder + "/" + kLogsFolder;
            if (!copyInto(appDataFolder, appData) || !copyInto(logsFolder, logs))
                appDataFolder[0] = 0;
        } else {
            appDataFolder[0] = 0;
        }
    } catch (...) {
        appDataFolder[0] = 0; // no folder: the handler gives up quietly
    }
    // Seven characters of revision, or a fixed placeholder when the build
    // has none.
    const char *rev = TESSEL_BUILD_REVISION;
    if (strlen(rev) == 7)
        memcpy(revision, rev, 8);
    else
        memcpy(revision, "0000", 5);
    publishLocalTimeRule(platform::wallClockMs() / 1000);
    return platform::installFatalSignalHandler(onFatalSignal);
}

void crashDumpRefreshLocalTime() {
    int64_t now = platform::dumpWallClockSeconds();
    if (now >= nextRuleRefresh.load(std::memory_order_relaxed)) publishLocalTimeRule(now);
}

const char *crashDumpFolder() { return logsFolder; }

bool crashDumpWrite(int sig, const void *address) {
    // One dump per process. A fault inside the writer returns at once; a
    // fault on another thread waits for the writer to finish (bounded, in
    // case the writer is stuck), since its own default action would end the
    // process under the dump.
    int64_t self = platform::dumpThreadId();
    int64_t writer = 0;
    if (!writerThread.compare_exchange_strong(writer, self, std::memory_order_acq_rel)) {
        if (writer != self)
            for (int waited = 0; waited < 10000 && !writerDone.load(std::memory_order_acquire); ++waited)
                platform::dumpPause();
        return false;
    }
    bool written = writeDump(sig, address);
    writerDone.store(true, std::memory_order_release);
    return written;
}

namespace {

bool writeDump(int sig, const void *address) {
    if (!appDataFolder[0]) return false;

    // Every missing level is made; the application-data folder and the
    // folders above it may not exist yet on a fresh account.
    platform::dumpMakeFolders(logsFolder);

    int64_t seconds = platform::dumpWallClockSeconds();
    Civil now = civilFromSeconds(seconds + localOffsetNow(seconds));
    char pathBuf[kPathMax + 64];
    Text path{pathBuf, sizeof pathBuf};
    path.add(logsFolder);
    path.add("/");
    path.add(kBaseName);
    // "-%d-%.2d-%.2d_%.2d-%.2d-%.2d-"
    path.add("-");
    addCivilTime(path, now, "_", "-");
    path.add("-");
    path.add(revision);
    path.add(".dmp");

    intptr_t fd = platform::dumpFileCreate(pathBuf);
    if (fd < 0) return false;

    char headBuf[1024];
    Text head{headBuf, sizeof headBuf};
    head.add(kBaseName);
    head.add(" crash dump\nrevision: ");
    head.add(revision);
    head.add("\ntime: ");
    addCivilTime(head, now, " ", ":");
    head.add(" local\nsignal: ");
    head.addNumber(sig);
    head.add(" ");
    head.add(platform::fatalSignalName(sig));
    head.add("\naddress: ");
    head.addHex(uint64_t(uintptr_t(address)));
    head.add("\nthread: ");
    head.addNumber(platform::dumpThreadId());
    head.add("\n\nbacktrace:\n");
    platform::dumpFileWrite(fd, headBuf, head.len);
    platform::dumpWriteBacktrace(fd);
    platform::dumpFileWriteText(fd, "\nmodules:\n");
    platform::dumpWriteModules(fd);
    platform::dumpFileClose(fd);
    return true;
}

} // namespace

} // namespace tessel::kernel
