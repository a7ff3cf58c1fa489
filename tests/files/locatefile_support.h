// Shared by the lookup and plug-in tests: folders on the path lists for one
// test, containers written with the runtime's writer, and a stand-in for a
// patcher being read from a container (an event context whose object has a
// "vol" attribute).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/path_lists_internal.h"
#include "files/path_table.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// A member of a container: name, type, bytes and flags.
struct Member {
    std::string name;
    const char *type;
    std::string bytes;
    uint32_t flags = 0;
};

// Writes a container file into the folder and opens it (no load passes);
// the container is held until the object goes.
class OpenContainer {
public:
    OpenContainer(const TempFolder &folder, const char *file, const std::vector<Member> &members);
    ~OpenContainer();
    OpenContainer(const OpenContainer &) = delete;
    OpenContainer &operator=(const OpenContainer &) = delete;
    t_xpcoll *get() const { return x_; }
    int16_t vol() const { return xpcoll_getvol(x_); }

private:
    t_xpcoll *x_ = nullptr;
};

// Reads every search-list folder into the path cache again, as the cache's
// folder watchers do a second after files change: tests that write files
// into a listed folder call it before they look the files up.
void catchUpPathCache();

// Writes the container file only.
bool writeContainer(const std::string &folder, const char *file, const std::vector<Member> &members);

// A folder put on one of the path lists for the lifetime of the object; the
// default list is given back as it was.
class ListedFolder {
public:
    ListedFolder(files::PathList list, const TempFolder &folder);
    ~ListedFolder();
    ListedFolder(const ListedFolder &) = delete;
    ListedFolder &operator=(const ListedFolder &) = delete;
    t_pathid id() const { return id_; }

private:
    files::PathList list_;
    t_pathid id_;
    t_pathid previousDefault_ = 0;
};

// While it lives, the current event context is a patcher being read from
// the container of that volume.
class LoadingFromContainer {
public:
    explicit LoadingFromContainer(int16_t vol);
    ~LoadingFromContainer();

private:
    t_object *patcher_ = nullptr;
};

} // namespace tessel::test
