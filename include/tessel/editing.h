/* Patcher editing: the style system's fill values. */
#ifndef TESSEL_EDITING_H
#define TESSEL_EDITING_H

#include "tessel/editing/fill.h"

#endif
