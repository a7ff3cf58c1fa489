/* Patcher document model. */
#ifndef TESSEL_PATCHER_H
#define TESSEL_PATCHER_H

#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/geometry_attributes.h"

#endif
