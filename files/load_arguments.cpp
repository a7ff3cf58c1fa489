// The placeholder arguments of a patcher load.
#include <cstdio>

#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

void crosshatch(t_atom *argv) {
    if (!argv) return;
    for (int i = 0; i < 10; ++i) {
        char name[4];
        std::snprintf(name, sizeof name, "#%d", i);
        atom_setsym(argv + i, gensym(name));
    }
}
