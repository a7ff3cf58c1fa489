// "change": passes a number only when it differs from the one before, and
// reports the transitions between zero and non-zero from its two right
// outlets. With the mode "+" it sends 1 for a rise only, with "-" it sends
// -1 for a fall only. Two integers compare as integers, anything else as
// doubles, so a NaN never counts as a change.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// Remembers the last number and its zero state, and measures each new number against them. Int and
// float messages are put into an atom and meet in changeProcess, which stores the new state,
// reports a zero crossing on a right outlet, and then lets the mode decide what the left outlet
// sends. "set" replaces the remembered number without output, and "mode" changes only the left
// outlet's rule.
enum ChangeMode : int32_t { kChangeEvery = 0, kChangeFalls = 1, kChangeRises = 2 };

struct Change {
    t_object ob;
    void *obex;
    int32_t mode;
    // Fixed by the type of the first creation argument; it decides whether incoming floats keep
    // their fraction. It does not bind the type of last, since "set" can store a float in an
    // integer object.
    bool floatInput;
    t_atom last;
    bool lastNonZero;
    t_outlet *toNonZero; // outlet 1
    t_outlet *toZero;    // outlet 2
};

t_class *changeClass = nullptr;

// Symbols are interned, so comparing pointers is enough. Any other symbol selects kChangeEvery.
int32_t changeModeFromSymbol(t_symbol *s) {
    if (s == gensym("+")) return kChangeRises;
    if (s == gensym("-")) return kChangeFalls;
    return kChangeEvery;
}

bool changeTakesAtom(const t_atom &a) { return a.a_type == ATOMTYPE_LONG || a.a_type == ATOMTYPE_FLOAT; }

// +1 when the new number is greater, -1 when smaller, else 0.
int changeCompare(const t_atom &now, const t_atom &before) {
    // Integers need their own path because doubles cannot tell large ones apart: 9007199254740993
    // and 9007199254740992 would compare as equal.
    if (now.a_type == ATOMTYPE_LONG && before.a_type == ATOMTYPE_LONG)
        return now.a_w.w_long > before.a_w.w_long ? 1 : now.a_w.w_long < before.a_w.w_long ? -1 : 0;
    double a = atom_getfloat(&now), b = atom_getfloat(&before);
    return a > b ? 1 : a < b ? -1 : 0;
}

// A float counts as non-zero unless it equals 0 (so NaN counts).
bool changeNonZero(const t_atom &a) { return a.a_type == ATOMTYPE_FLOAT ? !(a.a_w.w_float == 0.0) : a.a_w.w_long != 0; }

void *changeNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Change *>(object_alloc(changeClass));
    if (!x) return nullptr;
    atom_setlong(&x->last, 0);
    // Index of the mode argument. "change 5 +" starts from 5 and reads the mode at 1; "change +"
    // starts from 0 and reads it at 0.
    t_atom_long next = 0;
    if (argc > 0 && argv && changeTakesAtom(argv[0])) {
        x->last = argv[0];
        x->floatInput = argv[0].a_type == ATOMTYPE_FLOAT;
        next = 1;
    }
    x->mode = argc > next && argv[next].a_type == ATOMTYPE_SYM ? changeModeFromSymbol(argv[next].a_w.w_sym) : kChangeEvery;
    // Derived from the starting number, so "change 5" followed by 0 reports a transition to zero
    // on its first message.
    x->lastNonZero = changeNonZero(x->last);
    // Outlets are made from right to left. The last one needs no field, because leftOutlet finds
    // it at the head of the list.
    x->toZero = outlet_new_sym(x, gensym("int"));
    x->toNonZero = outlet_new_sym(x, gensym("int"));
    outlet_new_sym(x, nullptr);
    return x;
}

void changeProcess(Change *x, const t_atom &a) {
    int order = changeCompare(a, x->last);
    if (order == 0) return;
    bool was = x->lastNonZero;
    // State is stored before anything is sent, so a message that comes back in through a patch
    // cord is compared with this number and not the old one. It is stored even when the mode sends
    // nothing: with "+", after 5 and 3, a 4 counts as a rise.
    x->last = a;
    x->lastNonZero = changeNonZero(a);
    // Crossings are reported in every mode and before the left outlet. From 3 to 0 with "+",
    // toZero sends 1 and the left outlet stays silent.
    if (x->lastNonZero && !was) outlet_int(x->toNonZero, 1);
    else if (!x->lastNonZero && was) outlet_int(x->toZero, 1);
    t_outlet *out = leftOutlet(x);
    switch (x->mode) {
    case kChangeRises:
        if (order > 0) outlet_int(out, 1);
        break;
    case kChangeFalls:
        if (order < 0) outlet_int(out, -1);
        break;
    default:
        // The number leaves with the type it was compared in, so a float cut to an integer in
        // changeFloat goes out as an int.
        if (a.a_type == ATOMTYPE_FLOAT) outlet_float(out, a.a_w.w_float);
        else outlet_int(out, a.a_w.w_long);
    }
}

void changeInt(Change *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    changeProcess(x, a);
}

void changeFloat(Change *x, double f) {
    t_atom a;
    // Without float input the fraction goes before the comparison: after 5, a 5.9 becomes 5 and is
    // no change.
    if (x->floatInput) atom_setfloat(&a, f);
    else atom_setlong(&a, truncateTo64(f));
    changeProcess(x, a);
}

void changeSet(Change *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // An equal number leaves the stored atom and its type alone, so "set 5.0" over an integer 5
    // keeps the integer.
    if (argc < 1 || !argv || !changeTakesAtom(argv[0]) || changeCompare(argv[0], x->last) == 0) return;
    x->last = argv[0];
    // Has to follow last, or the next number would report a wrong crossing: after "set 0", a 7
    // sends 1 from toNonZero.
    x->lastNonZero = changeNonZero(x->last);
}

void changeMode(Change *x, t_symbol *s) { x->mode = changeModeFromSymbol(s); }

void changeAssist(Change *, void *, t_atom_long direction, t_atom_long index, char *s) {
    static const char *const outlets[] = {" Number if it Changes", " 1 for Logical Transition from 0 to Non-Zero",
                                          " 1 for Logical Transition from Non-Zero to 0"};
    // An index outside the three outlets leaves the buffer untouched.
    if (direction == kAssistInlet) assistf(s, " Repeated to Output if Number Changes");
    else if (index >= 0 && index < 3) assistf(s, "%s", outlets[index]);
}

} // namespace

void change_initclass() {
    t_class *c = class_new("change", M(changeNew), nullptr, int32_t(sizeof(Change)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Change, obex));
    class_addmethod(c, M(changeInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(changeFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(changeSet), "set", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(changeMode), "mode", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(changeAssist), "assist", ATOMTYPE_CANT, 0);
    changeClass = registerBoxClass(c);
}

} // namespace tessel::builtins
