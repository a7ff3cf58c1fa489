// "grab": sends a message to another object and catches that object's
// output in its own result outlets for the time of the message. The other
// object is what the rightmost (connect) outlet is patched to, or, for a
// grab made with a name, what is bound to that name: every object patched
// to a "receive" of the name, or the bound object itself.
//
// Delivery is through outlet_grabsend (a cord to any inlet but the leftmost
// is refused), through each receive of a relay (through_findpeer,
// outlet_grabsend_each) or to a bound object directly (object_grabsend).
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/through.h"

namespace tessel::builtins {

namespace {

struct Grab {
    t_object ob;
    void *obex;
    t_atom_long count;
    t_symbol *name;         // null without a name
    t_outlet *connect;      // the connect outlet; null with a name
    t_object *scheduler;
};

t_class *grabClass = nullptr;

void *grabNew(t_atom_long count, t_symbol *name) {
    auto *x = static_cast<Grab *>(object_alloc(grabClass));
    if (!x) return nullptr;
    x->count = count == 0 ? 1 : count;
    bool named = name && name->s_name[0];
    x->name = named ? name : nullptr;
    x->connect = named ? nullptr : outlet_new_sym(x, nullptr);
    for (t_atom_long i = 0; i < x->count; ++i) outlet_new_sym(x, nullptr);
    x->scheduler = scheduler_fromobject(&x->ob);
    return x;
}

// The outlet whose connections the target's outlet 0 takes, or null when
// the grab has no result outlets.
t_outlet *grabResults(Grab *x) { return x->count > 0 ? leftOutlet(x) : nullptr; }

void grabDeliverTo(Grab *x, t_symbol *s, int16_t argc, t_atom *argv) {
    if (x->connect) {
        outlet_grabsend(x->connect, grabResults(x), s, argc, argv);
        return;
    }
    if (!x->name) return;
    auto *bound = static_cast<t_object *>(x->name->s_thing);
    if (!bound || !tessel::object::isLiveObject(bound)) return;
    if (object_classname(bound) == gensym("through")) {
        auto *relay = reinterpret_cast<t_through *>(bound);
        t_through *peer = through_findpeer(relay, x->scheduler);
        auto *source = reinterpret_cast<t_object *>(peer ? peer : relay);
        outlet_grabsend_each(leftOutlet(source), grabResults(x), s, argc, argv);
        return;
    }
    object_grabsend(bound, nullptr, grabResults(x), s, argc, argv);
}

void grabBang(Grab *x) { grabDeliverTo(x, gensym("bang"), 0, nullptr); }
void grabInt(Grab *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    grabDeliverTo(x, gensym("int"), 1, &a);
}
void grabFloat(Grab *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    grabDeliverTo(x, gensym("float"), 1, &a);
}
void grabAnything(Grab *x, t_symbol *s, t_atom_long argc, t_atom *argv) { grabDeliverTo(x, s, int16_t(argc), argv); }

// The name matters only for a grab made with one.
void grabSet(Grab *x, t_symbol *s) {
    if (!x->connect) x->name = s && s->s_name[0] ? s : nullptr;
}

void grabAssist(Grab *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) assistf(s, "Message to Send to Object");
    else if (index < x->count) assistf(s, "Result of Remote Message");
    else if (x->connect) assistf(s, "Connect to Object That Will Receive Message");
}

} // namespace

void grab_initclass() {
    t_class *c = class_new("grab", M(grabNew), nullptr, int32_t(sizeof(Grab)), nullptr, ATOMTYPE_DEFLONG,
                           ATOMTYPE_DEFSYM, 0);
    useObexAt(c, offsetof(Grab, obex));
    class_addmethod(c, M(grabBang), "bang", 0);
    class_addmethod(c, M(grabInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(grabFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(grabAnything), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(grabAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(grabSet), "set", ATOMTYPE_SYM, 0);
    class_addmethod(c, M(grabAssist), "assist", ATOMTYPE_CANT, 0);
    grabClass = registerBoxClass(c);
}

} // namespace tessel::builtins
