/* Parameters: parameter-enabled boxes and the parameter hub of a patcher; remote objects and the local
 * object server. */
#ifndef TESSEL_PARAMS_H
#define TESSEL_PARAMS_H

#include "tessel/params/hub.h"
#include "tessel/params/parameter.h"
#include "tessel/params/remote.h"

#endif
