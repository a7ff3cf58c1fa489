// Fuzz target: any text as a patcher file. A text that parses to a
// dictionary is read into an empty patcher with jpatcher_fromdictionary and,
// through the file road's constructor, into a new patcher; each is written
// back to its dictionary form, which must read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void writeBack(t_object *patcher) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    t_atom a;
    atom_setobj(&a, d);
    std::string text = tessel::fuzz::writeJson(a);
    object_free(d);
    t_atom again;
    if (!tessel::fuzz::parseJson(text.data(), text.size(), &again)) __builtin_trap();
    object_free(again.a_w.w_obj);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    t_atom value;
    if (tessel::fuzz::parseJson(text.c_str(), text.size(), &value)) {
        if (atomisdictionary(&value)) {
            auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
            if (p) {
                jpatcher_fromdictionary(p, reinterpret_cast<t_dictionary *>(value.a_w.w_obj));
                writeBack(p);
                object_free(p);
            }
        }
        if (value.a_type == ATOMTYPE_OBJ && value.a_w.w_obj) object_free(value.a_w.w_obj);
    }
    if (t_object *p = jpatcher_load_frombuffer_namespace("fuzz.tesselpat", 0, text.c_str(), t_atom_long(text.size()), 0,
                                                         nullptr, nullptr)) {
        writeBack(p);
        object_free(p);
    }
    return 0;
}
