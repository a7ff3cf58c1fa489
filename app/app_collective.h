// Inside view of the standalone road: the application's own container
// beside the executable, named after it. When it is there the run is
// standalone: start-up opens it and queues its load, which reads the run
// options and opens the main patcher. Main thread only, except the flag.
#pragma once

#include "tessel/files/container.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// Whether the run is standalone: decided once, the first time anything
// asks (path initialisation asks first), from whether the container lies
// in the application folder. A test may settle it beforehand.
bool standalone();
void setStandalone(bool on);

// The application folder's path identifier: the one path initialisation
// registered, else the executable's folder registered now.
t_pathid applicationFolderId();

// Start-up step 54: opens the container, reads its directory and writes
// the members that are copied out at open time. Errors are posted and the
// run goes on without it.
void open_app_collective();
// Start-up step 55: the application folder becomes the only default folder.
void useApplicationFolderAsDefault();
// Start-up step 56: queues open_app_collective_load on the low-priority
// queue, so it runs once the message loop serves it.
void queueAppCollectiveLoad();
// The deferred load: the run options of the "init*" text members, then the
// members flagged to open at load, the main patcher among them.
void open_app_collective_load();

// The application's container (null when not standalone or not opened).
t_xpcoll *applicationContainer();
// At shutdown, after the plug-ins are freed and before the global temp
// folder goes: freeing the container removes its own folder of copied-out
// members, which would otherwise outlive the run. Nothing uses the
// container after this step.
void closeApplicationContainer();

} // namespace tessel::app
