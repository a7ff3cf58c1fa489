// A guard that switches the whole process to a comma-decimal locale, for
// tests that check number texts stay in the C locale's form.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstring>

namespace tessel::test {

// Switches the whole process to a locale that writes numbers with a decimal
// comma, for the life of the guard; skips when none is installed.
class CommaLocale {
public:
    CommaLocale() {
        for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                char probe[16];
                std::snprintf(probe, sizeof probe, "%.1f", 2.5);
                if (std::strcmp(probe, "2,5") == 0) {
                    active_ = true;
                    return;
                }
            }
        }
        std::setlocale(LC_ALL, "C");
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool active() const { return active_; }

private:
    bool active_ = false;
};

} // namespace tessel::test
