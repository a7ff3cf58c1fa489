// Files by folder id for the drawing interface.
#include "graphics/file_access.h"

#include "files/path_table.h"

namespace tessel::graphics {

bool fullPath(const char *name, t_pathid path, std::string *out) {
    return name && tessel::files::pathTableFilePath(name, path, out);
}

TempCopy::~TempCopy() {
    if (!path.empty() && !keep) juce::File(path).deleteFile();
}

bool copyToTemp(const char *, t_pathid path, TempCopy *) {
    // Container members become readable once containers can be opened;
    // until then no positive folder id names an open container.
    (void)path;
    return false;
}

bool readWholeFile(const std::string &path, juce::MemoryBlock *out) {
    juce::File file(path);
    if (!file.existsAsFile() || file.getSize() > (int64_t(1) << 30)) return false;
    return file.loadFileAsData(*out);
}

} // namespace tessel::graphics
