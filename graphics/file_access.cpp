// Files by folder id for the drawing interface, through the path layer.
#include "graphics/file_access.h"

#include "tessel/files/path.h"
#include "tessel/files/path_files.h"

namespace tessel::graphics {

bool fullPath(const char *name, t_pathid path, std::string *out, bool mustExist) {
    if (!name || !*name) return false;
    char full[MAX_PATH_CHARS];
    // On failure `out` keeps its old value.
    if (path_topotentialname(path, name, full, mustExist ? 1 : 0) != 0) return false;
    *out = full;
    return true;
}

TempCopy::~TempCopy() {
    // The name stays empty until copyToTemp has made a file, so an unused record deletes nothing.
    if (!name.empty() && !keep) path_deletefile(name.c_str(), path);
}

bool copyToTemp(const char *name, t_pathid path, TempCopy *copy) {
    char made[MAX_PATH_CHARS];
    t_pathid folder = 0;
    if (!name || path_copytotempfile(path, name, &folder, made) != 0 || !made[0]) return false;
    // Name and folder are stored before the full path is asked for: if that last step fails, the
    // record's destructor still deletes the file.
    copy->name = made;
    copy->path = folder;
    return fullPath(made, folder, &copy->full);
}

bool readWholeFile(const std::string &path, juce::MemoryBlock *out) {
    juce::File file(path);
    // A file of exactly 1,073,741,824 bytes is still read.
    if (!file.existsAsFile() || file.getSize() > (int64_t(1) << 30)) return false;
    return file.loadFileAsData(*out);
}

} // namespace tessel::graphics
