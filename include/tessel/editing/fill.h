/* The style system's fill values. The fill record, its dictionaries and
 * drawing from fill attributes are declared with the drawing interface's
 * fills, the fill attributes of classes with the styles of the patcher
 * document; this header stays for code that includes it by this name. */
#ifndef TESSEL_EDITING_FILL_H
#define TESSEL_EDITING_FILL_H

#include "tessel/graphics/fill.h"
#include "tessel/patcher/styles.h"

#endif
