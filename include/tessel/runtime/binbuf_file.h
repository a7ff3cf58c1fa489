/* Binbuf files: the binary form of a binbuf behind binbuf_read and
 * binbuf_write with the binary flag, read by the patcher loader straight
 * into atoms. A 4-byte version (2; 3 marks a protected file) is followed by
 * typed atoms, little-endian, each name written once and then referred to by
 * number. The reader's and writer's state is process-wide: one file at a
 * time, on the main thread. */
#ifndef TESSEL_RUNTIME_BINBUF_FILE_H
#define TESSEL_RUNTIME_BINBUF_FILE_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _toolfile t_toolfile;

/* Writing: 0, or 1 after posting the error. A plain name is written to a
 * temporary file that takes the target's place when closed without error. */
TESSEL_API int16_t bf_createfile(const char *filename, t_pathid path);
TESSEL_API void bf_putatom(t_atom *a);
/* Closes the file being written; the final error (0 for success). */
TESSEL_API int16_t bf_closewrite(int16_t err);

/* Reading: a tool file at the start of the file, or null after posting;
 * *binbuffile is 0 for a file of the older format. */
TESSEL_API t_toolfile *bf_openread(const char *filename, t_pathid path, int16_t *binbuffile);
/* 0 when the version is accepted (the reader then reads from f), else 1. */
TESSEL_API int16_t bf_readheader(t_toolfile *f, int16_t readflag);
/* The next atom; type 0 at the end of the file or at a damaged atom. */
TESSEL_API void bf_getatom(t_atom *a);
TESSEL_API int32_t bf_getlong(int32_t size);
TESSEL_API void bf_closeread(void);
TESSEL_API int16_t bf_checkheader(const char *filename, t_pathid path, int16_t *binbuffile);
/* Reads the whole file and evaluates it; the evaluation's result or null. */
TESSEL_API void *bf_readpatcherfile(const char *filename, t_pathid path, t_atom_long argc, t_atom *argv);
/* The same for a file image in a handle, which is consumed. */
TESSEL_API void *bf_singlefast(t_handle h, t_atom_long length, t_atom_long argc, t_atom *argv);

/* The steps of the reader and the writer. */
TESSEL_API t_symbol *bf_getname(void);
TESSEL_API void bf_putnumber(int32_t code, int32_t shortcode, int32_t value);
TESSEL_API int32_t bf_symbolindex(t_symbol *sym, int32_t *isnew);
TESSEL_API void bf_newsymboltable(void);

TESSEL_END_DECLS

#endif
