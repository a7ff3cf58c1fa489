// "value" ("v"): one stored message per name, shared by every value object
// of that name and kept by the name's relay, so it lasts while any send,
// receive or value of the name exists. A value stores what it receives and
// outputs the stored message on bang; other values of the name stay quiet.
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/static_symbols.h"
#include "object/through.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

// The relay keeps a signed 16-bit count: a longer message is stored cut to
// this many atoms.
constexpr t_atom_long kValueMaxAtoms = INT16_MAX;

struct Value {
    t_object ob;
    void *obex;
    t_through *binding;
};

t_class *valueClass = nullptr;

void valueStore(Value *x, t_symbol *selector, t_atom_long argc, const t_atom *argv) {
    if (argc < 0 || !argv) argc = 0;
    t_atom_long n = argc + (selector ? 1 : 0);
    if (n > kValueMaxAtoms) n = kValueMaxAtoms;
    t_through *b = x->binding;
    if (n != b->atom_count) through_storeatoms(b, n);
    if (b->atom_count != n) return;
    t_atom_long at = 0;
    if (selector) atom_setsym(&b->atoms[at++], selector);
    for (t_atom_long i = 0; at < n; ++i) b->atoms[at++] = argv[i];
}

void *valueNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_SYM) {
        object_error(boxBeingMade(), "value: new: missing or bad arguments");
        return nullptr;
    }
    t_through *binding = through_new(argv[0].a_w.w_sym);
    if (!binding) return nullptr;
    auto *x = static_cast<Value *>(object_alloc(valueClass));
    if (!x) {
        through_release(binding);
        return nullptr;
    }
    x->binding = binding;
    outlet_new_sym(x, nullptr);
    if (argc > 1) valueStore(x, nullptr, argc - 1, argv + 1);
    return x;
}

void valueFree(Value *x) { through_release(x->binding); }

void valueBang(Value *x) {
    t_through *b = x->binding;
    if (b->atom_count <= 0 || !b->atoms) return;
    // A copy: what the output reaches may store a new value meanwhile.
    std::vector<t_atom> stored(b->atoms, b->atoms + b->atom_count);
    t_outlet *out = leftOutlet(x);
    const t_atom &first = stored[0];
    if (stored.size() == 1) {
        if (first.a_type == ATOMTYPE_LONG) outlet_int(out, first.a_w.w_long);
        else if (first.a_type == ATOMTYPE_FLOAT) outlet_float(out, first.a_w.w_float);
        else if (first.a_type == ATOMTYPE_SYM) outlet_anything(out, first.a_w.w_sym, 0, nullptr);
    } else if (first.a_type == ATOMTYPE_SYM) {
        outlet_anything(out, first.a_w.w_sym, int16_t(stored.size() - 1), stored.data() + 1);
    } else {
        outlet_list(out, ps_list, int16_t(stored.size()), stored.data());
    }
}

void valueInt(Value *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    valueStore(x, nullptr, 1, &a);
}
void valueFloat(Value *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    valueStore(x, nullptr, 1, &a);
}
void valueSymbol(Value *x, t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s ? s : ps_emptysymbol);
    valueStore(x, ps_symbol, 1, &a);
}
void valueList(Value *x, t_symbol *, t_atom_long argc, t_atom *argv) { valueStore(x, nullptr, argc, argv); }
void valueAnything(Value *x, t_symbol *s, t_atom_long argc, t_atom *argv) { valueStore(x, s, argc, argv); }
void valueNothing(Value *) {}

void valueAssist(Value *x, void *, t_atom_long direction, t_atom_long, char *s) {
    if (direction == kAssistInlet) assistf(s, "int or float Sets Value, bang Causes Output");
    else assistf(s, "Value Shared by All value %s Objects", x->binding->name->s_name);
}

} // namespace

void value_initclass() {
    t_class *c = class_new("value", M(valueNew), M(valueFree), int32_t(sizeof(Value)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Value, obex));
    class_addmethod(c, M(valueBang), "bang", 0);
    class_addmethod(c, M(valueInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(valueFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(valueSymbol), "symbol", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(valueList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(valueAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(valueNothing), "dblclick", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(valueAssist), "assist", ATOMTYPE_CANT, 0);
    valueClass = registerBoxClass(c, "v");
}

} // namespace tessel::builtins
