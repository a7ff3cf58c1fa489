// "trigger" ("t"): one message fans out to several outlets, the rightmost
// first, each converting it to the kind its argument declares: b, i, f, l
// and s, a pass-through placeholder ("#1"), or a constant number or word.
// The elements and their outlets are fixed when the object is made; a
// message costs one pass over them and no allocation.
#include <cstdio>
#include <cstring>
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "kernel/char_class.h"
#include "kernel/memory.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// Turns each creation argument into an element holding a kind, an optional constant and an outlet,
// then answers each incoming message by walking those elements. The bang, int, float, list and
// anything handlers tag their input with a TriggerInput and pass it to triggerFan, which runs
// triggerSendOne from the last element to the first. What leaves an outlet depends on the pair of
// element kind and input kind. The element array is filled once in triggerNew and only read
// afterwards, and trigger_initclass has to set triggerClass before an object can be made.
enum TriggerKind : int16_t {
    kTriggerBang,
    kTriggerInt,
    kTriggerFloat,
    kTriggerList,
    kTriggerSymbol,
    kTriggerPass,
    kTriggerIntConstant,
    kTriggerFloatConstant,
    kTriggerSymbolConstant
};

struct TriggerElement {
    int16_t kind;
    // Which member is valid follows from kind: w_long, w_float or w_sym for the three constant
    // kinds. For the other kinds it stays zero and is not read.
    union word constant;
    t_outlet *outlet;
};

struct Trigger {
    t_object ob;
    void *obex;
    // Number of entries in elements. It is 0 when their allocation failed, so the loops and the
    // bounds check in triggerAssist never touch a null array.
    int32_t count;
    TriggerElement *elements; // element 0 belongs to the leftmost outlet
};

t_class *triggerClass = nullptr;

// The second character is read only after a leading '#', so an empty name is not read past its
// terminator; a lone "#" fails on the terminator.
bool isPlaceholder(const char *name) { return name[0] == '#' && tessel::kernel::isDigit(name[1]); }

// The element an argument declares and the type of its outlet; false for
// an argument that declares none.
bool triggerElementOf(const t_atom &a, TriggerElement *e, t_symbol **type) {
    *type = nullptr;
    e->constant.w_long = 0;
    if (a.a_type == ATOMTYPE_LONG) {
        e->kind = kTriggerIntConstant;
        e->constant.w_long = a.a_w.w_long;
        *type = ps_int;
        return true;
    }
    if (a.a_type == ATOMTYPE_FLOAT) {
        e->kind = kTriggerFloatConstant;
        e->constant.w_float = a.a_w.w_float;
        *type = ps_float;
        return true;
    }
    // Any other atom type, or a null symbol, declares no element; triggerNew then makes no outlet
    // for that argument.
    if (a.a_type != ATOMTYPE_SYM || !a.a_w.w_sym) return false;
    t_symbol *s = a.a_w.w_sym;
    const char *name = s->s_name;
    // Only one-letter names select a kind. A word such as "bang" or "int" written out falls
    // through and becomes a symbol constant.
    if (name[0] && !name[1]) {
        switch (name[0]) {
        case 'b': e->kind = kTriggerBang; *type = ps_bang; return true;
        case 'i': e->kind = kTriggerInt; *type = ps_int; return true;
        case 'f': e->kind = kTriggerFloat; *type = ps_float; return true;
        // l and s leave the type null, because what these elements send varies with the input.
        case 'l': e->kind = kTriggerList; return true;
        case 's': e->kind = kTriggerSymbol; return true;
        default: break;
        }
    }
    if (isPlaceholder(name)) {
        e->kind = kTriggerPass;
        return true;
    }
    e->kind = kTriggerSymbolConstant;
    e->constant.w_sym = s;
    // The outlet of a word is typed with that word, except for words beginning with "get", whose
    // outlet stays untyped.
    if (std::strncmp(name, "get", 3) != 0) *type = s;
    return true;
}

// Collects the declarations first, because the array can only be sized once the arguments that
// declare nothing have been skipped.
void *triggerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Trigger *>(object_alloc(triggerClass));
    if (!x) return nullptr;
    // Read from the last argument, whose outlet is made first (rightmost).
    std::vector<std::pair<TriggerElement, t_symbol *>> declared;
    if (argc <= 0 || !argv) {
        // Without arguments the object gets two int elements. Their outlets are untyped, unlike
        // the outlet of an explicit "i", which is typed ps_int.
        for (int i = 0; i < 2; ++i) declared.push_back({TriggerElement{kTriggerInt, {0}, nullptr}, nullptr});
    } else {
        for (t_atom_long i = argc - 1; i >= 0; --i) {
            TriggerElement e{};
            t_symbol *type = nullptr;
            if (triggerElementOf(argv[i], &e, &type)) declared.push_back({e, type});
        }
    }
    x->count = int32_t(declared.size());
    x->elements = reinterpret_cast<TriggerElement *>(sysmem_newptrclear(sizeof(TriggerElement) * declared.size()));
    // The object is still returned, without outlets; with a count of 0 it ignores its messages.
    if (!x->elements) {
        x->count = 0;
        return x;
    }
    for (size_t k = 0; k < declared.size(); ++k) {
        // The declarations are in reverse argument order, so the index is mirrored back. For "t b
        // i f", declared[0] is f: it lands in elements[2] and its outlet is made first, while b
        // lands in elements[0] and its outlet is made last.
        TriggerElement &e = x->elements[declared.size() - 1 - k];
        e = declared[k].first;
        e.outlet = outlet_new_sym(x, declared[k].second);
    }
    return x;
}

void triggerFree(Trigger *x) { sysmem_freeptr(x->elements); }

// How the message came in, set by the handler that received it, so that triggerSendOne need not
// compare selectors to tell a number from a list.
enum TriggerInput { kTriggerInBang, kTriggerInInt, kTriggerInFloat, kTriggerInList, kTriggerInOther };

// One element's output for one incoming message (selector s, atoms).
void triggerSendOne(const TriggerElement &e, TriggerInput in, t_symbol *s, int16_t argc, t_atom *argv) {
    t_outlet *out = e.outlet;
    // Null when the message has no atoms, as with a bang. The branches that read through it are
    // for int, float and list input, and triggerList drops an empty list before the fan.
    const t_atom *a = argc > 0 ? argv : nullptr;
    switch (e.kind) {
    case kTriggerBang: outlet_bang(out); return;
    case kTriggerIntConstant: outlet_int(out, e.constant.w_long); return;
    case kTriggerFloatConstant: outlet_float(out, e.constant.w_float); return;
    case kTriggerSymbolConstant: outlet_anything(out, e.constant.w_sym, 0, nullptr); return;
    // Only the first atom of a list counts: 5 6 gives 5. A bang, a word with or without atoms, and
    // a list starting with a symbol all give 0.
    case kTriggerInt:
        if (in == kTriggerInInt) outlet_int(out, a->a_w.w_long);
        else if (in == kTriggerInFloat) outlet_int(out, truncateTo64(a->a_w.w_float));
        else if (in == kTriggerInList && a->a_type == ATOMTYPE_LONG) outlet_int(out, a->a_w.w_long);
        else if (in == kTriggerInList && a->a_type == ATOMTYPE_FLOAT) outlet_int(out, truncateTo64(a->a_w.w_float));
        else outlet_int(out, 0);
        return;
    case kTriggerFloat:
        if (in == kTriggerInInt) outlet_float(out, double(a->a_w.w_long));
        else if (in == kTriggerInFloat) outlet_float(out, a->a_w.w_float);
        else if (in == kTriggerInList && a->a_type == ATOMTYPE_LONG) outlet_float(out, double(a->a_w.w_long));
        else if (in == kTriggerInList && a->a_type == ATOMTYPE_FLOAT) outlet_float(out, a->a_w.w_float);
        else outlet_float(out, 0.0);
        return;
    case kTriggerList:
        switch (in) {
        case kTriggerInBang: outlet_anything(out, ps_bang, 0, nullptr); return;
        case kTriggerInInt: outlet_int(out, a->a_w.w_long); return;
        case kTriggerInFloat: outlet_float(out, a->a_w.w_float); return;
        case kTriggerInList: outlet_list(out, ps_list, argc, argv); return;
        case kTriggerInOther:
            // An empty selector marks a list in disguise: the kTriggerSymbol case sends lists that
            // way, and triggerAnything substitutes it for a null selector. Here the atoms go out
            // as a list again.
            if (s == ps_emptysymbol) outlet_list(out, ps_list, argc, argv);
            else outlet_anything(out, s, argc, argv);
            return;
        }
        return;
    case kTriggerSymbol:
        switch (in) {
        case kTriggerInBang: outlet_anything(out, ps_bang, 0, nullptr); return;
        case kTriggerInInt:
        case kTriggerInFloat: outlet_anything(out, ps_emptysymbol, 0, nullptr); return;
        // The list keeps all its atoms but travels behind the empty selector, whereas an int or
        // float input sends that selector alone.
        case kTriggerInList: outlet_anything(out, ps_emptysymbol, argc, argv); return;
        case kTriggerInOther: outlet_anything(out, s, argc, argv); return;
        }
        return;
    case kTriggerPass:
        switch (in) {
        case kTriggerInBang: outlet_anything(out, ps_bang, 0, nullptr); return;
        case kTriggerInInt: outlet_int(out, a->a_w.w_long); return;
        case kTriggerInFloat: outlet_float(out, a->a_w.w_float); return;
        // The first atom decides the form. A list 3 4 leaves as the int 3 alone, while one
        // starting with a symbol leaves whole behind the empty selector.
        case kTriggerInList:
            if (a->a_type == ATOMTYPE_LONG) outlet_int(out, a->a_w.w_long);
            else if (a->a_type == ATOMTYPE_FLOAT) outlet_float(out, a->a_w.w_float);
            else if (a->a_type == ATOMTYPE_SYM) outlet_anything(out, ps_emptysymbol, argc, argv);
            return;
        case kTriggerInOther: outlet_anything(out, s, argc, argv); return;
        }
        return;
    default: return;
    }
}

// Counting down gives the right-to-left order. Every element gets the same selector and atoms, so
// a conversion for one outlet must not write into argv.
void triggerFan(Trigger *x, TriggerInput in, t_symbol *s, int16_t argc, t_atom *argv) {
    for (int32_t i = x->count - 1; i >= 0; --i) triggerSendOne(x->elements[i], in, s, argc, argv);
}

void triggerBang(Trigger *x) { triggerFan(x, kTriggerInBang, ps_bang, 0, nullptr); }
void triggerInt(Trigger *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    triggerFan(x, kTriggerInInt, ps_int, 1, &a);
}
void triggerFloat(Trigger *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    triggerFan(x, kTriggerInFloat, ps_float, 1, &a);
}
void triggerList(Trigger *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc <= 0 || !argv) return;
    triggerFan(x, kTriggerInList, ps_list, int16_t(argc), argv);
}
void triggerAnything(Trigger *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Normalises the input for the fan: a null selector becomes the empty symbol, a negative count
    // becomes 0, and argv is null whenever there are no atoms.
    triggerFan(x, kTriggerInOther, s ? s : ps_emptysymbol, int16_t(argc < 0 ? 0 : argc), argc > 0 ? argv : nullptr);
}

void triggerAssist(Trigger *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) {
        assistf(s, "Message to be Fanned to Multiple Outputs");
        return;
    }
    // Indexed by the element's kind, so the order must match the first six values of TriggerKind.
    // The constant kinds lie beyond the end and are handled before the lookup.
    static const char *const kinds[] = {"bang", "int", "float", "list", "symbol", "anything"};
    char what[200] = "bang";
    if (index >= 0 && index < x->count) {
        const TriggerElement &e = x->elements[index];
        if (e.kind == kTriggerIntConstant) std::snprintf(what, sizeof what, "%lld", (long long)e.constant.w_long);
        else if (e.kind == kTriggerFloatConstant) std::snprintf(what, sizeof what, "%f", e.constant.w_float);
        else if (e.kind == kTriggerSymbolConstant) std::snprintf(what, sizeof what, "%s", e.constant.w_sym->s_name);
        else std::snprintf(what, sizeof what, "%s", kinds[e.kind]);
    }
    // The order number mirrors triggerFan: with three outlets, index 2 shows 1 because it fires
    // first, and index 0 shows 3.
    assistf(s, "Output Order %ld (%s)", long(x->count - index), what);
}

} // namespace

void trigger_initclass() {
    t_class *c = class_new("trigger", M(triggerNew), M(triggerFree), int32_t(sizeof(Trigger)), nullptr, ATOMTYPE_GIMME,
                           0);
    useObexAt(c, offsetof(Trigger, obex));
    class_addmethod(c, M(triggerBang), "bang", 0);
    class_addmethod(c, M(triggerInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(triggerFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(triggerList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(triggerAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(triggerAssist), "assist", ATOMTYPE_CANT, 0);
    // triggerNew allocates from this pointer, so the assignment must come before the first object
    // is made.
    triggerClass = registerBoxClass(c, "t");
}

} // namespace tessel::builtins
