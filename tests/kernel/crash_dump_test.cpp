// The crash-dump writer is tested in child processes that crash on purpose:
// each runs this test binary again with only the child test selected, a
// fresh home folder and the way to crash in its environment.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "kernel/crash_dump.h"
#include "tessel/kernel/thread.h"
#include "support/temp_folder.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

void faultHere() {
    // A page that may not be touched: a real fault, which neither the
    // compiler nor the sanitizers turn into something else.
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) _exit(4);
    *static_cast<volatile int *>(page) = 1;
}

// Deep enough to run off any thread stack; the depth test keeps the
// compiler from seeing an endless recursion.
__attribute__((noinline)) int recurse(int depth, volatile char *previous) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == -1) return previous[0];
    return recurse(depth + 1, frame) + frame[1];
}

bool folderHasEntries(const char *path) {
    std::error_code ec;
    return fs::directory_iterator(path, ec) != fs::directory_iterator();
}

} // namespace

TEST(CrashDumpChild, DISABLED_CrashOnPurpose) {
    const char *mode = getenv("TESSEL_CRASH_MODE");
    if (!mode) GTEST_SKIP() << "run by CrashDump tests only";
    prctl(PR_SET_DUMPABLE, 0); // no core file for a crash we asked for
    ASSERT_TRUE(tessel::kernel::crashDumpInstall());
    std::string m = mode;
    if (m == "twice") {
        // The first dump sets the in-crash flag, so the real fault below
        // must not write a second one.
        tessel::kernel::crashDumpWrite(SIGILL, nullptr);
        m = "segv";
    }
    if (m == "segv") {
        faultHere();
    } else if (m == "late-segv") {
        // Faults once the wall clock has passed the given second.
        int64_t after = atoll(getenv("TESSEL_CRASH_AFTER"));
        while (time(nullptr) <= after) usleep(20000);
        faultHere();
    } else if (m == "overflow") {
        // On a thread the runtime started, which has no stack left to run
        // the handler on.
        t_systhread thread = 0;
        auto entry = [](void *) -> void * { return reinterpret_cast<void *>(intptr_t(recurse(0, nullptr))); };
        ASSERT_EQ(systhread_create(reinterpret_cast<method>(+entry), nullptr, 256 * 1024, 0, 0, &thread), 0);
        systhread_join(thread, nullptr);
    } else if (m == "together") {
        // A second thread faults while the first is writing its dump.
        std::thread second([] {
            while (!folderHasEntries(tessel::kernel::crashDumpFolder())) usleep(100);
            faultHere();
        });
        faultHere();
        second.join();
    } else if (m == "abort") {
        abort();
    } else if (m == "fpe") {
        raise(SIGFPE);
    }
    _exit(3); // the crash did not happen
}

namespace {

struct ChildRun {
    int status = 0;
    fs::path logs;
};

class CrashDump : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.made()); }

    // Runs the child with the given crash mode, home folder and (unless
    // empty) XDG_CONFIG_HOME.
    int runChild(const std::string &mode, const fs::path &home, const std::string &xdg,
                 const std::vector<std::string> &extra = {}) {
        std::vector<std::string> env;
        std::string asan = "ASAN_OPTIONS=allow_user_segv_handler=1";
        for (char **e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("TESSEL_CRASH_MODE=", 0) == 0 ||
                v.rfind("TZ=", 0) == 0)
                continue;
            if (v.rfind("ASAN_OPTIONS=", 0) == 0) {
                asan = v + ":allow_user_segv_handler=1";
                continue;
            }
            env.push_back(v);
        }
        env.push_back(asan);
        env.push_back("HOME=" + home.string());
        if (!xdg.empty()) env.push_back("XDG_CONFIG_HOME=" + xdg);
        env.push_back("TESSEL_CRASH_MODE=" + mode);
        bool zoned = false;
        for (const std::string &e : extra) zoned = zoned || e.rfind("TZ=", 0) == 0;
        if (!zoned) env.push_back("TZ=UTC0");
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char *> envp;
        for (auto &v : env) envp.push_back(v.data());
        envp.push_back(nullptr);

        std::string exe = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=CrashDumpChild.DISABLED_CrashOnPurpose";
        std::string disabled = "--gtest_also_run_disabled_tests";
        char *argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int err = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(err, 0);
        if (err) return -1;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return status;
    }

    static std::vector<fs::path> dumps(const fs::path &logs) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto &entry : fs::directory_iterator(logs, ec)) out.push_back(entry.path());
        return out;
    }

    static std::string contents(const fs::path &p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    tessel::test::TempFolder dir_{"tessel-crash"};
    const fs::path &root_ = dir_.path();
};

// Tessel-YYYY-MM-DD_hh-mm-ss-, seven hexadecimal digits of revision (or the
// placeholder 0000), then ".dmp".
bool isDumpName(const std::string &name) {
    const std::string shape = "Tessel-9999-99-99_99-99-99-";
    if (name.size() < shape.size() + 4 || name.compare(name.size() - 4, 4, ".dmp") != 0) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '9' ? !isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    std::string rev = name.substr(shape.size(), name.size() - shape.size() - 4);
    if (rev == "0000") return true;
    return rev.size() == 7 && rev.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TEST_F(CrashDump, FaultsWriteOneTextDumpAndEndByTheSignal) {
    struct Case {
        const char *mode;
        int signal;
        const char *name;
    } cases[] = {{"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"}};
    for (const Case &c : cases) {
        fs::path home = root_ / c.mode;
        fs::path config = home / "config"; // missing: made at the crash
        fs::create_directories(home);
        int status = runChild(c.mode, home, config.string());
        ASSERT_TRUE(WIFSIGNALED(status)) << c.mode << " status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal) << c.mode;

        auto files = dumps(config / "Hollowbrook" / "Logs");
        ASSERT_EQ(files.size(), 1u) << c.mode;
        EXPECT_TRUE(isDumpName(files[0].filename().string())) << files[0];
        std::string text = contents(files[0]);
        EXPECT_NE(text.find("Tessel crash dump"), std::string::npos);
        EXPECT_NE(text.find(std::string("signal: ") + std::to_string(c.signal) + " " + c.name), std::string::npos)
            << text.substr(0, 400);
        EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
        // The backtrace names frames of this binary, the module list the
        // binary itself and the C library.
        std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
        size_t modules = text.find("modules:\n");
        ASSERT_NE(modules, std::string::npos);
        EXPECT_NE(text.find(exe, modules), std::string::npos);
        EXPECT_NE(text.find("libc", modules), std::string::npos);
        EXPECT_LT(text.find(exe), modules); // a frame of the binary above the module list
    }
}

TEST_F(CrashDump, SecondFaultWritesNoSecondDump) {
    fs::path home = root_ / "home";
    fs::path config = home / "config";
    fs::create_directories(home);
    int status = runChild("twice", home, config.string());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    auto files = dumps(config / "Hollowbrook" / "Logs");
    ASSERT_EQ(files.size(), 1u);
    std::string text = contents(files[0]);
    EXPECT_NE(text.find("SIGILL"), std::string::npos);
    EXPECT_EQ(text.find("SIGSEGV"), std::string::npos);
}

TEST_F(CrashDump, WithoutXdgTheDumpGoesUnderDotConfig) {
    fs::path home = root_ / "plain";
    fs::create_directories(home);
    int status = runChild("segv", home, "");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(dumps(home / ".config" / "Hollowbrook" / "Logs").size(), 1u);
}

TEST_F(CrashDump, AnUnusableFolderStillEndsTheProcessByTheSignal) {
    fs::path home = root_ / "blocked";
    fs::create_directories(home);
    std::ofstream(home / "file") << "not a folder";
    int status = runChild("segv", home, (home / "file" / "config").string());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

// Every missing level above the dump folder is made, not only the last few.
TEST_F(CrashDump, MakesEveryMissingFolderLevel) {
    fs::path home = root_ / "deep";
    fs::create_directories(home);
    fs::path config = home / "not" / "yet" / "config";
    int status = runChild("segv", home, config.string());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(dumps(config / "Hollowbrook" / "Logs").size(), 1u);
}

// A dump is complete, with its backtrace and modules, whichever way the
// thread faulted and however many faulted.
TEST_F(CrashDump, OverflowsAndFaultsTogetherStillWriteOneWholeDump) {
#ifdef TESSEL_SANITIZED
    // The sanitizers give threads signal stacks of their own, too small for
    // an instrumented writer.
    const char *modes[] = {"together"};
#else
    const char *modes[] = {"overflow", "together"};
#endif
    for (const char *mode : modes) {
        fs::path home = root_ / mode;
        fs::create_directories(home);
        fs::path config = home / "config";
        int status = runChild(mode, home, config.string());
        ASSERT_TRUE(WIFSIGNALED(status)) << mode << " status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV) << mode;
        auto files = dumps(config / "Hollowbrook" / "Logs");
        ASSERT_EQ(files.size(), 1u) << mode;
        std::string text = contents(files[0]);
        EXPECT_NE(text.find("signal: 11 SIGSEGV"), std::string::npos) << mode;
        size_t modules = text.find("modules:\n");
        ASSERT_NE(modules, std::string::npos) << mode << "\n" << text.substr(0, 400);
        EXPECT_NE(text.find("libc", modules), std::string::npos) << mode;
    }
}

// The local time of a dump follows a daylight-saving change that happened
// after installation: the zone below moves one hour east a second after
// the child starts, and the child faults after the change.
TEST_F(CrashDump, LocalTimeFollowsADaylightSavingChange) {
    time_t change = time(nullptr) + 1;
    std::tm at{};
    gmtime_r(&change, &at);
    char zone[96];
    snprintf(zone, sizeof zone, "TZ=XST0XDT-1,%d/%02d:%02d:%02d,%d/00:00:00", at.tm_yday, at.tm_hour, at.tm_min,
             at.tm_sec, (at.tm_yday + 180) % 365);
    fs::path home = root_ / "zone";
    fs::create_directories(home);
    fs::path config = home / "config";
    int status = runChild("late-segv", home, config.string(),
                          {zone, "TESSEL_CRASH_AFTER=" + std::to_string(int64_t(change))});
    time_t ended = time(nullptr);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto files = dumps(config / "Hollowbrook" / "Logs");
    ASSERT_EQ(files.size(), 1u);
    std::string text = contents(files[0]);
    size_t line = text.find("time: ");
    ASSERT_NE(line, std::string::npos);
    std::tm local{};
    ASSERT_NE(strptime(text.c_str() + line + 6, "%Y-%m-%d %H:%M:%S", &local), nullptr) << text.substr(0, 200);
    int64_t shown = int64_t(timegm(&local));
    EXPECT_GE(shown, int64_t(change) + 3600) << text.substr(0, 200);
    EXPECT_LE(shown, int64_t(ended) + 3600) << text.substr(0, 200);
}
