/*
 * Holds one process-wide flag in an atomic byte; relaxed order means it publishes no other data
 * with it.
 */
#include "files/lookup_scope.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<uint8_t> containerOnlyFlag{0};

} // namespace

namespace tessel::files {

bool containerOnlyLookup() { return containerOnlyFlag.load(std::memory_order_relaxed) != 0; }
void setContainerOnlyLookup(bool on) { containerOnlyFlag.store(on ? 1 : 0, std::memory_order_relaxed); }

} // namespace tessel::files
