// The placeholder arguments of a patcher load.
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"

void crosshatch(t_atom *argv) {
    if (!argv) return;
    for (int i = 0; i < 10; ++i) {
        const char name[3] = {'#', char('0' + i), '\0'}; // "#0" to "#9"
        atom_setsym(argv + i, gensym(name));
    }
}
