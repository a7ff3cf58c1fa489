// Inside view of system files: the record, in the field order plug-ins were
// built against, and the constructor the path layer uses for files of the
// operating system.
#pragma once

#include "tessel/runtime/sysfile.h"

namespace tessel::platform {
struct File;
}

struct _sysfile {
    void *osfile;       // a platform::File; null for memory-backed files
    uint32_t flags;
    uint64_t viewstart; // absolute offset of the view's first byte
    uint64_t length;    // memory: the file's length; restricted: the view's length
    uint64_t position;  // memory: relative to the view start
    void *memory;       // the t_handle, or a one-pointer cell holding the caller's block
    t_object *owner;    // sent "fclose" at close
    uint64_t blocksize; // pointer-backed: the size given at open
};

namespace tessel::runtime {

// A new file record over an open file of the operating system: flags 0, no
// view. Null when memory ran out; the caller still owns the file then.
t_sysfile *sysfileFromOsFile(platform::File *file);

// sysfile_writetextfile, except that a file of the operating system whose
// bytes, from its start, are already exactly the text's is left as it is
// (the position then at its end): files rewritten at every quit, such as
// the preference files, keep their staged, synced replacement for when
// something changed.
t_max_err sysfileWriteTextUnlessHeld(t_sysfile *f, t_handle h, uint32_t flags);

} // namespace tessel::runtime
