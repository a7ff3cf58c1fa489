// The sound-device watcher: one thread that waits for the ALSA sequencer's
// announcements of clients and ports coming and going (a MIDI or audio
// device plugged in or out) and tells its handler of each, as the notice
// kinds a device-change detector knows. Without a sequencer (no sound
// devices at all) it does not run.
#pragma once

#include <cstdint>

namespace tessel::platform {

// The kinds of notice: the device tree changed, a device arrived, a device
// went.
enum class DeviceNotice : uint32_t { NodesChanged = 7, Arrival = 0x8000, RemoveComplete = 0x8004 };

// Called on the watcher's thread.
using DeviceNoticeHandler = void (*)(DeviceNotice notice);

// Starts the thread once with the handler; true while it runs.
bool deviceWatchStart(DeviceNoticeHandler handler);
// Ends the thread; it can be started again.
void deviceWatchStop();

} // namespace tessel::platform
