/*
 * Checks how folders are added to the front or the end of the process's PATH variable: no folder
 * appears twice and an empty folder adds nothing. The tests change the real environment, so the
 * fixture saves the variable before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "files/program_search_path.h"

using namespace tessel::files;

namespace {

class ProgramSearchPath : public ::testing::Test {
protected:
    void SetUp() override {
        const char *old = std::getenv("PATH");
        hadPath = old != nullptr;
        // Copied into a string, because the pointer from getenv need not stay valid once setenv
        // has run.
        saved = old ? old : "";
    }
    void TearDown() override {
        // An unset variable and an empty one are different states, so hadPath decides which of
        // them comes back.
        if (hadPath) setenv("PATH", saved.c_str(), 1);
        else unsetenv("PATH");
    }
    static std::string path() {
        const char *p = std::getenv("PATH");
        return p ? p : "";
    }
    bool hadPath = false;
    std::string saved;
};

TEST_F(ProgramSearchPath, FoldersJoinOnceAndNeverAsAnEmptyEntry) {
    // The two directions treat a folder already present differently: adding it in front moves it
    // there, while adding it at the end leaves it where it was.
    struct Case {
        const char *what;
        const char *before; // null: unset
        void (*add)(const std::string &);
        std::string folder;
        const char *after;
    } cases[] = {
        {"first into none", nullptr, prependToProgramSearchPath, "/opt/a", "/opt/a"},
        {"first into empty", "", prependToProgramSearchPath, "/opt/a", "/opt/a"},
        {"first", "/usr/bin:/bin", prependToProgramSearchPath, "/opt/a", "/opt/a:/usr/bin:/bin"},
        {"first again moves it", "/usr/bin:/opt/a:/bin", prependToProgramSearchPath, "/opt/a", "/opt/a:/usr/bin:/bin"},
        {"first, empty folder", "/usr/bin:/bin", prependToProgramSearchPath, "", "/usr/bin:/bin"},
        {"last", "/usr/bin", appendToProgramSearchPath, "/opt/t", "/usr/bin:/opt/t"},
        {"last again", "/opt/t:/usr/bin", appendToProgramSearchPath, "/opt/t", "/opt/t:/usr/bin"},
        {"last, empty folder", "/usr/bin", appendToProgramSearchPath, "", "/usr/bin"},
    };
    for (const Case &c : cases) {
        if (c.before) setenv("PATH", c.before, 1);
        else unsetenv("PATH");
        c.add(c.folder);
        EXPECT_EQ(path(), c.after) << c.what;
    }
}

TEST_F(ProgramSearchPath, RepeatedAddsLeaveItAsTheFirstDid) {
    setenv("PATH", "/usr/bin:/bin", 1);
    for (int i = 0; i < 5; ++i) {
        appendToProgramSearchPath("/tmp/tessel64");
        prependToProgramSearchPath("/opt/support");
        prependToProgramSearchPath("/opt/support/lib64");
    }
    // Each round prepends lib64 last, so it ends up first; the appended folder stays at the end
    // through all five rounds.
    EXPECT_EQ(path(), "/opt/support/lib64:/opt/support:/usr/bin:/bin:/tmp/tessel64");
}

} // namespace
