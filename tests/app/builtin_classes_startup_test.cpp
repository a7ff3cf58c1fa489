// The built-in classes as the start-up leaves them: a patcher loaded from its
// dictionary makes a box of every family (control, expression, MIDI, timing)
// from its text, with nothing declared by the test itself.
#include <gtest/gtest.h>

#include <string>

#include "support/console_capture.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/object/dictionary.h"
#include "tessel/runtime/json.h"

namespace {

// Parses the text into a dictionary and builds a patcher from it, or returns null if the text
// can't be read or isn't a dictionary. The caller owns the patcher and frees it.
t_object *builtinStartupPatcher(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    // The reader is freed before the result is examined, so the early return below doesn't leak
    // it.
    object_free(r);
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // The patcher is complete once it has been made, so the dictionary can go before the patcher
    // is used.
    object_free(d);
    return p;
}

TEST(BuiltinClassesAtStartup, ALoadedPatcherMakesEveryFamilyFromBoxText) {
    struct Case {
        const char *text, *classname;
    } const cases[] = {
        {"loadbang", "loadbang"},     {"t b i", "trigger"},         {"print startup", "print"},
        {"expr $i1 * 2", "expr"},     {"+ 1", "+"},                 {"notein", "notein"},
        {"noteout 2", "noteout"},     {"bendin", "bendin"},         {"ctlout", "ctlout"},
        {"midiparse", "midiparse"},   {"midiformat", "midiformat"}, {"midiin", "midiin"},
        {"rtin", "rtin"},             {"sysexin", "sysexin"},       {"touchout", "touchout"},
        {"seq", "seq"},               {"follow", "follow"},         {"setclock startup_clock", "setclock"},
    };
    std::string boxes;
    int n = 0;
    for (const Case &c : cases) {
        if (n) boxes += ",";
        // Each box gets an id and a row from its index: the third case, with n at 2, becomes "b2"
        // at height 70. The ids are what the second loop uses to find the boxes again.
        boxes += R"({"box": {"id": "b)" + std::to_string(n) + R"(", "tesselclass": "newobj", "text": ")" + c.text +
                 R"(", "patching_rect": [10, )" + std::to_string(10 + 30 * n) + ", 120, 22]}}";
        ++n;
    }
    // Set up before the patcher is loaded, because complaints about unknown objects are posted
    // during loading.
    tessel::test::ConsoleCapture console;
    t_object *p = builtinStartupPatcher(R"({"patcher": {"boxes": [)" + boxes + "]}}");
    ASSERT_NE(p, nullptr);
    n = 0;
    for (const Case &c : cases) {
        t_object *b = jpatcher_getboxbyid(p, gensym(("b" + std::to_string(n++)).c_str()));
        ASSERT_NE(b, nullptr) << c.text;
        // The box is only the frame; the object made from its text sits inside, and its class is
        // what counts. The text "t b i" must give a "trigger", so short names are resolved too.
        t_object *o = jbox_get_object(b);
        ASSERT_NE(o, nullptr) << c.text;
        EXPECT_EQ(object_classname(o), gensym(c.classname)) << c.text;
    }
    EXPECT_FALSE(console.mentions("No such object"));
    object_free(p);
}

TEST(BuiltinClassesAtStartup, TheOldFormCreatorTableMakesSequencersAndSetclocks) {
    // Old-form files create objects by sending a message to whatever is bound to "#N", so the
    // class name serves as the message here.
    auto *maker = static_cast<t_object *>(gensym("#N")->s_thing);
    ASSERT_NE(maker, nullptr);
    t_atom name;
    atom_setsym(&name, gensym("startup_creator_clock"));
    struct Case {
        const char *creator;
        t_atom_long argc;
    } const cases[] = {{"seq", 0}, {"setclock", 1}};
    for (const Case &c : cases) {
        // The same atom is passed each time, but argc decides whether it is read: "seq" gets 0
        // arguments, "setclock" gets the one name.
        auto *x = static_cast<t_object *>(typedmess(maker, gensym(c.creator), int16_t(c.argc), &name));
        ASSERT_NE(x, nullptr) << c.creator;
        EXPECT_EQ(object_classname(x), gensym(c.creator));
        object_free(x);
    }
}

} // namespace
