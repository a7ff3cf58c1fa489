/* The style system's fill values. The fill record and its dictionary reader
 * are declared with the drawing interface's fills, which apply them; this
 * header stays for code that includes it by this name. */
#ifndef TESSEL_EDITING_FILL_H
#define TESSEL_EDITING_FILL_H

#include "tessel/graphics/fill.h"

#endif
