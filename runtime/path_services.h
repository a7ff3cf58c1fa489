// What the runtime's file users (binbuf files, XML documents, the database
// interface) ask of the path layer above it: names in and of folders, a file
// found by name, the open and save dialogs, and the binbuf writer's deletion
// and commit of its temporary file. The application installs them before
// start-up. Until then no file is found, named or chosen: each call fails
// with -1 (or false) and leaves its output as it was.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/kernel/types.h"

namespace tessel::runtime {

// The path layer's longest path text, with its terminating zero (the
// installer checks it matches the public one).
constexpr int kPathChars = 2048;

struct PathServices {
    // A full path in any of the path layer's forms as an absolute native
    // path; a folder's own path text; a path text in the any-style form the
    // object database stores. Outputs hold kPathChars.
    int16_t (*toNativeAbsolute)(const char *path, char *native) = nullptr;
    int16_t (*folderText)(t_pathid path, char *text) = nullptr;
    int16_t (*toAnyStyle)(const char *path, char *anyStyle) = nullptr;
    // The full path of a file named in a folder.
    bool (*filePath)(const char *name, t_pathid path, std::string *full) = nullptr;
    // A file found by name: the container being loaded, then the current
    // project or the search path. `name` (kPathChars) becomes the name found.
    int16_t (*locate)(char *name, t_pathid *path, t_fourcc *type) = nullptr;
    // The open dialog (any type) and the save dialog for the given types.
    int16_t (*openDialog)(char *name, t_pathid *path, t_fourcc *type) = nullptr;
    int16_t (*saveDialog)(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) = nullptr;
    int16_t (*deleteFile)(const char *name, t_pathid path) = nullptr;
    // Puts the written temporary file in place of the target in one step.
    t_max_err (*commitFile)(const char *tempName, const char *targetName, t_pathid path, t_fourcc type) = nullptr;
};

PathServices &pathServices();

// Each call goes to the installed service or fails as described above.
int16_t pathToNativeAbsolute(const char *path, char *native);
int16_t pathFolderText(t_pathid path, char *text);
int16_t pathToAnyStyle(const char *path, char *anyStyle);
bool pathFilePath(const char *name, t_pathid path, std::string *full);
int16_t pathLocate(char *name, t_pathid *path, t_fourcc *type);
int16_t pathOpenDialog(char *name, t_pathid *path, t_fourcc *type);
int16_t pathSaveDialog(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count);
int16_t pathDeleteFile(const char *name, t_pathid path);
t_max_err pathCommitFile(const char *tempName, const char *targetName, t_pathid path, t_fourcc type);

} // namespace tessel::runtime
