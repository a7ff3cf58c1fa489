/* Application: start-up and shutdown of the runtime. */
#ifndef TESSEL_APP_H
#define TESSEL_APP_H

#include "tessel/app/runtime.h"
#include "tessel/app/alert.h"
#include "tessel/app/main.h"
#include "tessel/app/tessel.h"
#include "tessel/app/preferences.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/keycommand.h"
#include "tessel/app/recent.h"
#include "tessel/app/about.h"
#include "tessel/app/app_commands.h"
#include "tessel/app/app_messages.h"
#include "tessel/app/trace.h"
#include "tessel/app/usergesture.h"
#include "tessel/app/userhistory.h"
#include "tessel/app/workspace.h"

#endif
