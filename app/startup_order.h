// The runtime's start-up and shutdown orders as tables of numbered steps.
// A step whose subsystem is not built yet has no function: it keeps its
// place and its name, and start-up passes over it.
#pragma once

#include <span>

namespace tessel::app {

struct OrderStep {
    int number;
    const char *name;
    void (*run)();
};

std::span<const OrderStep> startupSteps();
std::span<const OrderStep> shutdownSteps();

// The step after which start-up returns in standalone mode (the deferred
// container load then finishes the work).
constexpr int kStandaloneLastStep = 56;

} // namespace tessel::app
