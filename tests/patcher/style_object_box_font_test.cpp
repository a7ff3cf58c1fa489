// An object box's font through the style lookup: a style's font reaches the
// font its text is laid out in, a font of the box's own wins over it, a set
// makes the value the box's own (and the fit measures it), and a styled
// patcher of object boxes survives a save and a read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "patcher/style.h"
#include "style_support.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

using namespace tessel::test;

namespace style_object_box_font_test {

class ObjectBoxFont : public StyleTest {
protected:
    // A patcher with the style "big" and object boxes "a" (on the style,
    // no font of its own), "b" (on the style, its own size 10) and "c" (no
    // style).
    t_object *styledPatcher() {
        const std::string styles =
            styleJson("big", R"("fontname": "Courier", "fontsize": 20.0, "fontface": 1)");
        return make("{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"boxes\": [" +
                    boxJson("a", "newobj", 10, 10, R"("text": "ptest_obj", "style": "big")") + ", " +
                    boxJson("b", "newobj", 10, 50, R"("text": "ptest_obj", "style": "big", "fontsize": 10.0)") +
                    ", " + boxJson("c", "newobj", 10, 90, R"("text": "ptest_obj")") + "], \"lines\": []}}");
    }

    struct Font {
        std::string family;
        double size = 0;
        long weight = 0;
    };
    // The font the box's text is laid out in.
    static Font layoutFont(t_object *box) {
        Font f;
        t_jfont *font = jbox_createfont(box);
        if (!font) return f;
        t_symbol *family = jfont_get_family(font);
        f.family = family ? family->s_name : "";
        f.size = jfont_get_font_size(font);
        f.weight = jfont_get_weight(font);
        jfont_destroy(font);
        return f;
    }
};

TEST_F(ObjectBoxFont, AStyleFontReachesTheTextLayoutUnlessTheBoxHasItsOwn) {
    t_object *p = styledPatcher();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char *id;
        const char *family;
        double size;
        long weight;
        bool sizeInherited;
    } cases[] = {
        {"a", "Courier", 20, JGRAPHICS_FONT_WEIGHT_BOLD, true},
        {"b", "Courier", 10, JGRAPHICS_FONT_WEIGHT_BOLD, false},
        {"c", "Arial", 12, JGRAPHICS_FONT_WEIGHT_NORMAL, true},
    };
    for (const Case &c : cases) {
        t_object *box = boxOf(p, c.id);
        ASSERT_NE(box, nullptr) << c.id;
        const Font f = layoutFont(box);
        EXPECT_EQ(f.family, c.family) << c.id;
        EXPECT_DOUBLE_EQ(f.size, c.size) << c.id;
        EXPECT_EQ(f.weight, c.weight) << c.id;
        EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("fontsize")), c.size) << c.id;
        EXPECT_EQ(object_attr_getinherited(box, gensym("fontsize")) != 0, c.sizeInherited) << c.id;
    }
}

TEST_F(ObjectBoxFont, ASetFontIsTheBoxsOwnAndAStyleChangeLeavesIt) {
    t_object *p = styledPatcher();
    ASSERT_NE(p, nullptr);
    t_object *a = boxOf(p, "a");
    ASSERT_NE(a, nullptr);
    // What the chain gives already keeps the value inherited.
    object_attr_setfloat(a, gensym("fontsize"), 20);
    EXPECT_NE(object_attr_getinherited(a, gensym("fontsize")), 0);
    object_attr_setfloat(a, gensym("fontsize"), 15);
    EXPECT_EQ(object_attr_getinherited(a, gensym("fontsize")), 0);
    EXPECT_DOUBLE_EQ(layoutFont(a).size, 15);
    // Off the style: its own size stays, the rest comes from the patcher.
    object_attr_setsym(a, gensym("style"), gensym(""));
    const Font f = layoutFont(a);
    EXPECT_DOUBLE_EQ(f.size, 15);
    EXPECT_EQ(f.family, "Arial");
    EXPECT_EQ(f.weight, JGRAPHICS_FONT_WEIGHT_NORMAL);
}

TEST_F(ObjectBoxFont, AStyledPatcherOfObjectBoxesIsTheSameAfterASaveAndARead) {
    t_object *p = styledPatcher();
    ASSERT_NE(p, nullptr);
    // Its own size equal to the patcher's is still its own: the style
    // gives another.
    object_attr_setfloat(boxOf(p, "a"), gensym("fontsize"), 12);
    // A size given after the box was made is written with it.
    object_attr_setfloat(boxOf(p, "c"), gensym("fontsize"), 15);
    const std::string once = writtenJson(p);
    t_object *q = make(once);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(writtenJson(q), once);
    for (const char *id : {"a", "b", "c"}) {
        const Font before = layoutFont(boxOf(p, id)), after = layoutFont(boxOf(q, id));
        EXPECT_EQ(after.family, before.family) << id;
        EXPECT_DOUBLE_EQ(after.size, before.size) << id;
        EXPECT_EQ(after.weight, before.weight) << id;
    }
    EXPECT_DOUBLE_EQ(layoutFont(boxOf(q, "a")).size, 12);
    EXPECT_DOUBLE_EQ(layoutFont(boxOf(q, "c")).size, 15);
}

// Boxes that inherit their font share what the chain from their patcher on
// answers; every change along that chain still reaches each of them, and a
// box's own value still wins for that box alone.
TEST_F(ObjectBoxFont, AChangeAlongThePatchersChainReachesEveryBoxThatInheritsItsFont) {
    const std::string styles = styleJson("big", R"("fontname": "Courier", "fontsize": 20.0, "fontface": 1)");
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"boxes\": [" +
                       boxJson("c", "newobj", 10, 10, R"("text": "ptest_obj")") + ", " +
                       boxJson("d", "newobj", 10, 50, R"("text": "ptest_obj")") + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    struct Step {
        const char *what;
        void (*change)(t_object *patcher, t_object *d);
        const char *family;
        double sizeC, sizeD;
        long weight;
    } steps[] = {
        {"as read", [](t_object *, t_object *) {}, "Arial", 12, 12, JGRAPHICS_FONT_WEIGHT_NORMAL},
        {"the patcher on the style",
         [](t_object *patcher, t_object *) { object_attr_setsym(patcher, gensym("style"), gensym("big")); },
         "Courier", 20, 20, JGRAPHICS_FONT_WEIGHT_BOLD},
        {"the patcher's own size",
         [](t_object *patcher, t_object *) { object_attr_setfloat(patcher, gensym("fontsize"), 16); }, "Courier",
         16, 16, JGRAPHICS_FONT_WEIGHT_BOLD},
        {"a size of box d's own", [](t_object *, t_object *d) { object_attr_setfloat(d, gensym("fontsize"), 9); },
         "Courier", 16, 9, JGRAPHICS_FONT_WEIGHT_BOLD},
        {"the patcher off the style",
         [](t_object *patcher, t_object *) { object_attr_setsym(patcher, gensym("style"), gensym("")); }, "Arial",
         16, 9, JGRAPHICS_FONT_WEIGHT_NORMAL},
    };
    for (const Step &step : steps) {
        step.change(p, boxOf(p, "d"));
        for (const char *id : {"c", "d"}) {
            const Font f = layoutFont(boxOf(p, id));
            EXPECT_EQ(f.family, step.family) << step.what << ", box " << id;
            EXPECT_DOUBLE_EQ(f.size, *id == 'c' ? step.sizeC : step.sizeD) << step.what << ", box " << id;
            EXPECT_EQ(f.weight, step.weight) << step.what << ", box " << id;
        }
    }
}

// The chain's answers for boxes that inherit their font are kept per
// patcher and font key, for more patchers than the kept answers have room
// for: asked in turn, across patchers, each box still gets its own
// patcher's font.
TEST_F(ObjectBoxFont, BoxesOfManyPatchersAskedInTurnEachGetTheirPatchersFont) {
    constexpr int kPatchers = 60;
    std::vector<t_object *> patchers;
    for (int i = 0; i < kPatchers; ++i) {
        t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"boxes\": [" +
                           boxJson("a", "newobj", 10, 10, R"("text": "ptest_obj")") + ", " +
                           boxJson("b", "newobj", 10, 50, R"("text": "ptest_obj")") + "], \"lines\": []}}");
        ASSERT_NE(p, nullptr);
        object_attr_setfloat(p, gensym("fontsize"), 8 + i);
        if (i % 2) object_attr_setlong(p, gensym("fontface"), 1);
        patchers.push_back(p);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < kPatchers; ++i)
            for (const char *id : {"a", "b"}) {
                const Font f = layoutFont(boxOf(patchers[size_t(i)], id));
                EXPECT_DOUBLE_EQ(f.size, 8 + i) << "patcher " << i << ", box " << id << ", round " << round;
                EXPECT_EQ(f.weight, i % 2 ? JGRAPHICS_FONT_WEIGHT_BOLD : JGRAPHICS_FONT_WEIGHT_NORMAL)
                    << "patcher " << i << ", box " << id << ", round " << round;
            }
}

// A save asks every box for its font and line count again. After a style's
// font, a box's text and the boxes' widths change, the next save of the
// same patcher writes what a patcher made afresh from that save writes:
// nothing kept from the saves before it shows.
TEST_F(ObjectBoxFont, ASaveAfterAFontATextAndAWidthChangeWritesWhatAFreshPatcherWrites) {
    const std::string styles = styleJson("big", R"("fontname": "Courier", "fontsize": 20.0, "fontface": 1)");
    const std::string words = R"("text": "ptest_obj one two three four five six seven eight")";
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"boxes\": [" +
                       boxJson("a", "newobj", 10, 10, words + R"(, "style": "big")") + ", " +
                       boxJson("b", "newobj", 10, 90, words + R"(, "fontsize": 9.0)") + ", " +
                       boxJson("c", "newobj", 10, 170, words) + "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    auto setWidth = [&](double width) {
        for (const char *id : {"a", "b", "c"}) {
            t_rect r{};
            object_attr_get_rect(boxOf(p, id), gensym("patching_rect"), &r);
            r.width = width;
            object_attr_set_rect(boxOf(p, id), gensym("patching_rect"), &r);
        }
    };
    // Narrow boxes, so the texts wrap and their line counts are written.
    setWidth(60);
    struct Step {
        const char *what;
        std::function<void()> change;
        bool wraps; // a line count is written
    } steps[] = {
        {"as made", [] {}, true},
        {"the style's size",
         [&] {
             t_atom size;
             atom_setfloat(&size, 32);
             t_style *big = tessel::patcher::style_findbyname(boxOf(p, "a"), gensym("big"));
             tessel::patcher::style_setvalue(big, gensym("fontsize"), nullptr, 1, &size);
         },
         true},
        {"box c's text, typed",
         [&] {
             t_object *c = boxOf(p, "c");
             object_method(jbox_get_textfield(c), gensym("settext"), "ptest_obj one two");
             object_method(c, gensym("enter"));
         },
         true},
        {"the boxes' width", [&] { setWidth(2000); }, false},
    };
    std::string before;
    for (const Step &step : steps) {
        step.change();
        const std::string first = writtenJson(p), again = writtenJson(p);
        EXPECT_EQ(again, first) << step.what;
        EXPECT_NE(first, before) << step.what << ": the change shows in the save";
        EXPECT_EQ(first.find("\"linecount\"") != std::string::npos, step.wraps) << step.what;
        t_object *fresh = make(first);
        ASSERT_NE(fresh, nullptr) << step.what;
        EXPECT_EQ(writtenJson(fresh), first) << step.what;
        before = first;
    }
}

// The values a box's font links give are read afresh at every save: a size
// set again on the patcher or on a box that holds its own already (no link
// moves) still reaches the line counts the next save writes.
TEST_F(ObjectBoxFont, ASizeSetAgainOnThePatcherOrABoxReachesTheNextSavesLineCounts) {
    const std::string words = R"("text": "ptest_obj one two three four five six seven eight")";
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"boxes\": [" +
                       boxJson("c", "newobj", 10, 10, words) + ", " + boxJson("d", "newobj", 10, 90, words) +
                       "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    // A box given a font refits its width to keep its lines: it is put
    // back to this width.
    auto setWidth = [](t_object *box) {
        t_rect r{};
        object_attr_get_rect(box, gensym("patching_rect"), &r);
        r.width = 90;
        object_attr_set_rect(box, gensym("patching_rect"), &r);
    };
    setWidth(boxOf(p, "c"));
    setWidth(boxOf(p, "d"));
    // The line count the save wrote for a box: 1 when it wrote none.
    auto lineCount = [](const std::string &saved, const char *id) {
        long lines = 0;
        t_dictionary *d = dictionaryFromJson(saved);
        t_object *patcher = nullptr, *boxes = nullptr;
        int32_t n = 0;
        t_atom *av = nullptr;
        if (d && dictionary_getdictionary(d, gensym("patcher"), &patcher) == KERNEL_ERR_NONE &&
            dictionary_getatomarray(reinterpret_cast<t_dictionary *>(patcher), gensym("boxes"), &boxes) ==
                KERNEL_ERR_NONE)
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(boxes), &n, &av);
        for (int32_t i = 0; i < n; ++i) {
            auto *entry = static_cast<t_object *>(atom_getobj(av + i));
            t_object *box = nullptr;
            if (!entry || dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), gensym("box"), &box) !=
                              KERNEL_ERR_NONE)
                continue;
            auto *b = reinterpret_cast<t_dictionary *>(box);
            t_symbol *boxId = nullptr;
            if (dictionary_getsym(b, gensym("id"), &boxId) != KERNEL_ERR_NONE || boxId != gensym(id)) continue;
            t_atom_long count = 1;
            dictionary_getlong(b, gensym("linecount"), &count);
            lines = long(count);
        }
        if (d) object_free(d);
        return lines;
    };
    // How each box's line count moves against the step before: +1 more
    // lines, -1 fewer, 0 as many.
    struct Step {
        const char *what;
        void (*change)(t_object *patcher, t_object *d, void (*setWidth)(t_object *));
        int c, d;
    } steps[] = {
        {"as made", [](t_object *, t_object *, void (*)(t_object *)) {}, 0, 0},
        {"the patcher's own size",
         [](t_object *patcher, t_object *, void (*)(t_object *)) {
             object_attr_setfloat(patcher, gensym("fontsize"), 20);
         },
         +1, +1},
        {"the patcher's size again",
         [](t_object *patcher, t_object *, void (*)(t_object *)) {
             object_attr_setfloat(patcher, gensym("fontsize"), 10);
         },
         -1, -1},
        {"a size of box d's own",
         [](t_object *, t_object *d, void (*setWidth)(t_object *)) {
             object_attr_setfloat(d, gensym("fontsize"), 24);
             setWidth(d);
         },
         0, +1},
        {"box d's size again",
         [](t_object *, t_object *d, void (*setWidth)(t_object *)) {
             object_attr_setfloat(d, gensym("fontsize"), 7);
             setWidth(d);
         },
         0, -1},
    };
    auto trend = [](long now, long before) { return now > before ? 1 : now < before ? -1 : 0; };
    long linesC = 0, linesD = 0;
    for (const Step &step : steps) {
        step.change(p, boxOf(p, "d"), setWidth);
        const std::string first = writtenJson(p), again = writtenJson(p);
        EXPECT_EQ(again, first) << step.what;
        const long c = lineCount(first, "c"), d = lineCount(first, "d");
        EXPECT_GT(c, 1) << step.what << ": box c's text wraps";
        if (linesC) {
            EXPECT_EQ(trend(c, linesC), step.c) << step.what << ": box c, " << linesC << " to " << c << " lines";
            EXPECT_EQ(trend(d, linesD), step.d) << step.what << ": box d, " << linesD << " to " << d << " lines";
        }
        t_object *fresh = make(first);
        ASSERT_NE(fresh, nullptr) << step.what;
        EXPECT_EQ(writtenJson(fresh), first) << step.what;
        linesC = c;
        linesD = d;
    }
}

// A file's boxes take their saved sizes as their own one after another
// while the load asks the chain for each: every box ends with its own size
// or its patcher's, and a later change along the chain reaches only those
// that inherit.
TEST_F(ObjectBoxFont, AFilesBoxesWithSizesOfTheirOwnAndWithoutEachKeepTheirsAfterTheLoad) {
    constexpr int kBoxes = 40;
    const std::string styles = styleJson("big", R"("fontname": "Courier", "fontsize": 20.0, "fontface": 1)");
    std::string boxes;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string own = i % 2 ? ", \"fontsize\": " + std::to_string(9 + i) + ".5" : "";
        boxes += (i ? ", " : "") + boxJson("b" + std::to_string(i), "newobj", 10, 10 + 30 * i,
                                           "\"text\": \"ptest_obj\"" + own);
    }
    t_object *p = make("{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"boxes\": [" + boxes +
                       "], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    for (const char *style : {"", "big"}) {
        object_attr_setsym(p, gensym("style"), gensym(style));
        const double inherited = *style ? 20 : 12;
        for (int i = 0; i < kBoxes; ++i) {
            const std::string id = "b" + std::to_string(i);
            EXPECT_DOUBLE_EQ(layoutFont(boxOf(p, id.c_str())).size, i % 2 ? 9.5 + i : inherited)
                << id << ", patcher style \"" << style << "\"";
        }
    }
}

} // namespace style_object_box_font_test

namespace style_object_box_font_test {

// A file's boxes compare their saved values with what the chain gives, the
// box's part of each walk asked once a box: every box's inherited marks and
// its saved form are what the attribute-by-attribute road gives, for values
// equal to the patcher's style, to a local style and to neither, and after
// the style changed between two loads.
TEST_F(ObjectBoxFont, AFilesSavedValuesAreTheBoxsOwnExactlyWhereTheyDifferFromTheChain) {
    const char *const kNames[] = {"fontsize", "color", "textcolor"};
    const std::string kMarksAt20 = "iooiooioooooiiooio", kMarksAt14 = "ioooooioooooiiooio";
    struct Box {
        const char *id, *keys;
        bool sizeInherited, colourInherited;
    };
    for (const double styleSize : {20.0, 14.0}) {
        const std::string size = std::to_string(styleSize);
        const std::string styles =
            styleJson("big", "\"fontsize\": " + size +
                                 R"(, "color": [0.2, 0.4, 0.6, 1.0], "textcolor_inverse": [0.1, 0.1, 0.1, 1.0])") +
            ", " + styleJson("local", R"("fontsize": 9.0)");
        const Box boxes[] = {
            {"a", R"("fontsize": )" "SIZE" R"(, "color": [0.2, 0.4, 0.6, 1.0])", true, false},
            {"b", R"("fontsize": 20.0, "color": [0.9, 0.4, 0.6, 1.0])", styleSize == 20, false},
            {"c", R"("style": "local", "fontsize": 9.0, "color": [0.2, 0.4, 0.6, 1.0])", true, false},
            {"d", R"("style": "local", "fontsize": )" "SIZE" R"(, "color": [0.2, 0.4, 0.7, 1.0])", false, false},
            {"e", R"("textcolor": [0.1, 0.1, 0.1, 1.0])", true, true},
            {"f", R"("textcolor": [0.5, 0.1, 0.1, 1.0], "fontsize": 12.0)", false, true},
        };
        std::string json = "{\"patcher\": {\"fileversion\": 1, \"styles\": [" + styles + "], \"style\": \"big\", "
                           "\"boxes\": [";
        for (const Box &b : boxes) {
            std::string keys = b.keys;
            if (const size_t at = keys.find("SIZE"); at != std::string::npos) keys.replace(at, 4, size);
            json += std::string(&b == boxes ? "" : ", ") +
                    boxJson(b.id, "newobj", 10, 10 + 30 * int(&b - boxes), "\"text\": \"ptest_obj\", " + keys);
        }
        t_object *p = make(json + "], \"lines\": []}}");
        ASSERT_NE(p, nullptr) << json;
        for (const Box &b : boxes) {
            t_object *box = boxOf(p, b.id);
            ASSERT_NE(box, nullptr) << b.id;
            EXPECT_EQ(object_attr_getinherited(box, gensym("fontsize")) != 0, b.sizeInherited)
                << b.id << ", style size " << styleSize;
            EXPECT_EQ(object_attr_getinherited(box, gensym("color")) != 0, b.colourInherited)
                << b.id << ", style size " << styleSize;
        }
        // Every box's marks, "i" inherited and "o" its own, for each name.
        std::string marks;
        for (const Box &b : boxes)
            for (const char *name : kNames)
                marks += object_attr_getinherited(boxOf(p, b.id), gensym(name)) ? 'i' : 'o';
        EXPECT_EQ(marks, styleSize == 20 ? kMarksAt20 : kMarksAt14);
        const std::string written = writtenJson(p);
        EXPECT_EQ(writtenJson(make(written)), written) << "style size " << styleSize;
    }
}

} // namespace style_object_box_font_test
