// The common-symbols table: a fixed, ordered array of interned symbols that
// plug-ins index by slot number. Its order and length are part of the
// plug-in interface and never change.
#include "runtime/common_symbols.h"

#include <atomic>
#include <mutex>

#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

static_assert(sizeof(t_common_symbols_table) == 1455 * sizeof(void *));

t_common_symbols_table *_common_symbols = nullptr;

namespace {

const char *const kNames[1454] = {
#include "runtime/common_symbol_names.inc"
};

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
    // gensym in slot order, so the symbols come into being in that order.
    t_symbol **slots = &table->s__preset;
    for (int k = 0; k < 1454; ++k) slots[k] = gensym(kNames[k]);
    _common_symbols = table;
    published.store(table, std::memory_order_release);
}

t_common_symbols_table *common_symbols_gettable(void) {
    common_symbols_build();
    return published.load(std::memory_order_acquire);
}
