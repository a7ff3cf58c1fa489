// Fuzz target: any bytes as a device file. The chunk reader must stay
// inside the bytes it is given, and the file reader must agree with it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/device_file_internal.h"
#include "tessel/files/path.h"
#include "tessel/kernel/memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
std::string folder;
t_pathid folderId = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    char pattern[] = "/tmp/device_file_fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = pattern;
    t_pathentry e;
    if (pathentry_fromfolder(&e, folder.c_str()) != 0) std::abort();
    // The loader finds its file by name and folder id, so the folder is registered once here and
    // its id serves every input.
    folderId = path_id_ensure(&e);
    std::atexit([] {
        std::remove((folder + "/in.atsd").c_str());
        std::remove(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    auto device = tessel::files::readDevice(bytes);
    // The patcher is a view into the input, not a copy, so both its ends must lie within the bytes
    // given.
    if (device && (device->patcher.data() < bytes.data() ||
                   device->patcher.data() + device->patcher.size() > bytes.data() + bytes.size()))
        std::abort();
    FILE *f = std::fopen((folder + "/in.atsd").c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    t_handle h = nullptr;
    int r = loader_loadatsd_tohandle("in.atsd", int16_t(folderId), &h);
    // Both readers must accept or both must refuse. If only one takes the input, the run aborts.
    if ((r == 0) != bool(device)) std::abort();
    if (r == 0) {
        // The handle may be larger than the patcher but not smaller. The size is tested first so
        // that memcmp never reads past the handle's end.
        if (sysmem_handlesize(h) < device->patcher.size() ||
            std::memcmp(*h, device->patcher.data(), device->patcher.size()) != 0)
            std::abort();
        sysmem_freehandle(h);
    }
    return 0;
}
