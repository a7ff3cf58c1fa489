// The scheduler, timing and application-state messages of `tessel`: each
// sets or reports one value that the kernel's services read. Values that
// are also preferences are set through the preference attributes, so a
// message changes both the running value and the one saved at shutdown.
#include "app/tessel_object.h"
#include "app/state_messages.h"

#include "app/app_collective.h"
#include "app/startup_state.h"
#include "kernel/diagnostics.h"
#include "kernel/qelem.h"
#include "kernel/scheduler.h"
#include "kernel/systimer_state.h"
#include "tessel/files/loading.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

DesktopSwitches desktop;
uint8_t refreshOn = 1;
uint8_t lockCount = 0;
uint8_t savedOverdrive = 0;
bool debugOn = false;
bool ipcDebugOn = false;


t_object *boundTessel() { return static_cast<t_object *>(static_cast<void *>(tesselObject())); }

bool overdriveState() {
    t_object *t = boundTessel();
    return t && object_attr_getlong(t, gensym("overdrive")) != 0;
}
void setOverdriveState(bool on) {
    if (t_object *t = boundTessel()) object_attr_setlong(t, gensym("overdrive"), on ? 1 : 0);
}

// A throttle (and the pump's spacing) keeps the low 32 bits of the value;
// only a count above 0 there lets its queue run at all.
bool lowBitsAboveZero(t_atom_long n) { return n > 0 && int32_t(n) > 0; }

// A selector and its arguments from atoms, sent to `tessel` itself.
void forward(t_tessel *x, t_atom_long argc, t_atom *argv) {
    t_symbol *selector = atom_getsym(argv);
    typedmess(&x->ob, selector, int16_t(argc - 1), argv + 1);
}

// The window class lists its windows through its "iterate" class method,
// which calls the callback with each window object until it answers
// non-zero.
using WindowCallback = t_atom_long (*)(t_object *window, void *arg);
t_atom_long cleanWindow(t_object *window, void *) {
    if (auto *patcher = object_attr_getobj(window, gensym("patcher")))
        object_method(patcher, gensym("clean"));
    return 0;
}

constexpr const char *kMakerAddress = "https://tessel.example.org";

// The system this build runs on, named as "getsystem" answers and as the
// first word of "system" must name it for the rest to be sent.
constexpr const char *kSystemName = "linux";

} // namespace

uint16_t versionCode() { return uint16_t(0x735 | (standalone() ? 0x4000 : 0)); }
uint8_t overdriveLockCount() { return lockCount; }
const DesktopSwitches &desktopSwitches() { return desktop; }
bool refreshEnabled() { return refreshOn != 0; }
bool debugSwitch() { return debugOn; }
bool ipcDebug() { return ipcDebugOn; }

void *tessel_set(t_tessel *, double t) {
    systimer_settime(t);
    return nullptr;
}

void *tessel_interval(t_tessel *, double ms) {
    kernel::systimerIntervalMessage(ms); // 1 to 20 inclusive, else ignored
    return nullptr;
}
void *tessel_sendinterval(t_tessel *, t_symbol *receiver) {
    replyFloat(receiver, kernel::systimerPeriod());
    return nullptr;
}

void *tessel_seteventinterval(t_tessel *x, t_atom_long ms) {
    if (lowBitsAboveZero(ms)) object_attr_setlong(x, gensym("eventinterval"), ms); // a 32-bit attribute
    return nullptr;
}
void *tessel_geteventinterval(t_tessel *x, t_symbol *receiver) {
    replyLong(receiver, object_attr_getlong(x, gensym("eventinterval")));
    return nullptr;
}

void *tessel_setslop(t_tessel *, double ms) {
    if (ms >= 1) kernel::setSlop(ms);
    return nullptr;
}
void *tessel_getslop(t_tessel *, t_symbol *receiver) {
    replyFloat(receiver, kernel::slop());
    return nullptr;
}

void *tessel_setpollthrottle(t_tessel *, t_atom_long n) {
    if (lowBitsAboveZero(n)) sched_setpollthrottle(int32_t(n), nullptr);
    return nullptr;
}
void *tessel_getpollthrottle(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, sched_setpollthrottle(-1, nullptr));
    return nullptr;
}
void *tessel_setqueuethrottle(t_tessel *, t_atom_long n) {
    if (lowBitsAboveZero(n)) sched_setqueuethrottle(int32_t(n), nullptr);
    return nullptr;
}
void *tessel_getqueuethrottle(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, sched_setqueuethrottle(-1, nullptr));
    return nullptr;
}
void *tessel_setsysqelemthrottle(t_tessel *, t_atom_long n) {
    if (lowBitsAboveZero(n)) kernel::setRedrawThrottle(int32_t(n));
    return nullptr;
}
void *tessel_getsysqelemthrottle(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, kernel::redrawThrottle());
    return nullptr;
}

// The "refreshrate" preference holds the redraw interval in milliseconds.
void *tessel_refreshrate(t_tessel *x, double rate) {
    if (rate != 0) object_attr_setfloat(x, gensym("refreshrate"), 1000.0 / rate);
    desktop.repaintInterval = object_attr_getfloat(x, gensym("refreshrate"));
    return nullptr;
}
void *tessel_getrefreshrate(t_tessel *x, t_symbol *receiver) {
    double interval = object_attr_getfloat(x, gensym("refreshrate"));
    replyFloat(receiver, interval == 0 ? 0.0 : 1000.0 / interval);
    return nullptr;
}

void *tessel_enablerefresh(t_tessel *, t_atom_long on) {
    refreshOn = on ? 1 : 0;
    return nullptr;
}
void *tessel_getenablerefresh(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, refreshOn);
    return nullptr;
}

void *tessel_debugrepaints(t_tessel *, t_atom_long on) {
    desktop.debugRepaints = on != 0;
    return nullptr;
}
void *tessel_coalescerepaintrectangles(t_tessel *, t_atom_long on) {
    desktop.coalesceRepaintRectangles = on != 0;
    return nullptr;
}
void *tessel_triggerrepaintsfrommainthread(t_tessel *, t_atom_long on) {
    if (!on) post("warning: triggering repaints from secondary thread!");
    desktop.triggerRepaintsFromMainThread = on != 0;
    return nullptr;
}
void *tessel_setscrollmultiplier(t_tessel *, double m) {
    desktop.scrollMultiplier = float(m);
    return nullptr;
}

void *tessel_preempt(t_tessel *, t_atom_long on) {
    setOverdriveState(on != 0);
    return nullptr;
}
void *tessel_checkpreempt(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, overdriveState() ? 1 : 0);
    return nullptr;
}

// Nested holds of overdrive in a known state: the first lock saves the
// state, the last unlock brings it back.
void *tessel_lockoverdrive(t_tessel *, t_atom_long flag) {
    bool on = overdriveState();
    if (lockCount == 0) savedOverdrive = on ? 1 : 0;
    if (flag == 0 && on && lockCount > 0) flag = 1;
    ++lockCount;
    setOverdriveState(flag != 0);
    return nullptr;
}
void *tessel_unlockoverdrive(t_tessel *, t_atom_long flag) {
    // An unbalanced unlock would wrap the count round and leave the
    // overdrive command greyed and overdrive forced on.
    if (lockCount == 0) return nullptr;
    --lockCount;
    if (lockCount == 0) setOverdriveState(savedOverdrive != 0);
    else setOverdriveState(!(overdriveState() && flag != 0));
    return nullptr;
}

t_max_err tessel_loadbangsuspend(t_tessel *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (rv) atom_setlong(rv, 0);
    loadbang_suspend();
    return KERNEL_ERR_NONE;
}
t_max_err tessel_loadbangresume(t_tessel *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
    if (rv) atom_setlong(rv, 0);
    loadbang_resume();
    return KERNEL_ERR_NONE;
}

void *tessel_clean(t_tessel *) {
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    if (iterate)
        reinterpret_cast<void (*)(WindowCallback, void *)>(iterate)(cleanWindow, nullptr);
    return nullptr;
}

void *tessel_getversion(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, versionCode());
    return nullptr;
}

t_atom_long tessel_checkpatcherversion(t_tessel *, t_atom_long major) {
    uint16_t v = versionCode();
    long ours = (v >> 8) & 0xf;
    if (ours >= major) return 0;
    post("You are opening a patcher or device created with Tessel %ld in an older", long(major));
    post("version of the software (%ld.%ld.%ld). It's possible that everything", ours, long((v >> 4) & 0xf),
         long(v & 0xf));
    post("will work just fine, but please be aware that some functionality");
    post("may not be backward-compatible. The newest version of the software");
    post("is available from %s", kMakerAddress);
    return 0;
}

void *tessel_system(t_tessel *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc >= 2 && atom_gettype(argv) == ATOMTYPE_SYM && atom_getsym(argv) == gensym(kSystemName) &&
        atom_gettype(argv + 1) == ATOMTYPE_SYM)
        forward(x, argc - 1, argv + 1);
    return nullptr;
}
void *tessel_getsystem(t_tessel *, t_symbol *receiver) {
    replyTo(receiver, gensym(kSystemName), 0, nullptr);
    return nullptr;
}
void *tessel_runtime(t_tessel *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc >= 2 && atom_gettype(argv) == ATOMTYPE_LONG && atom_getlong(argv) != 0 &&
        atom_gettype(argv + 1) == ATOMTYPE_SYM)
        forward(x, argc - 1, argv + 1);
    return nullptr;
}
void *tessel_getruntime(t_tessel *, t_symbol *receiver) {
    replyLong(receiver, 1);
    return nullptr;
}

void *tessel_debug(t_tessel *, t_atom_long on) {
    debugOn = on != 0;
    // The kernel, the class model and the registry post their diagnostics
    // while the switch is on.
    kernel::setDiagnostics(debugOn);
    post(debugOn ? "turning on debugging" : "turning off debugging");
    return nullptr;
}
void *tessel_safemode(t_tessel *, t_atom_long v) {
    setSafeMode((v & 0xff) != 0);
    return nullptr;
}
void *tessel_debugipc(t_tessel *, t_atom_long on) {
    ipcDebugOn = on != 0;
    return nullptr;
}
void *tessel_usecontext(t_tessel *, t_atom_long on) {
    utils_usecontext(on ? 1 : 0);
    return nullptr;
}

} // namespace tessel::app
