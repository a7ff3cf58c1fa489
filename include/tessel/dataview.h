/* Data views, sidebar and code editors: the data view model with its
 * columns, sections and rows, and the clue window's texts. */
#ifndef TESSEL_DATAVIEW_H
#define TESSEL_DATAVIEW_H

#include "tessel/dataview/clue.h"
#include "tessel/dataview/jdataview.h"

#endif
