/* The modifier keys under their older names, the mouse pointer moved on the
 * screen and the older cursor calls; kept for plug-ins of older versions.
 * Key states are read at the moment of the call. */
#ifndef TESSEL_RUNTIME_KEYSTATE_H
#define TESSEL_RUNTIME_KEYSTATE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Key codes of IsKeyDown and the bits of CurrentOptionKeysDown. */
enum {
    KEYCODE_CTRL = 0x37, KEYCODE_SHIFT = 0x38, KEYCODE_CAPSLOCK = 0x39, KEYCODE_ALT = 0x3A, KEYCODE_RIGHTBUTTON = 0x3B
};
enum { KEYBIT_CTRL = 256, KEYBIT_SHIFT = 512, KEYBIT_CAPSLOCK = 1024, KEYBIT_ALT = 2048, KEYBIT_RIGHTBUTTON = 4096 };

/* x in the upper 16 bits, y in the lower, both signed. */
TESSEL_API int32_t movecursor(int32_t packed);
TESSEL_API void wind_setcursor(int16_t kind);

TESSEL_API int32_t IsKeyDown(int32_t keycode);
TESSEL_API int32_t CurrentOptionKeysDown(void);
TESSEL_API int32_t CmdKeyDown(void);
TESSEL_API int32_t ShiftKeyDown(void);
TESSEL_API int32_t OptionKeyDown(void);
TESSEL_API int32_t CtrlKeyDown(void);
TESSEL_API int32_t AnyKeyDown(void);
TESSEL_API int32_t ctrlperiod_isdown(void);

TESSEL_END_DECLS

#endif
