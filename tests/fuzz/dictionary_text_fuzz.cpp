// Fuzz target: any text through the dictionary text syntax into JSON and
// the reader, and through headless decompression (a dict text that begins
// with a digit is taken for compressed text first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary_blob.h"
#include "tessel/object/dictionary_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    int32_t length = 0;
    char *json = nullptr;
    if (dictobj_jsonfromstring(&length, &json, text.c_str()) == KERNEL_ERR_NONE && json) {
        t_atom value;
        if (tessel::fuzz::parseJson(json, size_t(length), &value)) {
            tessel::fuzz::checkRoundTrip(value);
            object_free(value.a_w.w_obj);
        }
        sysmem_freeptr(json);
    }
    t_handle h = sysmem_newhandle(0);
    compression_decompressjson_headless(text.c_str(), t_atom_long(text.size()), h);
    sysmem_freehandle(h);
    return 0;
}
