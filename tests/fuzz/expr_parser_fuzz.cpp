// Fuzz target: any bytes as the text of an expression, taken once as the
// atoms of a box and once as one raw text. Parsing must never touch memory
// outside what it fills nor leak, and every expression it accepts must
// evaluate (its result, or its own error) for integer, float and symbol
// arguments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tessel/builtins/expr.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void parseAndEvaluate(t_atom_long argc, t_atom *argv) {
    t_atom types[9];
    t_expr *e = expr_new(argc, argv, types);
    if (!e) return;
    t_atom args[9];
    for (int i = 0; i < 9; ++i) {
        if (i % 3 == 0) atom_setlong(args + i, i - 4);
        else if (i % 3 == 1) atom_setfloat(args + i, 0.5 * i);
        else atom_setsym(args + i, gensym("expr_parser_fuzz"));
    }
    t_atom result;
    for (t_atom_long n : {t_atom_long(9), t_atom_long(0), t_atom_long(3)}) expr_eval(e, n, args, &result);
    object_free(e);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.substr(0, text.find('\0'));
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (atom_setparse(&argc, &argv, text.c_str()) == KERNEL_ERR_NONE && argc > 0) parseAndEvaluate(argc, argv);
    sysmem_freeptr(argv);
    t_atom raw;
    atom_setsym(&raw, gensym(text.substr(0, 300).c_str()));
    parseAndEvaluate(1, &raw);
    return 0;
}
