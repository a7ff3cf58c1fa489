// "unpack": splits a list over its outlets, one element per outlet, the
// rightmost first. Each element remembers the last atom it received and
// converts what it sends to the kind it was made with.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// Keeps one stored atom per outlet and separates storing from sending: handlers write atoms as
// they arrive, and unpackEmit converts them to the element's kind on the way out. A list fills
// elements from the left, a single number goes to element 0, and any other message puts its
// selector in element 0 and its atoms after it. A bang sends everything stored again. When several
// elements send, they go from right to left.
struct UnpackElement {
    t_atom stored;
    int16_t kind; // the atom type it was made with; never changes
    t_outlet *outlet;
};

struct Unpack {
    t_object ob;
    void *obex;
    int32_t count;
    UnpackElement *elements;
};

t_class *unpackClass = nullptr;

void *unpackNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Unpack *>(object_alloc(unpackClass));
    if (!x) return nullptr;
    // Declared at function level because argv may point at it until the loop below has finished.
    t_atom twoInts[2];
    if (argc <= 0 || !argv) {
        atom_setlong(twoInts, 0);
        atom_setlong(twoInts + 1, 0);
        argc = 2;
        argv = twoInts;
    }
    x->elements = reinterpret_cast<UnpackElement *>(sysmem_newptrclear(sizeof(UnpackElement) * uint64_t(argc)));
    if (!x->elements) return x;
    x->count = int32_t(argc);
    // Runs backwards so that the rightmost outlet is made first.
    for (t_atom_long i = argc - 1; i >= 0; --i) {
        UnpackElement &e = x->elements[i];
        // The argument is also the initial value, so a bang before any input sends the creation
        // arguments.
        e.stored = argv[i];
        // The letters i and f stand for a zero of their type. They must be replaced before kind is
        // read, or the element would count as a symbol: "unpack i 0.5 foo" starts with int 0,
        // float 0.5 and the symbol foo.
        if (argv[i].a_type == ATOMTYPE_SYM && argv[i].a_w.w_sym == gensym("i")) atom_setlong(&e.stored, 0);
        else if (argv[i].a_type == ATOMTYPE_SYM && argv[i].a_w.w_sym == gensym("f")) atom_setfloat(&e.stored, 0.0);
        e.kind = e.stored.a_type;
        // Elements of other kinds get an untyped outlet, since the default case of unpackEmit can
        // send an int, a float or a symbol through it.
        t_symbol *type = e.kind == ATOMTYPE_LONG ? ps_int : e.kind == ATOMTYPE_FLOAT ? ps_float : nullptr;
        e.outlet = outlet_new_sym(x, type);
    }
    return x;
}

void unpackFree(Unpack *x) { sysmem_freeptr(x->elements); }

// The stored atom may differ in type from kind, so both are checked. An int element holding a
// symbol sends 0, and a float element holding the int 3 sends 3.0.
void unpackEmit(const UnpackElement &e) {
    const t_atom &a = e.stored;
    switch (e.kind) {
    case ATOMTYPE_LONG:
        outlet_int(e.outlet, a.a_type == ATOMTYPE_LONG    ? a.a_w.w_long
                             : a.a_type == ATOMTYPE_FLOAT ? truncateTo64(a.a_w.w_float)
                                                          : 0);
        return;
    case ATOMTYPE_FLOAT:
        outlet_float(e.outlet, a.a_type == ATOMTYPE_LONG    ? double(a.a_w.w_long)
                               : a.a_type == ATOMTYPE_FLOAT ? a.a_w.w_float
                                                            : 0.0);
        return;
    // An element made with a symbol converts nothing and sends whatever it holds in its own type.
    default:
        if (a.a_type == ATOMTYPE_LONG) outlet_int(e.outlet, a.a_w.w_long);
        else if (a.a_type == ATOMTYPE_FLOAT) outlet_float(e.outlet, a.a_w.w_float);
        else if (a.a_type == ATOMTYPE_SYM) outlet_anything(e.outlet, a.a_w.w_sym, 0, nullptr);
    }
}

void unpackStoreAndEmit(Unpack *x, int32_t i, const t_atom &a) {
    x->elements[i].stored = a;
    unpackEmit(x->elements[i]);
}

void unpackList(Unpack *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!argv) return;
    // Surplus atoms are dropped. With three elements, the list 1 2 sends 2 and then 1, while the
    // third element keeps its atom and stays quiet.
    int32_t n = int32_t(argc < x->count ? argc : x->count);
    // Every atom is stored before the first output, which may reach us again.
    for (int32_t j = 0; j < n; ++j) x->elements[j].stored = argv[j];
    for (int32_t j = n - 1; j >= 0; --j) unpackEmit(x->elements[j]);
}

void unpackInt(Unpack *x, t_atom_long v) {
    if (x->count < 1) return;
    t_atom a;
    atom_setlong(&a, v);
    unpackStoreAndEmit(x, 0, a);
}

void unpackFloat(Unpack *x, double f) {
    if (x->count < 1) return;
    t_atom a;
    atom_setfloat(&a, f);
    unpackStoreAndEmit(x, 0, a);
}

void unpackAnything(Unpack *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (x->count < 1) return;
    // One element is taken by the selector, leaving count - 1 for the atoms. With three elements,
    // "foo 1 2" sends 2, then 1, then foo; with a single element only the selector is used.
    t_atom_long n = argc < x->count - 1 ? argc : x->count - 1;
    if (n < 0 || !argv) n = 0;
    for (t_atom_long j = 0; j < n; ++j) x->elements[j + 1].stored = argv[j];
    for (t_atom_long j = n - 1; j >= 0; --j) unpackEmit(x->elements[j + 1]);
    t_atom selector;
    atom_setsym(&selector, s);
    unpackStoreAndEmit(x, 0, selector);
}

void unpackBang(Unpack *x) {
    for (int32_t i = x->count - 1; i >= 0; --i) unpackEmit(x->elements[i]);
}

void unpackAssist(Unpack *, void *, t_atom_long direction, t_atom_long index, char *s) {
    // Outlet indexes start at 0, but the text counts from 1: the leftmost outlet reads "Element 1
    // of List".
    if (direction == kAssistInlet) assistf(s, "List to be Unpacked");
    else assistf(s, "Element %ld of List", long(index + 1));
}

} // namespace

void unpack_initclass() {
    t_class *c = class_new("unpack", M(unpackNew), M(unpackFree), int32_t(sizeof(Unpack)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Unpack, obex));
    class_addmethod(c, M(unpackList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(unpackInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(unpackFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(unpackAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(unpackBang), "bang", 0);
    class_addmethod(c, M(unpackAssist), "assist", ATOMTYPE_CANT, 0);
    unpackClass = registerBoxClass(c);
}

// Gives code outside this unnamed namespace a way to make an unpack directly. The symbol is
// ignored, and unpack_initclass must have run first.
void *unpack_create(t_symbol *s, t_atom_long argc, t_atom *argv) { return unpackNew(s, argc, argv); }

} // namespace tessel::builtins
