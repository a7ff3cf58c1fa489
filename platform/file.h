// Files of the operating system: open, read, write, position, size and
// delete, with results as the system's error numbers (0 for success), and
// the staged replacement that lets a writer swap a file's whole contents in
// one step.
#pragma once

#include <cstdint>

namespace tessel::platform {

struct File;

enum FileAccess { kFileRead = 1, kFileWrite = 2, kFileReadWrite = 3 };

// Opens a file with the given access. With `create` a missing file is made;
// an existing file is never truncated. Null on failure, with the error number
// in *error.
File *fileOpen(const char *path, int access, bool create, int *error);
// Closes the file and frees its record; 0 or the error number of the close.
int fileClose(File *f);

// Transfer at the file pointer; *done is the number of bytes moved. Reads
// come up short at the end of the file (or with what a pipe holds); writes
// only on an error.
int fileRead(File *f, void *dst, uint64_t count, uint64_t *done);
int fileWrite(File *f, const void *src, uint64_t count, uint64_t *done);

enum FileOrigin { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
int fileSeek(File *f, int64_t offset, int origin, uint64_t *newPosition = nullptr);
int fileTell(File *f, uint64_t *position);
int fileSize(File *f, uint64_t *size);
// Ends the file at `size` (cutting or extending it); the pointer is left alone.
int fileTruncate(File *f, uint64_t size);

int fileDelete(const char *path);

// A replacement of a file's contents staged in a temporary file beside it.
// It starts with a copy of the file's bytes before the file pointer; the
// writer appends to it; the commit moves it over the file in one rename, and
// the File then stands for the new file, its pointer at the end. Until the
// commit the original file is untouched, so a failed write never leaves a
// half-written file in its place.
struct FileReplacement;
// Null when the file cannot be replaced this way (not a regular file, its
// path unknown, its folder not writable, its prefix unreadable): the caller
// then writes in place.
FileReplacement *fileReplaceBegin(File *f);
int fileReplaceWrite(FileReplacement *r, const void *src, uint64_t count);
// 0 on success; on failure the original file is unchanged and the staging
// file removed. Either way the replacement record is freed.
int fileReplaceCommit(FileReplacement *r);
void fileReplaceAbort(FileReplacement *r);

} // namespace tessel::platform
