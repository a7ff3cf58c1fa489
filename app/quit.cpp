// The quit attempt. A guard keeps a request that arrives while an attempt
// runs from starting a second one. The attempt asks the window class to
// close every window (with their save questions); a cancelled close
// abandons the whole quit before anything is torn down.
#include "app/quit.h"

#include <atomic>

#include "app/application_object.h"
#include "app/tessel_object.h"
#include "app/trace_mode.h"
#include "app/workspace.h"
#include "kernel/main_thread.h"
#include "tessel/app/alert.h"
#include "tessel/app/workspace.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

bool quitGuard = false; // main thread only
std::atomic<bool> proceeding{false};

void setQuitting(uint8_t on) {
    if (t_tessel *t = tesselObject()) object_attr_setchar(t, gensym("quitting"), on);
}

// Asks every window to close; true when one of them refused. Without the
// window class there is nothing to close.
bool windowRefusedToClose() {
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method closeall = windows ? class_method(windows, gensym("closeall")) : nullptr;
    return closeall && reinterpret_cast<t_atom_long (*)()>(closeall)() != 0;
}

void *tryQuitLater(void *, t_symbol *, int16_t, t_atom *) {
    application_tryquit();
    return nullptr;
}

} // namespace

bool quitProceeding() { return proceeding.load(std::memory_order_acquire); }

} // namespace tessel::app

using namespace tessel::app;

void application_tryquit(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    workspaceGet(false);
    if (quitGuard) return;
    quitGuard = true;
    if (traceState().on) {
        advise_dialog("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK",
                      nullptr, nullptr, 1);
        quitGuard = false;
        return;
    }
    setQuitting(1);
    workspace_snapshot();
    if (windowRefusedToClose()) {
        setQuitting(0);
    } else {
        proceeding.store(true, std::memory_order_release);
        workspace_writefile(workspace_getsnapshot());
        workspace_discardsnapshot();
        if (t_object *app = applicationObject()) object_method(app, gensym("quit"), reinterpret_cast<void *>(1));
    }
    // An abandoned quit drops its snapshot.
    workspace_discardsnapshot();
    quitGuard = false;
}

void *tessel_quit(t_tessel *x, t_symbol *, t_atom_long, t_atom *) {
    defer_low(x, reinterpret_cast<method>(tryQuitLater), nullptr, 0, nullptr);
    return nullptr;
}

// At once on the main thread; from any other thread the attempt, which
// closes windows, moves to the main thread.
void *tessel_quitnow(t_tessel *x, t_symbol *, t_atom_long, t_atom *) {
    if (systhread_ismainthread()) application_tryquit();
    else defer_low(x, reinterpret_cast<method>(tryQuitLater), nullptr, 0, nullptr);
    return nullptr;
}
