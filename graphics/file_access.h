// The files the drawing interface reads and writes: the full path of a name
// in a folder of the path table, and files inside open containers (positive
// folder ids), which are copied out to a temporary file to be read.
#pragma once

#include <string>

#include <juce_core/juce_core.h>

#include "tessel/kernel/types.h"

namespace tessel::graphics {

// The native full path, or false when the folder is not in the path table.
bool fullPath(const char *name, t_pathid path, std::string *out);

// A container member copied to a temporary file: its full path, deleted
// with this record unless `keep` is set. False when the member cannot be
// copied (no container is open in this form of the path layer).
struct TempCopy {
    std::string path;
    bool keep = false;
    ~TempCopy();
};
bool copyToTemp(const char *name, t_pathid path, TempCopy *copy);

// The whole file, refusing files above 1 GB; false when it cannot be read.
bool readWholeFile(const std::string &path, juce::MemoryBlock *out);

} // namespace tessel::graphics
