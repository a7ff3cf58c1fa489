// The "expr" box and the expression interface: an expression parsed once
// from the box's atoms, evaluated whenever the left inlet receives a value
// (or bang), over up to nine inlet variables that the inlets keep up to
// date. expr_new and expr_eval give the same objects, without inlets or
// outlet, to other code ("if", plug-ins).
#include <atomic>
#include <cstring>

#include "builtins/expr/expr_node.h"
#include "builtins/objects/builtin_class.h"
#include "kernel/memory.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/post.h"

using namespace tessel::builtins::expr;

namespace tessel::builtins {

namespace {

// Null until expr_initclass has run; expr_new tests it to register the class on demand, exprMake
// allocates from it, and expr_eval compares an object's class with it to refuse foreign objects.
t_class *exprClass = nullptr;

constexpr size_t kExprTextSize = 256;

// Must run before exprParse, which fills in the kinds: a variable the text does not use then stays
// EXKIND_END, which the inlet methods and exprNew read as absent.
void exprClear(t_expr *x) {
    for (t_ex_node &v : x->vars) {
        v.kind = EXKIND_END;
        // No member of the union is wider than the double, so this one write also leaves v.i at 0
        // and v.sym null.
        v.v.f = 0;
    }
}

// Stores an integer into a variable by its kind: its low 32 bits, or those
// bits read as a signed integer and converted for a float variable.
void storeInt(t_ex_node &var, t_atom_long n) {
    // Going through unsigned types wraps instead of clamping: 4294967295 becomes -1, and
    // 4294967296 becomes 0.
    auto low = int32_t(uint32_t(uint64_t(n)));
    if (var.kind == EXKIND_INTVAR) var.v.i = low;
    else if (var.kind == EXKIND_FLOATVAR) var.v.f = double(low);
}

// A variable keeps the kind the parser gave it, so 2.7 sent to an integer variable is stored as 2.
// Other kinds are left untouched, without a message.
void storeFloat(t_ex_node &var, double f) {
    if (var.kind == EXKIND_FLOATVAR) var.v.f = f;
    else if (var.kind == EXKIND_INTVAR) var.v.i = toInt32(f);
}

// Evaluates and sends the result.
void exprCompute(t_expr *x) {
    if (!ex_eval(x, &x->result)) return;
    if (!x->outlet) return;
    if (x->result.kind == EXKIND_INT) outlet_int(x->outlet, t_atom_long(x->result.v.i));
    else if (x->result.kind == EXKIND_FLOAT) outlet_float(x->outlet, x->result.v.f);
    else object_error(&x->ob, "bang: unrecognized result %ld", long(x->result.kind));
}

// The value is dropped when variable 0 is absent or a table, but the expression is still evaluated
// with whatever the variables hold.
void exprInt(t_expr *x, t_atom_long n) {
    storeInt(x->vars[0], n);
    exprCompute(x);
}
void exprFloat(t_expr *x, double f) {
    storeFloat(x->vars[0], f);
    exprCompute(x);
}
void exprBang(t_expr *x) { exprCompute(x); }

// "set": the first atom into variable 0, without computing.
void exprSet(t_expr *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_ex_node &var = x->vars[0];
    if (argc < 1 || !argv) {
        if (var.kind == EXKIND_INTVAR || var.kind == EXKIND_FLOATVAR) object_error(&x->ob, "set: bad type for inlet %d", 1);
        return;
    }
    const t_atom &a = argv[0];
    bool number = a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT;
    switch (var.kind) {
    case EXKIND_TABLEVAR:
        if (a.a_type == ATOMTYPE_SYM) var.v.sym = a.a_w.w_sym;
        else object_error(&x->ob, "list: inlet %d expects a symbol", 1);
        return;
    case EXKIND_INTVAR:
        if (number) var.v.i = int32_t(uint32_t(uint64_t(atom_getlong(&a))));
        else object_error(&x->ob, "set: bad type for inlet %d", 1);
        return;
    case EXKIND_FLOATVAR:
        if (number) var.v.f = atom_getfloat(&a);
        else object_error(&x->ob, "set: bad type for inlet %d", 1);
        return;
    default: return;
    }
}

// exprSet returns no status, so a refused atom is reported and the expression is then evaluated
// with the old value of variable 0.
void exprSymbol(t_expr *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    exprSet(x, s, argc, argv);
    exprCompute(x);
}

// Stores without evaluating: only the left inlet's methods compute. Inlets count from 0 here and
// from 1 in messages, so index 8 is the last valid one, and 9, which exprIn<9> passes, is reported
// as 10.
void exprIntAt(t_expr *x, int32_t inlet, t_atom_long n) {
    if (inlet > 8) {
        object_error(&x->ob, "expr_integer: inlet out of range %d", 10);
        return;
    }
    t_ex_node &var = x->vars[inlet];
    if (var.kind == EXKIND_INTVAR || var.kind == EXKIND_FLOATVAR) storeInt(var, n);
    else if (var.kind != EXKIND_END) object_error(&x->ob, "expr_integer: bad type for inlet %d", int(inlet + 1));
}

void exprFloatAt(t_expr *x, int32_t inlet, double f) {
    if (inlet > 8) {
        object_error(&x->ob, "expr_flt: inlet out of range %d", 10);
        return;
    }
    t_ex_node &var = x->vars[inlet];
    if (var.kind == EXKIND_INTVAR || var.kind == EXKIND_FLOATVAR) storeFloat(var, f);
    else if (var.kind != EXKIND_END) object_error(&x->ob, "expr_flt: bad type for inlet %d", int(inlet + 1));
}

// Takes only the first atom, and only for a table variable; an empty message is ignored without an
// error. The symbol is used at the next evaluation.
void exprSymbolAt(t_expr *x, int32_t inlet, t_atom_long argc, t_atom *argv) {
    if (inlet > 8) {
        object_error(&x->ob, "list: inlet out of range %d", 10);
        return;
    }
    if (argc < 1 || !argv) return;
    t_ex_node &var = x->vars[inlet];
    if (var.kind == EXKIND_TABLEVAR) {
        if (argv[0].a_type == ATOMTYPE_SYM) var.v.sym = argv[0].a_w.w_sym;
        else object_error(&x->ob, "list: inlet %d expects a symbol", int(inlet + 1));
    } else if (var.kind != EXKIND_END) {
        object_error(&x->ob, "list: bad type for inlet %d", int(inlet + 1));
    }
}

// The method gets no inlet number, so each inlet has a function with the number built in: "in1"
// reaches exprIn<1>, which writes vars[1], the variable written $i2 in the text.
template <int N> void exprIn(t_expr *x, t_atom_long n) { exprIntAt(x, N, n); }
template <int N> void exprFt(t_expr *x, double f) { exprFloatAt(x, N, f); }
template <int N> void exprSm(t_expr *x, t_symbol *, t_atom_long argc, t_atom *argv) { exprSymbolAt(x, N, argc, argv); }

void exprAssist(t_expr *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistOutlet) assistf(s, " Expression Result");
    else if (index == 0) assistf(s, " Evaluate Expression, int $i1, float $f1, table $s1");
    else assistf(s, "int $i%ld, float $f%ld, table $s%ld", long(index + 1), long(index + 1), long(index + 1));
}

// The object expr_eval checked last: evaluating it again skips the check
// of the registry of live objects. Its free function forgets it.
std::atomic<t_expr *> lastChecked{nullptr};

void exprFree(t_expr *x) {
    // The slot is emptied only if it holds this object, leaving another object's entry alone. A
    // stale entry would let a later object at the same address skip the check in expr_eval. `self`
    // is a copy because a failed exchange overwrites it.
    t_expr *self = x;
    lastChecked.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // The compiled steps point into x->parsed, so they go first.
    exprForgetProgram(x);
    sysmem_freeptr(x->parsed);
    x->parsed = nullptr;
}

// The object and its parsed expression, no inlets or outlet; null after
// the parser reported the error.
t_expr *exprMake(t_atom_long argc, t_atom *argv, char *text) {
    auto *x = static_cast<t_expr *>(object_alloc(exprClass));
    if (!x) return nullptr;
    exprClear(x);
    argstostr(argc, argv, text);
    if (exprParse(x, text) != 0) {
        // exprFree runs on this half-made object too, and relies on exprParse having set x->parsed
        // to null before failing.
        freeobject(&x->ob);
        return nullptr;
    }
    if (!exprCompile(x)) {
        object_error(&x->ob, "out of memory");
        freeobject(&x->ob);
        return nullptr;
    }
    return x;
}

void *exprNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv) {
        // No object exists yet, so the error goes to the box under construction.
        object_error(boxBeingMade(), "missing an expression");
        return nullptr;
    }
    char text[kExprTextSize];
    t_expr *x = exprMake(argc, argv, text);
    if (!x) return nullptr;
    static const char *const ints[] = {"", "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8"};
    static const char *const floats[] = {"", "ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8"};
    static const char *const symbols[] = {"", "sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8"};
    bool madeToTheRight = false;
    // Inlets are made from right to left, and the left one is the box's own, so variable 0 is not
    // visited. Unused variables right of the last used one get no inlet, but a gap gets an integer
    // inlet, which keeps positions in step with the numbers. For "$i1 + $f3", i = 2 makes "ft2",
    // then i = 1 is absent and makes "in1".
    for (int i = kExprInlets - 1; i >= 1; --i) {
        switch (x->vars[i].kind) {
        case EXKIND_END:
            if (!madeToTheRight) continue;
            inlet_new_sym(x, x, gensym("int"), gensym(ints[i]));
            break;
        case EXKIND_INTVAR: inlet_new_sym(x, x, gensym("int"), gensym(ints[i])); break;
        case EXKIND_FLOATVAR: inlet_new_sym(x, x, gensym("float"), gensym(floats[i])); break;
        case EXKIND_TABLEVAR: inlet_new_sym(x, x, gensym("symbol"), gensym(symbols[i])); break;
        default:
            object_error(&x->ob, "bad type (%lx) inlet = %d\n", (unsigned long)x->vars[i].kind, i);
            continue;
        }
        madeToTheRight = true;
    }
    x->outlet = outlet_new_sym(x, nullptr);
    return x;
}

} // namespace

void expr_initclass() {
    t_class *c = class_new("expr", M(exprNew), M(exprFree), int32_t(sizeof(t_expr)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(t_expr, obex));
    class_addmethod(c, M(exprInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(exprFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(exprBang), "bang", 0);
    class_addmethod(c, M(exprSymbol), "symbol", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(exprSet), "set", ATOMTYPE_GIMME, 0);
    method ins[] = {M(exprIn<1>), M(exprIn<2>), M(exprIn<3>), M(exprIn<4>), M(exprIn<5>),
                    M(exprIn<6>), M(exprIn<7>), M(exprIn<8>), M(exprIn<9>)};
    method fts[] = {M(exprFt<1>), M(exprFt<2>), M(exprFt<3>), M(exprFt<4>), M(exprFt<5>),
                    M(exprFt<6>), M(exprFt<7>), M(exprFt<8>), M(exprFt<9>)};
    method sms[] = {M(exprSm<1>), M(exprSm<2>), M(exprSm<3>), M(exprSm<4>), M(exprSm<5>),
                    M(exprSm<6>), M(exprSm<7>), M(exprSm<8>), M(exprSm<9>)};
    // Entry n - 1 of each table serves inlet n. Inlet 9 is registered as well, although vars ends
    // at index 8, and its methods end in the range error.
    for (int n = 1; n <= 9; ++n) {
        char in[4] = {'i', 'n', char('0' + n), 0}, ft[4] = {'f', 't', char('0' + n), 0}, sm[4] = {'s', 'm', char('0' + n), 0};
        class_addmethod(c, ins[n - 1], in, ATOMTYPE_LONG, 0);
        class_addmethod(c, fts[n - 1], ft, ATOMTYPE_FLOAT, 0);
        class_addmethod(c, sms[n - 1], sm, ATOMTYPE_GIMME, 0);
    }
    class_addmethod(c, M(exprAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    exprClass = registerBoxClass(c);
}

} // namespace tessel::builtins

// The caller gets an object without inlets or outlet, to be run through expr_eval. `types` may be
// null; otherwise all nine entries get a type, ATOMTYPE_NOTHING for an absent variable, and their
// values are not touched. "$i1 + $f3" gives long, nothing, float, then six times nothing.
t_expr *expr_new(t_atom_long argc, t_atom *argv, t_atom types[9]) {
    using namespace tessel::builtins;
    if (!exprClass) expr_initclass();
    char text[kExprTextSize];
    // Its errors are reported against no box: the caller's own report names the text.
    t_expr *x = exprMake(argc, argv, text);
    if (!x) {
        post("bad expression %s", text);
        return nullptr;
    }
    if (types) {
        for (int i = 0; i < kExprInlets; ++i) {
            switch (x->vars[i].kind) {
            case EXKIND_INTVAR: types[i].a_type = ATOMTYPE_LONG; break;
            case EXKIND_FLOATVAR: types[i].a_type = ATOMTYPE_FLOAT; break;
            case EXKIND_TABLEVAR: types[i].a_type = ATOMTYPE_SYM; break;
            case EXKIND_SIGNALVAR: types[i].a_type = ATOMTYPE_OBJ; break;
            default: types[i].a_type = ATOMTYPE_NOTHING; break;
            }
        }
    }
    return x;
}

// Returns 1 after an evaluation, and 0 after a bad object or a failed evaluation, in which case
// `result` is left untouched. Values persist in x->vars between calls.
int16_t expr_eval(t_expr *x, t_atom_long argc, t_atom *argv, t_atom *result) {
    using namespace tessel::builtins;
    if (!x || x != lastChecked.load(std::memory_order_acquire)) {
        // The registry is asked first, so object_class is not called on a pointer that is no
        // longer an object.
        if (!x || !tessel::object::isLiveObject(x) || object_class(x) != exprClass) {
            post("invalid object for expr_eval");
            return 0;
        }
        lastChecked.store(x, std::memory_order_release);
    }
    if (argc < 0 || !argv) argc = 0;
    // Only the inlets that have a variable are read; a variable without an
    // atom reads a zero of its own kind, and its kind stays, so later atoms
    // of that kind still reach it.
    for (t_atom_long i = 0; i < x->varCount; ++i) {
        t_ex_node &var = x->vars[i];
        const t_atom *a = i < argc ? argv + i : nullptr;
        switch (var.kind) {
        // There is no conversion here, unlike at the inlets: a float atom 2.5 for an integer
        // variable leaves the value already stored in place.
        case EXKIND_INTVAR:
            if (!a) var.v.i = 0;
            else if (a->a_type == ATOMTYPE_LONG) var.v.i = int32_t(uint32_t(uint64_t(a->a_w.w_long)));
            break;
        case EXKIND_FLOATVAR:
            if (!a) var.v.f = 0.0;
            else if (a->a_type == ATOMTYPE_FLOAT) var.v.f = a->a_w.w_float;
            break;
        case EXKIND_TABLEVAR:
            if (!a) var.v.sym = nullptr;
            else if (a->a_type == ATOMTYPE_SYM) var.v.sym = a->a_w.w_sym;
            break;
        default: break;
        }
    }
    if (!ex_eval(x, &x->result)) return 0;
    // A null `result` still counts as success: the value stays in x->result.
    if (!result) return 1;
    switch (x->result.kind) {
    case EXKIND_INT:
    case EXKIND_INTVAR: atom_setlong(result, x->result.v.i); break;
    case EXKIND_FLOAT:
    case EXKIND_FLOATVAR: atom_setfloat(result, x->result.v.f); break;
    case EXKIND_SYMBOL:
    case EXKIND_TABLEVAR: atom_setsym(result, x->result.v.sym); break;
    case EXKIND_END:
        result->a_type = ATOMTYPE_NOTHING;
        result->a_w.w_long = 0;
        break;
    default:
        post("extoa: unknown expr type %ld", long(x->result.kind));
        atom_setlong(result, 0);
    }
    return 1;
}
