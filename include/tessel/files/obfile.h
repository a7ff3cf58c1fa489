/* "obfile": a nobox object that reads and writes one file by messages
 * (bytes, characters, strings, lines, integers and floats in a chosen byte
 * order, and whole text), found by name on the search path and created
 * when it is opened for writing and missing. */
#ifndef TESSEL_FILES_OBFILE_H
#define TESSEL_FILES_OBFILE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Registers the class in "nobox"; once. */
TESSEL_API void obfile_initclass(void);

TESSEL_END_DECLS

#endif
