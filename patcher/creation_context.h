// The context a new box is made in: "#P" bound to its patcher for the
// duration of the creation and restored afterwards (also when creation
// fails), so that creations nest (a box that makes a subpatcher, which
// binds "#P" to itself while its own boxes are made); and the patcher's
// folder as the default folder, so that abstractions and class files
// beside the patcher's file are found first.
#pragma once

#include <vector>

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Makes a folder of the path table (negative identifier) the whole default
// list for its lifetime, then puts back the whole list as it was. Zero and
// container volumes leave the list alone.
class DefaultFolderScope {
public:
    explicit DefaultFolderScope(t_pathid folder);
    ~DefaultFolderScope();
    DefaultFolderScope(const DefaultFolderScope &) = delete;
    DefaultFolderScope &operator=(const DefaultFolderScope &) = delete;

private:
    struct Top {
        t_pathid id;
        int16_t recursive;
    };
    bool changed_ = false;
    std::vector<Top> saved_;
};

// The folder a patcher's boxes are made from: its file's folder or
// volume; none for a subpatcher without one; else the application folder.
t_pathid creationFolder(const t_jpatcher *p);

class CreationContext {
public:
    explicit CreationContext(t_jpatcher *p);
    ~CreationContext();
    CreationContext(const CreationContext &) = delete;
    CreationContext &operator=(const CreationContext &) = delete;

private:
    void *previousPatcher_;
    DefaultFolderScope folder_;
};

} // namespace tessel::patcher
