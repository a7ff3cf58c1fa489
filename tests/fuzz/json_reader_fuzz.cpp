// Fuzz target: any bytes through the JSON reader; what it accepts must be
// written and read back stably.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_atom value;
    if (tessel::fuzz::parseJson(reinterpret_cast<const char *>(data), size, &value)) {
        tessel::fuzz::checkRoundTrip(value);
        object_free(value.a_w.w_obj);
    }
    return 0;
}
