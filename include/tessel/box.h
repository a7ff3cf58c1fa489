/* Boxes. */
#ifndef TESSEL_BOX_H
#define TESSEL_BOX_H

#include "tessel/box/jbox.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/box/jboxview.h"

#endif
