// The older font numbering in its first form: the built-in numbers of the
// common families. Numbers the table does not hold name Arial.
#include "tessel/runtime/fontinfo.h"

#include "tessel/kernel/symbol.h"

t_symbol *fontinfo_getname(int16_t number) {
    const char *name = "Arial";
    switch (number) {
    case 2: case 5: case 6: case 7: case 8: case 9: case 20: case 140: name = "Times New Roman"; break;
    case 4: case 22: case 141: name = "Courier New"; break;
    case 11: case 24: name = "Wingdings"; break;
    case 12: case 129: name = "Baskerville Old Face"; break;
    case 23: name = "Symbol"; break;
    case 128: case 130: name = "MS Serif"; break;
    case 131: case 132: case 133: name = "MS Sans Serif"; break;
    case 134: name = "Courier"; break;
    case 135: name = "Modern"; break;
    case 136: name = "Roman"; break;
    case 137: name = "Script"; break;
    case 138: name = "Terminal"; break;
    case 12077: name = "Arial Black"; break;
    default: break;
    }
    return gensym(name);
}
