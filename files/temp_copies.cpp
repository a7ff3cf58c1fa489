// Temporary copies: a file (of a folder or of an open container) copied into
// the application's temporary folder under a fresh unique name with the
// source's suffix, listed so that shutdown deletes it.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "files/path_files_internal.h"
#include "tessel/files/path.h"
#include "tessel/object/registry.h"

namespace tessel::files {

namespace {

struct TemporaryCopy {
    std::string name;
    t_pathid path;
};

std::mutex copiesLock;
std::vector<TemporaryCopy> &copies() {
    static auto *list = new std::vector<TemporaryCopy>;
    return *list;
}

// Copies the bytes of an open file into another; false on any short transfer.
bool copyBytes(t_sysfile *from, t_sysfile *to) {
    char buf[65536];
    for (;;) {
        uint64_t n = sizeof buf;
        t_max_err e = sysfile_read(from, &n, buf);
        if (e == SYSFILE_ERR_EOF) return true; // a container entry's end
        if (e != 0) return false;
        if (n == 0) return true;
        uint64_t written = n;
        if (sysfile_write(to, &written, buf) != 0 || written != n) return false;
    }
}

} // namespace

void deleteTemporaryCopies() {
    std::vector<TemporaryCopy> list;
    {
        std::lock_guard<std::mutex> g(copiesLock);
        list.swap(copies());
    }
    for (const TemporaryCopy &c : list) path_deletefile(c.name.c_str(), c.path);
}

} // namespace tessel::files

using namespace tessel::files;

int16_t path_copytotempfile(t_pathid path, const char *name, t_pathid *newpath, char *newname) {
    if (newname) newname[0] = 0;
    t_pathid temp = path_tempfolder();
    if (newpath) *newpath = temp;
    if (!temp || !name || !*name) return -1;
    t_sysfile *from = nullptr;
    if (path_opensysfile(name, path, &from, PATH_READ_PERM) != 0) return -1;
    const char *dot = strrchr(name, '.');
    const char *slash = strrchr(name, '/');
    std::string made = symbol_unique()->s_name;
    if (dot && (!slash || dot > slash) && dot[1]) made += dot;
    t_sysfile *to = nullptr;
    if (path_createsysfile(made.c_str(), temp, 0, &to) != 0) {
        sysfile_close(from);
        return -1;
    }
    bool copied = copyBytes(from, to);
    sysfile_close(from);
    sysfile_close(to);
    if (!copied) {
        path_deletefile(made.c_str(), temp);
        return -1;
    }
    {
        std::lock_guard<std::mutex> g(copiesLock);
        copies().push_back({made, temp});
    }
    if (newname) strcpy(newname, made.c_str());
    return 0;
}
