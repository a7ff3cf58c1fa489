/* The dictionary text syntax of message lists ("key : value ... key : { ...
 * }"), rewritten into JSON text for the JSON reader. Keys and string values
 * are written with JSON escapes, so every character means itself. */
#ifndef TESSEL_OBJECT_DICTIONARY_TEXT_H
#define TESSEL_OBJECT_DICTIONARY_TEXT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The JSON text of a dict-syntax text: *json receives a new kernel block
 * (freed with sysmem_freeptr) and *length its length. Text that makes no
 * sense becomes JSON text the reader rejects. -1 only for null arguments or
 * when memory runs out. */
TESSEL_API t_max_err dictobj_jsonfromstring(int32_t *length, char **json, const char *text);

TESSEL_END_DECLS

#endif
