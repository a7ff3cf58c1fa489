// A private configuration folder for one test: XDG_CONFIG_HOME points into
// a fresh temporary folder while the object lives, so preference files of
// the test never meet the user's or another test's.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

#include "support/temp_folder.h"

namespace tessel::test {

class PrivateConfigFolder {
public:
    PrivateConfigFolder() : dir_("tessel-config") {
        const char *old = getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~PrivateConfigFolder() {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    const TempFolder &root() const { return dir_; }
    std::string maker() const { return dir_.file("Hollowbrook"); }
    std::string prefs() const { return maker() + "/Tessel 7 Preferences Files"; }

private:
    TempFolder dir_;
    std::string old_;
    bool hadOld_ = false;
};

// While it lives, the system refuses to grow any file of the process past
// the limit (also for root): a write fails half way, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previous_);
    }

private:
    struct rlimit old_;
    void (*previous_)(int);
};

} // namespace tessel::test
