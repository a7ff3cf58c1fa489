#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sysprocess.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/sysprocess.h"

#include "support/temp_folder.h"

using tessel::test::TempFolder;

namespace {

// Waits until the condition holds, for at most five seconds.
template <typename F>
bool eventually(F condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A script that writes each argument it gets on a line of its own.
class ArgumentRecorder {
public:
    ArgumentRecorder() {
        dir_.write("record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n"
                                "mv \"$0.out.tmp\" \"$0.out\"\n");
        chmod(dir_.file("record.sh").c_str(), 0700);
    }
    std::string script() const { return dir_.file("record.sh"); }
    // The lines the script wrote, once it has.
    std::vector<std::string> arguments() const {
        std::string out = dir_.file("record.sh.out");
        if (!eventually([&] { return std::filesystem::exists(out); })) return {"<not run>"};
        std::vector<std::string> lines;
        std::string text = dir_.read("record.sh.out"), line;
        for (char c : text) {
            if (c == '\n') lines.push_back(line), line.clear();
            else line += c;
        }
        return lines;
    }
    const TempFolder &dir() const { return dir_; }

private:
    TempFolder dir_{"tessel-process"};
};

std::string ownExecutable() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

} // namespace

TEST(SysProcess, ACommandLineSplitsAsTheOriginalSystemReadsIt) {
    using V = std::vector<std::string>;
    struct Case {
        const char *text;
        V args;
    };
    const Case cases[] = {
        {"a b", V{"a", "b"}},
        {"  spaced\tout  ", V{"spaced", "out"}},
        {"\"two words\" one", V{"two words", "one"}},
        {"say\\\"hi\\\"", V{"say\"hi\""}},
        {"C:\\path\\to\\ \"dir\\\\\"", V{"C:\\path\\to\\", "dir\\"}},
        {"\"a \"\"quoted\"\" word\"", V{"a \"quoted\" word"}},
        {"x\"y z\"w", V{"xy zw"}},
        {"\"\"", V{""}},
        {"", V{}},
    };
    for (const Case &c : cases) EXPECT_EQ(tessel::runtime::splitCommandLine(c.text), c.args) << c.text;
}

TEST(SysProcess, ALaunchedProgramGetsItsArgumentsAndNoShellReadsThem) {
    ArgumentRecorder rec;
    int32_t pid = sysprocess_launch(rec.script().c_str(), "a b");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(rec.arguments(), (std::vector<std::string>{"a", "b"}));

    ArgumentRecorder hostile;
    std::string marker = hostile.dir().file("pwned");
    std::string text = "$(touch " + marker + ") ; touch " + marker + " `touch " + marker + "`";
    ASSERT_GT(sysprocess_launch(hostile.script().c_str(), text.c_str()), 0);
    std::vector<std::string> args = hostile.arguments();
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[0], "$(touch");
    EXPECT_EQ(args[2], ";");
    EXPECT_FALSE(std::filesystem::exists(marker));

    EXPECT_EQ(sysprocess_launch("/no/such/program", "x"), 0);
    EXPECT_EQ(sysprocess_launch(nullptr, nullptr), 0);
}

TEST(SysProcess, ALaunchedProcessRunsUntilItEndsAndIsThenGone) {
    int32_t pid = sysprocess_launch("/bin/sleep", "0.2");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(sysprocess_isrunning(pid), 1);
    EXPECT_TRUE(eventually([&] { return sysprocess_isrunning(pid) == 0; }));
    for (int32_t never : {0, -7, INT32_MAX}) EXPECT_EQ(sysprocess_isrunning(never), 0) << never;
    EXPECT_EQ(sysprocess_isrunning(sysprocess_getcurrentid()), 1);
    EXPECT_EQ(sysprocess_getcurrentid(), int32_t(getpid()));
}

TEST(SysProcess, AProcessIsFoundByItsExecutableFile) {
    int32_t found = sysprocess_getid(ownExecutable().c_str());
    ASSERT_GT(found, 0);
    // This process, or another one started from the same file.
    char *path = nullptr;
    ASSERT_EQ(sysprocess_getpath(found, &path), 0);
    EXPECT_EQ(std::string(path), ownExecutable());
    sysmem_freeptr(path);
    EXPECT_EQ(sysprocess_getid("/no/such/file"), 0);

    EXPECT_EQ(sysprocess_getpath(sysprocess_getcurrentid(), nullptr), -1);
    EXPECT_EQ(sysprocess_getpath(INT32_MAX, &path), -1);
}

TEST(SysProcess, OnlyProgramsOfThisBuildsKindFit) {
    EXPECT_EQ(sysprocess_fitsarch(sysprocess_getcurrentid()), 1);
    EXPECT_EQ(tessel::runtime::fitsArchitecture(INT32_MAX, 1), 0);
}

TEST(SysProcess, AWatcherCallsBackOnceItsProcessEnds) {
    std::atomic<int> calls{0};
    auto note = [](void *data) { static_cast<std::atomic<int> *>(data)->fetch_add(1); };
    int32_t pid = sysprocess_launch("/bin/sleep", "0.1");
    ASSERT_GT(pid, 0);
    t_sysprocesswatcher *w = sysprocesswatcher_new(pid, note, &calls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(object_attr_getlong(w, gensym("pid")), pid);
    EXPECT_TRUE(eventually([&] { return calls.load() == 1; }));
    object_free(w);
    EXPECT_EQ(calls.load(), 1);

    // Freed before its process ends: it never calls.
    std::atomic<int> none{0};
    int32_t later = sysprocess_launch("/bin/sleep", "0.2");
    ASSERT_GT(later, 0);
    t_sysprocesswatcher *early = sysprocesswatcher_new(later, note, &none);
    object_free(early);
    EXPECT_TRUE(eventually([&] { return sysprocess_isrunning(later) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(none.load(), 0);
}

TEST(SysProcess, ActivatingNeedsAWindowOfTheProcess) {
    EXPECT_EQ(sysprocess_activate(INT32_MAX), -1);
    const char *name = std::getenv("DISPLAY");
    Display *d = name && *name ? XOpenDisplay(name) : nullptr;
    if (!d) GTEST_SKIP() << "no display";
    EXPECT_EQ(sysprocess_activate(sysprocess_getcurrentid()), -1); // no window of ours yet
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 40, 40, 0, 0, 0);
    unsigned long pid = (unsigned long)getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    XStoreName(d, w, "activation test");
    XMapWindow(d, w);
    XSync(d, False);
    EXPECT_TRUE(eventually([&] {
        XWindowAttributes a{};
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }));
    EXPECT_EQ(sysprocess_activate(sysprocess_getcurrentid()), 0);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}
