// Inside view of the scheduler, timing and application-state messages of
// `tessel`: their handlers (registered in the message table) and the values
// they keep that other parts of the runtime read.
#pragma once

#include "app/tessel_object.h"
#include "tessel/kernel/types.h"

namespace tessel::app {

// The runtime's version code: 0x735, with 0x4000 added in standalone mode.
uint16_t versionCode();

// The overdrive lock (held while the count is above 0); the "overdrive"
// command is enabled only at 0.
uint8_t overdriveLockCount();

// Switches the scheduler reads or hands to the windowing layer. The layer
// has no desktop object yet, so the values are kept here for it.
struct DesktopSwitches {
    bool debugRepaints = false;
    bool coalesceRepaintRectangles = false;
    bool triggerRepaintsFromMainThread = true;
    float scrollMultiplier = 1.0f;
    double repaintInterval = 1000.0 / 30.0; // last interval given to it
};
const DesktopSwitches &desktopSwitches();

bool refreshEnabled();
bool debugSwitch();
bool ipcDebug();

void *tessel_set(t_tessel *x, double t);
void *tessel_interval(t_tessel *x, double ms);
void *tessel_sendinterval(t_tessel *x, t_symbol *receiver);
void *tessel_seteventinterval(t_tessel *x, t_atom_long ms);
void *tessel_geteventinterval(t_tessel *x, t_symbol *receiver);
void *tessel_setslop(t_tessel *x, double ms);
void *tessel_getslop(t_tessel *x, t_symbol *receiver);
void *tessel_setpollthrottle(t_tessel *x, t_atom_long n);
void *tessel_getpollthrottle(t_tessel *x, t_symbol *receiver);
void *tessel_setqueuethrottle(t_tessel *x, t_atom_long n);
void *tessel_getqueuethrottle(t_tessel *x, t_symbol *receiver);
void *tessel_setsysqelemthrottle(t_tessel *x, t_atom_long n);
void *tessel_getsysqelemthrottle(t_tessel *x, t_symbol *receiver);
void *tessel_refreshrate(t_tessel *x, double rate);
void *tessel_getrefreshrate(t_tessel *x, t_symbol *receiver);
void *tessel_enablerefresh(t_tessel *x, t_atom_long on);
void *tessel_getenablerefresh(t_tessel *x, t_symbol *receiver);
void *tessel_debugrepaints(t_tessel *x, t_atom_long on);
void *tessel_coalescerepaintrectangles(t_tessel *x, t_atom_long on);
void *tessel_triggerrepaintsfrommainthread(t_tessel *x, t_atom_long on);
void *tessel_setscrollmultiplier(t_tessel *x, double m);
void *tessel_preempt(t_tessel *x, t_atom_long on);
void *tessel_checkpreempt(t_tessel *x, t_symbol *receiver);
void *tessel_lockoverdrive(t_tessel *x, t_atom_long flag);
void *tessel_unlockoverdrive(t_tessel *x, t_atom_long flag);
t_max_err tessel_loadbangsuspend(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
t_max_err tessel_loadbangresume(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
void *tessel_clean(t_tessel *x);
void *tessel_getversion(t_tessel *x, t_symbol *receiver);
t_atom_long tessel_checkpatcherversion(t_tessel *x, t_atom_long major);
void *tessel_system(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_getsystem(t_tessel *x, t_symbol *receiver);
void *tessel_runtime(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *tessel_getruntime(t_tessel *x, t_symbol *receiver);
void *tessel_debug(t_tessel *x, t_atom_long on);
void *tessel_safemode(t_tessel *x, t_atom_long v);
void *tessel_debugipc(t_tessel *x, t_atom_long on);
void *tessel_usecontext(t_tessel *x, t_atom_long on);

} // namespace tessel::app
