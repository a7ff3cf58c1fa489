// The names of the common-symbols table's slots, in slot order. The symbol
// table interns them right after its static symbols, so they come into being
// in that order however late the runtime builds the table itself.
#pragma once

namespace tessel::kernel {

constexpr int kCommonSymbolCount = 1454;
extern const char *const kCommonSymbolNames[kCommonSymbolCount];

} // namespace tessel::kernel
