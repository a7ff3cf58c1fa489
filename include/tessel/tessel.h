/* The Tessel plug-in interface: include this, link libTesselAPI.so. */
#ifndef TESSEL_TESSEL_H
#define TESSEL_TESSEL_H

#include "tessel/kernel.h"
#include "tessel/object.h"
#include "tessel/runtime.h"
#include "tessel/files.h"
#include "tessel/inspector.h"
#include "tessel/builtins.h"
#include "tessel/app.h"
#include "tessel/graphics.h"
#include "tessel/box.h"
#include "tessel/patcher.h"
#include "tessel/patcherview.h"
#include "tessel/graphics.h"
#include "tessel/editing.h"
#include "tessel/dataview.h"
#include "tessel/media.h"
#include "tessel/params.h"
#include "tessel/uikit.h"
#include "tessel/browser.h"

#endif
