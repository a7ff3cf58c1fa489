/* Patcher document model. */
#ifndef TESSEL_PATCHER_H
#define TESSEL_PATCHER_H

#include "tessel/patcher/conversions.h"
#include "tessel/patcher/dictionary_file.h"

#endif
