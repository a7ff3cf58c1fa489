// The common-symbols table's slot names (the list is its own file, as it is
// long and part of the plug-in interface: its order never changes).
#include "kernel/common_symbol_names.h"

namespace tessel::kernel {

const char *const kCommonSymbolNames[kCommonSymbolCount] = {
#include "kernel/common_symbol_names.inc"
};

} // namespace tessel::kernel
