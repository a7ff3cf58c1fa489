// The names the patcher layer compares by identity (attribute names,
// notification selectors, class names), made once at set-up. Accessors
// that find a name still null act as for a missing object: before set-up
// nothing answers.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::patcher {

struct UiSymbols {
#define UI_SYMBOL(name) t_symbol *name = nullptr;
#include "patcher/ui_symbol_names.inc"
#undef UI_SYMBOL
};

// The shared symbols; null fields until jpatcher_ui_symbols has run.
extern UiSymbols ui;

} // namespace tessel::patcher
