// The port-system object (class "sysmidi", bound to "#SM"): its start-up,
// which finds, makes and admits the MIDI drivers, its shutdown, which
// saves each driver's setup file and stops it, and its messages, through
// which setup files, the setup window and the application act on ports.
// Everything here runs on the main thread.
//
// Its public C interface is tessel/builtins/midi.h (the port table, the
// driver record every driver object begins with, sysmidi_enqbigpacket). The
// object is made at start-up step 38 and never freed: two port lists
// (PortList, a vector under its own lock, walked from snapshots;
// port_table.cpp), its drivers and the input ring. Drivers are objects whose
// record begins with a t_mididriver: plug-ins of type 'ts64' in a
// "mididrivers" folder or beside a "midi_mme" plug-in, else the built-in
// driver (juce_driver.cpp) under SYSMIDI_DEFAULT_DRIVER; without /dev/snd/seq
// it makes no ports and says so once. The tests admit the loopback driver
// ("midi_loopback") with "adddriver" and inject input through
// sysmidi_enqbigpacket.

#include <cstring>
#include <new>
#include <string>

#include "builtins/midi/port_system.h"
#include "builtins/midi/setup_window.h"
#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/tessel.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

// Keeps one global port system, theSystem, and turns messages into changes to port records or
// calls into drivers. sysmidi_init builds the object and binds it to its name before it tries the
// driver sources in turn, stopping at the first that yields a driver. Drivers from those sources
// pass the usability check in loadDriver and then go to admitDriver, while smAdddriver goes to
// admitDriver directly. Port messages resolve a name or a visible position through the port table,
// then write the record or call a driver method looked up by selector. Making a port is left to
// the driver, and deleting one needs the driver's consent before the table frees the record.
t_class *sysmidiClass = nullptr;
t_sysmidi *theSystem = nullptr;
t_qelem *openWindowQueue = nullptr;

// The four characters are packed with the first in the top byte: 0x74, 0x73, 0x36 and 0x34 give
// 0x74733634. loadDriverFolder compares file types with this value and the search in sysmidi_init
// filters by it.
constexpr t_fourcc kDriverFileType = ('t' << 24) | ('s' << 16) | ('6' << 8) | '4';
constexpr int16_t kChannelsPerPort = 16;

// "innum" alone means input; whatever other symbol arrives selects the output ports, with no
// error.
bool isInputDirection(t_symbol *s) { return s == gensym("innum"); }

// A missing argument and one of the wrong type both give null. Callers that word the two errors
// differently test argc first.
t_symbol *symbolArg(t_atom_long argc, t_atom *argv, t_atom_long i) {
    return i < argc && atom_gettype(argv + i) == ATOMTYPE_SYM ? atom_getsym(argv + i) : nullptr;
}

// Letter case is ignored, and the first admitted driver wins when two names match. Dead or unnamed
// drivers are passed over. The name itself must not be null, since it is dereferenced.
t_object *driverNamed(t_symbol *name) {
    for (t_object *d : theSystem->drivers) {
        t_mididriver *md = asDriver(d);
        if (md && md->d_name && tessel::kernel::equalsIgnoringCase(md->d_name->s_name, name->s_name)) return d;
    }
    return nullptr;
}

// The counts include ports marked for deletion: two input ports give 32 channels. The result is
// held in 16 bits, which has room for 2047 ports (32752 channels).
void setChannelCounts() {
    theSystem->inchannels = int16_t(kChannelsPerPort * theSystem->inports.size());
    theSystem->outchannels = int16_t(kChannelsPerPort * theSystem->outports.size());
}

// ---- admitting drivers ----

void admitDriver(t_object *driver) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The driver's "setup" runs before the driver joins the list, so driverNamed cannot find it
    // yet and, for the first driver, hasDrivers still answers false. The setup file is read last,
    // once "setup" has had its chance to make ports.
    if (method setup = getfn(driver, gensym("setup"))) setup(driver, theSystem);
    theSystem->drivers.push_back(driver);
    readSetup(driver);
}

// Makes the driver object of a class (a plug-in of that name is loaded
// when the class is not known yet), asks it whether it is usable and
// admits it.
void loadDriver(const char *name, t_pathid path, bool fromFile) {
    t_symbol *classname = gensym(name);
    t_symbol *bind = gensym("#SM_DI");
    void *previous = bind->s_thing;
    // While the constructor runs, "#SM_DI" points at the port system, so a driver can reach it
    // through that symbol. The former binding is put back before the new object is even checked,
    // so the early returns below leave nothing bound.
    bind->s_thing = theSystem;
    t_object *driver = nullptr;
    // Class lookup goes from "nobox" to "box". A class already in "nobox" is instantiated there.
    // Otherwise a plug-in file is loaded, but only for a name that came from a file and is not yet
    // in "box", so a second request for the same class does not load it again.
    if (class_getifloaded(gensym("nobox"), classname)) {
        driver = static_cast<t_object *>(object_new(gensym("nobox"), classname));
    } else {
        if (fromFile && !class_getifloaded(gensym("box"), classname)) load_external_dll(name, path, classname);
        driver = static_cast<t_object *>(newinstance(classname, 0, nullptr));
    }
    bind->s_thing = previous;
    if (!driver || !object::isLiveObject(driver)) return;
    // Answering "mididriverinfo" is what marks an object as a driver. The test must come before
    // the cast below, because another class need not begin with a t_mididriver. A rejected object
    // is freed here, as nothing else holds it yet.
    method info = zgetfn(driver, gensym("mididriverinfo"));
    if (!info) {
        freeobject(driver);
        return;
    }
    // The driver fills in its own record here, d_usable included, so that field has no meaning
    // before this call.
    info(driver);
    t_mididriver *md = reinterpret_cast<t_mididriver *>(driver);
    if (!md->d_usable) {
        freeobject(driver);
        return;
    }
    // Set after the info call, so the class name replaces whatever name the driver gave itself.
    // This is the name that createinport and createoutport match.
    md->d_name = classname;
    admitDriver(driver);
}

// Every driver file of the folder, in the folder's sorted order.
void loadDriverFolder(t_pathid folder) {
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
        if (type != kDriverFileType) continue;
        // The class is named like the file, without its suffix.
        std::string classname(name);
        // Only the last suffix goes: "a.b.ext" becomes "a.b". A dot in first place is kept, so
        // ".ext" does not turn into an empty class name.
        size_t dot = classname.rfind('.');
        if (dot != std::string::npos && dot > 0) classname.resize(dot);
        loadDriver(classname.c_str(), folder, true);
    }
    path_closefolder(f);
}

void *openWindow(void *) {
    midisetup_open();
    return nullptr;
}

// ---- messages ----

void *smAutosetup(t_sysmidi *) {
    autoSetup();
    return nullptr;
}

void *smRevert(t_sysmidi *) {
    post("sysmidi: revert");
    return nullptr;
}

void *smSystemsetup(t_sysmidi *x) {
    for (t_object *d : x->drivers) object_method(d, gensym("setupdialog"));
    return nullptr;
}

void *smNothing(t_sysmidi *) { return nullptr; }

// The window is opened from a queue element rather than inside the message. The element is made at
// the first "open" and reused afterwards.
void *smOpen(t_sysmidi *) {
    if (!openWindowQueue) openWindowQueue = qelem_new(nullptr, reinterpret_cast<method>(openWindow));
    qelem_set(openWindowQueue);
    return nullptr;
}

// A null port is accepted and ignored, so a message naming an unknown port or position does
// nothing and reports nothing. setOffset keeps the same rule.
void setAbbrev(t_sysmidiport *p, t_atom_long v) {
    if (p) p->abbrev = int16_t(v);
}
void setOffset(t_sysmidiport *p, t_atom_long v) {
    if (p) p->offset = int16_t(v);
}

// The position counts from 0 among unmarked ports, so it shifts when a port before it is marked or
// removed. smPortabbrev does the same job by name, which does not shift.
void *smAbbrev(t_sysmidi *, t_symbol *dir, t_atom_long position, t_atom_long value) {
    if (hasDrivers()) setAbbrev(visiblePort(int32_t(position), isInputDirection(dir)), value);
    return nullptr;
}

void *smOffset(t_sysmidi *, t_symbol *dir, t_atom_long position, t_atom_long value) {
    if (hasDrivers()) setOffset(visiblePort(int32_t(position), isInputDirection(dir)), value);
    return nullptr;
}

void *smPortabbrev(t_sysmidi *, t_symbol *dir, t_symbol *name, t_atom_long value) {
    if (hasDrivers()) setAbbrev(sysmidi_nametoport(name, isInputDirection(dir)), value);
    return nullptr;
}

void *smPortoffset(t_sysmidi *, t_symbol *dir, t_symbol *name, t_atom_long value) {
    if (hasDrivers()) setOffset(sysmidi_nametoport(name, isInputDirection(dir)), value);
    return nullptr;
}

// The old value is taken before the write because the driver is handed both: the previous value as
// an argument and the new one in the record. Any nonzero value is stored as 1. The driver is told
// even when the value did not change.
void enablePort(t_sysmidiport *p, t_atom_long on) {
    if (!p) return;
    int32_t previous = p->enabled;
    p->enabled = on ? 1 : 0;
    tellPortEnable(p, previous);
}

// The last argument is optional and counts as 0 when left out, so "portenable name 1" turns on an
// input port. A nonzero value selects the outputs.
void *smPortenable(t_sysmidi *, t_symbol *name, t_atom_long on, t_atom_long output) {
    if (hasDrivers()) enablePort(sysmidi_nametoport(name, output ? 0 : 1), on);
    return nullptr;
}

void *smEnable(t_sysmidi *, t_atom_long position, t_atom_long on) {
    if (hasDrivers()) enablePort(visiblePort(int32_t(position), 1), on);
    return nullptr;
}

void *smOutenable(t_sysmidi *, t_atom_long position, t_atom_long on) {
    if (hasDrivers()) enablePort(visiblePort(int32_t(position), 0), on);
    return nullptr;
}

// Serves both createinport and createoutport, with the selector giving the direction. The
// arguments are the port name, then optionally the driver's name. The checks run before the driver
// is called, so a refused request leaves the table unchanged.
void *smCreateport(t_sysmidi *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1) {
        error("sysmidi: %s: missing arguments", s->s_name);
        return nullptr;
    }
    t_symbol *name = symbolArg(argc, argv, 0);
    if (!name) {
        error("sysmidi: %s: bad arguments", s->s_name);
        return nullptr;
    }
    int32_t isinput = s == gensym("createinport");
    // Names are compared within one direction only, so an input and an output may share a name.
    if (sysmidi_nametoport(name, isinput)) {
        error("sysmidi: %s: port %s already exists", s->s_name, name->s_name);
        return nullptr;
    }
    t_symbol *drivername = symbolArg(argc, argv, 1);
    if (!drivername) drivername = gensym(SYSMIDI_DEFAULT_DRIVER);
    t_object *driver = driverNamed(drivername);
    if (!driver) {
        error("sysmidi: %s: no driver %s", s->s_name, drivername->s_name);
        return nullptr;
    }
    // The driver must have a method of the very selector received; supporting createinport says
    // nothing about createoutport.
    if (!zgetfn(driver, s)) {
        error("sysmidi: %s: %s does not support dynamic port creation", s->s_name, drivername->s_name);
        return nullptr;
    }
    // The whole argument list goes on, port name and driver name included, so the driver finds the
    // port name as its first argument.
    object_method_typed(driver, s, argc, argv, nullptr);
    return nullptr;
}

void *smDeleteport(t_sysmidi *, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1) {
        error("sysmidi: %s: missing arguments", s->s_name);
        return nullptr;
    }
    t_symbol *name = symbolArg(argc, argv, 0);
    if (!name) {
        error("sysmidi: %s: bad arguments", s->s_name);
        return nullptr;
    }
    int32_t isinput = s == gensym("deleteinport");
    t_sysmidiport *p = sysmidi_nametoport(name, isinput);
    if (!p) {
        error("sysmidi: %s: no port %s", s->s_name, name->s_name);
        return nullptr;
    }
    method del = p->driver ? zgetfn(p->driver, s) : nullptr;
    if (!del) {
        error("sysmidi: %s: driver doesn't delete ports", s->s_name);
        return nullptr;
    }
    // Refusal is the default: the driver has to write a nonzero value here for the port to go. A
    // method that leaves it alone keeps the port.
    int16_t mayGo = 0;
    del(p->driver, p, reinterpret_cast<void *>(intptr_t(isinput)), &mayGo);
    if (!mayGo) {
        error("sysmidi: %s: port %s cannot be deleted", s->s_name, name->s_name);
        return nullptr;
    }
    // Marking hides the port from visible positions, and sysmidi_deletemarked then removes it,
    // tells its users and frees it. The call takes every marked port of this direction, and p must
    // not be used after it.
    p->marked = 1;
    sysmidi_deletemarked(isinput);
    return nullptr;
}

// A driver's own message, run later on the main thread.
void *forwardToDriver(t_object *driver, t_symbol *s, int16_t argc, t_atom *argv) {
    // Time passes between queueing and running, so the driver may have been freed meanwhile; the
    // check drops the message then.
    if (object::isLiveObject(driver)) object_method_typed(driver, s, argc, argv, nullptr);
    return nullptr;
}

void *smDriver(t_sysmidi *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Ports are opened first, even when the message carries no arguments, so a bare "driver"
    // serves to open them.
    openPorts();
    if (argc < 1) return nullptr;
    t_symbol *selector = symbolArg(argc, argv, 0);
    if (!selector) {
        error("sysmidi_driver: bad message");
        return nullptr;
    }
    // The first argument becomes the selector and the rest its arguments: "driver foo 1 2" queues
    // foo with 1 2. Each driver that has such a method gets it; if none does, nothing is reported.
    for (t_object *d : x->drivers)
        if (zgetfn(d, selector))
            defer_low(d, reinterpret_cast<method>(forwardToDriver), selector, int16_t(argc - 1), argv + 1);
    return nullptr;
}

void *smPortinfo(t_sysmidi *, t_symbol *name, t_symbol *reply, int32_t isinput) {
    t_sysmidiport *p = sysmidi_nametoport(name, isinput);
    if (!p) {
        error(isinput ? "sysmidi: inportinfo: no port %s" : "sysmidi: outportinfo: no port %s", name->s_name);
        return nullptr;
    }
    // The reply symbol names the receiver through the object bound to it. With no live object
    // there, or one without an "infolist" method, the request ends quietly.
    auto *target = static_cast<t_object *>(reply ? reply->s_thing : nullptr);
    if (!target || !object::isLiveObject(target) || !zgetfn(target, gensym("infolist"))) return nullptr;
    t_mididriver *md = asDriver(p->driver);
    // The order of these seven atoms is the contract with the receiver: port name, driver name,
    // id, abbreviation, offset, enabled, dynamic. A driver that is gone or unnamed gives an empty
    // symbol, so the later places do not move.
    t_atom a[7];
    atom_setsym(a, p->name);
    atom_setsym(a + 1, md && md->d_name ? md->d_name : gensym(""));
    atom_setlong(a + 2, p->id);
    atom_setlong(a + 3, p->abbrev);
    atom_setlong(a + 4, p->offset);
    atom_setlong(a + 5, p->enabled);
    atom_setlong(a + 6, p->dynamic);
    object_method_typed(target, gensym("infolist"), 7, a, nullptr);
    return nullptr;
}

void *smInportinfo(t_sysmidi *x, t_symbol *name, t_symbol *reply) { return smPortinfo(x, name, reply, 1); }
void *smOutportinfo(t_sysmidi *x, t_symbol *name, t_symbol *reply) { return smPortinfo(x, name, reply, 0); }

// Hands out the address of the live list, not a copy, so callers see later additions and
// deletions. Reads must go through the list's own methods, which take its lock.
void *smGetinports(t_sysmidi *x) { return &x->inports; }
void *smGetoutports(t_sysmidi *x) { return &x->outports; }

// Takes a finished driver object. Neither "mididriverinfo" nor d_usable is consulted on this path,
// so the record must already be filled in. A null name keeps the one in the record.
void *smAdddriver(t_sysmidi *, t_symbol *name, t_object *driver) {
    if (!driver || !object::isLiveObject(driver)) return nullptr;
    if (t_mididriver *md = reinterpret_cast<t_mididriver *>(driver); name) md->d_name = name;
    admitDriver(driver);
    return nullptr;
}

// The class has no constructor or free method; sysmidi_init builds the object itself. Where one
// handler serves two selectors with a list of arguments, it tells them apart by the selector it
// receives, so a renamed message must be changed in the handler too.
void registerClass() {
    using M = method;
    t_class *c = class_new("sysmidi", nullptr, nullptr, int32_t(sizeof(t_sysmidi)), nullptr, 0);
    class_addmethod(c, M(smAutosetup), "autosetup", 0);
    class_addmethod(c, M(smRevert), "revert", 0);
    class_addmethod(c, M(smSystemsetup), "systemsetup", 0);
    class_addmethod(c, M(smNothing), "pclose", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(smOpen), "open", 0);
    class_addmethod(c, M(smAbbrev), "abbrev", ATOMTYPE_SYM, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smOffset), "offset", ATOMTYPE_SYM, ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smPortabbrev), "portabbrev", ATOMTYPE_SYM, ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smPortoffset), "portoffset", ATOMTYPE_SYM, ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smPortenable), "portenable", ATOMTYPE_SYM, ATOMTYPE_LONG, ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, M(smEnable), "enable", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smOutenable), "outenable", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_addmethod(c, M(smNothing), "driverselect", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(smCreateport), "createinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(smCreateport), "createoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(smDeleteport), "deleteinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(smDeleteport), "deleteoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(smDriver), "driver", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(smInportinfo), "inportinfo", ATOMTYPE_SYM, ATOMTYPE_SYM, 0);
    class_addmethod(c, M(smOutportinfo), "outportinfo", ATOMTYPE_SYM, ATOMTYPE_SYM, 0);
    class_addmethod(c, M(smGetinports), "getinports", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(smGetoutports), "getoutports", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(smAdddriver), "adddriver", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    sysmidiClass = c;
}

} // namespace

t_sysmidi *portSystem() { return theSystem; }

bool hasDrivers() { return theSystem && !theSystem->drivers.empty(); }

// Tests that the object is alive, not that it is a driver. The cast holds only for objects that
// begin with a t_mididriver, so pass nothing else.
t_mididriver *asDriver(t_object *o) {
    return o && object::isLiveObject(o) ? reinterpret_cast<t_mididriver *>(o) : nullptr;
}

void openPorts() {
    if (!theSystem || theSystem->portsOpened) return;
    // The flag is set before the drivers are called, so a driver that leads back here during
    // "openports" does not start a second round.
    theSystem->portsOpened = true;
    for (t_object *d : theSystem->drivers) object_method(d, gensym("openports"));
}

// The caller must have stored the new value in p->enabled already, since only the previous one is
// passed. Drivers without a "portenable" method are skipped.
void tellPortEnable(t_sysmidiport *p, int32_t previous) {
    if (!p || !p->driver) return;
    if (method m = getfn(p->driver, gensym("portenable")))
        m(p->driver, p, reinterpret_cast<void *>(intptr_t(previous)));
}

} // namespace tessel::midi

using namespace tessel::midi;

t_sysmidi *sysmidi_get(void) { return theSystem; }

void sysmidi_init(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    // A second call does nothing, so the object and its drivers are made once.
    if (theSystem) return;
    for (const char *name : {"sysmidi", "#SM", "#MD", "#SM_DI", "mididriverinfo", "innum", "createinport"})
        gensym(name);
    registerClass();
    if (!sysmidiClass) return;
    void *memory = object_alloc(sysmidiClass);
    if (!memory) return;
    // The record holds locks and lists of its own: built in place over the
    // allocated object, whose header the allocation already filled in.
    t_object header = *static_cast<t_object *>(memory);
    // Constructing in place resets the whole record, the object header with it. The header is
    // therefore copied out beforehand and put back right after, before the object is used as one.
    theSystem = new (memory) t_sysmidi();
    theSystem->ob = header;
    // One port's worth of channels stands in until the real count at the end, and stays when no
    // driver is found.
    theSystem->inchannels = theSystem->outchannels = kChannelsPerPort;
    theSystem->portsOpened = false;
    ringInit(theSystem->ring);
    // The object is bound and its ring is ready before a driver is loaded, because a driver's
    // "setup" receives this object and may use it.
    gensym("#SM")->s_thing = theSystem;

    // The built-in classes are registered before the driver search: the fallback below calls
    // loadDriver without a file, so it relies on its class being known.
    loopbackDriverInitClass();
    juceDriverInitClass();

    t_pathid folder = 0;
    if (path_sysnameinpath("mididrivers", &folder) == 0) loadDriverFolder(folder);
    // The test is for an admitted driver, not for a folder. A folder whose plug-ins are all
    // unusable still leads on to the next source.
    if (theSystem->drivers.empty()) {
        char name[MAX_PATH_CHARS];
        // The name is copied because normalizing changes it in place, which a string constant
        // would not allow. When the file is found, its whole folder is loaded, not just that file.
        std::strcpy(name, SYSMIDI_DEFAULT_DRIVER);
        path_nfcnormalize(name);
        t_pathid path = 0;
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, &kDriverFileType, 1) == 0) loadDriverFolder(path);
    }
    // Without a driver plug-in, the built-in driver over the toolkit's MIDI
    // devices stands in for the default one.
    if (theSystem->drivers.empty()) loadDriver(SYSMIDI_DEFAULT_DRIVER, 0, false);
    if (theSystem->drivers.empty()) {
        error("No midi driver folder or default driver");
        // The object stays in place without drivers. hasDrivers then answers false, and the
        // messages that test it do nothing.
        return;
    }
    setChannelCounts();
}

void sysmidi_shutdown(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The MIDI Setup window reads the drivers' ports: it closes before they stop.
    tessel::midi::midisetupClose();
    if (!theSystem) return;
    // Setup files are saved in a pass of their own, so no driver has been stopped yet when the
    // last one is written.
    for (t_object *d : theSystem->drivers) saveSetup(d);
    for (t_object *d : theSystem->drivers) object_method(d, gensym("stop"));
}
