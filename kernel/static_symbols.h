// The static symbols the kernel reaches through globals, published once by
// the symbol table's start so hot paths compare selectors without gensym.
#pragma once

#include "tessel/kernel/types.h"

extern t_symbol *ps_int, *ps_float, *ps_list, *ps_bang, *ps_symbol, *ps_anything, *ps_set, *ps_dblclick,
    *ps_assist, *ps_click, *ps_update, *ps_enable, *ps_in1, *ps_in2, *ps_ft1, *ps_ft2, *ps_monitor;
// The end of the static-symbol table: the empty symbol.
extern t_symbol *ps_emptysymbol;

void static_symbols_publish();
