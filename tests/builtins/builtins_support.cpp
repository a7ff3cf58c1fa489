// The built-in tests' probe class and rig.
#include "builtins_support.h"

#include <charconv>
#include <cstring>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::test {

namespace {

// Turns message text into real kernel messages and records what comes back as text. A message
// given to in() is parsed, leaves an outlet of the source probe, passes through the box under
// test, and is logged by the sink probe, where out() collects it. The probes share one log, which
// SetUp and TearDown clear, so a line is told apart by its probe's label and inlet number. The
// probe class has to be registered before any box text that names it is used.
constexpr int kProbeMost = 64;

// The object header comes first, so that a t_object pointer and a Probe pointer are
// interchangeable. proxies[0] is never filled, because the leftmost inlet is the object's own.
struct Probe {
    t_object ob;
    void *obex;
    t_symbol *label;
    // Each proxy is given this field's address when it is made; note() asks proxy_getinlet for the
    // number instead of reading the field.
    int32_t inletNumber;
    int32_t inlets, outlets;
    t_proxy *proxies[kProbeMost];
    t_outlet *outs[kProbeMost]; // outs[i] is outlet i
};

t_class *probeClass = nullptr;

// to_chars writes the shortest text that reads back as the same value, so 7.0 comes out as "7" and
// gets ".0" added, while 2.5 is left as it is. The search for "e" spares exponents, and "n" spares
// both "inf" and "nan".
std::string floatText(double f) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// Must be called from within a message method, since the inlet number belongs to the message being
// delivered. Label and number are joined without a space: "sink" at inlet 1 logs "sink1: int 5".
void note(Probe *x, const std::string &what) {
    probeLog().push_back(std::string(x->label->s_name) + std::to_string(proxy_getinlet(&x->ob)) + ": " + what);
}

// "bprobe <label> <inlets> <outlets>"
void *probeNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Probe *>(object_alloc(probeClass));
    if (!x) return nullptr;
    // Without a leading symbol the label falls back to "probe"; the counts are still read from the
    // second and third arguments.
    x->label = argc > 0 && argv[0].a_type == ATOMTYPE_SYM ? argv[0].a_w.w_sym : gensym("probe");
    x->inlets = int32_t(argc > 1 ? atom_getlong(argv + 1) : 1);
    x->outlets = int32_t(argc > 2 ? atom_getlong(argv + 2) : 1);
    // The arrays have a fixed size, so larger counts are cut to 64 before the loops fill them. A
    // count of zero or less simply makes no proxies or outlets.
    if (x->inlets > kProbeMost) x->inlets = kProbeMost;
    if (x->outlets > kProbeMost) x->outlets = kProbeMost;
    // Inlets and outlets are made from right to left, so that the last one made is the leftmost
    // and index i matches inlet or outlet i.
    for (int32_t i = x->inlets - 1; i >= 1; --i) x->proxies[i] = proxy_new(x, i, &x->inletNumber);
    for (int32_t i = x->outlets - 1; i >= 0; --i) x->outs[i] = outlet_new_sym(x, nullptr);
    return x;
}

// Starts at 1 to match probeNew, which makes no proxy for inlet 0.
void probeFree(Probe *x) {
    for (int32_t i = 1; i < x->inlets; ++i) proxy_delete(x->proxies[i]);
}

void probeBang(Probe *x) { note(x, "bang"); }
void probeInt(Probe *x, t_atom_long n) { note(x, "int " + std::to_string(n)); }
void probeFloat(Probe *x, double f) { note(x, "float " + floatText(f)); }
void probeAnything(Probe *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    std::string text = s ? s->s_name : "?";
    if (argc > 0) text += " " + atomsText(argc, argv);
    note(x, text);
}

void registerProbe() {
    if (probeClass) return;
    t_class *c = class_new("bprobe", reinterpret_cast<method>(probeNew), reinterpret_cast<method>(probeFree),
                           int32_t(sizeof(Probe)), nullptr, ATOMTYPE_GIMME, 0);
    // The class has to know where in the struct the obex pointer lies, so a change to Probe's
    // layout is followed here by offsetof.
    class_obexoffset_set(c, int32_t(offsetof(Probe, obex)));
    class_addmethod(c, reinterpret_cast<method>(probeBang), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(probeInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(probeFloat), "float", ATOMTYPE_FLOAT, 0);
    // Lists share the method for other selectors, so a list is logged with its selector in front,
    // as in "list 1 2.5".
    class_addmethod(c, reinterpret_cast<method>(probeAnything), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(probeAnything), "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    probeClass = c;
}

// The message of a text: its selector and atoms (a leading number makes a
// list, or a lone int or float).
struct ParsedMessage {
    // Owns the atom array that parsing allocates and frees it when it goes out of scope. It is
    // filled by reference, because a copy would free the same array twice.
    t_symbol *s = nullptr;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    ~ParsedMessage() { sysmem_freeptr(argv); }
};

// A leading symbol becomes the selector and the rest its atoms: "foo 1 2" gives foo with 1 and 2,
// and "int 5" gives int with 5. A lone 5 becomes int and a lone 5.0 float, each keeping its atom;
// "1 2" becomes a list, as does a text with no atoms.
void parseMessage(const std::string &text, ParsedMessage &m) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atom_setparse(&n, &av, text.c_str());
    m.argv = av;
    m.argc = n;
    if (n > 0 && av[0].a_type == ATOMTYPE_SYM) {
        m.s = av[0].a_w.w_sym;
        // The atoms are moved down over the selector instead of advancing the pointer, because
        // argv must stay the start of the allocation to be freed. The ranges overlap, hence
        // memmove.
        std::memmove(av, av + 1, sizeof(t_atom) * size_t(n - 1));
        m.argc = n - 1;
    } else if (n == 1) {
        m.s = gensym(av[0].a_type == ATOMTYPE_FLOAT ? "float" : "int");
    } else {
        m.s = gensym("list");
    }
}

} // namespace

// Built on first use and shared from then on, so the probes and the tests see the same list.
std::vector<std::string> &probeLog() {
    static std::vector<std::string> log;
    return log;
}

std::string atomsText(t_atom_long argc, const t_atom *argv) {
    std::string text;
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) text += ' ';
        const t_atom &a = argv[i];
        switch (a.a_type) {
        case ATOMTYPE_LONG: text += std::to_string(a.a_w.w_long); break;
        case ATOMTYPE_FLOAT: text += floatText(a.a_w.w_float); break;
        case ATOMTYPE_SYM: text += a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null)"; break;
        case ATOMTYPE_OBJ: text += "<obj>"; break;
        default: text += "<" + std::to_string(a.a_type) + ">";
        }
    }
    return text;
}

// The outlet must be one the probe has, or the test fails and nothing is sent. The typed outlet
// calls are used only when the atom count fits: "bang" alone goes out as a bang, while "bang 1"
// goes out as a plain message with that selector.
void probeSend(t_object *probe, int outlet, const std::string &message) {
    auto *x = reinterpret_cast<Probe *>(probe);
    ASSERT_TRUE(outlet >= 0 && outlet < x->outlets);
    t_outlet *o = x->outs[outlet];
    ParsedMessage m;
    parseMessage(message, m);
    std::string sel = m.s->s_name;
    if (sel == "bang" && m.argc == 0) outlet_bang(o);
    else if (sel == "int" && m.argc == 1) outlet_int(o, atom_getlong(m.argv));
    else if (sel == "float" && m.argc == 1) outlet_float(o, atom_getfloat(m.argv));
    else if (sel == "list") outlet_list(o, m.s, int16_t(m.argc), m.argv);
    else outlet_anything(o, m.s, int16_t(m.argc), m.argv);
}

// Goes to the object by name without an outlet or a cord, so the source probe takes no part.
void sendTo(t_object *x, const std::string &message) {
    ParsedMessage m;
    parseMessage(message, m);
    typedmess(x, m.s, int16_t(m.argc), m.argv);
}

void BuiltinRig::SetUp() {
    registerProbe();
    probeLog().clear();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
}

void BuiltinRig::TearDown() {
    // Freed before the log is cleared, so that nothing logged while the patcher goes away is
    // carried into the next test. It is null here if SetUp could not make it.
    if (patcher) object_free(patcher);
    patcher = nullptr;
    probeLog().clear();
}

t_object *BuiltinRig::box(const std::string &text) {
    t_object *b = newobject_fromboxtext(patcher, text.c_str());
    // A box whose object could not be made holds a placeholder object.
    if (!b || object_classname(b) == gensym("juibogus")) return nullptr;
    // A box that holds no object is still a good result; only a placeholder, either as the box
    // itself or as the object in it, counts as failure.
    t_object *held = jbox_get_object(b);
    if (held && object_classname(held) == gensym("jbogus")) return nullptr;
    return b;
}

void BuiltinRig::remove(t_object *b) {
    // The rig must not keep a pointer to a box that is about to be deleted.
    if (b == tested) tested = nullptr;
    jpatcher_deleteobj(patcher, b);
}

t_object *BuiltinRig::objectOf(t_object *b) { return b ? jbox_get_object(b) : nullptr; }

void BuiltinRig::connect(t_object *from, int outlet, t_object *to, int inlet) {
    t_atom av[4];
    atom_setobj(av, from);
    atom_setlong(av + 1, outlet);
    atom_setobj(av + 2, to);
    atom_setlong(av + 3, inlet);
    // The cord is asked for by message, in the order source, outlet, destination, inlet. A refusal
    // is recorded as a failure, but the test carries on.
    EXPECT_EQ(object_method_typed(patcher, gensym("connect"), 4, av, nullptr), KERNEL_ERR_NONE)
        << "cord " << outlet << " -> " << inlet;
}

// The probes are sized from the inlets and outlets the object really has. For "gate 3", with 2
// inlets and 3 outlets, they are "bprobe src 1 2" and "bprobe sink 3 1". An object without inlets
// or outlets still gets a probe with one, which is left unconnected.
bool BuiltinRig::rig(const std::string &text) {
    tested = box(text);
    if (!tested) return false;
    t_object *x = objectOf(tested);
    t_atom_long inlets = inlet_count(x), outlets = outlet_count(x);
    source = box("bprobe src 1 " + std::to_string(inlets > 0 ? inlets : 1));
    sink = box("bprobe sink " + std::to_string(outlets > 0 ? outlets : 1) + " 1");
    for (t_atom_long i = 0; i < inlets; ++i) connect(source, int(i), tested, int(i));
    for (t_atom_long i = 0; i < outlets; ++i) connect(tested, int(i), sink, int(i));
    return true;
}

// rig() joins source outlet i to inlet i, so the inlet number serves as the probe's outlet number.
void BuiltinRig::in(int inlet, const std::string &message) { probeSend(objectOf(source), inlet, message); }

// Keeps the lines of the sink and cuts its four-letter label, so "sink1: int 5" becomes "1: int
// 5". The whole log is cleared, other probes' lines included, so a test that needs those must read
// probeLog() before it calls this.
std::vector<std::string> BuiltinRig::out() {
    std::vector<std::string> lines;
    for (const std::string &line : probeLog())
        if (line.rfind("sink", 0) == 0) lines.push_back(line.substr(4));
    probeLog().clear();
    return lines;
}

// One box serves all the exchanges of a case, so each one starts from the state the last one left.
// Since out() empties the log, each answer is compared on its own.
void RigTable::runCase() {
    const RigCase &c = GetParam();
    ASSERT_TRUE(rig(c.box)) << c.box;
    for (const Exchange &e : c.exchanges) {
        in(e.inlet, e.message);
        EXPECT_EQ(out(), e.expected) << c.box << " <- inlet " << e.inlet << ": " << e.message;
    }
}

} // namespace tessel::test
