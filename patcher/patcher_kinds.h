// The patcher class's plug-device and device-marker queries.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Registers "isintesseltilde", "isinloom", "getplugdevice" and "holdsatsd".
void addKindMessages(t_class *c);

// The plug device kept by the patcher's hub holder, or null.
t_object *plugDeviceOf(t_jpatcher *p);
// Whether the patcher runs in a device of a digital audio workstation.
bool isInLoom(t_jpatcher *p);
// Whether the patcher runs in the runtime's own audio-host object.
bool isInTesselTilde(t_jpatcher *p);

} // namespace tessel::patcher
