/* Byte blocks in dictionaries and compressed patcher text. A byte block is
 * stored as a three-atom array {byte count, type symbol, string of the bytes
 * in a 64-character alphabet}; compressed text is a zlib stream of the bytes
 * in the toolkit's base-64 text form ("count.characters"). */
#ifndef TESSEL_OBJECT_DICTIONARY_BLOB_H
#define TESSEL_OBJECT_DICTIONARY_BLOB_H

#include "tessel/kernel/memory.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The largest output decompression produces; longer data is refused. */
#define COMPRESSION_MAX_OUTPUT ((t_atom_long)256 * 1024 * 1024)

TESSEL_API t_max_err binarydata_appendtodictionary(const void *data, t_atom_long count, t_symbol *key,
                                                   t_symbol *type, t_dictionary *d);
/* *data receives a kernel block (freed with sysmem_freeptr). */
TESSEL_API t_max_err atomarray_decodebinarydata(t_atomarray *x, void **data, t_atom_long *count, t_symbol **type);

/* The headless compressed text of the bytes, zero-terminated in h. */
TESSEL_API t_max_err compression_compressjson_headless(const char *data, t_atom_long count, t_handle h);
/* The bytes of a headless compressed text, followed by a zero byte, in h: 0,
 * or -1 (h holding the empty text) for a damaged or oversized text. */
TESSEL_API t_max_err compression_decompressjson_headless(const char *text, t_atom_long length, t_handle h);

TESSEL_END_DECLS

#endif
