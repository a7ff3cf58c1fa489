// The class side of styles: making attributes styleable, the style map,
// alias attributes, the questions the format palette asks of a selection,
// "dumpcolors", and a style renamed in a patcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "patcher/style.h"
#include "style_support.h"
#include "support/console_capture.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;
using namespace tessel::patcher;

namespace {

// Adds nothing to StyleTest but the suite's name. The first tests question a probe class whose
// attributes are made styleable in different ways; the later ones build patchers from JSON and
// question or change their boxes and cords.
class StyleClass : public StyleTest {};

// The object header comes first, so a Probe can be handed on as a t_object. Each colour is a
// t_jrgba, which the attributes below treat as four float64 values at the field's offset.
struct Probe {
    t_object ob;
    void *obex;
    // Three starting points: "kept" has a setter and a "save" of its own, "plain" has neither, and
    // "aimed" is reached through aliases.
    t_jrgba kept, plain, aimed;
};

t_class *probeClass() {
    // Built on the first call and shared from then on, so the class is registered once however
    // many tests ask for it.
    static t_class *c = [] {
        t_class *k = class_new("style_probe", nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        class_obexoffset_set(k, int32_t(offsetof(Probe, obex)));
        class_addattr(k, attr_offset_array_new("kept", gensym("float64"), 4, 0, nullptr,
                                               reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                               int32_t(offsetof(Probe, kept))));
        // Given before class_attr_setstyle runs, so the test can see whether that call overwrites
        // a "save" that is already there.
        class_attr_addattr_parse(k, "kept", "save", gensym("long"), 0, "0");
        class_addattr(k, attr_offset_array_new("plain", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Probe, plain))));
        class_addattr(k, attr_offset_array_new("aimed", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                               int32_t(offsetof(Probe, aimed))));
        class_attr_setstyle(k, "kept");
        class_attr_setstyle(k, "plain");
        // Both aliases lead to the one field "aimed"; they differ in the last argument and in the
        // "setlegacyonly" mark put on the second.
        class_attr_style_alias(k, "aimed", "aimedalias", 0);
        class_attr_style_alias(k, "aimed", "legacyalias", 1);
        class_attr_addattr_parse(k, "legacyalias", "setlegacyonly", gensym("long"), 0, "1");
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

t_atom_long metaLong(t_class *c, const char *attr, const char *meta) {
    t_object *a = class_attr_get(c, gensym(attr));
    t_atom v;
    // -1 stands for a missing attribute or a missing entry, and so cannot pass for the 0 or 1 the
    // tests expect.
    return a && style_attrmeta(a, gensym(meta), &v) ? atom_getlong(&v) : -1;
}

TEST_F(StyleClass, MakingAttributesStyleableKeepsTheirOwnSetterAndSave) {
    t_class *c = probeClass();
    EXPECT_EQ(metaLong(c, "kept", "save"), 0) << "an attribute's own \"save\" stays";
    EXPECT_EQ(metaLong(c, "plain", "save"), 1);
    EXPECT_EQ(metaLong(c, "kept", "paint"), 1);
    t_atom v;
    EXPECT_TRUE(style_attrmeta(class_attr_get(c, gensym("kept")), gensym("set"), &v)) << "a setter of its own is kept";
    EXPECT_FALSE(style_attrmeta(class_attr_get(c, gensym("plain")), gensym("set"), &v)) << "the default one is not";
    // One "style" and one "parentstyle" for two styleable attributes.
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(x, &n, &names), KERNEL_ERR_NONE);
    int styles = 0, parents = 0;
    for (t_atom_long i = 0; i < n; ++i) {
        // Symbols are unique per name, so comparing pointers is enough, and each match adds 1 to
        // the count.
        styles += names[i] == gensym("style");
        parents += names[i] == gensym("parentstyle");
    }
    // The array of names belongs to the caller; the symbols in it do not.
    sysmem_freeptr(names);
    EXPECT_EQ(styles, 1);
    EXPECT_EQ(parents, 1);
    object_free(x);
}

TEST_F(StyleClass, AliasesReadAndWriteTheirTarget) {
    auto *x = static_cast<Probe *>(object_alloc(probeClass()));
    setColour(&x->ob, "aimedalias", {0.1, 0.2, 0.3, 1});
    // Read from the struct itself, to show that the alias wrote into its target's storage; the
    // next line reads back through the alias.
    EXPECT_NEAR(x->aimed.green, 0.2, 1e-9);
    EXPECT_NEAR(colourOf(&x->ob, "aimedalias")[2], 0.3, 1e-9);
    // Outside a patcher being loaded the form is the modern one: a legacy
    // alias marked "setlegacyonly" ignores the value.
    setColour(&x->ob, "legacyalias", {0.9, 0.9, 0.9, 1});
    // Still the 0.1 set through the first alias, not the 0.9 just offered.
    EXPECT_NEAR(x->aimed.red, 0.1, 1e-9);
    object_free(x);
}

TEST_F(StyleClass, TheStyleMapAnswersBothWays) {
    t_object *box = boxOf(patcherWithBox(""));
    EXPECT_EQ(object_attr_stylemapname(box, gensym("textcolor")), gensym("textcolor_inverse"));
    EXPECT_EQ(object_attr_stylemapname(box, gensym("bgcolor")), nullptr);
    EXPECT_EQ(object_attr_stylemapname(box, gensym("nosuchattr")), nullptr);
    // The way back differs for a name without a partner: "elementcolor" comes back as itself,
    // while "bgcolor" above gives null.
    EXPECT_EQ(object_attr_attrname_forstylemap(box, gensym("textcolor_inverse")), gensym("textcolor"));
    EXPECT_EQ(object_attr_attrname_forstylemap(box, gensym("elementcolor")), gensym("elementcolor"));
}

TEST_F(StyleClass, ASelectionAllInheritsWhenEveryMarkAgrees) {
    t_object *p = make(patcherJson({boxJson("a", "styletest", 0, 0), boxJson("b", "styletest", 0, 40),
                                    boxJson("c", "styletest", 0, 80)},
                                   {}));
    t_object *boxes[3] = {boxOf(p, "a"), boxOf(p, "b"), boxOf(p, "c")};
    EXPECT_EQ(style_objects_allinherit(3, boxes), 1) << "all marked";
    // A set to a value the chain does not give clears the inherited mark, so box c now differs
    // from a and b.
    setColour(boxes[2], "bgcolor", {1, 0, 0, 1});
    EXPECT_EQ(style_objects_allinherit(3, boxes), 0) << "one differs";
    // Green here against red on box c: the marks have to agree, not the colours.
    for (t_object *b : {boxes[0], boxes[1]}) setColour(b, "bgcolor", {0, 1, 0, 1});
    EXPECT_EQ(style_objects_allinherit(3, boxes), 1) << "none marked, and the first has a value";
}

TEST_F(StyleClass, DumpcolorsPostsTwoLinesPerBox) {
    t_object *p = make(patcherJson({boxJson("a", "styletest", 0, 0), boxJson("b", "styletest2", 0, 40)}, {}));
    ConsoleCapture console;
    // Sent to box a alone, yet box b is reported too: four lines for two boxes.
    object_method(boxOf(p, "a"), gensym("dumpcolors"), gensym(""));
    const std::vector<std::string> lines = console.texts();
    // Fatal on a mismatch, because the loop reads lines[i + 1] and the last check reads lines[2].
    ASSERT_EQ(lines.size(), 4u);
    // The names, then the labels, of each box in the patcher's order.
    for (size_t i = 0; i < lines.size(); i += 2) {
        const std::string cls = lines[i].substr(0, lines[i].find(','));
        EXPECT_TRUE(cls == "styletest" || cls == "styletest2") << lines[i];
        // rfind from position 0 finds the text only at the very start, so this asks whether the
        // second line begins with the same class name.
        EXPECT_EQ(lines[i + 1].rfind(cls + ",", 0), 0u) << lines[i + 1];
        EXPECT_NE(lines[i].find(",bgcolor,"), std::string::npos) << lines[i];
    }
    // The order of the boxes is left open; with the loop's check, two different names mean each
    // class was reported once.
    EXPECT_NE(lines[0].substr(0, lines[0].find(',')), lines[2].substr(0, lines[2].find(',')));
}

TEST_F(StyleClass, ARenameInAPatcherMovesExactlyTheBoxesOfTheOldName) {
    const std::string styles = styleJson("old", R"("bgcolor": [1, 0, 0, 1])") + ", " +
                               styleJson("other", R"("bgcolor": [0, 1, 0, 1])");
    t_object *p = make("{\"patcher\": {\"styles\": [" + styles + "], \"boxes\": [" +
                       boxJson("a", "styletest", 0, 0, R"("style": "old")") + ", " +
                       boxJson("b", "styletest", 0, 40, R"("style": "other")") + ", " +
                       boxJson("c", "styletest", 0, 80, R"("style": "old")") + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    jpatcher_style_applyrename(p, gensym("old"), gensym("new"));
    EXPECT_EQ(object_attr_getsym(boxOf(p, "a"), gensym("style")), gensym("new"));
    EXPECT_EQ(object_attr_getsym(boxOf(p, "b"), gensym("style")), gensym("other"));
    EXPECT_EQ(object_attr_getsym(boxOf(p, "c"), gensym("style")), gensym("new"));
    EXPECT_EQ(style_renamedname(p, gensym("old")), nullptr) << "the map lasts for the call only";
}

TEST_F(StyleClass, ThePatchlineColourTellsTheViewsOfEveryCordAndColoursThem) {
    t_object *p = make(patcherJson({boxJson("a", "ptest_ui", 0, 0), boxJson("b", "ptest_ui", 0, 100)},
                                   {cordJson("a", 0, "b", 0), cordJson("a", 1, "b", 1)}));
    ASSERT_NE(p, nullptr);
    // The view has to exist before the colour is set, since it is the one to be told; the log is
    // then cleared of what loading and opening left in it.
    makeTestView(p);
    clearPatcherLog();
    t_atom grey[3];
    for (t_atom &a : grey) atom_setfloat(&a, 0.2);
    object_attr_setvalueof(p, gensym("patchlinecolor"), 3, grey);
    // Two cords, one notice each.
    EXPECT_EQ(std::count(patcherLog().begin(), patcherLog().end(), "view:linenotify linechanged"), 2);
    EXPECT_EQ(colourOf(p, "patchlinecolor"), (std::array<double, 4>{0.2, 0.2, 0.2, 1})) << "three numbers: opaque";
    // A cord without a colour of its own shows its patcher's.
    t_jrgba cord{};
    // The cord's colour starts at all zeros, so 0.2 and an alpha of 1 can only come from this
    // call.
    jpatchline_get_color(jpatcher_get_firstline(p), &cord);
    EXPECT_NEAR(cord.red, 0.2, 1e-9);
    EXPECT_NEAR(cord.alpha, 1, 1e-9);
}

} // namespace
