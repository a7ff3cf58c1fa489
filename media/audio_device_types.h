// The audio device types every audio device wrapper chooses among: the
// toolkit's types on this system, listed once at class set-up and kept for
// the program's life, with their names as symbols.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::media {

// The types, in the toolkit's order.
juce::OwnedArray<juce::AudioIODeviceType> &audioDeviceTypes();
// One symbol per type, in the same order: shared, never freed.
t_symbol **audioDeviceTypeNames();
// Adds a type of the caller's after the toolkit's (a device type made for a
// test), its name with the others.
void addAudioDeviceType(std::unique_ptr<juce::AudioIODeviceType> type);

} // namespace tessel::media
