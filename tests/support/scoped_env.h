// An environment variable set for the life of the guard and put back after
// (or removed, when it was not set). The time-zone rules are read again on
// both changes, so a guard on TZ takes effect at once.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace tessel::test {

class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
        tzset();
    }
    ~ScopedEnv() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
        tzset();
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool had_ = false;
    std::string old_;
};

} // namespace tessel::test
