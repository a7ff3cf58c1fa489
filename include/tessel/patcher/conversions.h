/* Geometry and colours through attributes, dictionaries and atom lists, and
 * the built-in colour tables, are declared with the drawing interface's
 * value types; this header stays for code that includes it by this name. */
#ifndef TESSEL_PATCHER_CONVERSIONS_H
#define TESSEL_PATCHER_CONVERSIONS_H

#include "tessel/graphics/conversions.h"

#endif
