/* The device-change detector ("jdevicechangedetector" in "nobox"), made
 * with (owner, window name): the owner receives "devicechangedetected" (no
 * arguments, main thread) 500 ms after the last of a burst of the system's
 * device notices (devices plugged in or out). */
#ifndef TESSEL_MEDIA_DEVICECHANGE_H
#define TESSEL_MEDIA_DEVICECHANGE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the class (once). */
TESSEL_API void jdevicechangedetector_initclass(void);

TESSEL_END_DECLS

#endif
