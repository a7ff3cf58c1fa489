// "pvar": stands for the box of its patcher that has its scripting name.
// Messages to the pvar go to that box's object, and that object's outlets
// are relayed out of the pvar's outlets without patch cords. The patcher
// keeps a list of its pvars and tells them when a box takes or loses a
// name, so a pvar connects as soon as a box of its name exists. The pvar
// holds its target weakly: a target freed meanwhile is only forgotten.
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/weak_object.h"
#include "kernel/static_symbols.h"
#include "object/liveness.h"
#include "kernel/memory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

struct Pvar {
    t_object ob;
    void *obex;
    t_symbol *name;
    t_outlet **connected; // the target's outlet relayed through each of ours
    WeakObject *target;   // the object the relays belong to
    int32_t count;
    t_outlet **outlets; // ours; entry i is outlet i
    int32_t pending;
    t_object *patcher;
};

t_class *pvarClass = nullptr;

// The object of the box of the name, whatever it is.
t_object *pvarNamedObject(Pvar *x) {
    if (!x->patcher || x->name == ps_emptysymbol) return nullptr;
    t_object *box = jpatcher_getnamedbox(x->patcher, x->name);
    return box ? jbox_get_object(box) : nullptr;
}

// The object of the box of the name, or null. A pvar whose name leads,
// directly or through other pvars, round to a pvar again (its own box
// carries the name, or two pvars name each other) stands for no object:
// passing a message there would call itself without end.
t_object *pvarLookup(Pvar *x) {
    t_object *target = pvarNamedObject(x);
    if (!target || object_class(target) != pvarClass) return target;
    std::vector<t_object *> seen{&x->ob};
    for (t_object *next = target; next && object_class(next) == pvarClass;
         next = pvarNamedObject(reinterpret_cast<Pvar *>(next))) {
        for (t_object *p : seen)
            if (p == next) return nullptr;
        seen.push_back(next);
    }
    return target;
}

void pvarDisconnect(Pvar *x) {
    if (debuggingOn()) post("disconnect %s", x->name->s_name);
    t_object *target = x->target->get();
    x->target->reset(nullptr);
    for (int32_t i = 0; i < x->count; ++i) {
        if (x->connected[i] && target) outlet_rm(x->connected[i], x->outlets[i]);
        x->connected[i] = nullptr;
    }
}

// The target went with its box: its outlets went with it, so there is
// nothing to disconnect.
void pvarClearConnect(Pvar *x) {
    if (debuggingOn()) post("clearconnect %s", x->name->s_name);
    x->target->reset(nullptr);
    for (int32_t i = 0; i < x->count; ++i) x->connected[i] = nullptr;
}

void pvarConnect(Pvar *x, t_object *target) {
    if (debuggingOn()) post("pvar_connect %s", x->name->s_name);
    if (x->target->get()) pvarDisconnect(x);
    x->target->reset(target);
    for (int32_t i = 0; i < x->count; ++i) {
        t_outlet *o = outlet_nth(target, i);
        if (!o) break;
        x->connected[i] = o;
        outlet_add(o, x->outlets[i]);
    }
    x->pending = 0;
}

void *pvarNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Pvar *>(object_alloc(pvarClass));
    if (!x) return nullptr;
    x->name = ps_emptysymbol;
    x->count = 1;
    x->target = new WeakObject;
    x->patcher = patcherBeingBuilt();
    if (x->patcher) object_method(x->patcher, gensym("addpvar"), x);
    if (argc > 0 && argv) {
        if (argv[0].a_type == ATOMTYPE_SYM) {
            x->name = argv[0].a_w.w_sym;
            if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG) x->count = int32_t(argv[1].a_w.w_long);
        } else if (argv[0].a_type == ATOMTYPE_LONG) {
            x->count = int32_t(argv[0].a_w.w_long);
        }
    }
    if (x->count < 0) {
        error("pvar: bad outlet count argument");
        x->count = 0;
    }
    if (x->count > 0) {
        x->connected = reinterpret_cast<t_outlet **>(sysmem_newptrclear(sizeof(t_outlet *) * uint64_t(x->count)));
        x->outlets = reinterpret_cast<t_outlet **>(sysmem_newptrclear(sizeof(t_outlet *) * uint64_t(x->count)));
        if (!x->connected || !x->outlets) {
            sysmem_freeptr(x->connected);
            sysmem_freeptr(x->outlets);
            x->connected = x->outlets = nullptr;
            x->count = 0;
        }
        for (int32_t i = x->count - 1; i >= 0; --i) x->outlets[i] = outlet_new_sym(x, nullptr);
    }
    if (x->name != ps_emptysymbol) {
        if (t_object *target = pvarLookup(x)) pvarConnect(x, target);
        else x->pending = 1;
    }
    return x;
}

void pvarFree(Pvar *x) {
    if (x->target->get() || pvarLookup(x)) pvarDisconnect(x);
    sysmem_freeptr(x->connected);
    sysmem_freeptr(x->outlets);
    delete x->target;
    if (x->patcher && tessel::object::isLiveObject(x->patcher)) object_method(x->patcher, gensym("deletepvar"), x);
}

void pvarPass(Pvar *x, t_symbol *s, int16_t argc, t_atom *argv) {
    if (x->name == ps_emptysymbol) return;
    if (t_object *target = pvarLookup(x)) typedmess(target, s, argc, argv);
}

void pvarInt(Pvar *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    pvarPass(x, ps_int, 1, &a);
}
void pvarFloat(Pvar *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    pvarPass(x, ps_float, 1, &a);
}
void pvarBang(Pvar *x, t_symbol *, t_atom_long, t_atom *) { pvarPass(x, ps_bang, 0, nullptr); }
void pvarAnything(Pvar *x, t_symbol *s, t_atom_long argc, t_atom *argv) { pvarPass(x, s, int16_t(argc), argv); }

void pvarLoadbang(Pvar *x) {
    if (!x->pending) return;
    if (debuggingOn()) post("pvar_loadbang %s", x->name->s_name);
    if (t_object *target = pvarLookup(x)) pvarConnect(x, target);
}

void pvarSetname(Pvar *x, t_symbol *s) {
    if (!s) s = ps_emptysymbol;
    if (s == x->name) return;
    if (x->name != ps_emptysymbol && pvarLookup(x)) pvarDisconnect(x);
    x->name = s;
    if (s != ps_emptysymbol)
        if (t_object *target = pvarLookup(x)) pvarConnect(x, target);
}

// From the patcher, on the main thread: a box took the name.
void pvarNameSet(Pvar *x, t_symbol *name) {
    if (name != x->name || name == ps_emptysymbol) return;
    if (t_object *target = pvarLookup(x)) pvarConnect(x, target);
}

// From the patcher, on the main thread: a box lost the name, or went.
void pvarNameGone(Pvar *x, t_symbol *name) {
    if (name != x->name) return;
    if (x->target->get()) pvarDisconnect(x);
    else if (x->target->lost()) pvarClearConnect(x);
}

void pvarAssist(Pvar *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    const char *state = pvarLookup(x) ? "Connected" : "Disconnected";
    if (direction == kAssistInlet) {
        assistf(s, "Messages for Object %s (%s)", x->name->s_name, state);
        return;
    }
    bool inUse = index >= 0 && index < x->count && x->connected[index];
    assistf(s, "Object %s (%s) output %ld (%s)", x->name->s_name, state, long(index + 1), inUse ? "In Use" : "Not In Use");
}

} // namespace

void pvar_initclass() {
    t_class *c = class_new("pvar", M(pvarNew), M(pvarFree), int32_t(sizeof(Pvar)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Pvar, obex));
    class_addmethod(c, M(pvarInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(pvarFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(pvarBang), "bang", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pvarAnything), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pvarAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pvarAnything), "preset", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(pvarLoadbang), "loadbang", 0);
    class_addmethod(c, M(pvarSetname), "setname", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(pvarNameSet), "pvarnameset", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(pvarNameGone), "pvarnamegone", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(pvarAssist), "assist", ATOMTYPE_CANT, 0);
    pvarClass = registerBoxClass(c);
}

} // namespace tessel::builtins
