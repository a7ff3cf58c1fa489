/* Device files (".atsd", type 'atsd'): a chunk sequence of a device type
 * ('ampf'), an optional annotation ('anno') and the patcher ('ptch': JSON
 * text or a whole container). Each chunk is a four-character tag, a 32-bit
 * little-endian data length and the data. */
#ifndef TESSEL_FILES_DEVICE_FILE_H
#define TESSEL_FILES_DEVICE_FILE_H

#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

TESSEL_BEGIN_DECLS

/* From the file's position, the first chunk tagged *tag (0: any chunk):
 * 0 with its tag, data length and a new handle of its data; -1 when there
 * is none, or a chunk is short or claims more bytes than the file holds. */
TESSEL_API int atsd_chunk_find(t_sysfile *f, t_fourcc *tag, uint32_t *length, t_handle *data);
/* The patcher chunk behind the device-type chunk: 0 with a new handle, or
 * -1. During a device load the device type goes into the load's record. */
TESSEL_API int loader_loadatsd_tohandle(const char *name, int16_t path, t_handle *data);
/* The patcher of a patcher chunk: JSON text, or a container (opened in
 * memory) whose main entry is the patcher. The options (null for none)
 * go to the patcher made; null when nothing was made or the global object
 * refused the patcher's version. */
TESSEL_API t_object *lowload_jpatcher_fromatsd_data(t_symbol *name, const char *data, t_atom_long length,
                                                   t_hashtab *options);

TESSEL_END_DECLS

#endif
