/* 2-D graphics. */
#ifndef TESSEL_GRAPHICS_H
#define TESSEL_GRAPHICS_H

#include "tessel/graphics/geometry.h"

#endif
