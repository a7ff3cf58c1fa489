/* 2-D graphics: the drawing interface. */
#ifndef TESSEL_GRAPHICS_H
#define TESSEL_GRAPHICS_H

#include "tessel/graphics/types.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/matrix.h"
#include "tessel/graphics/geometry.h"
#include "tessel/graphics/surface.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/fill.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/desktop.h"
#include "tessel/graphics/resources.h"
#include "tessel/graphics/svg.h"
#include "tessel/graphics/bitwrap.h"
#include "tessel/graphics/qd.h"
#include "tessel/graphics/mgraphics.h"

#endif
