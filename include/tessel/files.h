/* Files, search paths and containers. */
#ifndef TESSEL_FILES_H
#define TESSEL_FILES_H

#include "tessel/files/semver.h"
#include "tessel/files/path.h"
#include "tessel/files/loading.h"

#endif
