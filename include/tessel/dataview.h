/* Data views, sidebar and code editors: the clue window's texts. */
#ifndef TESSEL_DATAVIEW_H
#define TESSEL_DATAVIEW_H

#include "tessel/dataview/clue.h"

#endif
