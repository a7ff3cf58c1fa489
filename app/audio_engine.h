// The audio-engine library: loaded by name once at start-up and started
// through its z_sysinit entry, freed last at shutdown.
#pragma once

namespace tessel::app {

void loadAudioEngine();
void freeAudioEngine();
bool audioEngineLoaded();

} // namespace tessel::app
