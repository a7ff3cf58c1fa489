// "swap" and "fswap": exchange two values. A number at the left inlet goes
// out of the right outlet, and the value held from the right inlet out of
// the left one, right first. "fswap" keeps its left value as a float. An
// older-interface class, declared when the first one is made.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/static_symbols.h"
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

struct Swap {
    t_object ob;
    void *obex;
    union word left;  // a long, or a double in float mode
    union word right; // a long or a double, by rightIsFloat
    t_outlet *rightOut;
    int16_t floatMode;
    int16_t rightIsFloat;
};

t_messlist *swapHandle = nullptr;
t_messlist swapConstructorEntry{};

void swapBang(Swap *x) {
    if (x->floatMode) outlet_float(x->rightOut, x->left.w_float);
    else outlet_int(x->rightOut, x->left.w_long);
    if (x->rightIsFloat) outlet_float(leftOutlet(x), x->right.w_float);
    else outlet_int(leftOutlet(x), x->right.w_long);
}

void swapInt(Swap *x, t_atom_long n) {
    if (x->floatMode) x->left.w_float = double(n);
    else x->left.w_long = n;
    swapBang(x);
}

void swapFloat(Swap *x, double f) {
    if (x->floatMode) x->left.w_float = f;
    else x->left.w_long = truncateTo64(f);
    swapBang(x);
}

// The right value keeps its bits as they come; its kind is the argument's.
void swapRightInt(Swap *x, t_atom_long n) { x->right.w_long = n; }
void swapRightFloat(Swap *x, double f) { x->right.w_float = f; }

void swapAssist(Swap *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet)
        assistf(s, index == 0 ? " Sets Value for Right Outlet, Causes Output" : " Sets Value for Left Outlet");
    else assistf(s, index == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

void *swapNew(t_symbol *s, t_atom_long argc, t_atom *argv);

void swapDeclare() {
    if (swapHandle) return;
    class_build_begin(&swapConstructorEntry, gensym("swap"), 0, nullptr);
    setup(&swapHandle, M(swapNew), nullptr, int32_t(sizeof(Swap)), nullptr, ATOMTYPE_GIMME, 0);
    addmess(M(swapBang), "bang", 0);
    addmess(M(swapInt), "int", ATOMTYPE_LONG, 0);
    addmess(M(swapFloat), "float", ATOMTYPE_FLOAT, 0);
    addmess(M(swapRightInt), "in1", ATOMTYPE_LONG, 0);
    addmess(M(swapRightFloat), "ft1", ATOMTYPE_FLOAT, 0);
    addmess(M(swapAssist), "assist", ATOMTYPE_CANT, 0);
    addmess(M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    class_build_end(nullptr);
    if (swapHandle) useObexAt(reinterpret_cast<t_class *>(swapHandle[0].m_sym), offsetof(Swap, obex));
}

void *swapNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    swapDeclare();
    if (argc > 1) post_warning("swap: too many arguments");
    auto *x = static_cast<Swap *>(newobject(swapHandle));
    if (!x) return nullptr;
    x->floatMode = s == gensym("fswap") ? 1 : 0;
    if (argc > 0 && argv && argv[0].a_type == ATOMTYPE_FLOAT) {
        x->right.w_float = argv[0].a_w.w_float;
        x->rightIsFloat = 1;
    } else {
        x->right.w_long = argc > 0 && argv && argv[0].a_type == ATOMTYPE_LONG ? argv[0].a_w.w_long : 0;
    }
    t_symbol *type = x->rightIsFloat ? ps_float : ps_int;
    x->rightOut = outlet_new_sym(x, type);
    if (x->rightIsFloat) inlet_new_sym(x, x, ps_float, gensym("ft1"));
    else inlet_new_sym(x, x, ps_int, gensym("in1"));
    outlet_new_sym(x, type);
    return x;
}

} // namespace

void *swap_create(t_symbol *s, t_atom_long argc, t_atom *argv) { return swapNew(s, argc, argv); }

} // namespace tessel::builtins
