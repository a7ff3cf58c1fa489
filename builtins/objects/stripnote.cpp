// "stripnote": passes note-on pairs and drops note-offs. The velocity
// arrives first (right inlet, cold); a pitch then goes out with it when
// the velocity is not 0, the velocity first.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

// Holds the latest velocity and lets it decide whether a pitch passes. The velocity handlers only
// write the field; stripnoteInt reads it and does all the output, and stripnoteFloat goes through
// it too. A velocity therefore has to arrive before the pitch it belongs to, and it stays in force
// for later pitches until another replaces it.
struct Stripnote {
    t_object ob;
    void *obex;
    t_atom_long velocity;
    t_outlet *velocityOut;
};

t_class *stripnoteClass = nullptr;

void *stripnoteNew() {
    auto *x = static_cast<Stripnote *>(object_alloc(stripnoteClass));
    if (!x) return nullptr;
    inlet_new_sym(x, x, gensym("int"), gensym("in1"));
    // Made before the pitch outlet, so it sits on the right. The pitch outlet is not stored, since
    // leftOutlet finds it.
    x->velocityOut = outlet_new_sym(x, gensym("int"));
    outlet_new_sym(x, gensym("int"));
    return x;
}

void stripnoteInt(Stripnote *x, t_atom_long pitch) {
    // Only exactly 0 blocks; a negative velocity passes.
    if (x->velocity == 0) return;
    // Velocity 64 then pitch 60 gives 64 on the right, then 60 on the left, so a receiver with a
    // cold right inlet has the velocity when the pitch triggers it.
    outlet_int(x->velocityOut, x->velocity);
    outlet_int(leftOutlet(x), pitch);
}
void stripnoteFloat(Stripnote *x, double pitch) { stripnoteInt(x, truncateTo64(pitch)); }
void stripnoteVelocity(Stripnote *x, t_atom_long v) { x->velocity = v; }
// Truncation comes before the test for 0, so a velocity of 0.7 is stored as 0 and blocks the
// pitch.
void stripnoteVelocityFloat(Stripnote *x, double v) { x->velocity = truncateTo64(v); }

void stripnoteAssist(Stripnote *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet)
        assistf(s, index == 0 ? " Pitch (from notein Left Outlet)" : " Velocity (from notein Velocity Outlet)");
    else assistf(s, index == 0 ? " Pitch" : " Velocity if Note-on Message");
}

} // namespace

void stripnote_initclass() {
    // No free method is given, as the object allocates nothing of its own beyond its inlet and
    // outlets.
    t_class *c = class_new("stripnote", M(stripnoteNew), nullptr, int32_t(sizeof(Stripnote)), nullptr, 0);
    useObexAt(c, offsetof(Stripnote, obex));
    class_addmethod(c, M(stripnoteInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(stripnoteFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(stripnoteVelocity), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(stripnoteVelocityFloat), "ft1", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(stripnoteAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    stripnoteClass = registerBoxClass(c);
}

void *stripnote_create() { return stripnoteNew(); }

} // namespace tessel::builtins
