// The reference side's lists: what the reference bar's model answers of
// the sections its box holds (headers, row counts, the collapsed limit,
// the rows' texts), what a chosen row sets on the box, the filtering, and
// the index strip's cells and what it sets on its box.
#include <gtest/gtest.h>

#include <string>

#include "browser/index_strip.h"
#include "browser/reference_bar.h"
#include "browser/reference_rows.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"

namespace {

using namespace tessel::browser;

// A patcher of its own holding one box of the class.
class ReferenceBox : public ::testing::Test {
protected:
    void SetUp() override {
        t_atom a;
        atom_setobj(&a, dictionary_sprintf("@defrect 40 40 300 300 @title reference"));
        patcher_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
        object_free(static_cast<t_object *>(atom_getobj(&a)));
        ASSERT_NE(patcher_, nullptr);
    }
    void TearDown() override {
        if (patcher_) object_free(patcher_);
    }
    t_object *make(const char *cls) {
        return newobject_sprintf(patcher_, "@tesselclass %s @patching_rect 0 0 200 280", cls);
    }
    t_object *patcher_ = nullptr;
};

t_refelement *element(const char *name, const char *type, const char *display = "", const char *description = "") {
    return refelement_new(gensym(name), gensym(type), nullptr, gensym(display), gensym(description));
}

void addRows(t_refsection *s, int n) {
    for (int i = 0; i < n; ++i) refgroup_append(&s->group, element(("row" + std::to_string(i)).c_str(), "object"));
}

TEST_F(ReferenceBox, SectionsGiveHeadersRowsAndTheLinkBeyond150Rows) {
    t_object *box = make("refbar");
    t_refbar *bar = refbar_of(box);
    ASSERT_NE(bar, nullptr);
    t_refsection *empty = refbar_addsection(bar, gensym("none"), gensym("Nothing"));
    t_refsection *full = refbar_addsection(bar, gensym("many"), gensym("Many"));
    t_refsection *longer = refbar_addsection(bar, gensym("more"), gensym("More"));
    addRows(full, 150);
    addRows(longer, 151);
    refbar model(box);
    ASSERT_EQ(model.getNumItems(), 3);
    EXPECT_FALSE(model.hasHeader(empty)) << "a section without rows takes no space";
    EXPECT_EQ(model.getNumRows(empty), 0);
    EXPECT_TRUE(model.hasHeader(full));
    EXPECT_EQ(model.getNumRows(full), 150);
    EXPECT_FALSE(model.isItemTruncated(full)) << "150 rows show whole";
    EXPECT_TRUE(model.isItemTruncated(longer)) << "the link comes only beyond 150";
    EXPECT_EQ(model.getItemName(longer), "More");
    EXPECT_FALSE(model.showsRowCount(longer));
    EXPECT_EQ(model.getRowHeight(), 24);
    EXPECT_FALSE(model.wrapsSelection());
    EXPECT_EQ(model.getItem(3), nullptr);
}

TEST(ReferenceRows, TextsFollowTheElementsType) {
    struct Case {
        const char *type, *display, *description, *text, *secondary;
    } cases[] = {
        {"tutorial", "", "", "name", ""},
        {"tutorial", "Shown", "", "Shown", ""},
        {"vignette", "Shown", "About it", "About it", ""},
        {"topic", "", "About it", "About it", ""},
        {"object", "", "", "name", ""},
        {"object", "Shown", "About it", "Shown", "About it"},
        {"message", "", "About it", "name", "About it"},
    };
    for (const Case &c : cases) {
        t_refelement *e = element("name", c.type, c.display, c.description);
        const ReferenceRow row = refbarRowOf(e);
        EXPECT_EQ(row.text, c.text) << c.type << " with \"" << c.display << "\", \"" << c.description << "\"";
        EXPECT_EQ(row.secondary, c.secondary) << c.type << " with \"" << c.display << "\", \"" << c.description << "\"";
        object_free(e);
    }
    t_refelement *e = element("name", "tutorial", "Shown", "About it");
    EXPECT_EQ(queryRowOf(e).text, "name") << "the query list shows the name";
    EXPECT_EQ(queryRowOf(e).secondary, "About it");
    object_free(e);
}

TEST_F(ReferenceBox, AChosenRowSetsTheNamesAndAFilterKeepsWhatHoldsItsText) {
    t_object *box = make("refbar");
    t_refbar *bar = refbar_of(box);
    ASSERT_NE(bar, nullptr);
    t_refsection *s = refbar_addsection(bar, gensym("patcher"), gensym("In This Patcher"));
    for (const char *name : {"pack", "print", "unpack"}) refgroup_append(&s->group, element(name, "object"));
    refbar model(box);
    model.rowSelected(s, 1);
    EXPECT_EQ(object_attr_getsym(box, gensym("selectedname")), gensym("print"));
    t_symbol *item[2] = {};
    ASSERT_EQ(object_attr_getsym_array(box, gensym("selecteditem"), 2, item), 2);
    EXPECT_EQ(item[0], gensym("patcher"));
    EXPECT_EQ(item[1], gensym("print"));

    t_atom text;
    atom_setsym(&text, gensym("PACK"));
    object_method_typed(box, gensym("filter"), 1, &text, nullptr);
    EXPECT_EQ(model.getNumRows(s), 2) << "pack and unpack, whatever the case";
    EXPECT_EQ(refgroup_row(&s->group, 1)->name, gensym("unpack")) << "row 1 is the second shown";
    EXPECT_EQ(refgroup_row(&s->group, 2), nullptr);
    refbar_filter(bar, gensym(""));
    EXPECT_EQ(model.getNumRows(s), 3);
}

TEST_F(ReferenceBox, TheStripChoosesTheCellUnderThePointerAndSetsItAsItIs) {
    t_object *box = make("rolodex");
    ASSERT_NE(box, nullptr);
    RolodexComponent strip(box);
    strip.setSize(20, 28 * 20);
    EXPECT_FLOAT_EQ(strip.cellHeight(), 20.0f);
    struct Case {
        float y;
        int index;
    } cases[] = {{0, 0}, {20, 1}, {39.9f, 1} /* B's lower half */, {-1, -1}, {-45, -3}, {560, 28}, {700, 35}};
    for (const Case &c : cases) {
        strip.select(strip.indexAt(c.y));
        EXPECT_EQ(strip.selectedIndex(), c.index) << "at y " << c.y;
        EXPECT_EQ(object_attr_getlong(box, gensym("selectedtab")), c.index) << "at y " << c.y;
    }
    // The chosen letter again sets nothing.
    object_attr_setlong(box, gensym("selectedtab"), 99);
    strip.select(35);
    EXPECT_EQ(object_attr_getlong(box, gensym("selectedtab")), 99);

    RolodexComponent flat(box);
    EXPECT_FLOAT_EQ(flat.cellHeight(), 0.0f) << "no height, no cells";
}

} // namespace
