// Inside view of the file-type table: typing a file seen through its full
// path, the pattern test, and the handlers of the global object's messages
// that change or list the table.
#pragma once

#include "tessel/files/fileformat.h"

namespace tessel::files {

// fileformat_gettype for a file at a full native path (when `fullpath` is
// not null; the file is then sniffed there) or by its (name, path) pair.
bool fileTypeOf(const char *name, t_pathid path, const char *fullpath, t_fourcc *type, const t_fourcc *types,
                int count, bool maySniff);

// fileformat_sniff for a file at a full native path (when `fullpath` is not
// null) or by its (name, path) pair.
bool sniffFile(const char *name, t_pathid path, const char *fullpath, t_fourcc *type, const t_fourcc *types,
               int count);

// The built-in sniffers, installed once by the table's start-up.
void installBaseSniffers();

// The pattern test: -1 matches any byte, 0 to 255 that byte, anything else nothing.
int32_t patternTest(t_sysfile *f, const unsigned char *bytes, int32_t offset, int32_t available, uint64_t size,
                    const int16_t *pattern);

// "fileformat" (suffix, type, [flags, description, kind]): ignored with
// fewer than two arguments or when the first two are not symbols.
void fileformatMessage(long argc, const t_atom *argv);
// "definesniffer" (type, cells...): a symbol gives its first character, "*"
// and anything that is not a symbol or a number any byte, a number its low
// 16 bits.
void definesnifferMessage(long argc, const t_atom *argv);
// At shutdown, when nothing looks types up any more: the rows and the index
// by type go; the sniffers stay until the process ends. A later
// registration starts a new table.
void freeFileTypeTable();

// "formats": one console line per row.
void postFormats();

} // namespace tessel::files
