// The objects that hold one number: "int" ("i") and "float" ("f") store a
// value and output it, "accum" adds and multiplies into its value, "abs"
// outputs the absolute value. Their conversions are part of what they do:
// "float" keeps an integer's low 32 bits, "accum" rounds halves away from
// zero, "abs" in float mode rounds integers to single precision. "float" is
// an older-interface class, declared when the first one is made.
#include <cmath>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

// --- int ---

struct IntObject {
    t_object ob;
    void *obex;
    t_atom_long value;
};

t_class *intClass = nullptr;

void *intNew(t_atom_long value) {
    auto *x = static_cast<IntObject *>(object_alloc(intClass));
    if (!x) return nullptr;
    x->value = value;
    // The right inlet turns an int into the message "in1", which int_initclass binds to intSet.
    // That is why a number there is stored without output, while one at the left inlet reaches
    // intInt.
    inlet_new_sym(x, x, gensym("int"), gensym("in1"));
    outlet_new_sym(x, gensym("int"));
    return x;
}

void intBang(IntObject *x) { outlet_int(leftOutlet(x), x->value); }
void intInt(IntObject *x, t_atom_long n) {
    // The value is stored before it is sent, so if the output leads back to a bang of this object,
    // that bang sends the new number.
    x->value = n;
    intBang(x);
}
// The field is an integer, so the fraction is dropped before storing: 3.7 is kept and sent as 3.
void intFloat(IntObject *x, double f) { intInt(x, truncateTo64(f)); }
void intSet(IntObject *x, t_atom_long n) { x->value = n; }

void intSend(IntObject *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_object *target = sendTargetOf(&x->ob, argc, argv);
    if (!target) return;
    // An integer after the target's name replaces the stored value first; with another type, or
    // with no second argument, the value already held is sent.
    if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG) x->value = argv[1].a_w.w_long;
    // The integer travels as a pointer-sized argument, hence the cast.
    object_method(target, gensym("int"), reinterpret_cast<void *>(intptr_t(x->value)));
}

void intAssist(IntObject *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistOutlet) assistf(s, " Value");
    else if (index == 0) assistf(s, " bang Outputs Value, int Sets and Outputs Value");
    else assistf(s, " Set Value Without Output");
}

// --- float (older interface, made on first use) ---

struct FloatObject {
    t_object ob;
    void *obex;
    double value;
};

// Null until the first "float" is made; floatDeclare takes a filled handle as the sign that the
// class exists.
t_messlist *floatHandle = nullptr;
t_messlist floatConstructorEntry{};

void floatBang(FloatObject *x) { outlet_float(leftOutlet(x), x->value); }
void floatFloat(FloatObject *x, double f) {
    x->value = f;
    floatBang(x);
}
// An integer keeps its low 32 bits, read as a signed number.
void floatInt(FloatObject *x, t_atom_long n) { floatFloat(x, double(int32_t(uint32_t(uint64_t(n))))); }
void floatSet(FloatObject *x, double f) { x->value = f; }

void floatSend(FloatObject *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_object *target = sendTargetOf(&x->ob, argc, argv);
    if (!target) return;
    // A float is taken as it is, but an integer passes through single precision: 16777217 is
    // stored as 16777216. Other types leave the value alone.
    if (argc > 1 && argv[1].a_type == ATOMTYPE_FLOAT) x->value = argv[1].a_w.w_float;
    else if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG) x->value = double(float(argv[1].a_w.w_long));
    t_atom a;
    atom_setfloat(&a, x->value);
    typedmess(target, gensym("float"), 1, &a);
}

void floatAssist(FloatObject *, void *, t_atom_long direction, t_atom_long index, char *s) {
    // Inlets and outlet are laid out as in "int", so its texts serve here too. Null can be passed
    // because intAssist does not use its first two parameters.
    intAssist(nullptr, nullptr, direction, index, s);
}

// Declared ahead because the two functions need each other: floatDeclare registers floatNew as the
// constructor, and floatNew calls floatDeclare.
void *floatNew(double value);

void floatDeclare() {
    if (floatHandle) return;
    // The order matters: addmess names no class, so the calls must stand between the setup of this
    // class and class_build_end.
    class_build_begin(&floatConstructorEntry, gensym("float"), 0, nullptr);
    setup(&floatHandle, M(floatNew), nullptr, int32_t(sizeof(FloatObject)), nullptr, ATOMTYPE_DEFFLOAT, 0);
    addmess(M(floatBang), "bang", 0);
    addmess(M(floatInt), "int", ATOMTYPE_LONG, 0);
    addmess(M(floatFloat), "float", ATOMTYPE_FLOAT, 0);
    addmess(M(floatSet), "in1", ATOMTYPE_FLOAT, 0);
    addmess(M(floatSet), "set", ATOMTYPE_FLOAT, 0);
    addmess(M(floatSend), "send", ATOMTYPE_GIMME, 0);
    addmess(M(floatAssist), "assist", ATOMTYPE_CANT, 0);
    addmess(M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_build_end(nullptr);
    // The class pointer is held in the m_sym field of the handle's first entry. Without a handle
    // there is no entry to read, so the step is skipped.
    if (floatHandle) useObexAt(reinterpret_cast<t_class *>(floatHandle[0].m_sym), offsetof(FloatObject, obex));
}

void *floatNew(double value) {
    // Must come before newobject, which needs the handle this fills; on later calls it returns at
    // once.
    floatDeclare();
    auto *x = static_cast<FloatObject *>(newobject(floatHandle));
    if (!x) return nullptr;
    x->value = value;
    inlet_new_sym(x, x, gensym("float"), gensym("in1"));
    outlet_new_sym(x, gensym("float"));
    return x;
}

// --- accum ---

struct Accum {
    t_object ob;
    void *obex;
    // A double in both modes, so int mode keeps fractions between steps: 2.4 multiplied by 2 is
    // held as 4.8, and a bang then outputs 5.
    double value;
    // Set once from the type of the first argument. It selects the outlet's type and which message
    // the adding inlet sends.
    bool floatMode;
};

t_class *accumClass = nullptr;

// The argument is checked before the object is allocated, so refusing a symbol leaves nothing to
// free. No argument means 0 in int mode.
void *accumNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    double value = 0.0;
    bool floatMode = false;
    if (argc > 0 && argv) {
        if (argv[0].a_type == ATOMTYPE_LONG) {
            value = double(argv[0].a_w.w_long);
        } else if (argv[0].a_type == ATOMTYPE_FLOAT) {
            value = argv[0].a_w.w_float;
            floatMode = true;
        } else {
            error("accum: bad input arg");
            return nullptr;
        }
    }
    auto *x = static_cast<Accum *>(object_alloc(accumClass));
    if (!x) return nullptr;
    x->value = value;
    x->floatMode = floatMode;
    // Inlets are made from right to left: the multiplying one first, then the adding one to its
    // left. The adding inlet sends "ft1" to accumAddFloat in float mode and "in1" to accumAddInt
    // otherwise.
    inlet_new_sym(x, x, gensym("float"), gensym("in2"));
    if (floatMode) inlet_new_sym(x, x, gensym("float"), gensym("ft1"));
    else inlet_new_sym(x, x, gensym("int"), gensym("in1"));
    outlet_new_sym(x, gensym(floatMode ? "float" : "int"));
    return x;
}

// Halves round away from zero.
t_atom_long accumRounded(double v) { return truncateTo64(v >= 0 ? v + 0.5 : v - 0.5); }

// Rounding touches only what is sent, not the stored value. In int mode 2.5 becomes 3.0 and goes
// out as 3, -2.5 becomes -3.0 and goes out as -3, and 2.4 becomes 2.9 and goes out as 2.
void accumBang(Accum *x) {
    if (x->floatMode) outlet_float(leftOutlet(x), x->value);
    else outlet_int(leftOutlet(x), accumRounded(x->value));
}
void accumInt(Accum *x, t_atom_long n) {
    x->value = double(n);
    accumBang(x);
}
void accumFloat(Accum *x, double f) {
    x->value = f;
    accumBang(x);
}
// Without an atom there is nothing to set; the value stays.
void accumSet(Accum *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    // Int mode reads the atom as an integer, so a set can only leave a whole number, whereas
    // accumFloat stores its fraction in either mode.
    x->value = x->floatMode ? atom_getfloat(argv) : double(atom_getlong(argv));
}
// Adding and multiplying send nothing; the result shows at the next bang.
void accumAddInt(Accum *x, t_atom_long n) { x->value += double(n); }
void accumAddFloat(Accum *x, double f) { x->value += f; }
void accumMultiply(Accum *x, double f) { x->value *= f; }

void accumAssist(Accum *, void *, t_atom_long direction, t_atom_long index, char *s) {
    static const char *const inlets[] = {" int Sets and Outputs Value, bang Outputs Value",
                                         " Add Input to Current Value", " Multiplies Current Value by Input"};
    if (direction == kAssistOutlet) assistf(s, " Accumulator Output");
    else if (index >= 0 && index < 3) assistf(s, "%s", inlets[index]);
}

// --- abs ---

struct Abs {
    t_object ob;
    void *obex;
    bool floatMode;
};

t_class *absClass = nullptr;

void *absNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Abs *>(object_alloc(absClass));
    if (!x) return nullptr;
    // Only a float as the first argument selects float mode; an integer, a symbol or no argument
    // gives int mode.
    x->floatMode = argc > 0 && argv && argv[0].a_type == ATOMTYPE_FLOAT;
    outlet_new_sym(x, gensym(x->floatMode ? "float" : "int"));
    return x;
}

// The magnitude without the overflow of negating the lowest value, which
// stays itself as two's complement wraps.
t_atom_long absMagnitude(t_atom_long n) { return n < 0 ? t_atom_long(0 - uint64_t(n)) : n; }

void absInt(Abs *x, t_atom_long n) {
    // The magnitude is taken on the integer and only then narrowed, so -16777217 goes out as
    // 16777216.0.
    if (x->floatMode) outlet_float(leftOutlet(x), double(float(absMagnitude(n))));
    else outlet_int(leftOutlet(x), absMagnitude(n));
}
// In int mode the fraction goes first and the sign second: -3.7 becomes -3, then 3.
void absFloat(Abs *x, double f) {
    if (x->floatMode) outlet_float(leftOutlet(x), std::fabs(f) + 0.0);
    else outlet_int(leftOutlet(x), absMagnitude(truncateTo64(f)));
}
void absAssist(Abs *, void *, t_atom_long direction, t_atom_long, char *s) {
    assistf(s, direction == kAssistOutlet ? " Absolute Value of Input" : " Input for Absolute Value");
}

} // namespace

void int_initclass() {
    t_class *c = class_new("int", M(intNew), nullptr, int32_t(sizeof(IntObject)), nullptr, ATOMTYPE_DEFLONG, 0);
    useObexAt(c, offsetof(IntObject, obex));
    class_addmethod(c, M(intBang), "bang", 0);
    class_addmethod(c, M(intInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(intFloat), "float", ATOMTYPE_FLOAT, 0);
    // The same method serves the right inlet, through "in1", and a "set" message typed by the
    // user.
    class_addmethod(c, M(intSet), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(intSet), "set", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(intSend), "send", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(intAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    intClass = registerBoxClass(c, "i");
}

void *float_create(double value) { return floatNew(value); }

void accum_initclass() {
    t_class *c = class_new("accum", M(accumNew), nullptr, int32_t(sizeof(Accum)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Accum, obex));
    class_addmethod(c, M(accumBang), "bang", 0);
    class_addmethod(c, M(accumSet), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(accumFloat), "float", ATOMTYPE_FLOAT, 0);
    // The names "in1", "ft1" and "in2" must stay the same as those accumNew gives its inlets, or
    // numbers arriving there would find no method.
    class_addmethod(c, M(accumAddInt), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(accumAddFloat), "ft1", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(accumMultiply), "in2", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(accumInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(accumAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    accumClass = registerBoxClass(c);
}

void abs_initclass() {
    t_class *c = class_new("abs", M(absNew), nullptr, int32_t(sizeof(Abs)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Abs, obex));
    class_addmethod(c, M(absInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(absFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(absAssist), "assist", ATOMTYPE_CANT, 0);
    absClass = registerBoxClass(c);
}

} // namespace tessel::builtins
