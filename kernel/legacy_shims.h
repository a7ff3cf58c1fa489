// Inside view of the older-interface shims: what start-up sets up.
#pragma once

#include <cstdint>

namespace tessel::kernel {

// Makes evnum_incr the way scheduler and queue passes advance the event
// number, and records the runtime's version word.
void legacyShimsInit(int16_t versionWord);

// Replaces the version word that tesselversion answers (path
// initialisation sets the runtime's own, with its standalone bit).
void setVersionWord(int16_t versionWord);

} // namespace tessel::kernel
