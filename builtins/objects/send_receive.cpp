// "send" ("s") and "receive" ("r"): messages by name instead of patch
// cords. Both hold a reference to the shared relay bound to the name; a
// send relays into it, and each receive's outlet is a connection of it (of
// the peer that serves the receive's scheduler), so a message reaches the
// receives of other schedulers on their own threads at the sender's time.
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "editing/preset_collector.h"
#include "kernel/static_symbols.h"
#include "object/class_record.h"
#include "object/through.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// --- receive ---

struct Receive {
    t_object ob;
    void *obex;
    t_through *binding;  // null while unbound
    t_object *scheduler; // recorded when bound at creation; null otherwise
};

t_class *receiveClass = nullptr;

// A null symbol and the empty symbol both count as no name.
bool isEmptyName(t_symbol *s) { return !s || !s->s_name[0]; }

void *receiveNew(t_symbol *name) {
    bool named = !isEmptyName(name);
    // The relay is taken before the object is allocated, so a failure here has no half-made object
    // to undo. An unnamed receive goes on with a null binding.
    t_through *binding = named ? through_new(name) : nullptr;
    if (named && !binding) return nullptr;
    auto *x = static_cast<Receive *>(object_alloc(receiveClass));
    if (!x) {
        through_release(binding);
        return nullptr;
    }
    // The box made from this object reads the flag right after: a named
    // receive shows no inlet.
    receiveClass->no_inlet = named ? 1 : 0;
    // The outlet has to exist before through_add, which connects it to the relay.
    outlet_new_sym(x, nullptr);
    x->binding = binding;
    if (named) {
        x->scheduler = scheduler_fromobject(&x->ob);
        through_add(binding, x->scheduler, leftOutlet(x));
    }
    return x;
}

// Shared by freeing and renaming. Clearing binding makes a second call do nothing, so the
// reference is released once.
void receiveLeave(Receive *x) {
    if (!x->binding) return;
    // The outlet is disconnected while the reference is still held, with the same scheduler and
    // outlet that through_add was given.
    through_removepeer(x->binding, x->scheduler, leftOutlet(x));
    through_release(x->binding);
    x->binding = nullptr;
}

void receiveFree(Receive *x) { receiveLeave(x); }

t_symbol *receiveName(Receive *x) { return x->binding ? x->binding->name : nullptr; }

void receiveSetNow(Receive *x, t_symbol *name) {
    if (isEmptyName(name)) {
        receiveLeave(x);
        return;
    }
    // The name already leads to the relay in use, so setting "foo" on a receive bound to "foo"
    // keeps the connection untouched.
    if (x->binding && name->s_thing == x->binding) return;
    // The new relay is obtained before the old one is left; if that fails, the receive stays on
    // its current name.
    t_through *next = through_new(name);
    if (!next) return;
    receiveLeave(x);
    x->binding = next;
    through_add(next, x->scheduler, leftOutlet(x));
}

// Adapts receiveSetNow to the argument list that defer calls with.
void receiveDeferredSet(Receive *x, t_symbol *name, t_atom_long, t_atom *) { receiveSetNow(x, name); }

// A null name becomes the empty symbol, which receiveSetNow takes as a request to unbind. The
// change itself goes through defer, so it runs on the main thread, not in the middle of a
// scheduler's message.
void receiveSet(Receive *x, t_symbol *name) {
    if (!name) name = ps_emptysymbol;
    defer(x, M(receiveDeferredSet), name, 0, nullptr);
}

void receiveNothing(Receive *) {}

void receiveAssist(Receive *x, void *, t_atom_long direction, t_atom_long, char *s) {
    t_symbol *name = receiveName(x);
    if (direction == kAssistInlet) assistf(s, "set Changes Receive Source (currently %s)", name ? name->s_name : "not assigned");
    else if (name) assistf(s, "Message Received from send %s", name->s_name);
    else assistf(s, "%s", "");
}

// --- send ---

struct Send {
    t_object ob;
    void *obex;
    t_through *binding;
    t_object *scheduler;
    t_object *plugdevice; // the enclosing patcher's device hook, or null
};

t_class *sendClass = nullptr;

void *sendNew(t_symbol *name) {
    // A send is not made without a relay, so binding is non-null for its whole life; sendRelay and
    // sendAssist use it unchecked.
    t_through *binding = through_new(name);
    if (!binding) return nullptr;
    auto *x = static_cast<Send *>(object_alloc(sendClass));
    if (!x) {
        through_release(binding);
        return nullptr;
    }
    x->binding = binding;
    if (t_object *patcher = obexPatcher(&x->ob)) {
        void *hook = nullptr;
        // The lookup must both succeed and give a non-null hook before it is kept.
        if (object_obex_lookup(patcher, gensym("##plugdevice##"), &hook) == KERNEL_ERR_NONE && hook)
            x->plugdevice = static_cast<t_object *>(hook);
    }
    x->scheduler = scheduler_fromobject(&x->ob);
    return x;
}

// A send has no connection in the relay, only a reference, so releasing that is enough.
void sendFree(Send *x) { through_release(x->binding); }

// Common path of the ordinary messages: each handler packs its value into a selector and atoms, so
// 5 travels as "int" with one atom.
void sendRelay(Send *x, t_symbol *s, t_atom_long argc, t_atom *argv, int32_t flags) {
    through_send(x->binding, x->scheduler, x->plugdevice, flags, s, argc, argv, nullptr, nullptr);
}

void sendBang(Send *x) { sendRelay(x, ps_bang, 0, nullptr, 0); }
void sendInt(Send *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    sendRelay(x, ps_int, 1, &a, 0);
}
void sendFloat(Send *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    sendRelay(x, ps_float, 1, &a, 0);
}
// Serves both "list" and "anything", as the selector is passed on unchanged.
void sendAnything(Send *x, t_symbol *s, t_atom_long argc, t_atom *argv) { sendRelay(x, s, argc, argv, 0); }

// The receivers' records, collected into a list of our own, go into the
// store's list as records of this send. A record keeps every atom it has.
void sendPreset(Send *x) {
    t_binbuf *collected = binbuf_new();
    if (!collected) return;
    // While our list is the current collector, the receivers' records land there instead of in the
    // store's list. The previous collector is put back right after the send, before its list is
    // written to.
    t_binbuf *previous = tessel::editing::setCurrentPresetCollector(collected);
    through_send(x->binding, x->scheduler, nullptr, THROUGH_FLAG_LOCAL_ONLY, gensym("preset"), 0, nullptr, nullptr,
                 nullptr);
    tessel::editing::setCurrentPresetCollector(previous);
    // With no earlier collector there is nowhere to store the records, and they are discarded with
    // our list.
    if (previous) {
        std::vector<t_atom> record;
        t_atom_long typeIndex = 0, valueOffset = 0;
        t_atom a;
        auto flush = [&] {
            // The first two atoms are overwritten with this object and "send", so a record A B 5
            // is stored as this send, "send", 5. A shorter record has no such pair and goes in as
            // it came.
            if (record.size() >= 2) {
                atom_setobj(&record[0], x);
                atom_setsym(&record[1], gensym("send"));
            }
            if (!record.empty()) binbuf_insert(previous, nullptr, t_atom_long(record.size()), record.data());
            record.clear();
        };
        // Both positions are advanced by the call and must keep their values between rounds. The
        // separator ends a record and is not copied into it.
        while (binbuf_getatom(collected, &typeIndex, &valueOffset, &a) == 0) {
            if (a.a_type == ATOMTYPE_SEMI) flush();
            else record.push_back(a);
        }
        // Stores a last record that no separator closed; after a closing separator the record is
        // empty and this adds nothing.
        flush();
    }
    freeobject(reinterpret_cast<t_object *>(collected));
}

void *sendCheckin(Send *) { return nullptr; }
void sendNothing(Send *) {}

void sendAssist(Send *x, void *, t_atom_long, t_atom_long, char *s) {
    assistf(s, "Message to Send to receive %s", x->binding->name->s_name);
}

} // namespace

void send_initclass() {
    // The name argument is required here, while receive registers an optional one and can start
    // unbound.
    t_class *c = class_new("send", M(sendNew), M(sendFree), int32_t(sizeof(Send)), nullptr, ATOMTYPE_SYM, 0);
    useObexAt(c, offsetof(Send, obex));
    class_addmethod(c, M(sendBang), "bang", 0);
    class_addmethod(c, M(sendInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(sendFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(sendAnything), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(sendAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(sendPreset), "preset", 0);
    class_addmethod(c, M(sendNothing), "dblclick", ATOMTYPE_CANT, 0);
    addMethodAttributeSymbol(c, "dblclick", "label", "Show Others");
    class_addmethod(c, M(sendCheckin), "checkin", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(sendAssist), "assist", ATOMTYPE_CANT, 0);
    // The second name makes "s" create the same class.
    sendClass = registerBoxClass(c, "s");
}

void receive_initclass() {
    t_class *c = class_new("receive", M(receiveNew), M(receiveFree), int32_t(sizeof(Receive)), nullptr,
                           ATOMTYPE_DEFSYM, 0);
    useObexAt(c, offsetof(Receive, obex));
    class_addmethod(c, M(receiveSet), "set", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(receiveNothing), "dblclick", ATOMTYPE_CANT, 0);
    addMethodAttributeSymbol(c, "dblclick", "label", "Show Others");
    class_addmethod(c, M(receiveAssist), "assist", ATOMTYPE_CANT, 0);
    receiveClass = registerBoxClass(c, "r");
}

} // namespace tessel::builtins
