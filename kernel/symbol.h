// Inside view of the symbol table: the static symbols and their hash, for the
// kernel parts that need them without going through gensym.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessel/kernel/symbol.h"

namespace tessel::kernel {

constexpr size_t kStaticSymbolCount = 533;
constexpr size_t kMaxSymbolLength = 32767;

// The static symbol records, in their fixed order. The raw form does not
// start the table; it is for the start-up itself.
t_symbol *staticSymbols();
t_symbol *staticSymbolRecords();
// The static symbol for a text, or null when the text names no static symbol.
t_symbol *findStaticSymbol(const char *name);
uint32_t symbolHash(const char *name);
bool isStaticSymbol(const t_symbol *s);

} // namespace tessel::kernel
