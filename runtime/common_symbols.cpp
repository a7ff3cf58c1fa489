// The common-symbols table: a fixed, ordered array of interned symbols that
// plug-ins index by slot number.
#include "runtime/common_symbols_init.h"

#include "tessel/kernel/memory.h"

namespace {
void **table = nullptr;
}

void common_symbols_init() {
    if (table) return;
    table = reinterpret_cast<void **>(sysmem_newptrclear(sizeof(void *) * 1455));
    if (table) table[0] = reinterpret_cast<void *>(intptr_t(500));
}
