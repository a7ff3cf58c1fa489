/* Patcher windows and views: window objects, patcher views and the box
 * layers of their canvases. */
#ifndef TESSEL_PATCHERVIEW_H
#define TESSEL_PATCHERVIEW_H

#include "tessel/patcherview/boxlayer.h"
#include "tessel/patcherview/boxmenu.h"
#include "tessel/patcherview/jwind.h"
#include "tessel/patcherview/patcherview.h"

#endif
