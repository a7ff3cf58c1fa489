/* Data views, sidebar and code editors: the data view model with its
 * columns, sections and rows, the clue window's texts, and the records a
 * completion provider fills. */
#ifndef TESSEL_DATAVIEW_H
#define TESSEL_DATAVIEW_H

#include "tessel/dataview/autocompletion.h"
#include "tessel/dataview/clue.h"
#include "tessel/dataview/jdataview.h"

#endif
