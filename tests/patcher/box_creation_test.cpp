// Making, removing and replacing boxes in a patcher: the class looked up
// without regard to case, a placeholder (keeping every key) for a missing
// class, the words of the older text form, and the ids, names and
// references by which boxes are found again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#include "app/trace_mode.h"
#include "editing/preset_collector.h"
#include "patcher/patcher_internal.h"
#include "patcher_support.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace {

// A class of the older kind that records the atoms it is made with.
std::string lastArguments;
// Only the object header, because what the constructor sees is kept in lastArguments and not in
// the object.
struct Recorder {
    t_object ob;
};
// Null until the first test has registered the class; it then stays set for the rest of the
// process.
t_class *recorderClass = nullptr;
// Starts from an empty string, so lastArguments describes the latest construction only. An object
// atom is written as "<object>", since the text of a pointer could not be compared with a fixed
// string.
void *recorderNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    lastArguments.clear();
    for (t_atom_long i = 0; i < argc; ++i) {
        if (i) lastArguments += ' ';
        lastArguments += argv[i].a_type == ATOMTYPE_OBJ ? "<object>" : textOf(1, argv + i);
    }
    return object_alloc(recorderClass);
}

class BoxCreation : public PatcherTest {
protected:
    // The fixture is built anew for each test but the class registry is not, so the class is
    // registered once and found again through the static pointer.
    void SetUp() override {
        PatcherTest::SetUp();
        if (!recorderClass) {
            recorderClass = class_new("comment", reinterpret_cast<method>(recorderNew), nullptr, int32_t(sizeof(Recorder)),
                                      nullptr, ATOMTYPE_GIMME, 0);
            // Registered among the box classes, which is where making a "comment" box looks it up.
            class_register(gensym("box"), recorderClass);
        }
    }
    // Makes a box the way a loaded patcher does, from a dictionary in an object atom. The
    // dictionary is freed here on success and on failure, so a returned box must not depend on it.
    // Null means that no box was made; err then tells the reason.
    t_object *newObject(t_object *p, const std::string &json, t_max_err *err = nullptr) {
        t_dictionary *d = dictionaryFromJson(json);
        t_atom a, rv;
        atom_setobj(&a, d);
        t_max_err e = jpatcher_newobject_fromdictionary(p, gensym("newobject"), 1, &a, &rv);
        if (err) *err = e;
        object_free(d);
        return rv.a_type == ATOMTYPE_OBJ ? rv.a_w.w_obj : nullptr;
    }
    // A patcher dictionary of one object box of the text (the caller frees
    // it), and in av the arguments that replace the box `id` by it.
    t_dictionary *replacement(const char *text, const char *id, t_atom av[2]) {
        // The atoms refer to the dictionary inside r, not to a copy, so r must stay alive until
        // the last call that uses av. The new box has an id of its own, "new", which lets tests
        // see that the old id wins.
        t_dictionary *r = dictionaryFromJson(patcherJson({objectBoxJson("new", text, 0, 0)}, {}));
        t_object *inner = nullptr;
        dictionary_getdictionary(r, gensym("patcher"), &inner);
        atom_setobj(av, inner);
        atom_setsym(av + 1, gensym(id));
        return r;
    }
    // Shows what saving the box would write, which can differ from what its attributes answer.
    std::string entryOf(t_object *box) {
        t_dictionary *d = dictionary_new();
        object_method(box, gensym("appendtodictionary"), d);
        std::string text = jsonOf(d);
        object_free(d);
        return text;
    }
};

} // namespace

TEST_F(BoxCreation, TheClassIsFoundWithoutRegardToCase) {
    t_object *p = makeEmpty();
    t_object *box = newObject(p, boxJson("obj-1", "PTest_UI", 0, 0));
    ASSERT_NE(box, nullptr);
    // Asked for as "PTest_UI", the box still reports the name under which its class was
    // registered.
    EXPECT_EQ(object_classname(box), gensym("ptest_ui"));
    EXPECT_EQ(jbox_get_patcher(box), p);
}

TEST_F(BoxCreation, AMissingClassGivesAPlaceholderThatKeepsTheWholeBox) {
    t_object *p = makeEmpty();
    ConsoleCapture console;
    t_object *box = newObject(p, "{\"box\": {\"id\": \"obj-4\", \"tesselclass\": \"elsewhere\", "
                                 "\"patching_position\": [12.5, 40.0], \"colour\": \"teal\"}}");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(console.contains("elsewhere: no such object"));
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    // The box gave a position but no size: the placeholder takes 12.5 from it and fills in 100 by
    // 20.
    EXPECT_EQ(r.x, 12.5);
    EXPECT_EQ(r.width, 100.0);
    EXPECT_EQ(r.height, 20.0);
    std::string entry = entryOf(box);
    EXPECT_NE(entry.find("\"tesselclass\" : \"elsewhere\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"colour\" : \"teal\""), std::string::npos) << entry;
    // The placeholder's own bookkeeping must not reach the file, or the saved box would no longer
    // equal the one that was loaded.
    EXPECT_EQ(entry.find("realclass"), std::string::npos);
    // It answers for the keys it stands in for, as attributes of its own
    // marked saved and standing in.
    EXPECT_EQ(object_attr_getsym(box, gensym("realclass")), gensym("elsewhere"));
    EXPECT_EQ(object_attr_getsym(box, gensym("colour")), gensym("teal"));
    // Both marks are attributes of the attribute "colour", so they are asked for through the
    // attribute and not through the box.
    for (const char *mark : {"save", "bogus"}) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(box, gensym("colour"), gensym(mark), &ac, &av), KERNEL_ERR_NONE) << mark;
        EXPECT_EQ(ac > 0 ? atom_getlong(av) : 0, 1) << mark;
        sysmem_freeptr(av);
    }
    // The key "#P" does not show up as an attribute of the placeholder.
    EXPECT_EQ(object_attr_get(box, gensym("#P")), nullptr);
}

TEST_F(BoxCreation, AnObjectBoxWithAMissingClassNamesTheClassAskedFor) {
    t_object *p = makeEmpty();
    ConsoleCapture console;
    t_object *box = newObject(p, objectBoxJson("obj-1", "nothing_here 3 4", 0, 0));
    ASSERT_NE(box, nullptr);
    // This is the message for a missing object in an object box, with a capital N; a missing box
    // class is reported as "no such object".
    EXPECT_TRUE(console.contains("nothing_here: No such object"));
    // The whole text survives, arguments included, so the box can be saved and loaded again where
    // the object exists.
    EXPECT_NE(entryOf(box).find("\"text\" : \"nothing_here 3 4\""), std::string::npos);
}

TEST_F(BoxCreation, AnOnecopyBoxLoadsWithoutAMissingObjectError) {
    t_object *p = makeEmpty();
    ConsoleCapture console;
    t_object *box = newObject(p, objectBoxJson("obj-1", "onecopy", 0, 0));
    ASSERT_NE(box, nullptr);
    // Looks for the wording used for object boxes, since that is the kind of box being loaded
    // here.
    EXPECT_FALSE(console.mentions("No such object"));
    // The absence of a message would not be enough; the box must also hold a real object.
    ASSERT_NE(jbox_get_object(box), nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("onecopy"));
}

TEST_F(BoxCreation, ADictionaryWithoutBoxIsTheBoxItselfAndOneWithoutAClassMakesNothing) {
    t_object *p = makeEmpty();
    // Without a "box" key the outer dictionary is read as the box.
    EXPECT_NE(newObject(p, "{\"tesselclass\": \"ptest_ui\", \"id\": \"x\"}"), nullptr);
    t_max_err err = 0;
    ConsoleCapture console;
    // A box that names no class has nothing a placeholder could stand in for. The call fails with
    // an error code, and without a console message.
    EXPECT_EQ(newObject(p, "{\"box\": {\"id\": \"y\"}}", &err), nullptr);
    EXPECT_NE(err, 0);
    EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    // Only the first of the two calls left a box behind.
    EXPECT_EQ(jpatcher_get_count(p), 1);
}

TEST_F(BoxCreation, ReplacedArgumentsAreWhatTheBoxWritesBack) {
    t_object *p = makeEmpty();
    // Calls the function directly instead of using newObject, because the dictionary is examined
    // after the call and must not have been freed yet.
    t_dictionary *d = dictionaryFromJson("{\"box\": {\"id\": \"obj-1\", \"tesselclass\": \"ptest_ui\", \"text\": \"seen\", "
                                         "\"replaced_args\": {\"text\": \"original\"}}}");
    t_atom a, rv;
    atom_setobj(&a, d);
    jpatcher_newobject_fromdictionary(p, gensym("newobject"), 1, &a, &rv);
    t_object *inner = nullptr;
    dictionary_getdictionary(d, gensym("box"), &inner);
    auto *b = reinterpret_cast<t_dictionary *>(inner);
    t_symbol *text = nullptr;
    dictionary_getsym(b, gensym("text"), &text);
    // The caller's dictionary is changed by the call: "original" has taken the place of "seen",
    // and the key that carried it is gone.
    EXPECT_STREQ(text->s_name, "original");
    EXPECT_FALSE(dictionary_hasentry(b, gensym("replaced_args")));
    std::string entry = entryOf(rv.a_w.w_obj);
    EXPECT_NE(entry.find("\"text\" : \"original\""), std::string::npos) << entry;
    EXPECT_EQ(entry.find("replaced_args"), std::string::npos);
    object_free(d);
}

TEST_F(BoxCreation, WordsOfTheOlderTextForm) {
    t_object *p = makeEmpty();
    t_atom args[3];
    atom_setsym(args, gensym("com"));
    atom_setlong(args + 1, 10);
    atom_setlong(args + 2, 20);
    ASSERT_NE(jpatcher_legacyword(p, gensym("user"), 3, args), nullptr);
    // The class name is translated and an object is put first: "com 10 20" arrives as the object,
    // twobytecomment, 10 and 20.
    EXPECT_EQ(lastArguments, "<object> twobytecomment 10 20");

    ConsoleCapture console;
    // Skips the symbol at the front, so the word gets 10 and 20 only.
    t_object *picture = jpatcher_legacyword(p, gensym("vpicture"), 2, args + 1);
    ASSERT_NE(picture, nullptr);
    // "vpicture" becomes the class fpic. That class is not registered here, so the box is a
    // placeholder, yet it answers with the class it stands in for.
    EXPECT_EQ(jbox_get_tesselclass(picture), gensym("fpic"));
    EXPECT_TRUE(console.contains("fpic: no such object"));

    // Four numbers come first and the object's text after them. Only "ptest_obj Z" may end up in
    // the box's text.
    t_atom newex[6];
    atom_setlong(newex, 30);
    atom_setlong(newex + 1, 40);
    atom_setlong(newex + 2, 80);
    atom_setlong(newex + 3, 0);
    atom_setsym(newex + 4, gensym("ptest_obj"));
    atom_setsym(newex + 5, gensym("Z"));
    t_object *box = jpatcher_legacyword(p, gensym("newex"), 6, newex);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(box)), gensym("ptest_obj"));
    EXPECT_NE(entryOf(box).find("\"text\" : \"ptest_obj Z\""), std::string::npos);
}

// While a preset store gathers its records, an older-form "preset" line
// makes no box and says nothing; otherwise it makes a preset box.
TEST_F(BoxCreation, APresetLineWhileThePresetCaptureIsSetMakesNothing) {
    t_object *p = makeEmpty();
    t_atom args[4];
    for (int i = 0; i < 4; ++i) atom_setlong(args + i, (i + 1) * 10);
    t_binbuf *gathering = binbuf_new();
    // The collector is state outside the fixture, so the previous one is kept and put back for the
    // tests that follow.
    t_binbuf *previous = tessel::editing::setCurrentPresetCollector(gathering);
    {
        // The capture has its own scope, so it sees only what is said while the collector is set.
        ConsoleCapture console;
        EXPECT_EQ(jpatcher_legacyword(p, gensym("preset"), 4, args), nullptr);
        EXPECT_EQ(jpatcher_get_count(p), 0);
        EXPECT_THAT(console.texts(), ::testing::IsEmpty());
    }
    // Put back before the binbuf is freed, so the collector never points at a freed object.
    tessel::editing::setCurrentPresetCollector(previous);
    object_free(gathering);
    ConsoleCapture console;
    // The same atoms as before, so the collector alone made the difference.
    EXPECT_NE(jpatcher_legacyword(p, gensym("preset"), 4, args), nullptr);
    EXPECT_EQ(jpatcher_get_count(p), 1);
}

TEST_F(BoxCreation, PlainAtomsAreAWordOfTheOlderForm) {
    t_object *p = makeEmpty();
    t_atom av[7], rv;
    // The first atom is the word and the others are its arguments, as if jpatcher_legacyword had
    // been called with "newex".
    atom_setsym(av, gensym("newex"));
    for (int i = 1; i <= 4; ++i) atom_setlong(av + i, i * 10);
    atom_setsym(av + 5, gensym("ptest_obj"));
    atom_setsym(av + 6, gensym("W"));
    EXPECT_EQ(jpatcher_newobject_fromdictionary(p, gensym("newobject"), 7, av, &rv), 0);
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    EXPECT_EQ(object_classname(jbox_get_object(rv.a_w.w_obj)), gensym("ptest_obj"));
    // Without atoms there is neither a dictionary nor a word to go by, so the call fails.
    EXPECT_EQ(jpatcher_newobject_fromdictionary(p, gensym("newobject"), 0, nullptr, &rv), -1);
}

TEST_F(BoxCreation, NewIdsSkipThoseInUseAndTheCounterNeverGoesBack) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0), boxJson("obj-3", "ptest_ui", 0, 0)}, {}));
    // With 1 and 3 taken the answers are 2, 4 and 5. No box is made from any of them, so asking is
    // enough to use an id up.
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-2");
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-4");
    EXPECT_STREQ(jpatcher_makeboxid(p)->s_name, "obj-5");
}

TEST_F(BoxCreation, PastedBoxesWithTakenIdsGetNewOnesAndTheirCordsFollow) {
    std::string json = patcherJson({boxJson("obj-1", "ptest_ui", 0, 0), objectBoxJson("obj-2", "ptest_obj B", 0, 100)},
                                   {cordJson("obj-1", 0, "obj-2", 0)});
    t_object *p = make(json);
    t_dictionary *again = dictionaryFromJson(json);
    // Loading into a patcher that has boxes adds to them. Both ids are taken, so the first pasted
    // box becomes obj-3.
    jpatcher_fromdictionary(p, again);
    object_free(again);
    EXPECT_EQ(jpatcher_get_count(p), 4);
    t_object *pasted = jpatcher_getboxbyid(p, gensym("obj-3"));
    ASSERT_NE(pasted, nullptr);
    t_atom a;
    atom_setlong(&a, 11);
    clearPatcherLog();
    // The number enters at the pasted box and must come out at an object, which needs the cord to
    // have followed the new ids.
    typedmess(pasted, gensym("int"), 1, &a);
    // The pasted cord joins the pasted boxes, not the first ones.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"obj-3:int 11", "B:int 11"}));
    clearPatcherLog();
    typedmess(jpatcher_getboxbyid(p, gensym("obj-1")), gensym("int"), 1, &a);
    // A single line from B: the first box still feeds one object and gained no second cord.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"obj-1:int 11", "B:int 11"}));
}

TEST_F(BoxCreation, UniqueNamesCountUpFromOne) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0, "\"varname\": \"gain\""),
                                    boxJson("obj-2", "ptest_ui", 0, 0, "\"varname\": \"gain[1]\"")},
                                   {}));
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("gain")), jpatcher_getboxbyid(p, gensym("obj-1")));
    // "gain" and "gain[1]" are both in use, so the count goes on to 2. A name that nobody uses
    // comes back without a suffix.
    EXPECT_STREQ(jpatcher_uniqueboxname(p, gensym("gain"))->s_name, "gain[2]");
    EXPECT_STREQ(jpatcher_uniqueboxname(p, gensym("free"))->s_name, "free");
    // A name of 3000 letters must come back whole with the suffix added, so it may not be cut to
    // fit a buffer.
    std::string longName(3000, 'n');
    jbox_set_varname(jpatcher_getboxbyid(p, gensym("obj-2")), gensym(longName.c_str()));
    EXPECT_EQ(std::string(jpatcher_uniqueboxname(p, gensym(longName.c_str()))->s_name), longName + "[1]");
}

TEST_F(BoxCreation, ReferencesFindTheirThingAgain) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0), objectBoxJson("obj-2", "ptest_obj B", 0, 100)},
                                   {cordJson("obj-1", 0, "obj-2", 0)}));
    t_object *ui = jpatcher_getboxbyid(p, gensym("obj-1"));
    t_object *objectBox = jpatcher_getboxbyid(p, gensym("obj-2"));
    t_object *inner = jbox_get_object(objectBox);
    t_object *cord = jpatcher_get_firstline(p);
    // One of each kind that can be referred to: a box, an object box, the object inside it, a cord
    // and the patcher itself.
    for (t_object *thing : {ui, objectBox, inner, cord, p}) {
        t_dictionary *ref = jpatcher_makeref(p, thing);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(jpatcher_resolveref(p, ref), thing);
        object_free(ref);
    }
    t_dictionary *ref = jpatcher_makeref(p, objectBox);
    // The reference is made first and the box removed afterwards, so the reference is out of date
    // and must give null, not the old pointer.
    jpatcher_deleteobj(p, objectBox);
    EXPECT_EQ(jpatcher_resolveref(p, ref), nullptr);
    object_free(ref);
    EXPECT_EQ(jpatcher_resolveref(p, ui), ui) << "anything else comes back as it is";
}

TEST_F(BoxCreation, RemoveTakesIdsAndReferencesAndIgnoresTheRest) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0), boxJson("obj-2", "ptest_ui", 0, 0)}, {}));
    t_atom av[2];
    // An id that no box has and a plain number: the call succeeds and removes nothing.
    atom_setsym(av, gensym("obj-9"));
    atom_setlong(av + 1, 3);
    EXPECT_EQ(jpatcher_remove(p, gensym("remove"), 2, av), 0);
    EXPECT_EQ(jpatcher_get_count(p), 2);
    atom_setsym(av, gensym("obj-2"));
    EXPECT_EQ(jpatcher_remove(p, gensym("remove"), 1, av), 0);
    EXPECT_EQ(jpatcher_get_count(p), 1);
    // An empty list is an error, unlike a list in which nothing matches.
    EXPECT_EQ(jpatcher_remove(p, gensym("remove"), 0, nullptr), -1);
}

TEST_F(BoxCreation, RemoveIsRefusedWhileTheDebuggerHoldsExecution) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0)}, {}));
    auto &trace = tessel::app::traceState();
    // A copy, since trace refers to the shared state that is about to be changed and has to be
    // restored.
    const tessel::app::TraceState saved = trace;
    trace.on = 1;
    trace.paused = 1;
    t_atom a;
    atom_setsym(&a, gensym("obj-1"));
    EXPECT_EQ(jpatcher_remove(p, gensym("remove"), 1, &a), -1);
    // Restored before the second attempt, which uses the same atom and now succeeds; this shows
    // that the pause was the cause.
    trace = saved;
    EXPECT_EQ(jpatcher_get_count(p), 1);
    EXPECT_EQ(jpatcher_remove(p, gensym("remove"), 1, &a), 0);
    EXPECT_EQ(jpatcher_get_count(p), 0);
}

TEST_F(BoxCreation, ReplacingABoxWithoutCordsSucceeds) {
    t_object *p = make(patcherJson({objectBoxJson("old", "ptest_obj O", 50, 100)}, {}));
    t_atom av[2];
    t_dictionary *r = replacement("ptest_obj N", "old", av);
    // With no cords to carry over, the replacement must still report success.
    EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 2, av), 0);
    object_free(r);
    // Found under the old id, although the dictionary called the new box "new".
    t_object *now = jpatcher_getboxbyid(p, gensym("old"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), 1);
}

TEST_F(BoxCreation, ReplaceIsRefusedWhileTheDebuggerHoldsExecution) {
    t_object *p = make(patcherJson({objectBoxJson("old", "ptest_obj O", 50, 100)}, {}));
    t_object *old = jpatcher_getboxbyid(p, gensym("old"));
    t_atom av[2];
    t_dictionary *r = replacement("ptest_obj N", "old", av);
    auto &trace = tessel::app::traceState();
    const tessel::app::TraceState saved = trace;
    trace.on = 1;
    trace.paused = 1;
    // The old box cannot go while execution is held, so no new box is made
    // beside it.
    EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 2, av), -1);
    trace = saved;
    EXPECT_EQ(jpatcher_get_count(p), 1);
    // The same pointer as before, so the box was left alone and not removed and made again.
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("old")), old);
    // Uses the same atoms again, so the refused call must have left the dictionary usable, and r
    // can only be freed after this one.
    EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 2, av), 0);
    EXPECT_EQ(jpatcher_get_count(p), 1);
    object_free(r);
    t_atom a;
    atom_setlong(&a, 5);
    clearPatcherLog();
    // Count and id would look the same with the old box in place. Sending to the object inside
    // tells them apart: N answers, not O.
    typedmess(jbox_get_object(jpatcher_getboxbyid(p, gensym("old"))), gensym("int"), 1, &a);
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"N:int 5"}));
}

TEST_F(BoxCreation, ReplaceKeepsIdPositionOrderNameAndCords) {
    // Two cords enter the old box and one leaves it, so both directions have to be carried over.
    t_object *p = make(patcherJson({boxJson("src", "ptest_ui", 0, 0), objectBoxJson("old", "ptest_obj O", 50, 100),
                                    boxJson("front", "ptest_ui", 0, 300)},
                                   {cordJson("src", 0, "old", 0), cordJson("src", 1, "old", 1),
                                    cordJson("old", 0, "front", 0)}));
    jbox_set_varname(jpatcher_getboxbyid(p, gensym("old")), gensym("thing"));
    t_atom av[2];
    t_dictionary *r = replacement("ptest_obj N", "old", av);
    // A zero-size rectangle: the new box takes the old box's position.
    t_object *inner = av[0].a_w.w_obj;
    t_dictionary *box = nullptr;
    {
        t_atom_long n = 0;
        t_atom *boxes = nullptr;
        // Goes down to the box entry in place, without copying, so the rectangle set below is part
        // of what av[0] hands to the replacement.
        dictionary_getatoms(reinterpret_cast<t_dictionary *>(inner), gensym("boxes"), &n, &boxes);
        t_object *b = nullptr;
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(boxes[0].a_w.w_obj), gensym("box"), &b);
        box = reinterpret_cast<t_dictionary *>(b);
        t_rect zero{0, 0, 0, 0};
        t_atom z[4];
        for (int i = 0; i < 4; ++i) atom_setfloat(z + i, 0);
        dictionary_appendatoms(box, gensym("patching_rect"), 4, z);
        (void)zero;
    }
    EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 2, av), 0);
    object_free(r);
    t_object *now = jpatcher_getboxbyid(p, gensym("old"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(jbox_get_varname(now), gensym("thing"));
    EXPECT_EQ(jpatcher_get_count(p), 3);
    t_rect rect{};
    jbox_get_patching_rect(now, &rect);
    EXPECT_EQ(rect.x, 50.0);
    EXPECT_EQ(rect.y, 100.0);
    // The z-order: the new box stands where the old one stood.
    EXPECT_EQ(jbox_get_nextobject(now), jpatcher_getboxbyid(p, gensym("src")));
    t_atom a;
    atom_setlong(&a, 12);
    clearPatcherLog();
    typedmess(jpatcher_getboxbyid(p, gensym("src")), gensym("int"), 1, &a);
    // The number passes from src through the new box to front, so cords on both of its sides work.
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"src:int 12", "N:int 12", "front:int 12"}));
    int cords = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) ++cords;
    // The message does not show the cord from the second outlet of src, so the cords are counted
    // as well.
    EXPECT_EQ(cords, 3);
}

TEST_F(BoxCreation, NewBoxesAreCapturedInOrderUntilTheCaptureEnds) {
    t_object *p = makeEmpty();
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // Asking before a capture has begun is an error, not an empty list.
    EXPECT_EQ(jpatcher_newboxes_get(p, &n, &av), -1);
    tessel::patcher::beginNewBoxes(tessel::patcher::asPatcher(p));
    t_object *a = newObject(p, boxJson("a", "ptest_ui", 0, 0));
    t_object *b = newObject(p, boxJson("b", "ptest_ui", 0, 0));
    t_object *c = newObject(p, boxJson("c", "ptest_ui", 0, 0));
    // A box deleted during the capture must leave it, or the list would hand out a freed object.
    jpatcher_deleteobj(p, b);
    ASSERT_EQ(jpatcher_newboxes_get(p, &n, &av), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(av[0].a_w.w_obj, a);
    EXPECT_EQ(av[1].a_w.w_obj, c);
    // Each successful call gives an array that the caller has to free; the boxes in it still
    // belong to the patcher.
    sysmem_freeptr(av);
    jpatcher_newboxes_end(p);
    EXPECT_EQ(jpatcher_newboxes_get(p, &n, &av), -1);
}

TEST_F(BoxCreation, ABoxNotificationFromAnotherThreadReachesTheViewsOnTheMainThread) {
    t_object *p = make(patcherJson({boxJson("obj-1", "ptest_ui", 0, 0)}, {}));
    t_object *view = makeTestView(p);
    ASSERT_NE(view, nullptr);
    t_object *box = jpatcher_getboxbyid(p, gensym("obj-1"));
    clearPatcherLog();
    // Joined at once, so the other thread is finished before the log is read. An empty log then
    // means the notification was queued and not delivered from that thread.
    std::thread([&] { jpatcher_boxnotify(p, box, gensym("textchanged")); }).join();
    EXPECT_TRUE(patcherLog().empty());
    // Runs the queue on this thread, and the notification arrives exactly once.
    sched_queue_service();
    EXPECT_EQ(patcherLog(), (std::vector<std::string>{"view:boxnotify textchanged obj-1"}));
    freeTestView(view);
}

TEST_F(BoxCreation, EveryIdIsFoundAfterTheIndexGrows) {
    std::vector<std::string> boxes;
    // Each box gets its own number as position, so a lookup that returned a wrong box would show
    // in x.
    for (int i = 1; i <= 600; ++i) boxes.push_back(boxJson("obj-" + std::to_string(i), "ptest_ui", i, i));
    t_object *p = make(patcherJson(boxes, {}));
    for (int i = 1; i <= 600; ++i) {
        t_object *b = jpatcher_getboxbyid(p, gensym(("obj-" + std::to_string(i)).c_str()));
        ASSERT_NE(b, nullptr) << i;
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        EXPECT_EQ(r.x, double(i));
    }
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("obj-601")), nullptr);
    // A box from the middle is removed, so the index must drop an entry that has others around it.
    jpatcher_deleteobj(p, jpatcher_getboxbyid(p, gensym("obj-300")));
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("obj-300")), nullptr) << "a box that went leaves the index";
}
