// Start-up hook of the common-symbols table, run by the symbol table's start.
#pragma once

void common_symbols_init();
