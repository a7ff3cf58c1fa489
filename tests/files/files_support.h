// Helpers of the file-layer tests: a temporary tree of folders and files,
// folder identifiers by path, and scoped changes of the process-wide things
// path texts refer to (the home folder, the application and support folders,
// the default path).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/special_folders_internal.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"

namespace tessel::test {

// The identifier of an existing folder, registering it when needed.
inline t_pathid folderId(const std::string &path) {
    t_pathentry e;
    if (pathentry_fromfolder(&e, path.c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

inline std::string folderOf(t_pathid id) {
    t_pathentry *e = path_indexlookup(id);
    return e && e->folder ? e->folder->s_name : "";
}

// A TempFolder that also makes subfolders and files by relative path.
class Tree : public TempFolder {
public:
    explicit Tree(const char *prefix) : TempFolder(prefix) {}
    std::string mkdir(const std::string &rel) const {
        std::filesystem::create_directories(path() / rel);
        return (path() / rel).string();
    }
    std::string put(const std::string &rel, const std::string &bytes = "") const {
        std::filesystem::create_directories((path() / rel).parent_path());
        write(rel.c_str(), bytes);
        return (path() / rel).string();
    }
    bool exists(const std::string &rel) const { return std::filesystem::exists(path() / rel); }
    t_pathid id(const std::string &rel = "") const { return folderId(rel.empty() ? path().string() : mkdir(rel)); }
};


// Makes folders the application and support folders for a scope.
class ScopedAppFolders {
public:
    ScopedAppFolders(t_pathid app, t_pathid support) : app_(path_getapppath()), support_(path_getsupportpath()) {
        files::setApplicationFolder(app);
        files::setSupportFolder(support);
    }
    ~ScopedAppFolders() {
        files::setApplicationFolder(app_);
        files::setSupportFolder(support_);
    }

private:
    t_pathid app_, support_;
};

// Makes a folder the default path for a scope.
class ScopedDefaultPath {
public:
    explicit ScopedDefaultPath(t_pathid id) : old_(path_getdefault()) {
        if (id) path_setdefaultlist(id);
        else
            path_freedefaultlist();
    }
    ~ScopedDefaultPath() {
        if (old_) path_setdefaultlist(old_);
        else
            path_freedefaultlist();
    }

private:
    t_pathid old_;
};

} // namespace tessel::test
