// Test helpers that read what reached the console and the debugger output.
#pragma once

#include <string>
#include <vector>

#include "inspector/console/console_entry.h"

namespace tessel::test {

// Collects the console entries posted during its lifetime, as posted,
// whether or not the console exists. A capture made while another is open
// starts the shared record afresh.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;
    std::vector<inspector::ConsoleEntry> entries() const;
    std::vector<std::string> texts() const;
    // Whether some entry's text equals the given one.
    bool contains(const std::string &text) const;
    // Whether some entry's text contains the fragment.
    bool mentions(const std::string &fragment) const;
};

// Collects the debugger output written during its lifetime.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    std::string take();

private:
    bool taken_ = false;
};

} // namespace tessel::test
