// Texts made safe for the markup of the browsers' details and layout views.
#pragma once

#include "tessel/kernel/types.h"

// A new kernel text (the caller frees it with sysmem_freeptr) in which, when
// the text holds "&", "<" or ">", every "&" is "&#0038;", every "<"
// "&#0060;" and every ">" "&#0062;"; otherwise a plain copy. 0, or -1 with
// *result null for a null text or when no memory could be had.
t_max_err markup_escapetext(const char *text, char **result);
