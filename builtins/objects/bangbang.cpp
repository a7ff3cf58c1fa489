// "bangbang" ("b"): any message becomes a bang from each of its outlets,
// the rightmost first.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// Keeps a row of outlets per instance and fires the whole row on each message. The number, float
// and catch-all handlers drop their arguments and go through bangbangBang, which walks the row
// from entry 0, so the order of creation in bangbangNew decides the order of firing.
// bangbang_initclass has to run before an instance is made, because allocation reads the class
// record it stores.
constexpr t_atom_long kBangbangMaxOutlets = 40;
constexpr t_atom_long kBangbangDefaultOutlets = 2;

struct Bangbang {
    t_object ob;
    void *obex;
    int32_t count;
    // Entry 0 is the rightmost outlet.
    t_outlet *outlets[kBangbangMaxOutlets];
};

t_class *bangbangClass = nullptr;

void *bangbangNew(t_atom_long count) {
    // Limited before the narrowing to 32 bits, so count stays within 1 to 40 and no loop leaves
    // the array: 0 or -3 gives 2, 100 gives 40.
    if (count <= 0) count = kBangbangDefaultOutlets;
    if (count > kBangbangMaxOutlets) count = kBangbangMaxOutlets;
    auto *x = static_cast<Bangbang *>(object_alloc(bangbangClass));
    if (!x) return nullptr;
    x->count = int32_t(count);
    // Each new outlet lands to the left of those made before it, which puts entry 0 at the far
    // right.
    for (int32_t i = 0; i < x->count; ++i) x->outlets[i] = outlet_new_sym(x, gensym("bang"));
    return x;
}

void bangbangBang(Bangbang *x) {
    for (int32_t i = 0; i < x->count; ++i) outlet_bang(x->outlets[i]);
}
void bangbangInt(Bangbang *x, t_atom_long) { bangbangBang(x); }
void bangbangFloat(Bangbang *x, double) { bangbangBang(x); }
void bangbangAnything(Bangbang *x, t_symbol *, t_atom_long, t_atom *) { bangbangBang(x); }

void bangbangAssist(Bangbang *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) assistf(s, "Any Message, Repeated as One or More bangs");
    else if (index == x->count - 1) assistf(s, "First bang Output");
    else if (index == 0) assistf(s, "Last bang Output");
    else assistf(s, "bang Output After Right Outlet");
}

} // namespace

void bangbang_initclass() {
    t_class *c = class_new("bangbang", M(bangbangNew), nullptr, int32_t(sizeof(Bangbang)), nullptr, ATOMTYPE_DEFLONG,
                           0);
    useObexAt(c, offsetof(Bangbang, obex));
    class_addmethod(c, M(bangbangBang), "bang", 0);
    class_addmethod(c, M(bangbangInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(bangbangFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(bangbangAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(bangbangAssist), "assist", ATOMTYPE_CANT, 0);
    bangbangClass = registerBoxClass(c, "b");
}

} // namespace tessel::builtins
