// Making the shared symbols of the patcher layer, in their fixed order.
#include "patcher/ui_symbols.h"

#include "tessel/kernel/symbol.h"
#include "tessel/patcher/setup.h"

namespace tessel::patcher {
UiSymbols ui;
}

void jpatcher_ui_symbols(void) {
    using tessel::patcher::ui;
#define UI_SYMBOL(name) ui.name = gensym(#name);
#include "patcher/ui_symbol_names.inc"
#undef UI_SYMBOL
}
