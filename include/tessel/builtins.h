/* Built-in objects and their services. */
#ifndef TESSEL_BUILTINS_H
#define TESSEL_BUILTINS_H

#include "tessel/builtins/errors.h"
#include "tessel/builtins/expr.h"
#include "tessel/builtins/loadbang.h"
#include "tessel/builtins/retired.h"
#include "tessel/builtins/setclock.h"
#include "tessel/builtins/table.h"
#include "tessel/builtins/time.h"
#include "tessel/builtins/toolfile.h"
#include "tessel/builtins/transport.h"

#endif
