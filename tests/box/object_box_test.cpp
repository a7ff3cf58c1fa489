// The object box: what its text makes (an object, a box of a box class, a
// failed placeholder that keeps its cords), retyping in place or through
// a replacement that keeps id, name and cords, saved message lines that
// reach only the box's own targets, the held object's saved, frozen and
// attribute-attribute state, the "Changed Attributes to Arguments"
// transform, the typed names completion offers, the older text form's
// conversion, and the text-editing helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box/box_internal.h"
#include "box_support.h"
#include "support/console_capture.h"
#include "tessel/editing/transforms.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/method_object.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"

using namespace tessel::test;

namespace tessel::box {
// Builds small patchers from JSON text, often with one object box "obj-1", and checks the box, the
// object it holds and the text written back. ObjectBox::single loads such a patcher into p_, and
// type retypes a box through its text field and an "enter" message. A retype may put another box
// under the same id, so tests look the box up again instead of trusting the old pointer. Messages
// are followed through boxLog, which a test clears before the send it checks.
t_atom_long objectBoxTokenMode(const char *text, t_atom_long caret, t_atom_long *start);
// Returns a new block that the caller releases with sysmem_freeptr; the length and the caret come
// back through the pointers.
char *objectBoxReplaceNameText(const char *name, const char *text, t_atom_long *length, t_atom_long *caret);
} // namespace tessel::box

namespace {

// An object with attributes of every kind the box saves: "speed" and
// "mode" are saved (defaults 0 and "slow"), "gain" saves its "units"
// attribute-attribute, and the user cannot set "fixed".
struct AttrObject {
    // The header has to stay first: the same pointer serves as an AttrObject here and as a plain
    // t_object in the calls that take the object.
    t_object ob;
    // The class learns where this slot is through class_obexoffset_set; the test code itself never
    // reads or writes it.
    void *obex;
    t_atom_long speed;
    t_symbol *mode;
    double gain;
    t_atom_long fixed;
};
// Null until registerAttrObject has run. attrObjectNew allocates from it, so the class must be
// registered before an object is made.
t_class *attrObjectClass = nullptr;

void *attrObjectNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<AttrObject *>(object_alloc(attrObjectClass));
    if (!x) return nullptr;
    // Set before the arguments are processed, so that a typed @mode wins. The value equals the
    // attribute's "default", so an untouched object counts as unchanged.
    x->mode = gensym("slow");
    // Applies the "@name value" words: for "obtest_attrs 1 @speed 3" speed becomes 3, and the
    // leading 1 sets no attribute.
    attr_args_process(x, int16_t(argc), argv);
    return x;
}

void registerAttrObject() {
    // SetUp calls this before each test, while a registered class lasts for the whole process;
    // without the guard the second test would register the name again.
    if (attrObjectClass) return;
    t_class *c = class_new("obtest_attrs", reinterpret_cast<method>(attrObjectNew), nullptr,
                           int32_t(sizeof(AttrObject)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(AttrObject, obex)));
    class_addattr(c, attr_offset_new("speed", gensym("long"), 0, nullptr, nullptr, int32_t(offsetof(AttrObject, speed))));
    // "save" and "default" work together: a speed of 5 is written with the box, while a speed of 0
    // equals the default and is left out.
    class_attr_addattr_parse(c, "speed", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "speed", "default", gensym("long"), 0, "0");
    class_addattr(c, attr_offset_new("mode", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(AttrObject, mode))));
    class_attr_addattr_parse(c, "mode", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "mode", "default", gensym("symbol"), 0, "slow");
    class_addattr(c, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, int32_t(offsetof(AttrObject, gain))));
    // This marks gain as having attribute-attributes to save; it does not ask for gain's own value
    // to be saved. Which of them are saved is marked on each, as done for "units" below.
    class_attr_addattr_parse(c, "gain", "attr_attr_save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "gain", "units", gensym("symbol"), 0, "");
    t_atom one;
    atom_setlong(&one, 1);
    // One level deeper than the calls above: "units" belongs to the attribute gain, so its "save"
    // mark is added through gain's attribute object and not through the class.
    object_attr_addattr_atoms(class_attr_get(c, gensym("gain")), "units", "save", gensym("long"), 0, 1, &one);
    // The flag does not stop object_attr_setlong from changing the value, which the transform test
    // relies on: "fixed" changes there and must still be missing from the text.
    class_addattr(c, attr_offset_new("fixed", gensym("long"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(AttrObject, fixed))));
    // The "box" name space is where an object box's text finds its class.
    class_register(gensym("box"), c);
    attrObjectClass = c;
}

class ObjectBox : public BoxTest {
protected:
    // Both strings are pasted into the JSON as they are: text must be valid inside quotes, and
    // extra must start with a comma. Each call points p_ at the new patcher. The result is null
    // when the patcher could not be read.
    t_object *single(const std::string &text, const std::string &extra = "") {
        p_ = patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", "
                     "\"varname\": \"v\", \"text\": \"" +
                     text + "\", \"patching_rect\": [10, 10, 80, 22]" + extra + "}}], \"lines\": []}}");
        return p_ ? jpatcher_getboxbyid(p_, gensym("obj-1")) : nullptr;
    }
    void SetUp() override {
        BoxTest::SetUp();
        registerAttrObject();
    }
    // A failed ASSERT in here returns from this helper alone; the calling test goes on running.
    void type(t_object *box, const char *text) {
        t_object *field = jbox_get_textfield(box);
        ASSERT_NE(field, nullptr);
        object_method(field, gensym("settext"), text);
        object_method(box, gensym("enter"));
    }
    // Set by single; a test that calls patcher directly has to keep its own pointer.
    t_object *p_ = nullptr;
};

} // namespace

TEST_F(ObjectBox, TheTextMakesTheObjectItNames) {
    t_object *b = single("btest_obj A");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("btest_obj"));
    EXPECT_EQ(jbox_countinlets(b), 2);
    EXPECT_EQ(jbox_countoutlets(b), 1);
    // State 0 goes with an object that was made, state 1 with the failed placeholder of the tests
    // below.
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 0);
}

TEST_F(ObjectBox, AMissingClassLeavesAFailedPlaceholderThatKeepsItsCords) {
    // The capture has to exist before the patcher is read, because the error is posted during the
    // reading.
    ConsoleCapture console;
    std::string json = "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", \"text\": "
                       "\"zzz 1 2\", \"patching_rect\": [10, 10, 80, 22]}}, {\"box\": {\"tesselclass\": \"btest_plain\", "
                       "\"id\": \"obj-2\", \"patching_rect\": [10, 100, 40, 20]}}], \"lines\": [{\"patchline\": "
                       "{\"source\": [\"obj-1\", 3], \"destination\": [\"obj-2\", 0]}}]}}";
    t_object *p = patcher(json);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(console.contains("zzz: No such object"));
    t_object *b = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 1);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("jbogus"));
    // Outlets count from zero, so a cord from outlet 3 needs four of them.
    EXPECT_EQ(jbox_countoutlets(b), 4) << "the placeholder grew the outlet the cord names";
    ASSERT_NE(jpatcher_get_firstline(p), nullptr);
    std::string written = patcherText(p);
    EXPECT_NE(written.find("\"source\" : [ \"obj-1\", 3 ]"), std::string::npos) << written;
    EXPECT_NE(written.find("\"text\" : \"zzz 1 2\""), std::string::npos) << written;
    // Reading the written text and writing it again must change nothing, so a patcher with a
    // failed box can be saved repeatedly without losing its text or cords.
    EXPECT_EQ(patcherText(patcher(written)), written);
}

TEST_F(ObjectBox, ACommaOrSemicolonMakesNothing) {
    ConsoleCapture console;
    // The words before the semicolon would make a valid object by themselves, so the failed state
    // shows that the whole text is refused and not cut at the semicolon.
    t_object *b = single("btest_obj A ; other");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(console.contains("object box has comma or semicolon")) << console.texts().size();
    EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_containerstate, 1);
}

TEST_F(ObjectBox, RetypingReplacesTheBoxKeepingIdNameAndCords) {
    std::string json = "{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", \"id\": \"obj-1\", "
                       "\"varname\": \"v\", \"text\": \"btest_obj A\", \"patching_rect\": [10, 10, 80, 22]}}, {\"box\": "
                       "{\"tesselclass\": \"btest_plain\", \"id\": \"obj-2\", \"patching_rect\": [10, 100, 40, 20]}}], "
                       "\"lines\": [{\"patchline\": {\"source\": [\"obj-1\", 0], \"destination\": [\"obj-2\", 0]}}]}}";
    t_object *p = patcher(json);
    t_object *b = jpatcher_getboxbyid(p, gensym("obj-1"));
    type(b, "btest_obj B");
    // Looked up again by id: b may be gone after the retype and must not be used.
    t_object *now = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("v")), now);
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 2);
    typedmess(jbox_get_object(now), gensym("int"), 1, &a);
    // The label B proves that the new object got the message, not the old A. The second entry
    // shows that the cord was carried over to the new box's outlet.
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"B:int 2", "obj-2:int 2"}));
}

TEST_F(ObjectBox, RetypingASubpatcherKeepsItAndItsContents) {
    t_object *b = single("p bar", ", \"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": \"btest_plain\", \"id\": "
                                  "\"inside\", \"patching_rect\": [0, 0, 40, 20]}}], \"lines\": []}");
    ASSERT_NE(b, nullptr);
    t_object *sub = jbox_get_object(b);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(object_classname(sub), gensym("jpatcher"));
    EXPECT_NE(jpatcher_getboxbyid(sub, gensym("inside")), nullptr);
    // Both texts name "p", so the box and its subpatcher are kept; the pointers taken before the
    // retype stay valid and are compared directly.
    type(b, "p foo");
    EXPECT_EQ(jpatcher_getboxbyid(p_, gensym("obj-1")), b) << "the box stays";
    EXPECT_EQ(jbox_get_object(b), sub) << "the subpatcher stays";
    std::string written = patcherText(p_);
    EXPECT_NE(written.find("\"text\" : \"p foo\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"inside\""), std::string::npos) << "the subpatcher is saved with its box";
}

TEST_F(ObjectBox, RetypingInPlaceSavesTheNewTextNotTheOneFirstWritten) {
    // A box whose text has a pound argument keeps the text as written in frozen_text, and saving
    // writes that one. Retyping in place must replace it too, or the file would still say "p bar
    // #1".
    t_object *p = patcher("{\"patcher\": {\"arguments\": [5], \"boxes\": [{\"box\": {\"tesselclass\": \"newobj\", "
                          "\"id\": \"obj-1\", \"text\": \"p bar #1\", \"patcher\": {\"boxes\": [], \"lines\": []}}}]}}");
    ASSERT_NE(p, nullptr);
    t_object *b = jpatcher_getboxbyid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(object_attr_getobj(b, gensym("frozen_text")), nullptr) << "the pound argument froze the text";
    type(b, "p foo");
    EXPECT_EQ(jpatcher_getboxbyid(p, gensym("obj-1")), b) << "retyped in place";
    const std::string written = patcherText(p);
    EXPECT_NE(written.find("\"text\" : \"p foo\""), std::string::npos) << written;
    EXPECT_EQ(written.find("p bar"), std::string::npos) << written;
}

TEST_F(ObjectBox, TypingABoxClassNameMakesABoxOfThatClass) {
    t_object *b = single("btest_obj A");
    type(b, "btest_plain");
    t_object *now = jpatcher_getboxbyid(p_, gensym("obj-1"));
    ASSERT_NE(now, nullptr);
    // The class is checked on the box itself, not on a held object: the newobj box has given way
    // to a box of the typed class.
    EXPECT_EQ(object_classname(now), gensym("btest_plain"));
    EXPECT_EQ(jpatcher_getnamedbox(p_, gensym("v")), now);
    t_rect r{};
    jbox_get_patching_rect(now, &r);
    // The new box stands at the old one's corner; its width and height are left unchecked.
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
}

TEST_F(ObjectBox, SavedLinesReachOnlyTheBoxsOwnTargets) {
    t_object *bystander = jpatcher_getboxbyid(patcher("{\"patcher\": {\"boxes\": [{\"box\": {\"tesselclass\": "
                                                      "\"btest_plain\", \"id\": \"bystander\"}}]}}"),
                                              gensym("bystander"));
    ASSERT_NE(bystander, nullptr);
    // Bound by name for the whole process, so a saved line sent to whatever the symbol names would
    // reach this box, which lives in another patcher.
    gensym("btest_bound_target")->s_thing = bystander;
    boxLog().clear();
    // The #N line makes the object with the argument "made". The second line is addressed to the
    // bound symbol, which is none of the box's own targets, and has to be dropped.
    t_object *b = single("btest_obj", ", \"save\": [\"#N\", \"btest_obj\", \"made\", \";\", \"btest_bound_target\", "
                                      "\"int\", 9, \";\"]");
    // Unbound before the first assertion that can leave the test, so that later tests never find
    // the symbol pointing at this box.
    gensym("btest_bound_target")->s_thing = nullptr;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("btest_obj"));
    for (const std::string &line : boxLog()) EXPECT_EQ(line.find("bystander"), std::string::npos) << line;
    boxLog().clear();
    t_atom a;
    atom_setlong(&a, 1);
    typedmess(jbox_get_object(b), gensym("int"), 1, &a);
    // The label comes from the #N line: the box's text has no argument that could have supplied
    // it.
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"made:int 1"}));
}

// The keys an object box seldom has are still each taken when it has them:
// "noeval" leaves the text unmade, "save2" runs once the object is held.
TEST_F(ObjectBox, NoevalLeavesTheTextUnmadeAndSave2ReachesTheHeldObject) {
    t_object *unmade = single("btest_obj", ", \"noeval\": 1");
    ASSERT_NE(unmade, nullptr);
    EXPECT_NE(object_classname(jbox_get_object(unmade)), gensym("btest_obj"));
    // This second call also moves p_ to a new patcher, the one whose gridsize is read below.
    t_object *b = single("btest_obj", ", \"save2\": [\"#P\", \"gridsize\", 7, 9, \";\"]");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(b)), gensym("btest_obj"));
    // A zero count and a null pointer ask the getter for a new block, which the test frees
    // afterwards.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(p_, gensym("gridsize"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getfloat(av), 7.0);
    EXPECT_EQ(atom_getfloat(av + 1), 9.0);
    sysmem_freeptr(av);
}

TEST_F(ObjectBox, TokenModeTellsWhatTheCaretIsIn) {
    const char *text = "metro 100 @active 1";
    t_atom_long start = -1;
    // Offset 13 lies inside "@active" and gives mode 2, offset 3 inside "metro" gives 0, and
    // offset 8 inside "100" gives 1.
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 13, &start), 2);
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 3, &start), 0);
    EXPECT_EQ(tessel::box::objectBoxTokenMode(text, 8, &start), 1);
    // For an argument the start is where the object's name begins, 0, and not 6, where "100"
    // itself begins.
    EXPECT_EQ(start, 0);
}

TEST_F(ObjectBox, ReplacingTheNameKeepsTheArguments) {
    t_atom_long length = 0, caret = 0;
    char *out = tessel::box::objectBoxReplaceNameText("line", "  metro 100", &length, &caret);
    ASSERT_NE(out, nullptr);
    // The leading spaces go with the old name, while the space and the argument behind it stay.
    EXPECT_STREQ(out, "line 100");
    // The caret lands right after the new name, and "line" is four characters long.
    EXPECT_EQ(caret, 4);
    sysmem_freeptr(out);
}

TEST_F(ObjectBox, TallObjectBoxesGetTallerTextMargins) {
    t_object *b = single("btest_obj A");
    t_object *field = jbox_get_textfield(b);
    ASSERT_NE(field, nullptr);
    t_atom_long margins[4] = {};
    object_attr_getlong_array(field, gensym("textmargins"), 4, margins);
    EXPECT_EQ(margins[1], 4);
    // Set on the patcher after the box was made, so the change has to reach a text field that
    // already exists. Of the margins read again, entries 1 and 3 are now 6 while entry 0 stays 4.
    object_attr_setlong(p_, gensym("tallnewobj"), 1);
    object_attr_getlong_array(field, gensym("textmargins"), 4, margins);
    EXPECT_EQ(margins[0], 4);
    EXPECT_EQ(margins[1], 6);
    EXPECT_EQ(margins[3], 6);
}

TEST_F(ObjectBox, PoundArgumentsTakeThePatchersArgumentsAndTheTextIsKeptAsWritten) {
    t_object *p = patcher("{\"patcher\": {\"arguments\": [1001, 7, \"seven\"], \"boxes\": [{\"box\": {\"tesselclass\": "
                          "\"newobj\", \"id\": \"a\", \"text\": \"btest_obj #2\"}}, {\"box\": {\"tesselclass\": "
                          "\"newobj\", \"id\": \"b\", \"text\": \"btest_obj plain\"}}]}}");
    ASSERT_NE(p, nullptr);
    t_object *a = jpatcher_getboxbyid(p, gensym("a")), *b = jpatcher_getboxbyid(p, gensym("b"));
    boxLog().clear();
    // object_method takes its arguments as pointer-sized words, hence the cast of the number 1.
    object_method(jbox_get_object(a), gensym("int"), reinterpret_cast<void *>(1));
    // Pound numbers index the argument list from zero: #0 would be 1001 and #1 would be 7, so #2
    // gives "seven".
    EXPECT_EQ(boxLog(), (std::vector<std::string>{"seven:int 1"}));
    t_object *frozen = static_cast<t_object *>(object_attr_getobj(a, gensym("frozen_text")));
    ASSERT_NE(frozen, nullptr);
    EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(frozen)), "btest_obj #2");
    EXPECT_EQ(object_attr_get(b, gensym("frozen_text")), nullptr) << "no pound argument, no frozen text";
    EXPECT_NE(patcherText(p).find("\"btest_obj #2\""), std::string::npos) << patcherText(p);
}

TEST_F(ObjectBox, TheHeldObjectsSavedFrozenAndAttributeStateIsReadAndWrittenBack) {
    // Each key takes its own path back into the object: speed is set as a plain value, mode is set
    // and frozen again, and units goes to the attribute gain instead of the object.
    t_object *b = single("obtest_attrs", ", \"saved_object_attributes\": {\"speed\": 5}, "
                                         "\"frozen_object_attributes\": {\"mode\": \"fast\"}, "
                                         "\"saved_attribute_attributes\": {\"gain\": {\"units\": \"dB\"}}");
    ASSERT_NE(b, nullptr);
    t_object *o = jbox_get_object(b);
    ASSERT_EQ(object_classname(o), gensym("obtest_attrs"));
    EXPECT_EQ(object_attr_getlong(o, gensym("speed")), 5);
    EXPECT_EQ(object_attr_getsym(o, gensym("mode")), gensym("fast"));
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(o, gensym("mode"), gensym("frozen"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_GT(ac, 0);
    EXPECT_EQ(atom_getlong(av), 1) << "the frozen attribute is frozen again";
    sysmem_freeptr(av);
    // The getter fills a block it is handed, so the freed pointer has to be cleared before the
    // next call.
    av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(o, gensym("gain"), gensym("units"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_GT(ac, 0);
    EXPECT_EQ(atom_getsym(av), gensym("dB"));
    sysmem_freeptr(av);

    // Written back sorted by name, the frozen one with its freeze value,
    // and read again to the same text.
    const std::string written = patcherText(p_);
    for (const char *entry : {"\"saved_object_attributes\" : ", "\"frozen_object_attributes\" : ",
                              "\"saved_attribute_attributes\" : "})
        EXPECT_NE(written.find(entry), std::string::npos) << entry << written;
    // Both searches start at this section, so a "mode" in a section written earlier cannot match.
    // Though frozen, mode must also be listed here, ahead of speed.
    const size_t saved = written.find("\"saved_object_attributes\"");
    EXPECT_LT(written.find("\"mode\" : \"fast\"", saved), written.find("\"speed\" : 5", saved)) << written;
    EXPECT_NE(written.find("\"units\" : \"dB\""), std::string::npos) << written;
    EXPECT_EQ(patcherText(patcher(written)), written);
}

TEST_F(ObjectBox, StateTheHeldObjectNoLongerHasIsNotWrittenAgain) {
    // Saved at its default, and never frozen: nothing of it is written.
    t_object *b = single("obtest_attrs", ", \"saved_object_attributes\": {\"speed\": 0}, "
                                         "\"frozen_object_attributes\": {}");
    ASSERT_NE(b, nullptr);
    const std::string written = patcherText(p_);
    EXPECT_EQ(written.find("saved_object_attributes"), std::string::npos) << written;
    EXPECT_EQ(written.find("frozen_object_attributes"), std::string::npos) << written;
    // A failed box keeps what it was read with.
    ConsoleCapture console;
    // The placeholder has no speed attribute to ask, so the value can come only from the data the
    // box was read with. p_ now holds this second patcher.
    single("zzz_missing", ", \"saved_object_attributes\": {\"speed\": 4}");
    EXPECT_NE(patcherText(p_).find("\"speed\" : 4"), std::string::npos) << patcherText(p_);
}

// The transform's result for a box: its class and text.
std::string transformedText(t_object *box) {
    t_dictionary *out = nullptr;
    // The dictionary comes back both as the result and through out. It is one object, and this
    // helper frees it once its two entries are copied into the string.
    t_dictionary *returned = transform_changedattrs_apply(box, gensym("transform_changedattrs"), &out);
    EXPECT_EQ(returned, out);
    if (!out) return "(none)";
    t_symbol *cls = nullptr, *text = nullptr;
    dictionary_getsym(out, gensym("tesselclass"), &cls);
    dictionary_getsym(out, gensym("text"), &text);
    std::string result = std::string(cls ? cls->s_name : "?") + ": " + (text ? text->s_name : "?");
    object_free(out);
    return result;
}

TEST_F(ObjectBox, ChangedAttributesBecomeArgumentsOfTheText) {
    // The label and the enabler are attributes of the method object, so they are read from the
    // newobj class and need no box.
    t_method_object *mo = class_getmethod_object(class_findbyname(gensym("box"), gensym("newobj")),
                                                 gensym("transform_changedattrs"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Changed Attributes to Arguments"));
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformenabler")), gensym("transform_changedattrs_enable"));

    // Nothing changed: the text as it is.
    EXPECT_EQ(transformedText(single("btest_obj")), "newobj: btest_obj");
    t_object *b = single("obtest_attrs 1 @speed 3");
    ASSERT_NE(b, nullptr);
    t_object *o = jbox_get_object(b);
    EXPECT_EQ(object_attr_getlong(o, gensym("speed")), 3);
    // The expected text has two spaces between the plain argument and the first attribute, here
    // and below; the comparison is exact, so a change in spacing fails it.
    EXPECT_EQ(transformedText(b), "newobj: obtest_attrs 1  @speed 3");
    // A changed argument takes its new value; an attribute the user cannot
    // set is not written though it changed; a frozen one is, unchanged.
    object_attr_setlong(o, gensym("speed"), 7);
    object_attr_setlong(o, gensym("fixed"), 9);
    // mode still has its default "slow", so the freeze is its one reason to appear in the text.
    object_attr_addattr_parse(o, "mode", "frozen", gensym("long"), 0, "1");
    EXPECT_EQ(transformedText(b), "newobj: obtest_attrs 1  @speed 7 @mode slow");
    // The attributes the text did not name follow in the object's order of
    // attributes, which a frozen one's own copy may change; numbers are
    // written as the text of atoms writes them.
    t_atom g;
    atom_setfloat(&g, 0.5);
    object_attr_setvalueof(o, gensym("gain"), 1, &g);
    const std::string both = transformedText(b);
    EXPECT_TRUE(both == "newobj: obtest_attrs 1  @speed 7 @mode slow @gain 0.500000" ||
                both == "newobj: obtest_attrs 1  @speed 7 @gain 0.500000 @mode slow")
        << both;
}

TEST_F(ObjectBox, ATypedClassNameIsOfferedBackByCompletion) {
    t_object *b = single("btest_obj A");
    ASSERT_NE(b, nullptr);
    type(b, "btest_obj Remembered");
    t_object *now = jpatcher_getboxbyid(p_, gensym("obj-1"));
    ASSERT_NE(now, nullptr);
    // Starts at -1 so that a query which never writes the count fails the check below.
    t_atom_long count = -1;
    t_symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *table = nullptr;
    // The query takes the typed beginning and hands back a count, two parallel arrays and a table.
    // The test frees the arrays with sysmem_freeptr and the table with object_free.
    object_method(now, gensym("autocompletion_query"), const_cast<char *>("btest_o"), reinterpret_cast<void *>(0),
                  &count, &names, &kinds, &table);
    ASSERT_GE(count, 1) << "the registered classes stand in for the object database";
    ASSERT_NE(names, nullptr);
    bool offered = false;
    // Other registered names may share the beginning "btest_o", so the name is looked for at any
    // position.
    for (t_atom_long i = 0; i < count; ++i) offered |= names[i] == gensym("btest_obj");
    EXPECT_TRUE(offered);
    EXPECT_EQ(kinds[0], gensym("object"));
    sysmem_freeptr(names);
    sysmem_freeptr(kinds);
    ASSERT_NE(table, nullptr);
    // The table stores a plain number in its object slot; it is cast to an integer and must never
    // be used as a pointer.
    t_object *number = nullptr;
    EXPECT_EQ(hashtab_lookup(table, gensym("btest_obj"), &number), KERNEL_ERR_NONE);
    EXPECT_GT(intptr_t(number), 0);
    object_free(table);
    object_method(now, gensym("autocompletion_query"), const_cast<char *>("no such name typed"),
                  reinterpret_cast<void *>(0), &count, &names, &kinds, &table);
    // The variable still held the table freed above, so null here shows that a query without
    // matches overwrites it.
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ObjectBox, ASubpatcherTakesItsNameFromTheText) {
    t_object *b = single("p voice 2", ", \"patcher\": {\"boxes\": [], \"lines\": []}");
    ASSERT_NE(b, nullptr);
    t_object *sub = jbox_get_object(b);
    ASSERT_EQ(object_classname(sub), gensym("jpatcher"));
    // The word after "p" is the name; the 2 behind it is an argument and no part of it.
    EXPECT_EQ(jpatcher_get_name(sub), gensym("voice"));
}

TEST_F(ObjectBox, TheOlderTextFormsArgumentsBecomeBoxKeys) {
    struct Case {
        const char *word;
        std::vector<const char *> text;
        bool donewobj;
        const char *wantText;
    } const cases[] = {
        {"newex", {"btest_obj", "$1"}, false, "btest_obj $1"},
        {"newobj", {"btest_obj", "A"}, true, "btest_obj A"},
        {"newex", {}, false, nullptr},
    };
    for (const Case &k : cases) {
        t_dictionary *d = dictionary_new();
        // Four leading atoms, x, y, width and the packed font, come before the words of the text.
        std::vector<t_atom> av(4 + k.text.size());
        atom_setlong(&av[0], 30);
        atom_setlong(&av[1], 40);
        atom_setlong(&av[2], 80);
        // The packed value is 3 * 65536 + 12 = 196620; the low 16 bits give back the size 12 that
        // is checked below.
        atom_setlong(&av[3], (3 << 16) | 12); // font number 3, size 12
        for (size_t i = 0; i < k.text.size(); ++i) atom_setsym(&av[4 + i], gensym(k.text[i]));
        tessel::box::objectBoxFromLegacyArgs(d, gensym(k.word), t_atom_long(av.size()), av.data());
        EXPECT_EQ(dictionary_hasentry(d, gensym("donewobj")) != 0, k.donewobj) << k.word;
        t_atom_long rc = 0;
        // This points at atoms the dictionary owns, so it is not freed, unlike the blocks from
        // object_attr_getvalueof.
        t_atom *rv = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &rc, &rv), KERNEL_ERR_NONE);
        ASSERT_EQ(rc, 4);
        EXPECT_EQ(atom_getfloat(rv + 2), 80);
        EXPECT_EQ(atom_getfloat(rv + 3), 0) << "the height follows the text";
        double size = 0;
        EXPECT_EQ(dictionary_getfloat(d, gensym("fontsize"), &size), KERNEL_ERR_NONE);
        EXPECT_EQ(size, 12);
        const char *text = nullptr;
        if (k.wantText) {
            ASSERT_EQ(dictionary_getstring(d, gensym("text"), &text), KERNEL_ERR_NONE) << k.word;
            EXPECT_STREQ(text, k.wantText);
        } else {
            // Without words the key is left out altogether, not stored as an empty string.
            EXPECT_FALSE(dictionary_hasentry(d, gensym("text")));
        }
        object_free(d);
    }
    // An object box after the lines that made its object holds that object;
    // with none made it stands failed, its text not evaluated.
    t_object *p = patcher();
    t_atom av[6];
    atom_setlong(av, 10);
    atom_setlong(av + 1, 10);
    atom_setlong(av + 2, 60);
    atom_setlong(av + 3, 12);
    atom_setsym(av + 4, gensym("btest_obj"));
    atom_setsym(av + 5, gensym("A"));
    ConsoleCapture console;
    // Emptied so that an object left here by earlier work cannot be adopted; the first call must
    // find none.
    gensym("g_tessel_newest")->s_thing = nullptr;
    t_object *failed = jpatcher_legacyword(p, gensym("newobj"), 6, av);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(failed)), gensym("jbogus"));
    EXPECT_EQ(reinterpret_cast<t_jbox *>(failed)->b_containerstate, 1);
    t_atom label;
    atom_setsym(&label, gensym("Earlier"));
    // Labelled "Earlier" while the box's text says "A", so the held object is plainly made before
    // the box and not from its text.
    t_object *made = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("btest_obj"), 1, &label));
    ASSERT_NE(made, nullptr);
    gensym("g_tessel_newest")->s_thing = made;
    // The same six atoms as in the failing call: what differs is that g_tessel_newest now holds an
    // object.
    t_object *adopted = jpatcher_legacyword(p, gensym("newobj"), 6, av);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(jbox_get_object(adopted), made);
}
