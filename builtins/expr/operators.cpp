// The operator classes: "+", "-", "*", "/", "%", the comparisons, and the
// integer-only logic, bit and shift operators. A number at the left inlet
// becomes the left operand and computes; one at the right inlet sets the
// right operand. Eleven operators have a float twin under the same name,
// which the shared constructor picks for a float argument; the namespace
// knows the integer class only. Integers are 64 bits and wrap.
//
// Registered at start-up step 13; each float twin is refused by the namespace
// and reached through the shared constructor, and every operator's word name
// ("plus") is its class-file name.
#include <cmath>
#include <cstring>

#include "builtins/objects/builtin_class.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/files/nametable.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

enum class BinOp { Add, Sub, Mul, Div, Mod, Gt, Ge, Lt, Le, Eq, Ne, LAnd, BAnd, Shr, Shl, LOr, BOr };

struct Binop {
    t_object ob;
    void *obex;
    union {
        t_atom_long i;
        double f;
    } left, right; // in the float "/" the right operand is its reciprocal
};

struct OperatorSpec {
    const char *name;
    const char *wordName; // its file name, for help and reference
    BinOp op;
    bool hasFloat;
    bool quotientFlag; // "+", "-", "*", "/": a float class sends floats
    t_class *intClass;
    t_class *floatClass;
};

OperatorSpec kOperators[] = {
    {"+", "plus", BinOp::Add, true, true, nullptr, nullptr},
    {"-", "minus", BinOp::Sub, true, true, nullptr, nullptr},
    {"*", "times", BinOp::Mul, true, true, nullptr, nullptr},
    {"/", "div", BinOp::Div, true, true, nullptr, nullptr},
    {"%", "modulo", BinOp::Mod, true, false, nullptr, nullptr},
    {">", "greaterthan", BinOp::Gt, true, false, nullptr, nullptr},
    {">=", "greaterthaneq", BinOp::Ge, true, false, nullptr, nullptr},
    {"<", "lessthan", BinOp::Lt, true, false, nullptr, nullptr},
    {"<=", "lessthaneq", BinOp::Le, true, false, nullptr, nullptr},
    {"==", "equals", BinOp::Eq, true, false, nullptr, nullptr},
    {"!=", "notequals", BinOp::Ne, true, false, nullptr, nullptr},
    {"&&", "logand", BinOp::LAnd, false, false, nullptr, nullptr},
    {"&", "bitand", BinOp::BAnd, false, false, nullptr, nullptr},
    {">>", "shiftright", BinOp::Shr, false, false, nullptr, nullptr},
    {"<<", "shiftleft", BinOp::Shl, false, false, nullptr, nullptr},
    {"||", "logor", BinOp::LOr, false, false, nullptr, nullptr},
    {"|", "bitor", BinOp::BOr, false, false, nullptr, nullptr},
};

// The most negative value divided by -1 has no quotient in 64 bits: it
// gives itself, with the remainder 0.
t_atom_long binopQuotient(t_atom_long a, t_atom_long b) { return b == -1 ? t_atom_long(0 - uint64_t(a)) : a / b; }
t_atom_long binopRemainder(t_atom_long a, t_atom_long b) { return b == -1 ? 0 : a % b; }

template <BinOp Op> t_atom_long intResult(t_atom_long l, t_atom_long r) {
    if constexpr (Op == BinOp::Add) return t_atom_long(uint64_t(l) + uint64_t(r));
    if constexpr (Op == BinOp::Sub) return t_atom_long(uint64_t(l) - uint64_t(r));
    if constexpr (Op == BinOp::Mul) return t_atom_long(uint64_t(l) * uint64_t(r));
    if constexpr (Op == BinOp::Div) return binopQuotient(l, r);
    if constexpr (Op == BinOp::Mod) return binopRemainder(l, r);
    if constexpr (Op == BinOp::Gt) return l > r;
    if constexpr (Op == BinOp::Ge) return l >= r;
    if constexpr (Op == BinOp::Lt) return l < r;
    if constexpr (Op == BinOp::Le) return l <= r;
    if constexpr (Op == BinOp::Eq) return l == r;
    if constexpr (Op == BinOp::Ne) return l != r;
    if constexpr (Op == BinOp::LAnd) return l != 0 && r != 0;
    if constexpr (Op == BinOp::BAnd) return l & r;
    if constexpr (Op == BinOp::Shr) return l >> (uint64_t(r) & 63);
    if constexpr (Op == BinOp::Shl) return t_atom_long(uint64_t(l) << (uint64_t(r) & 63));
    if constexpr (Op == BinOp::LOr) return l != 0 || r != 0;
    if constexpr (Op == BinOp::BOr) return l | r;
    return 0;
}

constexpr bool isComparison(BinOp op) {
    return op == BinOp::Gt || op == BinOp::Ge || op == BinOp::Lt || op == BinOp::Le || op == BinOp::Eq ||
           op == BinOp::Ne;
}

// IEEE comparisons: a NaN makes every relation false but "!=".
template <BinOp Op> bool floatRelation(double l, double r) {
    if constexpr (Op == BinOp::Gt) return l > r;
    if constexpr (Op == BinOp::Ge) return l >= r;
    if constexpr (Op == BinOp::Lt) return l < r;
    if constexpr (Op == BinOp::Le) return l <= r;
    if constexpr (Op == BinOp::Eq) return l == r;
    return l != r;
}

template <BinOp Op> double floatResult(double l, double r) {
    if constexpr (Op == BinOp::Add) return l + r;
    if constexpr (Op == BinOp::Sub) return l - r;
    if constexpr (Op == BinOp::Mul) return l * r;
    if constexpr (Op == BinOp::Div) return l * r; // r holds the reciprocal
    return std::fmod(l, r);
}

// --- integer classes ---

template <BinOp Op> void intBangMethod(Binop *x) { outlet_int(leftOutlet(x), intResult<Op>(x->left.i, x->right.i)); }
template <BinOp Op> void intIntMethod(Binop *x, t_atom_long n) {
    x->left.i = n;
    outlet_int(leftOutlet(x), intResult<Op>(n, x->right.i));
}
template <BinOp Op> void intFloatMethod(Binop *x, double f) { intIntMethod<Op>(x, truncateTo64(f)); }
void intSetMethod(Binop *x, t_atom_long n) { x->left.i = n; }
template <BinOp Op> void intRightMethod(Binop *x, t_atom_long n) {
    if ((Op == BinOp::Div || Op == BinOp::Mod) && n == 0) n = 1;
    x->right.i = n;
}

// --- float classes ---

template <BinOp Op> void floatBangMethod(Binop *x) {
    if constexpr (isComparison(Op)) outlet_int(leftOutlet(x), floatRelation<Op>(x->left.f, x->right.f) ? 1 : 0);
    else outlet_float(leftOutlet(x), floatResult<Op>(x->left.f, x->right.f));
}
template <BinOp Op> void floatFloatMethod(Binop *x, double f) {
    x->left.f = f;
    floatBangMethod<Op>(x);
}
template <BinOp Op> void floatIntMethod(Binop *x, t_atom_long n) { floatFloatMethod<Op>(x, double(n)); }
void floatSetMethod(Binop *x, double f) { x->left.f = f; }
template <BinOp Op> void floatRightMethod(Binop *x, double f) {
    if constexpr (Op == BinOp::Div) x->right.f = 1.0 / f;
    else if constexpr (Op == BinOp::Mod) x->right.f = f == 0.0 ? 1.0 : f;
    else x->right.f = f;
}

// "opname": the first word of the text of the object's box, into the
// buffer (at most 255 characters); 0, or -1 when there is no box or no
// text. The text is the box's stored atoms written out, as saved.
constexpr size_t kOpnameRoom = 256;

t_atom_long binopOpname(Binop *x, char *text) {
    t_object *box = obexBox(&x->ob);
    if (!box || !text || !class_is_box(object_class(box))) return -1;
    auto *atoms = static_cast<t_atombuf *>(reinterpret_cast<t_jbox *>(box)->b_textatoms);
    if (!atoms || atoms->a_argc < 1) return -1;
    t_handle h = sysmem_newhandle(0);
    if (!h) return -1;
    t_atom_long length = 0;
    size_t n = 0;
    if (atombuf_totext(atoms, h, &length) == 0 && length > 0) {
        const char *chars = *h;
        while (n < size_t(length) && n < kOpnameRoom - 1 && chars[n] != ' ') ++n;
        std::memcpy(text, chars, n);
        text[n] = 0;
    }
    sysmem_freehandle(h);
    return n > 0 ? 0 : -1;
}

void binopAssist(Binop *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) {
        if (index == 0) assistf(s, "Set Left Operand, Trigger the Calculation");
        else if (index == 1) assistf(s, "Set Right Operand");
        else assistf(s, "%s", "");
        return;
    }
    char op[256];
    if (binopOpname(x, op) == 0) assistf(s, "Result = Left %s Right", op);
    else assistf(s, "Result");
}

const OperatorSpec *specNamed(t_symbol *name) {
    for (const OperatorSpec &o : kOperators)
        if (name == gensym(o.name)) return &o;
    return nullptr;
}

// The shared constructor: only the first argument counts, a float one
// picks the float class (refused for the integer-only operators).
void *binopNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    const OperatorSpec *spec = specNamed(s);
    if (!spec) return nullptr;
    bool floatArgument = argc > 0 && argv && argv[0].a_type == ATOMTYPE_FLOAT;
    if (floatArgument && !spec->hasFloat) {
        object_error(boxBeingMade(), "int only");
        return nullptr;
    }
    auto *x = static_cast<Binop *>(object_alloc(floatArgument ? spec->floatClass : spec->intClass));
    if (!x) return nullptr;
    if (floatArgument) {
        x->right.f = atom_getfloat(argv);
        bool floatOutlet = spec->quotientFlag || spec->op == BinOp::Mod;
        inlet_new_sym(x, x, ps_float, ps_ft1);
        outlet_new_sym(x, floatOutlet ? ps_float : ps_int);
        x->left.f = 0.0;
        if (spec->op == BinOp::Div) x->right.f = 1.0 / x->right.f;
        else if (spec->op == BinOp::Mod && x->right.f == 0.0) x->right.f = 1.0;
    } else {
        x->right.i = argc > 0 && argv && argv[0].a_type == ATOMTYPE_LONG ? argv[0].a_w.w_long : 0;
        inlet_new_sym(x, x, ps_int, ps_in1);
        outlet_new_sym(x, ps_int);
        x->left.i = 0;
        if ((spec->op == BinOp::Div || spec->op == BinOp::Mod) && x->right.i == 0) x->right.i = 1;
    }
    return x;
}

t_class *binopClass(const OperatorSpec &spec) {
    t_class *c = class_new(spec.name, reinterpret_cast<method>(binopNew), nullptr, int32_t(sizeof(Binop)), nullptr,
                           ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Binop, obex));
    return c;
}

void binopCommon(t_class *c) {
    class_addmethod(c, M(binopAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(binopOpname), "opname", ATOMTYPE_CANT, 0);
}

template <BinOp Op> void binop_declare_int(OperatorSpec &spec) {
    t_class *c = binopClass(spec);
    class_addmethod(c, M(intIntMethod<Op>), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(intFloatMethod<Op>), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(intBangMethod<Op>), "bang", 0);
    class_addmethod(c, M(intSetMethod), "set", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(intRightMethod<Op>), "in1", ATOMTYPE_LONG, 0);
    binopCommon(c);
    class_register(gensym("box"), c);
    nametab_add(gensym(spec.name), gensym(spec.wordName), ps_emptysymbol);
    spec.intClass = c;
}

// Registered under the name its integer class holds: the namespace refuses
// it without a message, and only the constructor reaches it.
template <BinOp Op> void binop_declare_float(OperatorSpec &spec) {
    t_class *c = binopClass(spec);
    class_addmethod(c, M(floatIntMethod<Op>), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(floatFloatMethod<Op>), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(floatBangMethod<Op>), "bang", 0);
    class_addmethod(c, M(floatSetMethod), "set", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(floatRightMethod<Op>), "ft1", ATOMTYPE_FLOAT, 0);
    binopCommon(c);
    class_register(gensym("box"), c);
    spec.floatClass = c;
}

template <BinOp Op> void declareInt() { binop_declare_int<Op>(kOperators[int(Op)]); }
template <BinOp Op> void declareFloat() { binop_declare_float<Op>(kOperators[int(Op)]); }

} // namespace

void operator_classes_init() {
    if (kOperators[0].intClass) return;
    declareInt<BinOp::Add>();
    declareInt<BinOp::Sub>();
    declareInt<BinOp::Mul>();
    declareInt<BinOp::Div>();
    declareInt<BinOp::Mod>();
    declareInt<BinOp::Gt>();
    declareInt<BinOp::Ge>();
    declareInt<BinOp::Lt>();
    declareInt<BinOp::Le>();
    declareInt<BinOp::Eq>();
    declareInt<BinOp::Ne>();
    declareInt<BinOp::LAnd>();
    declareInt<BinOp::BAnd>();
    declareInt<BinOp::Shr>();
    declareInt<BinOp::Shl>();
    declareInt<BinOp::LOr>();
    declareInt<BinOp::BOr>();
    declareFloat<BinOp::Add>();
    declareFloat<BinOp::Sub>();
    declareFloat<BinOp::Mul>();
    declareFloat<BinOp::Div>();
    declareFloat<BinOp::Mod>();
    declareFloat<BinOp::Gt>();
    declareFloat<BinOp::Ge>();
    declareFloat<BinOp::Lt>();
    declareFloat<BinOp::Le>();
    declareFloat<BinOp::Eq>();
    declareFloat<BinOp::Ne>();
}

} // namespace tessel::builtins
