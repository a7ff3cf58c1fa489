// The program's answers to plug-ins: its path, names and command line, all
// fixed for the run, and the window of the active patcher.
#include "app/startup_state.h"
#include "platform/module.h"
#include "tessel/app/main.h"

using namespace tessel::app;

const char *main_get_appfilename(void) { return applicationPath().c_str(); }
const char *main_get_appdisplayname(void) { return applicationDisplayName(); }
const char *main_get_commandline(void) { return processCommandLine().c_str(); }

// No patcher window exists yet, so no active one has a native window.
void *main_get_frame(void) { return nullptr; }
void *main_get_client(void) { return main_get_frame(); }

void *main_get_instance(void) { return tessel::platform::programModule(); }
