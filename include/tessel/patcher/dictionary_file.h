/* Dictionaries as JSON files: read into a new dictionary, written in the
 * system's JSON layout as a file of type 'JSON'. */
#ifndef TESSEL_PATCHER_DICTIONARY_FILE_H
#define TESSEL_PATCHER_DICTIONARY_FILE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* 0 with a new dictionary the caller owns; the file error when the file
 * cannot be opened; -1 when its text is not a whole JSON object (the
 * reader's message then goes to the debugger output). */
TESSEL_API t_max_err dictionary_read(const char *filename, t_pathid path, t_dictionary **d);
/* 0, or the file error after posting "error %d writing %s". */
TESSEL_API t_max_err dictionary_write(t_dictionary *d, const char *filename, t_pathid path);

TESSEL_END_DECLS

#endif
