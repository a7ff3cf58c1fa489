// Fuzz target: any bytes as a sound file of each kind the header reader
// knows. It must stay inside the bytes, allocate only what the bytes hold,
// and on success describe a frame size that matches its sample size and
// channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/sndfile_internal.h"
#include "tessel/kernel/memory.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const t_fourcc kinds[] = {SNDFILE_TYPE_WAVE, SNDFILE_TYPE_AIFF, SNDFILE_TYPE_NEXT};
    std::vector<char> bytes(data, data + size);
    for (t_fourcc kind : kinds) {
        t_sysfile *f = nullptr;
        if (sysfile_openptrsize(bytes.data(), bytes.size(), 0, &f) != 0) return 0;
        t_sndfile_info info;
        std::memset(&info, 0, sizeof(info));
        const int16_t r = tessel::media::sndfile_readinfo(f, kind, "fuzz.snd", &info);
        sysfile_close(f);
        if (r == 0 && (info.samplesize <= 0 || info.channels <= 0 ||
                       info.framesize != uint64_t(info.samplesize) * uint64_t(info.channels)))
            std::abort();
        if (info.markers && sysmem_ptrsize(info.markers) > size + 272) std::abort();
        if (info.instrument && sysmem_ptrsize(info.instrument) > size + 28) std::abort();
        if (info.markers) sysmem_freeptr(info.markers);
        if (info.instrument) sysmem_freeptr(info.instrument);
    }
    return 0;
}
