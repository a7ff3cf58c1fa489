// The numbered steps of the patcher layer's set-up, in their fixed order
// (what jpatcher_ui_init walks once).
#pragma once

#include <span>

namespace tessel::patcher {

struct SetupStep {
    int number;
    const char *what;  // the classes or work of the step
    void (*run)();     // null while its subsystem is not built
};

std::span<const SetupStep> setupSteps();

} // namespace tessel::patcher
