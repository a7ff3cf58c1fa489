// Reading and writing styleable attributes: the chain box, style, parent
// styles, patcher and default style; inherited marks kept or cleared by a
// set; applying a style; fills read as colours or as dictionaries; a set
// from another thread; a styled patcher saved and read again.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "patcher/style.h"
#include "style_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

// About 0.290. Most checks compare red alone, so the styles and boxes below use reds that stand
// clear of this value, such as 0.9, 0.3 or 0.
constexpr double kDefaultBg = 74 / 255.0;

// The tests build a patcher from JSON, read a box's attribute by name and often check its
// inherited mark too. Value and mark are separate facts: a box can show the right colour and still
// wrongly hold it as its own, which comes out only when the style changes later.
class StyleLookup : public StyleTest {};

TEST_F(StyleLookup, AnInheritedColourWalksTheChainToTheDefaultStyle) {
    struct Case {
        const char *boxKeys, *styles, *patcherKeys, *attr;
        double red; // -1: no value anywhere
    };
    // Named strings, because the cases keep only their c_str() pointers and these have to stay
    // valid through the loop.
    const std::string warm = styleJson("warm", R"("bgcolor": [0.9, 0, 0, 1])");
    const std::string cool = styleJson("cool", R"("bgcolor": [0, 0, 0.9, 1])");
    const Case cases[] = {
        {"", "", "", "bgcolor", kDefaultBg},
        {"", "", "", "bordercolor", -1},
        {R"("style": "warm")", warm.c_str(), "", "bgcolor", 0.9},
        {R"("style": "missing")", "", "", "bgcolor", kDefaultBg},
        {R"("style": "warm", "bgcolor": [0.2, 0.2, 0.2, 1])", warm.c_str(), "", "bgcolor", 0.2},
        // The patcher's own object background, then its style.
        {"", "", R"("default_bgcolor": [0.3, 0.3, 0.3, 1])", "bgcolor", 0.3},
        {"", cool.c_str(), R"("style": "cool")", "bgcolor", 0},
        // "textcolor" is looked up as "textcolor_inverse".
        {"", "", "", "textcolor", 235 / 255.0},
    };
    for (const Case &c : cases) {
        std::string json = "{\"patcher\": {\"fileversion\": 1, ";
        // An empty part leaves its key out altogether, so the lookup meets a patcher without
        // styles and not one with an empty list.
        if (*c.styles) json += std::string("\"styles\": [") + c.styles + "], ";
        if (*c.patcherKeys) json += std::string(c.patcherKeys) + ", ";
        json += "\"boxes\": [" + boxJson("a", "styletest", 10, 10, c.boxKeys) + "], \"lines\": []}}";
        t_object *p = make(json);
        ASSERT_NE(p, nullptr) << json;
        // With the style "warm" alone the red is 0.9; once the box also has a "bgcolor" of its
        // own, that 0.2 wins.
        EXPECT_NEAR(colourOf(boxOf(p), c.attr)[0], c.red, 1e-9) << json;
    }
}

TEST_F(StyleLookup, AMissingStyleShowsItsNameAsTheParentStyle) {
    t_object *p = patcherWithBox(R"("style": "missing")");
    EXPECT_EQ(object_attr_getsym(boxOf(p), gensym("parentstyle")), gensym("missing"));
    // "root" is not among the patcher's styles, yet its name is still given as the parent of
    // "base".
    t_object *q = patcherWithBox(R"("style": "base")", styleJson("base", R"("color": [1, 1, 1, 1])", "root"));
    EXPECT_EQ(object_attr_getsym(boxOf(q), gensym("parentstyle")), gensym("root"));
}

TEST_F(StyleLookup, AMultiStyleAnswersItsOwnClassesOnly) {
    // Both styles hold values for "styletest2" only and differ in "multi". A box of class
    // "styletest" therefore gets nothing from "m" and falls to the default, but takes 0.6 from
    // "s".
    const std::string multi =
        R"({"name": "m", "multi": 1, "styletest2": {"bgcolor": [0.7, 0, 0, 1]}, "parentstyle": ""})";
    const std::string single = R"({"name": "s", "multi": 0, "styletest2": {"bgcolor": [0.6, 0, 0, 1]}})";
    t_object *p = make("{\"patcher\": {\"styles\": [" + multi + ", " + single + "], \"boxes\": [" +
                       boxJson("a", "styletest", 0, 0, R"("style": "m")") + ", " +
                       boxJson("b", "styletest2", 0, 40, R"("style": "m")") + ", " +
                       boxJson("c", "styletest", 0, 80, R"("style": "s")") + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(colourOf(boxOf(p, "a"), "bgcolor")[0], kDefaultBg, 1e-9) << "not for another class";
    EXPECT_NEAR(colourOf(boxOf(p, "b"), "bgcolor")[0], 0.7, 1e-9);
    EXPECT_NEAR(colourOf(boxOf(p, "c"), "bgcolor")[0], 0.6, 1e-9) << "a non-multi style answers every class";
}

TEST_F(StyleLookup, SettingWhatTheChainGivesKeepsTheValueInherited) {
    // The style stores "textcolor_inverse" while the box is asked for "textcolor", so every step
    // here also goes through the style map.
    t_object *p = patcherWithBox(R"("style": "warm")", styleJson("warm", R"("textcolor_inverse": [0.1, 0.2, 0.3, 1])"));
    t_object *box = boxOf(p);
    ASSERT_EQ(object_attr_getinherited(box, gensym("textcolor")), 1);
    setColour(box, "textcolor", {0.1, 0.2, 0.3, 1});
    EXPECT_EQ(object_attr_getinherited(box, gensym("textcolor")), 1) << "the same value as the style's";
    // A later change of the style shows on the box.
    t_atom half[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(half + i, i == 3 ? 1 : 0.5);
    // Edits the style in place. The box can show 0.5 only if the equal set above left no copy of
    // 0.1 on it.
    style_setvalue(style_findbyname(box, gensym("warm")), gensym("textcolor_inverse"), nullptr, 4, half);
    EXPECT_NEAR(colourOf(box, "textcolor")[0], 0.5, 1e-9);
    setColour(box, "textcolor", {0.9, 0.9, 0.9, 1});
    EXPECT_EQ(object_attr_getinherited(box, gensym("textcolor")), 0) << "another value is the box's own";
    EXPECT_NEAR(colourOf(box, "textcolor")[0], 0.9, 1e-9);
    EXPECT_EQ(object_attr_matchesstyle(box, gensym("textcolor")), 0);
    // Marking the value inherited again drops the box's 0.9; what returns is the style's present
    // 0.5, not the 0.1 it was loaded with.
    object_attr_setinherited(box, gensym("textcolor"), 1, 0);
    EXPECT_NEAR(colourOf(box, "textcolor")[0], 0.5, 1e-9);
}

// Logs the "attr_modified" notifications of one object, in order.
struct ModifiedLog {
    t_object ob;
    // Borrowed from the test: it has to be set before the log is attached, since the handler uses
    // it unchecked, and has to outlive the log object.
    std::vector<std::string> *names;
};

void *modifiedNotify(ModifiedLog *x, t_symbol *, t_symbol *msg, void *, void *data) {
    // The notification's data is the attribute itself, which is asked for its name; other messages
    // and ones without data are passed over.
    if (msg == gensym("attr_modified") && data)
        if (t_symbol *name = static_cast<t_symbol *>(object_method(data, gensym("getname")))) x->names->push_back(name->s_name);
    return nullptr;
}

TEST_F(StyleLookup, ApplyingAStyleMakesEveryStyleableAttributeInheritedInOrder) {
    t_object *p = patcherWithBox(R"("bgcolor": [0.2, 0.2, 0.2, 1])", styleJson("warm", R"("color": [1, 0, 0, 1])"));
    t_object *box = boxOf(p);
    // The box must start with a colour of its own, or the style could not be seen to take it away.
    ASSERT_EQ(object_attr_getinherited(box, gensym("bgcolor")), 0);
    static t_class *logClass = [] {
        t_class *c = class_new("style_modified_log", nullptr, nullptr, int32_t(sizeof(ModifiedLog)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(modifiedNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    std::vector<std::string> names;
    auto *log = static_cast<ModifiedLog *>(object_alloc(logClass));
    log->names = &names;
    object_attach_byptr_register(log, box, gensym("box"));
    t_atom warm;
    atom_setsym(&warm, gensym("warm"));
    object_attr_setvalueof(box, gensym("style"), 1, &warm);
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgcolor")), 1);
    // "warm" gives a "color" but no "bgcolor", so the lookup goes past it to the default style;
    // the box's earlier 0.2 is gone.
    EXPECT_NEAR(colourOf(box, "bgcolor")[0], kDefaultBg, 1e-9);
    // The styleable attributes come in alphabetical order, and "style" itself comes last, after
    // all of them have changed.
    const std::vector<std::string> expected = {"bgcolor", "bgfillcolor", "bordercolor", "stripefill", "textcolor",
                                               "style"};
    // Guards the range taken below; further notifications after the first six are allowed.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + long(expected.size())), expected);
    // Detached before it is freed, so the box has no dead listener to notify.
    object_detach_byptr(log, box);
    object_free(log);
}

TEST_F(StyleLookup, AFillReadsAsItsColourOrAsItsDictionary) {
    t_object *p = patcherWithBox("");
    t_object *box = boxOf(p);
    EXPECT_NEAR(colourOf(box, "bgfillcolor")[0], kDefaultBg, 1e-9) << "four numbers: the fill's \"color\"";
    t_atom a;
    // Room for a single atom is offered, and the fill answers with its dictionary in it, where
    // colourOf gets four numbers.
    t_atom *av = &a;
    t_atom_long ac = 1;
    ASSERT_EQ(object_attr_getvalueof(box, gensym("bgfillcolor"), &ac, &av), KERNEL_ERR_NONE);
    ASSERT_TRUE(atomisdictionary(&a));
    // Four numbers on a box whose fill was never set: the default gradient
    // made solid in that colour.
    setColour(box, "bgfillcolor", {1, 0, 0, 1});
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgfillcolor")), 0);
    // Count and pointer are both read and written by the call, so they are set afresh before it is
    // made again.
    ac = 1;
    av = &a;
    ASSERT_EQ(object_attr_getvalueof(box, gensym("bgfillcolor"), &ac, &av), KERNEL_ERR_NONE);
    auto *fill = static_cast<t_dictionary *>(atom_getobj(&a));
    t_symbol *type = nullptr;
    double proportion = 0;
    dictionary_getsym(fill, gensym("type"), &type);
    dictionary_getfloat(fill, gensym("proportion"), &proportion);
    // Four numbers turn the type into "color", but the dictionary keeps its gradient entries, here
    // the proportion.
    EXPECT_EQ(type, gensym("color"));
    EXPECT_EQ(proportion, 0.39) << "the rest of the default gradient stays";
    EXPECT_NEAR(colourOf(box, "bgfillcolor")[0], 1, 1e-9);
}

TEST_F(StyleLookup, ASetFromAnotherThreadWaitsForTheMainThread) {
    t_object *p = patcherWithBox("");
    t_object *box = boxOf(p);
    std::thread other([box] { setColour(box, "bgcolor", {0.25, 0.25, 0.25, 1}); });
    // Joined first, so the set has certainly returned by the next check; the old colour there
    // means the change is waiting, not still running.
    other.join();
    EXPECT_NEAR(colourOf(box, "bgcolor")[0], kDefaultBg, 1e-9) << "not before the main thread runs it";
    // Runs the waiting set here, on the test's own thread.
    drainQueue();
    EXPECT_NEAR(colourOf(box, "bgcolor")[0], 0.25, 1e-9);
    EXPECT_EQ(object_attr_getinherited(box, gensym("bgcolor")), 0);
}

TEST_F(StyleLookup, ALocalStyleFindsItsParentInItsPatcherAfterARead) {
    const std::string styles = styleJson("base", R"("bgcolor": [0.8, 0, 0, 1])") + ", " +
                               styleJson("child", R"("textcolor_inverse": [0, 1, 0, 1])", "base");
    t_object *p = patcherWithBox(R"("style": "child")", styles);
    // "child" has no "bgcolor", so 0.8 can only come through its link to "base", which has to be
    // resolved among the patcher's own styles.
    EXPECT_NEAR(colourOf(boxOf(p), "bgcolor")[0], 0.8, 1e-9) << "from the parent";
    EXPECT_NEAR(colourOf(boxOf(p), "textcolor")[1], 1, 1e-9);
}

TEST_F(StyleLookup, AStyledPatcherSavedAndReadAgainIsTheSame) {
    const std::string styles = styleJson("base", R"("bgcolor": [0.8, 0, 0, 1])") + ", " +
                               styleJson("child", R"("textcolor_inverse": [0, 0, 1, 1])", "base");
    // Three kinds of box: "a" gets its background through a parent style, "b" adds a border colour
    // of its own to a style, and "c" has neither.
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"boxes\": [" +
                       boxJson("a", "styletest", 0, 0, R"("style": "child")") + ", " +
                       boxJson("b", "styletest", 0, 40, R"("style": "base", "bordercolor": [0, 1, 0, 1])") + ", " +
                       boxJson("c", "styletest", 0, 80) + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    const std::string once = writtenJson(p);
    t_object *q = make(once);
    ASSERT_NE(q, nullptr);
    // Writing the copy has to give the same text again, so nothing is added, lost or reordered by
    // a round trip.
    EXPECT_EQ(writtenJson(q), once);
    for (const char *id : {"a", "b", "c"})
        for (const char *attr : {"bgcolor", "textcolor", "bordercolor"})
            EXPECT_EQ(colourOf(boxOf(q, id), attr), colourOf(boxOf(p, id), attr)) << id << " " << attr;
    EXPECT_EQ(object_attr_getsym(boxOf(q, "a"), gensym("style")), gensym("child"));
    // The border colour is still the box's own after the read, not merely equal in value.
    EXPECT_EQ(object_attr_getinherited(boxOf(q, "b"), gensym("bordercolor")), 0);
    // Just "base" and "child": a clash of names on reading would show up here as an extra style.
    EXPECT_EQ(style_getstylenames(q).size(), 2u) << "read back, nothing was renamed";
}

} // namespace
