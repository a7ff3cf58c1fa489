/* Patcher editing: the editing controller, the drag's box creation, the
 * style system's fill values and style menu, and box transforms. */
#ifndef TESSEL_EDITING_H
#define TESSEL_EDITING_H

#include "tessel/editing/controller.h"
#include "tessel/editing/drag.h"
#include "tessel/editing/fill.h"
#include "tessel/editing/styles.h"
#include "tessel/editing/transforms.h"

#endif
