/* JSON text in and out. The reader turns a text into a dictionary or an atom
 * array (objects, arrays, string objects, longs, floats; true and false as
 * the longs 1 and 0, null as an atom of type 0); the writer turns
 * dictionaries, atom arrays and atoms into the system's JSON layout (tab
 * indentation, " : " after keys, CR LF line ends, arrays on one line). Both
 * are nobox objects, used by one thread at a time. */
#ifndef TESSEL_RUNTIME_JSON_H
#define TESSEL_RUNTIME_JSON_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _jsonreader t_jsonreader;
typedef struct _jsonwriter t_jsonwriter;

/* Room for any text jsonreader_errorstring writes, terminator included. */
#define JSONREADER_ERRORSTRING_SIZE 512

TESSEL_API void jsonreader_initclass(void);
TESSEL_API t_jsonreader *jsonreader_new(void);
/* Parses the first length bytes (a zero byte ends the text earlier) and
 * stores the top-level value, which the caller then owns, in *result: 0, or
 * -1 for a text that is empty, damaged or cut short (nothing is stored and
 * jsonreader_errorstring tells why). */
TESSEL_API t_max_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result);
/* The message of the last parse, for the text that was parsed, into a buffer
 * of JSONREADER_ERRORSTRING_SIZE bytes. */
TESSEL_API t_max_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buf);
/* For a text that begins with '{': the position just after the '}' that
 * closes it, or null. */
TESSEL_API const char *json_objectend(const char *text);

TESSEL_API void jsonwriter_initclass(void);
TESSEL_API t_jsonwriter *jsonwriter_new(void);
/* Each appends to the writer's text; -1 when a value could not be written
 * as it is (it is written in a substitute form) or the text could not grow. */
TESSEL_API t_max_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d);
TESSEL_API t_max_err jsonwriter_writeatomarray(t_jsonwriter *x, t_atomarray *a);
TESSEL_API t_max_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a);
/* The zero-terminated text in a handle the writer owns until detached. */
TESSEL_API t_max_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *out);
/* Nonzero: freeing the writer leaves the handle to the caller, who frees it
 * with sysmem_freehandle. */
TESSEL_API t_max_err jsonwriter_detachoutput(t_jsonwriter *x, t_atom_long detach);

TESSEL_END_DECLS

#endif
