// The common-symbols table: a fixed, ordered array of interned symbols that
// plug-ins index by slot number. Its order and length are part of the
// plug-in interface and never change.
#include "runtime/common_symbols.h"

#include <atomic>
#include <mutex>

#include "kernel/common_symbol_names.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

static_assert(sizeof(t_common_symbols_table) == 1455 * sizeof(void *));

t_common_symbols_table *_common_symbols = nullptr;

namespace {

std::atomic<t_common_symbols_table *> published{nullptr};
std::mutex buildMutex;

} // namespace

void common_symbols_build() {
    if (published.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> g(buildMutex);
    if (published.load(std::memory_order_relaxed)) return;
    auto *table = reinterpret_cast<t_common_symbols_table *>(sysmem_newptr(sizeof(t_common_symbols_table)));
    if (!table) return;
    table->version = 500;
    // The symbol table made these symbols in slot order at its start.
    t_symbol **slots = &table->s__preset;
    for (int k = 0; k < tessel::kernel::kCommonSymbolCount; ++k)
        slots[k] = gensym(tessel::kernel::kCommonSymbolNames[k]);
    _common_symbols = table;
    published.store(table, std::memory_order_release);
}

t_common_symbols_table *common_symbols_gettable(void) {
    common_symbols_build();
    return published.load(std::memory_order_acquire);
}
