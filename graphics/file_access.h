// The files the drawing interface reads and writes, through the path layer:
// the native full path of a name in a folder id, and members of open
// containers (positive folder ids), which are copied out to a temporary file
// to be read by the decoders.
#pragma once

#include <string>

#include <juce_core/juce_core.h>

#include "tessel/kernel/types.h"

namespace tessel::graphics {

// The native full path of a name in a folder; false when the folder is not
// known. `mustExist` refuses a name that names no file yet.
bool fullPath(const char *name, t_pathid path, std::string *out, bool mustExist = true);

// A container member copied to a temporary file: its full path. The copy is
// deleted with this record unless `keep` is set (then shutdown removes it).
struct TempCopy {
    std::string name;
    t_pathid path = 0;
    std::string full;
    bool keep = false;
    TempCopy() = default;
    TempCopy(const TempCopy &) = delete;
    TempCopy &operator=(const TempCopy &) = delete;
    ~TempCopy();
};
bool copyToTemp(const char *name, t_pathid path, TempCopy *copy);

// The whole file, refusing files above 1 GB; false when it cannot be read.
bool readWholeFile(const std::string &path, juce::MemoryBlock *out);

} // namespace tessel::graphics
