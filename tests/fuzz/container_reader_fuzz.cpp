// Fuzz target: any bytes opened as a container in memory. Whatever the
// reader accepts must open and read every entry inside its bounds, and
// copied by the writer into a new container must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/container_record.h"
#include "inspector/console/console_entry.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Seen {
    t_symbol *name;
    t_fourcc type;
    uint32_t size;
};

std::vector<Seen> entriesOf(t_xpcoll *x) {
    std::vector<Seen> out;
    tessel::files::forEachEntry(x, [&](t_xpcentry *e) {
        out.push_back({e->storedname, e->type, e->size});
        return false;
    });
    return out;
}

// Reads the entry whole; its length must be the entry's size.
void readEntry(t_xpcoll *x, t_xpcentry *e) {
    t_sysfile *f = nullptr;
    if (xpcoll_openentry(x, e, &f) != 0) return;
    char buf[512];
    uint64_t total = 0;
    for (;;) {
        uint64_t n = sizeof buf;
        if (sysfile_read(f, &n, buf) != 0 || n == 0) break;
        total += n;
    }
    sysfile_close(f);
    if (!e->decryptor->s_name[0] && total != e->size) __builtin_trap();
}

t_xpcoll *openBytes(t_handle h) {
    t_sysfile *f = nullptr;
    if (sysfile_openhandle(h, 0, &f) != 0) return nullptr;
    t_xpcoll *x = xpcoll_opensysfile("fuzz.tsf", tessel::files::fourcc("ts@c"), f, 0, 0, nullptr);
    if (!x)
        sysfile_close(f);
    else
        xpcoll_reference(x);
    return x;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // No container temporary folders: making one per container would spend
    // the run on the file system.
    setenv("TMPDIR", "/proc/no-temporary-folder", 1);
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_handle h = sysmem_newhandle(size);
    if (!h) return 0;
    if (size) std::memcpy(*h, data, size);
    t_xpcoll *x = openBytes(h);
    if (x) {
        std::vector<Seen> seen = entriesOf(x);
        std::vector<t_xpcentry *> all;
        tessel::files::forEachEntry(x, [&](t_xpcentry *e) {
            all.push_back(e);
            return false;
        });
        for (t_xpcentry *e : all) readEntry(x, e);
        xpcoll_findentry(x, nullptr);
        for (const Seen &s : seen) xpcoll_findentry(x, s.name);

        // The writer copies what has no decryptor; the copy reads back the same.
        t_handle out = sysmem_newhandle(0);
        t_sysfile *of = nullptr;
        t_xpcoll *w = nullptr;
        if (out && sysfile_openhandle(out, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &of) == 0 &&
            xpcoll_createfromsysfile(nullptr, XPCOLL_MEMORY_PATH, of, &w) == 0) {
            std::vector<Seen> copied;
            for (t_xpcentry *e : all)
                if (!e->decryptor->s_name[0] && xpcoll_copyentry(e, w))
                    copied.push_back({e->storedname, e->type, e->size});
            if (xpcoll_finishwrite(w) != 0) __builtin_trap();
            object_free(w);
            t_xpcoll *back = openBytes(out);
            if (!back) __builtin_trap();
            std::vector<Seen> again = entriesOf(back);
            if (again.size() != copied.size()) __builtin_trap();
            for (size_t i = 0; i < again.size(); ++i)
                if (again[i].name != copied[i].name || again[i].type != copied[i].type ||
                    again[i].size != copied[i].size)
                    __builtin_trap();
            object_free(back);
        } else if (of) {
            sysfile_close(of);
        }
        sysmem_freehandle(out);
        object_free(x);
    }
    sysmem_freehandle(h);
    tessel::inspector::clearPendingConsoleEntries();
    return 0;
}
