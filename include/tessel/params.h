/* Parameters: the parameter hub of a patcher. */
#ifndef TESSEL_PARAMS_H
#define TESSEL_PARAMS_H

#include "tessel/params/hub.h"

#endif
