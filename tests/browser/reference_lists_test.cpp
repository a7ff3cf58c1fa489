// The reference side's lists: what the reference bar's model answers of
// the sections its box holds (headers, row counts, the collapsed limit,
// the rows' texts), what a chosen row sets on the box, the filtering, and
// the index strip's cells and what it sets on its box; the query list's
// kinds, their headers and the drag of a row.
#include <gtest/gtest.h>

#include <string>

#include "browser/browser_support.h"
#include "browser/index_strip.h"
#include "browser/query_list.h"
#include "browser/reference_bar.h"
#include "browser/reference_rows.h"
#include "tessel/editing/drag.h"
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
    // A failed assertion here skips the test's body, but googletest still calls TearDown, which is
    // why that one checks for null.
    void SetUp() override {
        patcher_ = tessel::test::patcherWithSettings("@defrect 40 40 300 300 @title reference");
        ASSERT_NE(patcher_, nullptr);
    }
    void TearDown() override {
        if (patcher_) object_free(patcher_);
    }
    // The tests never free the box themselves; only the patcher is freed, in TearDown.
    t_object *make(const char *cls) {
        return newobject_sprintf(patcher_, "@tesselclass %s @patching_rect 0 0 200 280", cls);
    }
    t_object *patcher_ = nullptr;
};

// An element appended to a group is left to that group, while one used on its own is freed by the
// test that made it.
t_refelement *element(const char *name, const char *type, const char *display = "", const char *description = "") {
    return refelement_new(gensym(name), gensym(type), nullptr, gensym(display), gensym(description));
}

// Rows are named from row0 to row(n-1), so a row's name tells its index.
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
    // A section without rows still counts as an item, so item indexes match the order in which
    // sections were added; it only loses its header.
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
    // Indexes start at 0, so 3 is one past the last section and gives null.
    EXPECT_EQ(model.getItem(3), nullptr);
}

// Three patterns: a tutorial shows its display text, or its name without one, and nothing beside
// it; a vignette or topic shows its description as the main text; the other types here show
// display text or name, with the description as secondary text.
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
    // The same element reads differently in the two lists: the query list passes over the display
    // text and does give a tutorial its description.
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
    // The selected item is a pair, the section's name and then the row's, since a row's name alone
    // does not tell its section.
    t_symbol *item[2] = {};
    ASSERT_EQ(object_attr_getsym_array(box, gensym("selecteditem"), 2, item), 2);
    EXPECT_EQ(item[0], gensym("patcher"));
    EXPECT_EQ(item[1], gensym("print"));

    t_atom text;
    atom_setsym(&text, gensym("PACK"));
    object_method_typed(box, gensym("filter"), 1, &text, nullptr);
    // The model was built before the filter ran, so this also shows that it reads the rows as they
    // are now and keeps no count of its own.
    EXPECT_EQ(model.getNumRows(s), 2) << "pack and unpack, whatever the case";
    EXPECT_EQ(refgroup_row(&s->group, 1)->name, gensym("unpack")) << "row 1 is the second shown";
    EXPECT_EQ(refgroup_row(&s->group, 2), nullptr);
    // All three rows must be back before the drag below, which takes row 2; under the filter there
    // was no such row.
    refbar_filter(bar, gensym(""));
    EXPECT_EQ(model.getNumRows(s), 3);

    // A drag carries the first selected row's element; no row, no drag.
    juce::SparseSet<int> rows;
    // Ranges leave out their end, so this one holds only row -1 and the later one only row 2.
    // Without the clear between them, -1 would still be the first selected row.
    rows.addRange({-1, 0});
    EXPECT_TRUE(model.getDragDescription(s, rows).isEmpty());
    rows.clear();
    rows.addRange({2, 3});
    // The text is turned back into a drag to show that it names a live one. The temporary string
    // lasts until the end of this statement, long enough for the call.
    t_jdrag *drag = jdrag_fromstring(model.getDragDescription(s, rows).toRawUTF8());
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(jdrag_itemcount(drag), 1);
    EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 0), "unpack");
}

TEST_F(ReferenceBox, TheStripChoosesTheCellUnderThePointerAndSetsItAsItIs) {
    t_object *box = make("rolodex");
    ASSERT_NE(box, nullptr);
    RolodexComponent strip(box);
    // Its height of 560 divides into 28 cells of 20, with indexes 0 to 27.
    strip.setSize(20, 28 * 20);
    EXPECT_FLOAT_EQ(strip.cellHeight(), 20.0f);
    struct Case {
        float y;
        int index;
    } cases[] = {{0, 0}, {20, 1}, {39.9f, 1} /* B's lower half */, {-1, -1}, {-45, -3}, {560, 28}, {700, 35}};
    for (const Case &c : cases) {
        // The index is y divided by the cell height, rounded down and not towards zero: -45 / 20
        // is -2.25 and gives -3. Nothing is clamped, so 700 gives 35, past the last cell, and the
        // box gets that number too.
        strip.select(strip.indexAt(c.y));
        EXPECT_EQ(strip.selectedIndex(), c.index) << "at y " << c.y;
        EXPECT_EQ(object_attr_getlong(box, gensym("selectedtab")), c.index) << "at y " << c.y;
    }
    // The chosen letter again sets nothing.
    object_attr_setlong(box, gensym("selectedtab"), 99);
    // The loop ended on 35, so this repeats the strip's own choice. The 99 set on the box
    // survives, which shows that the strip compares with its own index and not with the box's
    // attribute.
    strip.select(35);
    EXPECT_EQ(object_attr_getlong(box, gensym("selectedtab")), 99);

    // A component that was never given a size has height 0.
    RolodexComponent flat(box);
    EXPECT_FLOAT_EQ(flat.cellHeight(), 0.0f) << "no height, no cells";
}

// Kinds made by name join the table in order, and leave it when freed.
TEST_F(ReferenceBox, QueryKindsShowTenRowsAndAShowMoreLinkBeyond) {
    t_object *box = make("querylist");
    ASSERT_NE(querylist_of(box), nullptr);
    // The table is shared by all query lists and may already hold kinds, so the checks below count
    // from this size.
    const size_t before = querykind_table().size();
    // This kind is made by class name and the next two by querykind_new; both ways must enter the
    // table.
    auto *none = static_cast<t_querykind *>(object_new(gensym("nobox"), gensym("querykind"), gensym("Empty")));
    ASSERT_NE(none, nullptr);
    t_querykind *ten = querykind_new(gensym("Ten")), *eleven = querykind_new(gensym("Eleven"));
    for (int i = 0; i < 10; ++i) refgroup_append(&ten->group, element(("ten" + std::to_string(i)).c_str(), "object"));
    for (int i = 0; i < 11; ++i)
        refgroup_append(&eleven->group, element(("eleven" + std::to_string(i)).c_str(), "patcher", "", "what it is"));
    ASSERT_EQ(querykind_table().size(), before + 3);
    t_symbol *label = nullptr;
    object_method(&none->ob, gensym("getlabel"), &label);
    EXPECT_EQ(label, gensym("Empty"));

    QueryList model(box);
    // The kinds were added as none, ten, eleven, so the last stands two after the first new index.
    EXPECT_EQ(model.getItem(int(before) + 2), eleven);
    EXPECT_FALSE(model.hasHeader(none)) << "a kind without rows takes no space";
    EXPECT_FALSE(model.isItemTruncated(ten));
    EXPECT_TRUE(model.isItemTruncated(eleven)) << "eleven rows show ten and the link";
    // The header counts all eleven rows, not the ten that are shown.
    EXPECT_EQ(model.headerLabel(eleven), "Eleven (11)");
    EXPECT_EQ(model.getRowHeight(), 22);
    juce::Image icon;
    juce::String text, detail;
    // The row's content comes back through the last three arguments; row 3 is the fourth element,
    // eleven3.
    model.getRowContent(eleven, 3, icon, text, detail);
    EXPECT_EQ(text, "eleven3");
    EXPECT_EQ(detail, "what it is");

    model.rowSelected(ten, 4);
    EXPECT_EQ(object_attr_getsym(box, gensym("selectedname")), gensym("ten4"));
    juce::SparseSet<int> rows;
    rows.addRange({2, 3});
    const juce::String description = model.getDragDescription(eleven, rows);
    t_jdrag *drag = jdrag_fromstring(description.toRawUTF8());
    ASSERT_NE(drag, nullptr) << "the description names the program's drag";
    ASSERT_EQ(jdrag_itemcount(drag), 1);
    EXPECT_STREQ(jdrag_getitemstring(drag, 0, 0, 0), "eleven2");

    // The kinds do not belong to the box or its patcher, so they are freed here; otherwise they
    // would stay in the shared table for later tests.
    object_free(&none->ob);
    object_free(&ten->ob);
    object_free(&eleven->ob);
    EXPECT_EQ(querykind_table().size(), before);
}

} // namespace
