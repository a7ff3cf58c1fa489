// The translation table behind symbol_tr: filled by the translation set-up
// at start-up (and by tests), active for the whole run once set.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

void translationStore(t_symbol *english, t_symbol *translated);
void translationSetActive(bool on);
bool translationActive();
// Empties the table and deactivates it (tests).
void translationClear();

} // namespace tessel::app
