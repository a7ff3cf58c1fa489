// The loopback MIDI driver: a driver object with no devices behind it. It
// honours the whole driver contract (set-up, opening, enabling, ports made
// and deleted on request, setup-file lines, stop) and keeps a log of what
// it was asked, so the port system and the MIDI objects can be checked
// byte for byte.
#include "builtins/midi/loopback_driver.h"

#include "builtins/midi/port_system.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::midi {

namespace {

constexpr const char *kLoopbackName = "midi_loopback";

// The mutex and log need constructors and destructors, which object_alloc does not run, so they
// sit behind a pointer: loopbackNew makes them with new and loopbackFree deletes them.
struct LoopbackState {
    std::mutex lock; // sends arrive on any thread
    LoopbackLog log;
    int32_t nextRefnum = 0;
};

// The t_mididriver must stay the first member, since the same address is used as a t_object, a
// t_mididriver and a LoopbackDriver.
struct LoopbackDriver {
    t_mididriver d;
    LoopbackState *state;
};

t_class *loopbackClass = nullptr;

// Liveness is tested before the class is read, so a stale pointer yields null instead of a read of
// freed memory. Before the class is registered no object matches.
LoopbackDriver *asLoopback(t_object *o) {
    if (!o || !object::isLiveObject(o) || object_class(o) != loopbackClass) return nullptr;
    return reinterpret_cast<LoopbackDriver *>(o);
}

// Logs the arguments as they came, with no narrowing to bytes and no check of kind or port, so a
// caller sees exactly what was asked of the driver.
void loopbackSend(t_object *driver, t_sysmidiport *port, int32_t kind, t_atom_long b1, t_atom_long b2,
                  t_atom_long b3) {
    LoopbackDriver *x = asLoopback(driver);
    if (!x) return;
    std::lock_guard<std::mutex> g(x->state->lock);
    x->state->log.sends.push_back({port, kind, b1, b2, b3});
}

// Runs inside dequeue with the ring lock held, so the order is ring lock, then this one. Code
// holding this lock must not queue or take packets. Packets blanked by ringPurgePort are skipped
// before this call and so are not counted.
void loopbackDequeued(t_object *driver, t_sysmidiport *) {
    LoopbackDriver *x = asLoopback(driver);
    if (!x) return;
    std::lock_guard<std::mutex> g(x->state->lock);
    ++x->state->log.dequeues;
}

void *loopbackNew() {
    auto *x = static_cast<LoopbackDriver *>(object_alloc(loopbackClass));
    if (!x) return nullptr;
    x->d.d_name = gensym(kLoopbackName);
    x->d.d_send = loopbackSend;
    x->d.d_dequeue = loopbackDequeued;
    x->state = new LoopbackState;
    return x;
}

void loopbackFree(LoopbackDriver *x) {
    delete x->state;
    x->state = nullptr;
}

void *loopbackInfo(LoopbackDriver *x) {
    x->d.d_usable = 1;
    return nullptr;
}

void *loopbackSetup(LoopbackDriver *, t_sysmidi *) { return nullptr; }

void *loopbackOpenPorts(LoopbackDriver *x) {
    std::lock_guard<std::mutex> g(x->state->lock);
    ++x->state->log.opens;
    return nullptr;
}

void *loopbackStop(LoopbackDriver *x) {
    std::lock_guard<std::mutex> g(x->state->lock);
    ++x->state->log.stops;
    return nullptr;
}

void *loopbackSetupDialog(LoopbackDriver *x) {
    std::lock_guard<std::mutex> g(x->state->lock);
    ++x->state->log.setupDialogs;
    return nullptr;
}

// The previous state arrives as an integer carried in the pointer. Both lists grow under one lock,
// so entry i of each belongs to the same call.
void *loopbackPortEnable(LoopbackDriver *x, t_sysmidiport *port, void *previous) {
    std::lock_guard<std::mutex> g(x->state->lock);
    x->state->log.enabled.push_back(port);
    x->state->log.previous.push_back(int32_t(intptr_t(previous)));
    return nullptr;
}

// "createinport"/"createoutport" name [driver ...]: a dynamic port.
void *loopbackCreatePort(LoopbackDriver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    // Both messages share this method. Symbols are unique per name, so comparing pointers tells
    // input (1) from output (0). Arguments after the name are ignored.
    loopbackAddPort(&x->d.d_ob, atom_getsym(argv)->s_name, s == gensym("createinport"),
                    SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_DYNAMIC | SYSMIDI_PORT_SAVED);
    return nullptr;
}

// Consent goes back through mayGo, not the return value; here it is always given.
void *loopbackDeletePort(LoopbackDriver *, t_sysmidiport *, void *, int16_t *mayGo) {
    if (mayGo) *mayGo = 1;
    return nullptr;
}

void *loopbackSavePrefs(LoopbackDriver *, t_symbol *, t_binbuf *) { return nullptr; }

} // namespace

void loopbackDriverInitClass() {
    if (loopbackClass) return;
    using M = method;
    t_class *c = class_new(kLoopbackName, M(loopbackNew), M(loopbackFree), int32_t(sizeof(LoopbackDriver)), nullptr, 0);
    class_addmethod(c, M(loopbackInfo), "mididriverinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(loopbackSetup), "setup", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(loopbackOpenPorts), "openports", 0);
    class_addmethod(c, M(loopbackStop), "stop", 0);
    class_addmethod(c, M(loopbackSetupDialog), "setupdialog", 0);
    class_addmethod(c, M(loopbackPortEnable), "portenable", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(loopbackCreatePort), "createinport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(loopbackCreatePort), "createoutport", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(loopbackDeletePort), "deleteinport", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(loopbackDeletePort), "deleteoutport", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(loopbackSavePrefs), "saveprefs", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    loopbackClass = c;
}

t_object *loopbackDriverNew() {
    loopbackDriverInitClass();
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym(kLoopbackName)));
}

t_sysmidiport *loopbackAddPort(t_object *driver, const char *name, int32_t isinput, int32_t flags) {
    LoopbackDriver *x = asLoopback(driver);
    if (!x) return nullptr;
    int32_t refnum = 0;
    {
        // The lock covers only the number. It is released before sysmidi_createport because the
        // mutex is not recursive, and a driver method reached from there would lock it again.
        // Inputs and outputs share the count: an input made first gets 0, an output after it 1.
        std::lock_guard<std::mutex> g(x->state->lock);
        refnum = x->state->nextRefnum++;
    }
    return sysmidi_createport(sysmidi_uniqueid(), refnum, gensym(name), driver, isinput, flags);
}

// Returns a copy, so the caller can read it while other threads go on logging. A driver that is
// not a live loopback gives an empty log.
LoopbackLog loopbackLog(t_object *driver) {
    LoopbackDriver *x = asLoopback(driver);
    if (!x) return {};
    std::lock_guard<std::mutex> g(x->state->lock);
    return x->state->log;
}

void loopbackClearLog(t_object *driver) {
    LoopbackDriver *x = asLoopback(driver);
    if (!x) return;
    std::lock_guard<std::mutex> g(x->state->lock);
    // Only the log is reset; nextRefnum carries on, so later ports do not repeat earlier numbers.
    x->state->log = LoopbackLog{};
}

// Flattens the sends of one port in order, taking kind as the byte count: kind 2 with 192, 5, 0
// adds 192 and 5. A kind above 3 adds three values, zero or less adds none.
std::vector<t_atom_long> loopbackBytesSent(t_object *driver, t_sysmidiport *port) {
    std::vector<t_atom_long> bytes;
    for (const LoopbackSend &s : loopbackLog(driver).sends) {
        if (s.port != port) continue;
        const t_atom_long b[3] = {s.b1, s.b2, s.b3};
        for (int32_t i = 0; i < s.kind && i < 3; ++i) bytes.push_back(b[i]);
    }
    return bytes;
}

} // namespace tessel::midi
