// "pack" ("list"): combines the values of its inlets into one list. Each
// element has its own inlet and a type fixed by its argument; what arrives
// is converted to that type, and a value (or bang) at the left inlet sends
// the whole list.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "editing/preset_collector.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

// Keeps a row of typed atoms, one for each inlet, and sends them as one message when something
// arrives at inlet 0. The constructor settles the number and types of the elements; from then on
// the handlers change only values. Each handler asks packInlet where its message came in, stores
// through packStore or an equal rule for symbols, and calls packOutput last, and only for inlet 0.
// The other inlets are proxies, so the same methods serve them all.
struct Pack {
    t_object ob;
    void *obex;
    int16_t count;
    t_atom *elements;
    t_proxy **proxies; // count - 1 of them; null for a single element
    // Its address is given to each proxy; the methods here learn the inlet through packInlet
    // instead of reading this field.
    int32_t inletNumber;
};

t_class *packClass = nullptr;

void *packNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_atom twoInts[2];
    // Without arguments the object acts as if it had been given 0 0: two integer elements.
    if (argc <= 0 || !argv) {
        atom_setlong(twoInts, 0);
        atom_setlong(twoInts + 1, 0);
        argc = 2;
        argv = twoInts;
    }
    // The count is held in 16 bits, so 32767 elements is the limit.
    if (argc > INT16_MAX) argc = INT16_MAX;
    auto *x = static_cast<Pack *>(object_alloc(packClass));
    if (!x) return nullptr;
    outlet_new_sym(x, nullptr);
    x->elements = reinterpret_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * uint64_t(argc)));
    if (!x->elements) return x;
    x->count = int16_t(argc);
    for (t_atom_long i = 0; i < argc; ++i) {
        t_atom &e = x->elements[i];
        const t_atom &a = argv[i];
        // The argument gives both type and first value. The words i and f stand for 0 and 0.0, and
        // another symbol is itself the value: i 2.5 foo starts as 0, 2.5, foo. An atom of a
        // different type becomes the integer 0.
        if (a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT) e = a;
        else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym == gensym("i")) atom_setlong(&e, 0);
        else if (a.a_type == ATOMTYPE_SYM && a.a_w.w_sym == gensym("f")) atom_setfloat(&e, 0.0);
        else if (a.a_type == ATOMTYPE_SYM) e = a;
        else atom_setlong(&e, 0);
    }
    if (x->count > 1) {
        x->proxies = reinterpret_cast<t_proxy **>(sysmem_newptrclear(sizeof(t_proxy *) * uint64_t(x->count - 1)));
        // Inlet 0 belongs to the object itself, so the proxy for inlet i sits at i - 1. They are
        // made from the highest inlet down.
        if (x->proxies)
            for (int32_t i = x->count - 1; i >= 1; --i) x->proxies[i - 1] = proxy_new(x, i, &x->inletNumber);
    }
    return x;
}

void packFree(Pack *x) {
    // The proxies go before the array that holds their pointers. Each is tested because an entry
    // may be null.
    if (x->proxies)
        for (int32_t i = 0; i < x->count - 1; ++i)
            if (x->proxies[i]) proxy_delete(x->proxies[i]);
    sysmem_freeptr(x->proxies);
    sysmem_freeptr(x->elements);
}

int32_t packInlet(Pack *x) { return proxy_getinlet(&x->ob); }

// Stores one atom, converted to the element's type.
void packStore(t_atom &e, const t_atom &a) {
    // The element's own type decides and does not change. A 3.7 sent to an integer element is
    // stored as 3, a symbol sent to a float element as 0.0, and a number sent to a symbol element
    // as the empty symbol.
    switch (e.a_type) {
    case ATOMTYPE_LONG:
        e.a_w.w_long = a.a_type == ATOMTYPE_LONG    ? a.a_w.w_long
                       : a.a_type == ATOMTYPE_FLOAT ? truncateTo64(a.a_w.w_float)
                                                    : 0;
        break;
    case ATOMTYPE_FLOAT:
        e.a_w.w_float = a.a_type == ATOMTYPE_FLOAT ? a.a_w.w_float
                        : a.a_type == ATOMTYPE_LONG ? double(a.a_w.w_long)
                                                    : 0.0;
        break;
    case ATOMTYPE_SYM: e.a_w.w_sym = a.a_type == ATOMTYPE_SYM ? a.a_w.w_sym : ps_emptysymbol; break;
    default: break;
    }
}

// A symbol in front becomes the selector: foo 1 2 goes out as the message foo with the atoms 1 and
// 2, hence count - 1 and elements + 1. With a number in front all elements go out as a list.
void packOutput(Pack *x) {
    if (x->count < 1) return;
    if (x->elements[0].a_type == ATOMTYPE_SYM)
        outlet_anything(leftOutlet(x), x->elements[0].a_w.w_sym, int16_t(x->count - 1), x->elements + 1);
    else outlet_list(leftOutlet(x), ps_list, x->count, x->elements);
}

void packStoreAt(Pack *x, int32_t i, const t_atom &a) {
    if (i < 0 || i >= x->count) return;
    packStore(x->elements[i], a);
    // Output comes after the store, so the list already holds the value that triggered it.
    if (i == 0) packOutput(x);
}

void packBang(Pack *x) {
    // A bang at another inlet is ignored; it carries no value to store.
    if (packInlet(x) == 0) packOutput(x);
}
void packInt(Pack *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    packStoreAt(x, packInlet(x), a);
}
void packFloat(Pack *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    packStoreAt(x, packInlet(x), a);
}

// A symbol into a number element stores 0 there; a float element stays one.
void packSymbol(Pack *x, t_symbol *s) {
    int32_t i = packInlet(x);
    if (i < 0 || i >= x->count) return;
    t_atom &e = x->elements[i];
    if (e.a_type == ATOMTYPE_SYM) e.a_w.w_sym = s;
    else if (e.a_type == ATOMTYPE_LONG) e.a_w.w_long = 0;
    else atom_setfloat(&e, 0.0);
    if (i == 0) packOutput(x);
}

void packStoreFrom(Pack *x, int32_t i, t_atom_long argc, t_atom *argv) {
    if (!argv || i < 0) return;
    // Cuts the input to the elements left from i on: three atoms at inlet 2 of a four-element
    // object give n = 2, and the third is dropped. At i equal to the count n is at most 0 and
    // nothing is stored, which lets packAnything pass i + 1 unchecked.
    t_atom_long n = argc < x->count - i ? argc : x->count - i;
    for (t_atom_long j = 0; j < n; ++j) packStore(x->elements[i + j], argv[j]);
}

void packList(Pack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    int32_t i = packInlet(x);
    // A list spreads to the right from its inlet. One shorter than the row changes only the
    // elements it reaches, and the others keep their values.
    packStoreFrom(x, i, argc, argv);
    if (i == 0) packOutput(x);
}

// Stores as packList does but sends nothing, even at inlet 0.
void packSet(Pack *x, t_symbol *, t_atom_long argc, t_atom *argv) { packStoreFrom(x, packInlet(x), argc, argv); }

void packAnything(Pack *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Here the selector is only a heading, not a word to store, so the message is treated as a
    // plain list.
    if (s == ps_list) {
        packList(x, s, argc, argv);
        return;
    }
    int32_t i = packInlet(x);
    if (i < 0 || i >= x->count) return;
    // The selector counts as the first item and its arguments follow it: foo 1 2 at the left inlet
    // of three integer elements stores 0, 1 and 2. Both stores precede the output.
    packStoreFrom(x, i + 1, argc, argv);
    t_atom &e = x->elements[i];
    if (e.a_type == ATOMTYPE_SYM) e.a_w.w_sym = s;
    else if (e.a_type == ATOMTYPE_LONG) e.a_w.w_long = 0;
    else atom_setfloat(&e, 0.0);
    if (i == 0) packOutput(x);
}

void packNth(Pack *x, t_atom_long k) {
    // Elements are counted from 1 here, and a number outside the row outputs nothing.
    if (k < 1 || k > x->count) return;
    const t_atom &e = x->elements[k - 1];
    if (e.a_type == ATOMTYPE_LONG) outlet_int(leftOutlet(x), e.a_w.w_long);
    else if (e.a_type == ATOMTYPE_FLOAT) outlet_float(leftOutlet(x), e.a_w.w_float);
    else if (e.a_type == ATOMTYPE_SYM) outlet_anything(leftOutlet(x), e.a_w.w_sym, 0, nullptr);
}

void packSend(Pack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_object *target = sendTargetOf(&x->ob, argc, argv);
    // Works only from the left inlet. The message has the same form as in packOutput but goes
    // straight to the target, not through the outlet.
    if (packInlet(x) != 0 || !target || x->count < 1) return;
    if (x->elements[0].a_type == ATOMTYPE_SYM)
        typedmess(target, x->elements[0].a_w.w_sym, int16_t(x->count - 1), x->elements + 1);
    else typedmess(target, ps_list, x->count, x->elements);
}

// The record: this object, its class name, "list", then the elements; built
// to fit however many elements there are.
void packPreset(Pack *x) {
    t_binbuf *collector = tessel::editing::currentPresetCollector();
    if (!collector) return;
    // Three atoms more than the elements, for the heading that precedes them. The buffer is this
    // method's own and is freed once the record is inserted.
    auto *record = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * (uint64_t(x->count) + 3)));
    if (!record) return;
    t_symbol *cn = object_classname(x);
    atom_setobj(record, x);
    atom_setsym(record + 1, cn ? cn : ps_emptysymbol);
    atom_setsym(record + 2, ps_list);
    for (int32_t i = 0; i < x->count; ++i) record[3 + i] = x->elements[i];
    binbuf_insert(collector, nullptr, x->count + 3, record);
    sysmem_freeptr(record);
}

void packAssist(Pack *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistOutlet) {
        assistf(s, "Combined list from Inputs");
        return;
    }
    if (index < 0 || index >= x->count) return;
    int16_t t = x->elements[index].a_type;
    const char *kind = t == ATOMTYPE_LONG ? "int" : t == ATOMTYPE_FLOAT ? "float" : t == ATOMTYPE_SYM ? "symbol" : "???";
    if (index == 0) assistf(s, "%s to be Element 1 In List, Causes Output", kind);
    else assistf(s, "%s to be Element %ld In List", kind, long(index + 1));
}

} // namespace

void pack_initclass() {
    t_class *c = class_new("pack", M(packNew), M(packFree), int32_t(sizeof(Pack)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Pack, obex));
    class_addmethod(c, M(packBang), "bang", 0);
    class_addmethod(c, M(packInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(packFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(packSymbol), "symbol", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(packList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(packSet), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(packAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(packNth), "nth", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(packSend), "send", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(packPreset), "preset", 0);
    class_addmethod(c, M(packAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    // The second name makes the class available as "list" too.
    packClass = registerBoxClass(c, "list");
}

} // namespace tessel::builtins
