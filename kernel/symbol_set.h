// A small fixed set of interned names, asked by address: the savers ask for
// every key of every box whether it is one of a dozen names, and a scan of
// the list was a tenth of a box's save.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tessel/kernel/symbol.h"

namespace tessel::kernel {

class SymbolSet {
public:
    // At most kSlots / 2 names.
    SymbolSet(std::initializer_list<const char *> names) {
        for (const char *n : names) add(gensym(n));
    }
    explicit SymbolSet(const std::vector<t_symbol *> &names) {
        for (t_symbol *s : names) add(s);
    }
    bool contains(const t_symbol *s) const {
        if (!s) return false;
        for (size_t i = slotOf(s); slots_[i]; i = (i + 1) % kSlots)
            if (slots_[i] == s) return true;
        return false;
    }

private:
    static constexpr size_t kSlots = 64;
    void add(t_symbol *s) {
        size_t i = slotOf(s);
        while (slots_[i] && slots_[i] != s) i = (i + 1) % kSlots;
        slots_[i] = s;
    }
    static size_t slotOf(const t_symbol *s) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(s)) * 0x9E3779B97F4A7C15ull) >> 58);
    }
    t_symbol *slots_[kSlots] = {};
};

} // namespace tessel::kernel
