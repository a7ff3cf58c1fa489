// "messfilt": sorts messages by their kind. Each argument names a kind
// ("bang", "int", "float", "list" or any selector); every argument that
// names the incoming kind fires its outlet, the last argument first, and
// the last outlet gets what none names.
#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "builtins/objects/route_message.h"
#include "kernel/static_symbols.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::builtins {

namespace {

// Compares the selector of each incoming message with words taken from the object's arguments and
// passes the message on through the outlets whose word is the same. The constructor fixes the
// words and outlets once. After that the typed handlers only wrap their value in an atom and hand
// it to messfiltFilter, which makes the whole routing decision. Bang, int, float and list go out
// as plain values; another selector is dropped on a match, since the outlet already tells it, and
// kept on the last outlet. Nothing is remembered between messages.
constexpr int kMessfiltMaxArguments = 10;

struct Messfilt {
    t_object ob;
    void *obex;
    // Entries of kinds in use, 0 to 10. It is also the index of the last outlet, which
    // messfiltAssist relies on.
    int16_t count;
    t_outlet *noMatch;
    struct {
        t_outlet *outlet;
        t_symbol *word; // null for an argument that is no symbol: it matches nothing
        t_atom argument;
    } kinds[kMessfiltMaxArguments];
};

t_class *messfiltClass = nullptr;

void *messfiltNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Messfilt *>(object_alloc(messfiltClass));
    if (!x) return nullptr;
    if (argc < 0 || !argv) argc = 0;
    // Arguments past the tenth are dropped, so twelve arguments give ten outlets for words plus
    // the last one.
    x->count = int16_t(argc > kMessfiltMaxArguments ? kMessfiltMaxArguments : argc);
    x->noMatch = outlet_new_sym(x, nullptr);
    // Outlets are made from right to left: noMatch comes first and ends up rightmost, kinds[0]
    // leftmost. The index in kinds is therefore the outlet number.
    for (int32_t i = x->count - 1; i >= 0; --i) {
        x->kinds[i].argument = argv[i];
        x->kinds[i].word = argv[i].a_type == ATOMTYPE_SYM ? argv[i].a_w.w_sym : nullptr;
        x->kinds[i].outlet = outlet_new_sym(x, nullptr);
    }
    return x;
}

// Sends a message of one of the four value kinds unchanged.
void messfiltSendValue(t_outlet *out, t_symbol *kind, t_atom_long argc, t_atom *argv) {
    if (kind == ps_bang) outlet_bang(out);
    else if (kind == ps_int) outlet_int(out, argc > 0 ? atom_getlong(argv) : 0);
    else if (kind == ps_float) outlet_float(out, argc > 0 ? atom_getfloat(argv) : 0.0);
    else outlet_list(out, ps_list, int16_t(argc), argv);
}

void messfiltFilter(Messfilt *x, t_symbol *kind, bool valueKind, t_atom_long argc, t_atom *argv) {
    bool matched = false;
    for (int32_t i = x->count - 1; i >= 0; --i) {
        // Symbols are compared by address. The loop goes on after a match: with the arguments foo
        // bar foo, the message foo fires entry 2 and then entry 0.
        if (x->kinds[i].word != kind) continue;
        matched = true;
        if (valueKind) messfiltSendValue(x->kinds[i].outlet, kind, argc, argv);
        else sendWithoutSelector(x->kinds[i].outlet, argc, argv);
    }
    if (matched) return;
    if (valueKind) messfiltSendValue(x->noMatch, kind, argc, argv);
    else outlet_anything(x->noMatch, kind, int16_t(argc), argv);
}

void messfiltBang(Messfilt *x) { messfiltFilter(x, ps_bang, true, 0, nullptr); }
void messfiltInt(Messfilt *x, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    messfiltFilter(x, ps_int, true, 1, &a);
}
void messfiltFloat(Messfilt *x, double f) {
    t_atom a;
    atom_setfloat(&a, f);
    messfiltFilter(x, ps_float, true, 1, &a);
}
void messfiltList(Messfilt *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    messfiltFilter(x, ps_list, true, argc < 0 ? 0 : argc, argv);
}
void messfiltAnything(Messfilt *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // A negative count or a null array counts as no arguments, which leaves just the selector to
    // route.
    messfiltFilter(x, s, false, argc < 0 || !argv ? 0 : argc, argv);
}

void messfiltAssist(Messfilt *x, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (direction == kAssistInlet) {
        assistf(s, "Message to be Routed");
    } else if (index >= 0 && index < x->count) {
        // An argument that is no symbol shows as its text.
        assistf(s, "Message Arguments if Message is %s", atom_string(&x->kinds[index].argument));
    } else {
        assistf(s, "Input Message if Message Doesn't Match");
    }
}

} // namespace

void messfilt_initclass() {
    t_class *c = class_new("messfilt", M(messfiltNew), nullptr, int32_t(sizeof(Messfilt)), nullptr, ATOMTYPE_GIMME, 0);
    useObexAt(c, offsetof(Messfilt, obex));
    class_addmethod(c, M(messfiltBang), "bang", 0);
    class_addmethod(c, M(messfiltInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(messfiltFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(messfiltList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(messfiltAnything), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(messfiltAssist), "assist", ATOMTYPE_CANT, 0);
    messfiltClass = registerBoxClass(c);
}

} // namespace tessel::builtins
