// A patcher dictionary becomes a live patcher (boxes made, cords connected)
// and is written back in the same form: a written patcher read and written
// again is the same text, keys, boxes and cords in their order.
#include <gtest/gtest.h>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

namespace {

// Builds a live patcher from JSON text with make, turns it back into text with writtenJson or into
// a dictionary with jpatcher_appendtodictionary, and checks what survived. The tests share one set
// of boxes and cords, so their expectations on ids, order and counts depend on those two lists.
// Most checks look at the written form; one instead sends a message through the rebuilt cords to
// show that they work. Written text is compared with written text, because the writer's layout
// differs from that of the input, as in "locked" : 0 against "locked": 0.
class RoundTrip : public PatcherTest {};

// The third box names a class that cannot be made, so it stands for a placeholder. Its text, inlet
// count and nested dictionary have to come back from what was read, as there is no object to
// supply them.
const std::vector<std::string> kBoxes = {
    boxJson("obj-1", "ptest_ui", 10, 20),
    objectBoxJson("obj-2", "ptest_obj A", 30, 120),
    boxJson("obj-3", "no_such_class", 200, 40, "\"text\": \"keep me\", \"numinlets\": 3, \"extra\": {\"deep\": [1, 2, \"x\"]}"),
};
// Inlet 2 of obj-3 exists because that box declares three inlets, numbered 0 to 2. The last cord
// runs back to obj-1, so the cords also hold a loop between obj-1 and obj-2.
const std::vector<std::string> kLines = {
    cordJson("obj-1", 0, "obj-2", 0),
    cordJson("obj-2", 0, "obj-3", 2),
    cordJson("obj-2", 1, "obj-1", 1),
};

} // namespace

TEST_F(RoundTrip, WrittenPatcherReadAndWrittenAgainIsTheSameText) {
    // The capture has to exist before make, since the message about the missing class is posted
    // while the boxes are being built.
    ConsoleCapture console;
    t_object *p = make(patcherJson(kBoxes, kLines));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), 3);
    EXPECT_TRUE(console.contains("no_such_class: no such object"));
    // The first writing settles spacing and number format; from then on reading and writing must
    // change nothing.
    std::string first = writtenJson(p);
    t_object *again = make(first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(writtenJson(again), first);
}

TEST_F(RoundTrip, APatcherReadUnlockedIsWrittenUnlockedAndOneReadLockedWithoutTheKey) {
    std::string unlocked = patcherJson(kBoxes, kLines);
    // Put in front of "boxes", the key lands in the patcher's own dictionary, and the trailing
    // comma keeps the JSON valid.
    unlocked.insert(unlocked.find("\"boxes\""), "\"locked\": 0, ");
    const std::string once = writtenJson(make(unlocked));
    EXPECT_NE(once.find("\"locked\" : 0"), std::string::npos) << once;
    EXPECT_EQ(writtenJson(make(once)), once) << "read again, still unlocked";
    // Locked is the state assumed when the key is absent, so a patcher read without it must not
    // gain it.
    EXPECT_EQ(writtenJson(make(patcherJson(kBoxes, kLines))).find("\"locked\""), std::string::npos);
}

TEST_F(RoundTrip, BoxesAndCordsKeepTheirFileOrder) {
    t_object *p = make(patcherJson(kBoxes, kLines));
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    // The patcher's content sits one level down, under "patcher". The pointers taken from here on
    // lead into d, so d is freed last and nothing else is freed separately.
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &inner), 0);
    auto *pd = reinterpret_cast<t_dictionary *>(inner);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(pd, gensym("boxes"), &n, &av), 0);
    ASSERT_EQ(n, 3);
    // Each array entry is a wrapper dictionary whose "box" key holds the real one. The ids count
    // from 1, so entry 0 must be obj-1 and entry 2 obj-3.
    for (int i = 0; i < 3; ++i) {
        t_object *box = nullptr;
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj), gensym("box"), &box);
        t_symbol *id = nullptr;
        dictionary_getsym(reinterpret_cast<t_dictionary *>(box), gensym("id"), &id);
        EXPECT_STREQ(id->s_name, ("obj-" + std::to_string(i + 1)).c_str());
    }
    ASSERT_EQ(dictionary_getatoms(pd, gensym("lines"), &n, &av), 0);
    ASSERT_EQ(n, 3);
    // Source and destination ids in the order of kLines; a change to that list has to be repeated
    // here.
    const char *expected[][2] = {{"obj-1", "obj-2"}, {"obj-2", "obj-3"}, {"obj-2", "obj-1"}};
    for (int i = 0; i < 3; ++i) {
        t_object *line = nullptr;
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj), gensym("patchline"), &line);
        t_atom_long sc = 0, dc = 0;
        t_atom *sv = nullptr, *dv = nullptr;
        dictionary_getatoms_ext(reinterpret_cast<t_dictionary *>(line), gensym("source"), 1, &sc, &sv);
        dictionary_getatoms_ext(reinterpret_cast<t_dictionary *>(line), gensym("destination"), 1, &dc, &dv);
        // An end of a cord is a pair, box id first and then the outlet or inlet number, as in
        // "obj-1", 0.
        ASSERT_EQ(sc, 2);
        EXPECT_STREQ(atom_getsym(sv)->s_name, expected[i][0]);
        EXPECT_STREQ(atom_getsym(dv)->s_name, expected[i][1]);
    }
    object_free(d);
}

TEST_F(RoundTrip, PlaceholderKeepsEveryKeyItWasReadWith) {
    // No cords are passed, because the boxes they would join are not in this patcher.
    t_object *p = make(patcherJson({kBoxes[2]}, {}));
    std::string text = writtenJson(p);
    for (const char *fragment : {"\"tesselclass\" : \"no_such_class\"", "\"text\" : \"keep me\"", "\"numinlets\" : 3",
                                 "\"deep\" : [ 1, 2, \"x\" ]"})
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
    // The missing class stays under "tesselclass"; the placeholder must not add a key of its own
    // to the file.
    EXPECT_EQ(text.find("realclass"), std::string::npos);
}

TEST_F(RoundTrip, ConnectedCordsCarryMessages) {
    t_object *p = make(patcherJson(kBoxes, kLines));
    t_object *ui = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(ui, nullptr);
    // Drops whatever was logged while the patcher was being built, so that the comparison below
    // sees the effect of the int alone.
    clearPatcherLog();
    t_atom a;
    atom_setlong(&a, 7);
    typedmess(ui, gensym("int"), 1, &a);
    // obj-1 logs the 7 and passes it through outlet 0 to the object named A in obj-2. Comparing
    // the whole list also shows that neither cord leaving obj-2 adds a third entry.
    std::vector<std::string> expected = {"obj-1:int 7", "A:int 7"};
    EXPECT_EQ(patcherLog(), expected);
}

TEST_F(RoundTrip, ABoxWritesItsKeysInTheOrderReadWithTheirCurrentValues) {
    // The keys stand in a deliberately mixed order, with "id" in the middle and an unknown
    // "mystery" at the end, so a writer with a fixed order of its own would fail.
    const std::string box = "{\"box\": {\"tesselclass\": \"ptest_ui\", \"varname\": \"knob\", \"presentation_rect\": [1.5, "
                            "2.5, 30.0, 40.0], \"id\": \"obj-7\", \"patching_rect\": [10.0, 20.0, 50.0, 22.0], "
                            "\"presentation\": 1, \"hidden\": 1, \"hint\": \"a hint\", \"mystery\": {\"a\": [1, \"b\"]}}}";
    t_object *p = make(patcherJson({box}, {}));
    t_object *b = jpatcher_get_firstobject(p);
    ASSERT_NE(b, nullptr);
    // Two values change after reading: hidden goes from 1 to 0 and the rectangle moves by 5 each
    // way. Both must appear in their old places, and hidden must still be written at 0 because the
    // box was read with it.
    jbox_set_hidden(b, 0);
    t_rect moved{15.0, 25.0, 50.0, 22.0};
    jbox_set_patching_rect(b, &moved);
    std::string written = writtenJson(p);
    const char *inOrder[] = {"\"tesselclass\" : \"ptest_ui\"", "\"varname\" : \"knob\"", "\"presentation_rect\"",
                             "\"id\" : \"obj-7\"", "\"patching_rect\" : [ 15.0, 25.0, 50.0, 22.0 ]",
                             "\"presentation\" : 1", "\"hidden\" : 0", "\"hint\" : \"a hint\"", "\"mystery\""};
    size_t at = 0;
    for (const char *key : inOrder) {
        // Each search starts at the previous match, so a key written before its predecessor is not
        // found. The quotes are part of the fragments, which keeps "presentation" from matching
        // "presentation_rect".
        size_t found = written.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " after position " << at;
        at = found;
    }
    EXPECT_EQ(writtenJson(make(written)), written);
}
