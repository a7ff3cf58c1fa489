// The program's answers to plug-ins: its path, names and command line, all
// fixed for the run, and the native window of the active patcher window.
#include "app/startup_state.h"
#include "app/tessel_object.h"
#include "object/liveness.h"
#include "platform/module.h"
#include "tessel/app/main.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

using namespace tessel::app;

const char *main_get_appfilename(void) { return applicationPath().c_str(); }
const char *main_get_appdisplayname(void) { return applicationDisplayName(); }
const char *main_get_commandline(void) { return processCommandLine().c_str(); }

// The active window's own answer: a patcher window's window object answers
// "getsyswind" with its native window; any other window has none.
void *main_get_frame(void) {
    t_tessel *t = tesselObject();
    t_object *window = t ? t->activewindow : nullptr;
    if (!window || !tessel::object::isLiveObject(window) || !zgetfn(window, gensym("getsyswind"))) return nullptr;
    return object_method(window, gensym("getsyswind"));
}
void *main_get_client(void) { return main_get_frame(); }

void *main_get_instance(void) { return tessel::platform::programModule(); }
