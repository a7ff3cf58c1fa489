// What a folder is on disk (its device and node), so that a walk that
// follows links can tell a folder it has already met, however many links
// lead to it.
//
// The walks that follow links into subfolders use it: start-up folders,
// packages, snippet conversion and plug-in reports.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "tessel/files/path.h"

namespace tessel::files {

using FolderIdentity = std::pair<uint64_t, uint64_t>;

// False when the folder has no place on disk that can be read.
bool folderIdentity(t_pathid folder, FolderIdentity *out);

// The folders a walk has met: each is walked once.
class VisitedFolders {
public:
    // True the first time the walk meets the folder; false when it met it
    // before, or the folder cannot be told (then it is not walked either).
    bool firstVisit(t_pathid folder);

private:
    std::set<FolderIdentity> seen_;
};

} // namespace tessel::files
