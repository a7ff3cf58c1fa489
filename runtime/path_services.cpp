// The runtime's path calls and their answers while no path service is
// installed (see the header).
#include "runtime/path_services.h"

namespace tessel::runtime {

namespace {
// Also the value a caller gets if an installed service itself returns -1, since results pass
// through unchanged.
constexpr int16_t kFailed = -1;
} // namespace

PathServices &pathServices() {
    // Built on first use, so an installer running during static initialization still finds it. The
    // reference lets the installer fill the one shared table; its fields are not locked, so they
    // must be set before other threads call.
    static PathServices services;
    return services;
}

int16_t pathToNativeAbsolute(const char *path, char *native) {
    auto call = pathServices().toNativeAbsolute;
    return call ? call(path, native) : kFailed;
}

int16_t pathFolderText(t_pathid path, char *text) {
    auto call = pathServices().folderText;
    return call ? call(path, text) : kFailed;
}

int16_t pathToAnyStyle(const char *path, char *anyStyle) {
    auto call = pathServices().toAnyStyle;
    return call ? call(path, anyStyle) : kFailed;
}

bool pathFilePath(const char *name, t_pathid path, std::string *full) {
    auto call = pathServices().filePath;
    // Without a service the test stops at the null pointer, and full is not touched.
    return call && call(name, path, full);
}

// The name is both the request and the answer, so a caller needing the requested name afterwards
// must keep a copy.
int16_t pathLocate(char *name, t_pathid *path, t_fourcc *type) {
    auto call = pathServices().locate;
    return call ? call(name, path, type) : kFailed;
}

int16_t pathOpenDialog(char *name, t_pathid *path, t_fourcc *type) {
    auto call = pathServices().openDialog;
    return call ? call(name, path, type) : kFailed;
}

int16_t pathSaveDialog(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t count) {
    auto call = pathServices().saveDialog;
    return call ? call(name, path, type, types, count) : kFailed;
}

int16_t pathDeleteFile(const char *name, t_pathid path) {
    auto call = pathServices().deleteFile;
    return call ? call(name, path) : kFailed;
}

t_max_err pathCommitFile(const char *tempName, const char *targetName, t_pathid path, t_fourcc type) {
    auto call = pathServices().commitFile;
    // With no service nothing is moved: the temporary file stays where the caller wrote it.
    return call ? call(tempName, targetName, path, type) : t_max_err(kFailed);
}

} // namespace tessel::runtime
