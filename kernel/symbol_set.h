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
    SymbolSet() = default;
    SymbolSet(std::initializer_list<const char *> names) {
        for (const char *n : names) add(gensym(n));
    }
    explicit SymbolSet(const std::vector<t_symbol *> &names) {
        for (t_symbol *s : names) add(s);
    }
    // A name with a tag of its own (bits of the caller's, not 0); a name
    // added again keeps its first tag.
    void add(t_symbol *s, uint8_t tag = 1) {
        size_t i = slotOf(s);
        while (slots_[i] && slots_[i] != s) i = (i + 1) % kSlots;
        if (slots_[i]) return;
        slots_[i] = s;
        tags_[i] = tag;
    }
    bool contains(const t_symbol *s) const { return tagOf(s) != 0; }
    // The name's tag, 0 when it is not in the set.
    uint8_t tagOf(const t_symbol *s) const {
        if (!s) return 0;
        for (size_t i = slotOf(s); slots_[i]; i = (i + 1) % kSlots)
            if (slots_[i] == s) return tags_[i];
        return 0;
    }

private:
    // Several times the names a set holds (a few dozen), so that a name not
    // in it meets an empty slot after a look or two.
    static constexpr size_t kSlots = 256;
    static size_t slotOf(const t_symbol *s) {
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(s)) * 0x9E3779B97F4A7C15ull) >> 56);
    }
    t_symbol *slots_[kSlots] = {};
    uint8_t tags_[kSlots] = {};
};

} // namespace tessel::kernel
