// A box class that makes itself parameter-enabled through the exported
// interface (class_parameter_init, object_parameter_init and the method
// wrappers): its value messages reach the class's own methods, and while it
// is enabled the pre-method and the default storing into "valueof".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameter_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/parameter.h"

using namespace tessel::test;

namespace {

// A knob of atoms: every message it takes is logged; its value is the last
// atoms it was given.
struct Knob {
    // First member, because the Knob pointer itself is handed to the kernel as the object.
    t_jbox b;
    // Held by pointer because object_alloc does not run the constructor of a C++ member; knobNew
    // creates the vector and knobFree deletes it.
    std::vector<t_atom> *value;
};

t_class *knobClass = nullptr;
// Shared by all knobs and cleared in SetUp, so the entries belong to the running test.
std::vector<std::string> knobLog;

void *knobNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Knob *>(object_alloc(knobClass));
    if (!x || jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) return nullptr;
    // Has to exist before the parameter calls below, since knobGet and knobSet use the pointer
    // without a null check.
    x->value = new std::vector<t_atom>();
    object_parameter_init(&x->b.b_ob, PARAM_TYPE_BLOB);
    outlet_append(x, nullptr, nullptr);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) object_parameter_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}

void knobFree(Knob *x) {
    // The parameter goes first, while the vector that knobGet reads is still there; the box part
    // goes last.
    object_parameter_free(&x->b.b_ob);
    delete x->value;
    jbox_free(&x->b);
}

t_max_err knobGet(Knob *x, t_atom_long *ac, t_atom **av) {
    // Before any value is set, the count is 0 and the data pointer may be null.
    return atoms_copy(t_atom_long(x->value->size()), x->value->data(), ac, av);
}

t_max_err knobSet(Knob *x, t_atom_long ac, t_atom *av) {
    // Replaces the whole value instead of appending; a count of 0 leaves it empty.
    x->value->assign(av, av + ac);
    return KERNEL_ERR_NONE;
}

void knobInt(Knob *, t_atom_long n) { knobLog.push_back("int " + std::to_string(n)); }
// Doubling makes the pre-method visible in the results: an int of 4 is logged as 8 if it ran and
// as 4 if it did not.
t_atom_long knobIntPre(Knob *, t_atom_long n) { return 2 * n; }
// The fraction is cut off for the log, so 3.5 gives "float 3".
void knobFloat(Knob *, double f) { knobLog.push_back("float " + std::to_string(int(f))); }
void knobAnything(Knob *, t_symbol *s, t_atom_long ac, t_atom *) {
    // Logs the number of atoms, not the atoms themselves: "foo" with 1 and 2 becomes "foo 2". The
    // "list" message is entered with this same method.
    knobLog.push_back(std::string(s->s_name) + " " + std::to_string(ac));
}
void knobBang(Knob *) { knobLog.push_back("bang"); }

void registerKnob() {
    if (knobClass) return;
    t_class *c = class_new("ptest_knob", reinterpret_cast<method>(knobNew), reinterpret_cast<method>(knobFree),
                           int32_t(sizeof(Knob)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_parameter_init(c);
    class_addmethod(c, reinterpret_cast<method>(knobGet), "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(knobSet), "setvalueof", ATOMTYPE_CANT, 0);
    // The call with 0x1 has one more argument, knobIntPre, ahead of the type list, while those
    // with 0 go straight on to the types. Flag and argument therefore have to be changed together.
    class_parameter_addmethod(c, reinterpret_cast<method>(knobInt), "int", 0x1, reinterpret_cast<method>(knobIntPre),
                              ATOMTYPE_LONG, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(knobFloat), "float", 0, ATOMTYPE_FLOAT, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(knobAnything), "anything", 0, ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(knobAnything), "list", 0, ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, reinterpret_cast<method>(knobBang), "bang", 0x8000, 0);
    class_register(gensym("box"), c);
    // Set last, after registration; from then on the test at the top makes further calls return at
    // once.
    knobClass = c;
}

class MethodWrappers : public ParameterTest {
protected:
    void SetUp() override {
        ParameterTest::SetUp();
        // The class must be registered before knob() loads a patcher that refers to it by name.
        registerKnob();
        knobLog.clear();
    }
    // Both variants save the same type, 3, and differ only in "parameter_enable", so a difference
    // in behaviour comes from that setting. Returns null when the patcher could not be made, which
    // is why the tests assert on the result first.
    t_object *knob(bool enabled) {
        std::string members = "\"parameter_enable\": " + std::string(enabled ? "1" : "0") +
                              ", \"saved_attribute_attributes\": {\"valueof\": {\"parameter_type\": 3}}";
        t_object *p = make(patcherOf({"{\"box\": {\"id\": \"k\", \"tesselclass\": \"ptest_knob\", "
                                      "\"patching_rect\": [0.0, 0.0, 30.0, 30.0], " + members + "}}"}));
        return p ? box(p, "k") : nullptr;
    }
    void send(t_object *x, const char *selector, const std::string &atoms) {
        std::vector<t_atom> av = atomsOf(atoms);
        t_atom rv;
        // The atoms belong to the local vector and last only for this call. The reply in rv goes
        // unread.
        object_method_typed(x, gensym(selector), t_atom_long(av.size()), av.data(), &rv);
    }
    std::string value(t_object *x) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x, gensym("valueof"), &ac, &av);
        // The text is made before the release below, because it is read from those atoms.
        std::string text = textOf(ac, av);
        if (av) sysmem_freeptr(av);
        return text;
    }
};

} // namespace

TEST_F(MethodWrappers, AClassThatEnablesItselfKeepsItsOwnType) {
    t_object *k = knob(true);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(object_parameter_is_parameter(k));
    EXPECT_EQ(get(k, "parameter_type"), "3");
    EXPECT_EQ(get(k, "parameter_type_enable"), "0") << "no choice of type unless the class gives one";
}

TEST_F(MethodWrappers, AnEnabledObjectRunsThePreMethodAndStoresTheValue) {
    t_object *k = knob(true);
    ASSERT_NE(k, nullptr);
    // The 4 goes through knobIntPre, which returns 8; knobInt logs that 8, and the same 8 is then
    // stored as the value.
    send(k, "int", "4");
    EXPECT_EQ(knobLog, (std::vector<std::string>{"int 8"})) << "the pre-method doubled it";
    EXPECT_EQ(value(k), "8");
    // No method is entered for "foo", so knobAnything takes it. It gets two atoms, yet the stored
    // value has three, the selector included.
    send(k, "foo", "1 2");
    EXPECT_EQ(value(k), "foo 1 2") << "the selector leads the stored value";
    // Here the selector is left out: the stored value is just the two atoms, unlike for "foo"
    // above.
    send(k, "list", "1 2");
    EXPECT_EQ(value(k), "1 2");
    send(k, "float", "3.5");
    EXPECT_EQ(knobLog.back(), "float 3");
}

TEST_F(MethodWrappers, ADisabledObjectRunsOnlyItsOwnMethods) {
    t_object *k = knob(false);
    ASSERT_NE(k, nullptr);
    // The same message as in the enabled test, but knobIntPre is skipped and the 4 arrives
    // unchanged.
    send(k, "int", "4");
    EXPECT_EQ(knobLog, (std::vector<std::string>{"int 4"}));
    send(k, "bang", "");
    EXPECT_EQ(knobLog.back(), "bang") << "a method entered directly is not wrapped";
}
