/* Patcher document model. */
#ifndef TESSEL_PATCHER_H
#define TESSEL_PATCHER_H

#include "tessel/patcher/accessors.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/domains.h"
#include "tessel/patcher/filewatch.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/kinds.h"
#include "tessel/patcher/lookups.h"
#include "tessel/patcher/param_hooks.h"
#include "tessel/patcher/patchline.h"
#include "tessel/patcher/probes.h"
#include "tessel/patcher/queries.h"
#include "tessel/patcher/resolve.h"
#include "tessel/patcher/save.h"
#include "tessel/patcher/setup.h"
#include "tessel/patcher/styles.h"
#include "tessel/patcher/transactions.h"

#endif
