// What the tests and other layers may read of a desktop window: its stored
// opacity and whether its fade timer runs (no compositor shows either).
#pragma once

#include "tessel/graphics/desktop.h"

float jdesktopui_opacity(t_jdesktopui *w);
bool jdesktopui_fading(t_jdesktopui *w);
