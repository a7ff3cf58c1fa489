// A container file written with the runtime's writer and held open, so that
// tests can read its members through the positive folder id of its volume.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/path_table.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/object.h"

namespace tessel::test {

class HeldContainer {
public:
    // Members as (name, bytes), each typed by its suffix.
    HeldContainer(const TempFolder &folder, const char *file,
                  const std::vector<std::pair<std::string, std::string>> &members) {
        t_pathid path = files::pathTableAdd(folder.path().string());
        t_xpcoll *w = nullptr;
        if (xpcoll_create(file, path, &w) != 0) return;
        for (const auto &[name, bytes] : members) {
            t_handle h = sysmem_newhandle(bytes.size());
            if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
            xpcoll_addhandle(w, h, name.c_str(), 0, 0, 0, 0, 0);
            sysmem_freehandle(h);
        }
        bool written = xpcoll_finishwrite(w) == 0;
        object_free(w);
        if (!written) return;
        x_ = xpcoll_open(file, path, 0x74734063 /* ts@c */, 0, 0, nullptr);
        if (x_) xpcoll_reference(x_);
    }
    ~HeldContainer() {
        if (x_) xpcoll_dereference(x_);
    }
    HeldContainer(const HeldContainer &) = delete;
    HeldContainer &operator=(const HeldContainer &) = delete;
    t_pathid vol() const { return x_ ? xpcoll_getvol(x_) : 0; }

private:
    t_xpcoll *x_ = nullptr;
};

} // namespace tessel::test
