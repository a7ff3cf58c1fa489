/* Taking part in presets: an object answers "preset" (no arguments) by
 * writing its state as messages into the current preset collector, each
 * message beginning with the object itself, its class name and the
 * selector a recall is to send back. Outside a store there is no collector
 * and the calls do nothing. */
#ifndef TESSEL_EDITING_PRESETS_H
#define TESSEL_EDITING_PRESETS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* [object, class name, "int", value]. */
TESSEL_API void preset_int(t_object *x, t_atom_long value);
/* [object, class name, "set", value]. */
TESSEL_API void preset_set(t_object *x, t_atom_long value);
/* One message from the format, one letter a value: l a 32-bit integer, f a
 * double kept at single precision, s a symbol, o an object; other letters
 * take no value. */
TESSEL_API void preset_store(const char *fmt, ...);

TESSEL_END_DECLS

#endif
