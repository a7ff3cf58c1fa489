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
// Asks the cache ahead of a gensym of the name: for the head of its bucket,
// or, once that has come in (chain), for the newest record of the bucket's
// chain, where the lookup reads next. Changes nothing.
void prefetchSymbol(const char *name, bool chain);
bool isStaticSymbol(const t_symbol *s);

// A name written in the code, as the parameter of interned<"name">().
template <size_t N>
struct SymbolName {
    char text[N];
    constexpr SymbolName(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// The symbol of a name written in the code, looked up once: for the paths
// that make every box and cord of a patcher, which would otherwise hash
// the same names again at each call. Not for names gensym rewrites (those
// starting with "---").
template <SymbolName Name>
t_symbol *interned() {
    static_assert(!(sizeof(Name.text) > 3 && Name.text[0] == '-' && Name.text[1] == '-' && Name.text[2] == '-'),
                  "rewritten by gensym");
    static t_symbol *const s = gensym(Name.text);
    return s;
}

} // namespace tessel::kernel
