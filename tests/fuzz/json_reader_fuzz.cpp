// Fuzz target: any bytes through the JSON reader; what it accepts must be
// written and read back stably, and a copy (which asks for every nested
// value as its object) must write the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    t_atom value;
    if (tessel::fuzz::parseJson(reinterpret_cast<const char *>(data), size, &value)) {
        tessel::fuzz::checkRoundTrip(value);
        if (value.a_type == ATOMTYPE_OBJ && object_classname(value.a_w.w_obj) == gensym("dictionary")) {
            std::string before = tessel::fuzz::writeJson(value);
            t_atom copy;
            atom_setobj(&copy, dictionary_clone(reinterpret_cast<t_dictionary *>(value.a_w.w_obj)));
            if (tessel::fuzz::writeJson(copy) != before || tessel::fuzz::writeJson(value) != before) __builtin_trap();
            object_free(copy.a_w.w_obj);
        }
        object_free(value.a_w.w_obj);
    }
    return 0;
}
