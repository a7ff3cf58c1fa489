// Inside view of the character-set converter: direct calls for the system
// file layer, which converts text it reads without going by selector.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::runtime {

// The code page a set's name maps to; 0 when it converts nothing.
int32_t charsetCodePage(t_symbol *name);

// A new converter between two named sets, or null (with the console error)
// when either name converts nothing or the class is not registered.
t_object *charsetConverterNew(t_symbol *src, t_symbol *dst);

// The "convert" method: 0 with a new block in *out (no terminator added) and
// its byte count in *outlen; -1 on failure; -4 when memory ran out.
t_max_err charsetConverterConvert(t_object *x, const char *in, int32_t inlen, char **out, int32_t *outlen);

} // namespace tessel::runtime
