// What the colour components' tests share: an observer that records the
// notifications it hears, and a box found in a patcher by its class.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::test {

// A nobox object that attaches to an object and keeps the names of the
// notifications it hears, in order.
struct NotifyLog {
    explicit NotifyLog(t_object *observed);
    ~NotifyLog();
    NotifyLog(const NotifyLog &) = delete;
    NotifyLog &operator=(const NotifyLog &) = delete;
    std::vector<std::string> names;
    std::vector<void *> data;
    t_object *recorder = nullptr;
    t_object *observed = nullptr;
};

// The first box of the patcher whose object's class is the one named.
t_object *firstBoxOfClass(t_object *patcher, const char *classname);

} // namespace tessel::test
