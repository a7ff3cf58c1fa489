/* 2-D graphics: the drawing interface. */
#ifndef TESSEL_GRAPHICS_H
#define TESSEL_GRAPHICS_H

#include "tessel/graphics/types.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/matrix.h"
#include "tessel/graphics/geometry.h"
#include "tessel/graphics/surface.h"

#endif
