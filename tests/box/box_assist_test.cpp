// Inlet and outlet assistance: the object's own text after the box's
// prefix and its cold inlets, and the default text from the description,
// the scripting name, the message types and the class's messages.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "box_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// The header must stay the first member, so that a pointer from object_alloc serves both as this
// struct and as the box itself. The struct adds no state, since the tests look only at the text
// and the cold flag.
struct AssistBox {
    t_jbox b;
};

// Stands in for each sendable message; only the names it is registered under matter.
void *noop(AssistBox *) { return nullptr; }

void *assistNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Both test classes share this constructor, so the class is looked up by the name the box was
    // made with.
    t_class *c = class_findbyname(gensym("box"), s);
    auto *x = c ? static_cast<AssistBox *>(object_alloc(c)) : nullptr;
    if (!x) return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The expected texts count one inlet before the appended ones: this "int" inlet has index 1
    // and the untyped one below has index 2. Outlets have no such extra, so "bang" is outlet 0.
    inlet_append(x, x, gensym("int"), nullptr);
    inlet_append(x, x, nullptr, nullptr);
    outlet_append(x, nullptr, gensym("bang"));
    outlet_append(x, nullptr, nullptr);
    jbox_ready(&x->b);
    return x;
}

void assistFree(AssistBox *x) { jbox_free(&x->b); }

// Writes the index as it arrives, counted from 0 ("in 0"), whereas the default text counts from 1
// ("inlet 1").
void ownAssist(AssistBox *, t_object *, t_atom_long kind, t_atom_long index, char *text) {
    std::strcpy(text, (std::string(kind == ASSIST_INLET ? "in " : "out ") + std::to_string(index)).c_str());
}

// Writes 0 as well as 1, so a hot inlet also replaces the value the caller put in the flag.
void ownInletinfo(AssistBox *, t_object *, t_atom_long index, char *cold) { *cold = index == 1; }

// SetUp calls this before each test, but classes outlast a test, so the static flag lets only the
// first call register them.
void registerAssistClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char *name : {"btest_many", "btest_helped"}) {
        t_class *c = class_new(name, reinterpret_cast<method>(assistNew), reinterpret_cast<method>(assistFree),
                               int32_t(sizeof(AssistBox)), nullptr, ATOMTYPE_GIMME, 0);
        // The sendable messages first, so that the default list starts with them.
        for (const char *m : {"preset", "in1", "bang", "ft2", "clear", "set", "reset", "stop"})
            class_addmethod(c, reinterpret_cast<method>(noop), m, 0);
        class_addmethod(c, reinterpret_cast<method>(noop), "hidden_call", ATOMTYPE_CANT, 0);
        // The two classes differ only here: without these methods "btest_many" gets the default
        // text and has all its inlets hot.
        if (!std::strcmp(name, "btest_helped")) {
            class_addmethod(c, reinterpret_cast<method>(ownAssist), "assist", ATOMTYPE_CANT, 0);
            class_addmethod(c, reinterpret_cast<method>(ownInletinfo), "inletinfo", ATOMTYPE_CANT, 0);
        }
        jbox_initclass(c, 0);
        class_register(gensym("box"), c);
    }
}

class BoxAssist : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        registerAssistClasses();
    }
    struct Answer {
        std::string text;
        int cold;
    };
    static Answer ask(t_object *b, t_atom_long kind, t_atom_long index) {
        char text[ASSIST_STRING_MAXSIZE];
        // The filler leaves no stray terminator, so text that was not written or not ended can't
        // pass for an empty answer.
        std::memset(text, 'x', sizeof text);
        // 7 is neither hot (0) nor cold (1), so a flag that was left alone can be told from one
        // that was set.
        char cold = 7;
        box_assiststring(b, kind, index, text, &cold, b);
        return {text, cold};
    }
};

TEST_F(BoxAssist, TheDefaultTextNamesTheTypesAndTheFirstFourMessages) {
    t_object *p = patcher();
    t_object *plain = box(p, R"({"tesselclass": "btest_many"})");
    t_object *named = box(p, R"({"tesselclass": "btest_many", "varname": "sam"})");
    struct Case {
        t_object *box;
        t_atom_long kind, index;
        const char *text;
    };
    // Inlet 0 lists "bang", "clear", "set" and "reset"; "preset", "in1" and "ft2" are passed over
    // although registered among them, and ",.." stands for the remaining "stop". Typed inlets and
    // outlets show their type instead, and untyped ones end after the number and a space.
    const Case cases[] = {
        {plain, ASSIST_INLET, 0, "btest_many inlet 1 (bang, clear, set, reset,..)"},
        {plain, ASSIST_INLET, 1, "btest_many inlet 2 (int)"},
        {plain, ASSIST_INLET, 2, "btest_many inlet 3 "},
        {plain, ASSIST_OUTLET, 0, "btest_many outlet 1 (bang)"},
        {named, ASSIST_OUTLET, 1, "btest_many (sam) outlet 2 "},
        {named, ASSIST_INLET, 1, "btest_many (sam) inlet 2 (int)"},
    };
    for (const Case &c : cases) {
        const Answer a = ask(c.box, c.kind, c.index);
        EXPECT_EQ(a.text, c.text);
        if (c.kind == ASSIST_INLET) {
            EXPECT_EQ(a.cold, 0) << "every inlet is hot";
        }
    }
}

TEST_F(BoxAssist, AnObjectsOwnTextFollowsThePrefixAndMarksColdInlets) {
    t_object *p = patcher();
    t_object *plain = box(p, R"({"tesselclass": "btest_helped"})");
    t_object *named = box(p, R"({"tesselclass": "btest_helped", "varname": "ann"})");
    EXPECT_EQ(ask(plain, ASSIST_OUTLET, 1).text, "btest_helped: out 1");
    const Answer hot = ask(named, ASSIST_INLET, 0), cold = ask(named, ASSIST_INLET, 1);
    EXPECT_EQ(hot.text, "btest_helped (ann): in 0");
    EXPECT_EQ(hot.cold, 0);
    EXPECT_EQ(cold.text, "btest_helped (ann): in 1");
    EXPECT_EQ(cold.cold, 1);
    EXPECT_EQ(ask(named, ASSIST_OUTLET, 0).cold, 7) << "outlets have no cold flag";
}

TEST_F(BoxAssist, ALongScriptingNameLeavesTheObjectsTextOnlyTheRoomThatIsLeft) {
    // "btest_helped (" + the name + "): " fills all but one byte of the text.
    const std::string name(ASSIST_STRING_MAXSIZE - 1 - std::strlen("btest_helped (): ") - 1, 'n');
    t_object *b = box(patcher(), R"({"tesselclass": "btest_helped", "varname": ")" + name + R"("})");
    // The fixed part of the prefix takes 17 characters, so the name has ASSIST_STRING_MAXSIZE - 19
    // and the whole prefix ASSIST_STRING_MAXSIZE - 2. With the terminator counted, one character
    // is left, and "in 0" is cut to "i".
    EXPECT_EQ(ask(b, ASSIST_INLET, 0).text, "btest_helped (" + name + "): i");
}

} // namespace
