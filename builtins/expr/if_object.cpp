// "if": tests a condition in the expression language and sends the message
// after "then" when it holds, else the one after "else". A message that
// begins with "out2" leaves through the right outlet, one that begins with
// "send" goes to the object bound to the next word; "$i2", "$f3", "$s1"
// in a message stand for the inlets' current values.
#include <cstring>
#include <vector>

#include "builtins/expr/expr_node.h"
#include "builtins/objects/builtin_class.h"
#include "tessel/builtins/expr.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"
#include "tessel/runtime/post.h"

namespace tessel::builtins {

namespace {

// One digit follows the letter in a message variable, so nine is the highest inlet that "$i9" can
// name.
constexpr int kIfInlets = 9;
// These numbers must equal the matching ATOMTYPE values: ifNew casts an atom's a_type into them,
// and ifStore compares them with a_type directly.
enum IfInletType : char { kIfUndetermined = 0, kIfInt = 1, kIfFloat = 2, kIfSymbol = 3, kIfSignal = 4 };

struct If {
    t_object ob;
    void *obex;
    t_expr *condition;
    // The object owns both messages and the condition, and ifFree releases them. elsePart is null
    // when the box has no "else".
    t_binbuf *thenPart;
    // Null when the part begins with "send", since such a message names its own receiver.
    t_outlet *thenOut;
    t_binbuf *elsePart;
    t_outlet *elseOut;
    t_atom result;
    // The highest inlet in use, at least 1. Inlets below it exist even when no variable names
    // them.
    int32_t inletCount;
    char types[kIfInlets];
    // Index 0 belongs to the left inlet, so "$i2" reads values[1].
    t_atom values[kIfInlets];
};

t_class *ifClass = nullptr;

enum class PartKind { Plain, Send, Out2 };

struct Part {
    PartKind kind = PartKind::Plain;
    t_binbuf *message = nullptr;
};

// Prepares one part: its kind from the first word, its variables as
// numbered arguments (which also settle the inlets' types and count).
Part preparePart(If *x, t_atom_long argc, t_atom *argv) {
    Part part;
    // The words are changed below, so this works on a copy and leaves the constructor's arguments
    // as they were.
    std::vector<t_atom> atoms(argv, argv + argc);
    if (!atoms.empty() && atoms[0].a_type == ATOMTYPE_SYM) {
        if (atoms[0].a_w.w_sym == gensym("send")) {
            part.kind = PartKind::Send;
            // In a message, the word after a semicolon names the receiver, so "send foo 1" becomes
            // "; foo 1".
            atoms[0].a_type = ATOMTYPE_SEMI;
            atoms[0].a_w.w_long = 0;
        } else if (atoms[0].a_w.w_sym == gensym("out2")) {
            part.kind = PartKind::Out2;
            atoms.erase(atoms.begin());
        }
    }
    for (t_atom &a : atoms) {
        if (a.a_type != ATOMTYPE_SYM || !a.a_w.w_sym) continue;
        const char *t = a.a_w.w_sym->s_name;
        // The test for an empty t[1] is needed because strchr also finds the terminator of "ifs"
        // and would accept a lone "$". Only lower-case letters count here.
        if (t[0] != '$' || !t[1] || !std::strchr("ifs", t[1]) || t[2] < '1' || t[2] > '9') continue;
        int digit = t[2] - '0';
        // A type settled by the condition or by an earlier variable stays: with "$i1" in the
        // condition, "$f1" in a message still stands for an int inlet.
        if (x->types[digit - 1] == kIfUndetermined)
            x->types[digit - 1] = t[1] == 'i' ? kIfInt : t[1] == 'f' ? kIfFloat : kIfSymbol;
        if (x->inletCount < digit) x->inletCount = digit;
        // "$f3" becomes a dollar atom with the number 3, which binbuf_evalwithargs fills from
        // values[2] when the message is sent.
        a.a_type = ATOMTYPE_DOLLAR;
        a.a_w.w_long = digit;
    }
    part.message = binbuf_new();
    if (part.message) binbuf_set(part.message, nullptr, t_atom_long(atoms.size()), atoms.data());
    return part;
}

// Spreads the atoms over consecutive inlets beginning at from; those past the ninth inlet are
// dropped. No test is run here.
void ifStore(If *x, int32_t from, t_atom_long argc, const t_atom *argv) {
    for (t_atom_long k = 0; k < argc && from + k < kIfInlets; ++k) {
        int32_t i = int32_t(from + k);
        const t_atom &a = argv[k];
        char t = x->types[i];
        // An undetermined inlet takes an atom of whatever type and stays undetermined. Otherwise
        // int and float are converted to the inlet's type, and another mismatch is reported, keeps
        // the old value and lets the next atoms go on.
        if (t == kIfUndetermined || t == a.a_type) x->values[i] = a;
        else if (t == kIfInt && a.a_type == ATOMTYPE_FLOAT) atom_setlong(&x->values[i], truncateThrough32(a.a_w.w_float));
        else if (t == kIfFloat && a.a_type == ATOMTYPE_LONG) atom_setfloat(&x->values[i], double(a.a_w.w_long));
        else object_error(&x->ob, "type conflict, %d, if %d, in %d", int(i), int(t), int(a.a_type));
    }
}

void ifTest(If *x) {
    // A failed evaluation sends nothing, not even the message after "else".
    if (!expr_eval(x->condition, x->inletCount, x->values, &x->result)) return;
    // Any value but all zero bits is true, so -0.0 is.
    bool holds = x->result.a_w.w_long != 0;
    t_binbuf *message = holds ? x->thenPart : x->elsePart;
    t_outlet *out = holds ? x->thenOut : x->elseOut;
    // The message is null when the condition fails and there is no "else", so nothing leaves the
    // object then.
    if (message) binbuf_evalwithargs(message, x->values, out);
}

// Unlike ifStore, this reports no conflict: an int at a symbol or signal inlet is ignored, but the
// test still runs with the stored values.
void ifInt(If *x, t_atom_long n) {
    char t = x->types[0];
    if (t == kIfUndetermined || t == kIfInt) atom_setlong(&x->values[0], n);
    else if (t == kIfFloat) atom_setfloat(&x->values[0], double(n));
    ifTest(x);
}

void ifFloat(If *x, double f) {
    char t = x->types[0];
    if (t == kIfUndetermined || t == kIfFloat) atom_setfloat(&x->values[0], f);
    else if (t == kIfInt) atom_setlong(&x->values[0], truncateThrough32(f));
    ifTest(x);
}

void ifBang(If *x) { ifTest(x); }
void ifSymbol(If *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Several atoms fill several inlets from the left one on. The test follows even when one of
    // them was refused.
    ifStore(x, 0, argc, argv);
    ifTest(x);
}
// Stores without testing: "set 3 4" changes the first two inlets and sends nothing.
void ifSet(If *x, t_symbol *, t_atom_long argc, t_atom *argv) { ifStore(x, 0, argc, argv); }

// N is the zero-based inlet, so "in1" sets the second one. Right inlets only store; the test waits
// for the left inlet or a bang.
template <int N> void ifIn(If *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    // if_initclass also registers N = 9, which is past the end of values; that method does
    // nothing.
    if (N < kIfInlets) ifStore(x, N, 1, &a);
}
template <int N> void ifFt(If *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    if (N < kIfInlets) ifStore(x, N, 1, &a);
}
template <int N> void ifSm(If *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Only the first atom is used, so a longer list does not spill into the inlets further right.
    if (N < kIfInlets && argc > 0 && argv) ifStore(x, N, 1, argv);
}

void ifAssist(If *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) assistf(s, "int = $i%ld, float = $f%ld", long(index + 1), long(index + 1));
    else if (index == 0) assistf(s, " Message Following \"then\" or \"else\"");
    else assistf(s, " Message if \"out2\" Follows then or else");
}

void ifFree(If *x) {
    if (x->condition) freeobject(reinterpret_cast<t_object *>(x->condition));
    if (x->thenPart) freeobject(reinterpret_cast<t_object *>(x->thenPart));
    if (x->elsePart) freeobject(reinterpret_cast<t_object *>(x->elsePart));
}

t_atom_long indexOfWord(t_atom_long from, t_atom_long argc, const t_atom *argv, const char *word) {
    // gensym gives one symbol per name, so comparing pointers is enough to compare words.
    t_symbol *s = gensym(word);
    for (t_atom_long i = from; i < argc; ++i)
        if (argv[i].a_type == ATOMTYPE_SYM && argv[i].a_w.w_sym == s) return i;
    return -1;
}

void *ifNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 0 || !argv) argc = 0;
    t_atom_long then = indexOfWord(0, argc, argv, "then");
    if (then < 0) {
        object_error(boxBeingMade(), "if: missing then");
        return nullptr;
    }
    t_atom types[kIfInlets] = {};
    // The condition is made of the atoms before "then", so the index of "then" is also their
    // count. expr_new fills in the type of each inlet it uses.
    t_expr *condition = expr_new(then, argv, types);
    if (!condition) return nullptr;
    auto *x = static_cast<If *>(object_alloc(ifClass));
    if (!x) {
        // The condition does not belong to an object yet, so ifFree cannot release it.
        freeobject(reinterpret_cast<t_object *>(condition));
        return nullptr;
    }
    x->condition = condition;
    x->inletCount = 1;
    for (int i = 0; i < kIfInlets; ++i) {
        x->types[i] = char(types[i].a_type);
        if (x->types[i] == kIfFloat) atom_setfloat(&x->values[i], 0.0);
        // A symbol inlet that has received nothing yet shows the empty symbol.
        else if (x->types[i] == kIfSymbol) atom_setsym(&x->values[i], gensym(""));
        else if (x->types[i] == kIfSignal) x->values[i].a_type = ATOMTYPE_OBJ;
        else atom_setlong(&x->values[i], 0);
        // The loop runs upward, so the last typed inlet decides: "$i1 + $f3" gives a count of 3,
        // and the unnamed second inlet is made as an int inlet.
        if (x->types[i] != kIfUndetermined) x->inletCount = i + 1;
    }
    // For "if $i1 > 5 then bang else out2 $i1", argc is 8, then is 3 and elseAt is 5. The first
    // part gets 5 - 3 - 1 = 1 atom and the second 8 - 5 - 1 = 2.
    t_atom_long elseAt = indexOfWord(then + 1, argc, argv, "else");
    t_atom_long thenEnd = elseAt < 0 ? argc : elseAt;
    // The parts must be prepared after the types of the condition are stored, so that those win,
    // and before the inlets are made, because a part can raise inletCount.
    Part thenPart = preparePart(x, thenEnd - then - 1, argv + then + 1);
    Part elsePart;
    bool hasElse = elseAt >= 0;
    if (hasElse) elsePart = preparePart(x, argc - elseAt - 1, argv + elseAt + 1);
    x->thenPart = thenPart.message;
    x->elsePart = elsePart.message;
    t_outlet *right = nullptr, *left = nullptr;
    // Outlets are made from right to left, so the right one has to come first.
    if (thenPart.kind == PartKind::Out2 || elsePart.kind == PartKind::Out2) right = outlet_new_sym(x, nullptr);
    bool elseIsSend = !hasElse || elsePart.kind == PartKind::Send;
    // The left outlet is left out only when no part could use an outlet. Whenever the right one
    // exists the left one does too, which keeps "out2" the second outlet.
    if (!(thenPart.kind == PartKind::Send && elseIsSend)) left = outlet_new_sym(x, nullptr);
    auto outletOf = [&](const Part &p) { return p.kind == PartKind::Plain ? left : p.kind == PartKind::Out2 ? right : nullptr; };
    x->thenOut = outletOf(thenPart);
    x->elseOut = hasElse ? outletOf(elsePart) : nullptr;
    static const char *const ins[] = {"", "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8"};
    static const char *const fts[] = {"", "ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8"};
    static const char *const sms[] = {"", "sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8"};
    // Inlets are also made from right to left. Index 0 is the object's own left inlet, so the loop
    // stops at 1 and the first entry of each name table is not used.
    for (int32_t i = x->inletCount - 1; i >= 1; --i) {
        switch (x->types[i]) {
        case kIfFloat: inlet_new_sym(x, x, gensym("float"), gensym(fts[i])); break;
        case kIfSymbol: inlet_new_sym(x, x, gensym("symbol"), gensym(sms[i])); break;
        case kIfSignal: break;
        default: inlet_new_sym(x, x, gensym("int"), gensym(ins[i])); break;
        }
    }
    return x;
}

} // namespace

void if_initclass() {
    t_class *c = class_new("if", M(ifNew), M(ifFree), int32_t(sizeof(If)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(If, obex));
    class_addmethod(c, M(ifInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(ifFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(ifBang), "bang", 0);
    class_addmethod(c, M(ifSymbol), "symbol", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(ifSet), "set", ATOMTYPE_GIMME, 0);
    // The entry at index n - 1 is the method for inlet index n, and the loop below gives it the
    // name that ends in n.
    method ins[] = {M(ifIn<1>), M(ifIn<2>), M(ifIn<3>), M(ifIn<4>), M(ifIn<5>), M(ifIn<6>), M(ifIn<7>), M(ifIn<8>), M(ifIn<9>)};
    method fts[] = {M(ifFt<1>), M(ifFt<2>), M(ifFt<3>), M(ifFt<4>), M(ifFt<5>), M(ifFt<6>), M(ifFt<7>), M(ifFt<8>), M(ifFt<9>)};
    method sms[] = {M(ifSm<1>), M(ifSm<2>), M(ifSm<3>), M(ifSm<4>), M(ifSm<5>), M(ifSm<6>), M(ifSm<7>), M(ifSm<8>), M(ifSm<9>)};
    for (int n = 1; n <= 9; ++n) {
        // The names have room for a single digit, which limits n to 9.
        char in[4] = {'i', 'n', char('0' + n), 0}, ft[4] = {'f', 't', char('0' + n), 0}, sm[4] = {'s', 'm', char('0' + n), 0};
        class_addmethod(c, ins[n - 1], in, ATOMTYPE_LONG, 0);
        class_addmethod(c, fts[n - 1], ft, ATOMTYPE_FLOAT, 0);
        class_addmethod(c, sms[n - 1], sm, ATOMTYPE_GIMME, 0);
    }
    class_addmethod(c, M(ifAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    // ifNew allocates from ifClass, so it has to be set before the first box is made.
    ifClass = registerBoxClass(c);
}

} // namespace tessel::builtins
