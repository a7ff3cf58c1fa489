/* Console entry point. */
#ifndef TESSEL_INSPECTOR_H
#define TESSEL_INSPECTOR_H

#include "tessel/inspector/console.h"

#endif
