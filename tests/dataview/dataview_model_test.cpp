// The data view model without components: sections and rows, columns and
// their ids, the notifications each change sends its views, redraws through
// the redraw element, and what a view is told when it joins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview_support.h"
#include "support/queue_drain.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace {

using namespace tessel::test;
using Strings = std::vector<std::string>;

// Adds one recording view to the plain fixture. Tests about joining, or about a data view that
// nobody shows, use DataViewTest directly, because a view already attached would change their
// results.
class DataViewModel : public DataViewTest {
protected:
    void SetUp() override {
        DataViewTest::SetUp();
        tessel::dataview::addTable(dv, &table);
        // Joining alone brings a round of state notices; they are dropped so that each test counts
        // from zero.
        table.forget();
    }
    void TearDown() override {
        // The table is a member and outlives this call, so it leaves the list while it is still
        // whole. The test that frees the data view itself arrives here with dv null.
        tessel::dataview::removeTable(dv, &table);
        DataViewTest::TearDown();
    }
    RecordingTable table;
};

TEST_F(DataViewTest, ANewDataViewHasOneHiddenDefaultSectionAndNothingElse) {
    EXPECT_EQ(jdataview_getnumsections(dv), 1);
    t_jdataview_section *first = jdataview_getnthsection(dv, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(jdataview_section_getname(first)->s_name, "default");
    EXPECT_EQ(jdataview_section_isheadervisible(first), 0);
    EXPECT_EQ(jdataview_section_isopen(first), 1);
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    EXPECT_EQ(jdataview_getnumcolumns(dv), 0);
    EXPECT_EQ(jdataview_getnthsection(dv, 1), nullptr);
    t_jdataview_section *s = nullptr;
    // Row 77 was never added, yet the answer is position 0 in the first section. A result of 0 is
    // therefore no proof that the row exists.
    EXPECT_EQ(jdataview_row2id(dv, rowId(77), &s), 0);
    EXPECT_EQ(s, first);
    // The picture tests of the component count their pixels with this height.
    EXPECT_EQ(jdataview_getheight(dv), 18);
    EXPECT_EQ(jdataview_getfontsize(dv), 14);
}

TEST_F(DataViewTest, ColumnIdsCountOnAcrossDataViewsAndAreNeverReused) {
    t_jcolumn *a = jdataview_addcolumn(dv, gensym("a"), nullptr);
    // Both data views draw from one counter: if a gets 7, b in the other view gets 8 and c gets 9,
    // although a has been deleted by then. The first id is only checked to be at least 1, as
    // earlier tests in the same process may have used some.
    t_jdataview *other = jdataview_new();
    t_jcolumn *b = jdataview_addcolumn(other, gensym("b"), nullptr);
    jdataview_deletecolumn(dv, a);
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    EXPECT_GE(jcolumn_getid(a), 1);
    EXPECT_EQ(jcolumn_getid(b), jcolumn_getid(a) + 1);
    EXPECT_EQ(jcolumn_getid(c), jcolumn_getid(a) + 2);
    // An unknown name gives -1, which no column can have, since ids start at 1.
    EXPECT_EQ(jdataview_columnname2id(dv, gensym("a")), -1);
    EXPECT_EQ(jdataview_id2column(dv, jcolumn_getid(c)), c);
    EXPECT_STREQ(jdataview_id2columnname(dv, jcolumn_getid(c))->s_name, "c");
    object_free(other);
}

TEST_F(DataViewTest, AColumnGoesBeforeTheNamedOneOrAtTheEnd) {
    struct Case {
        const char *name, *before;
    } adds[] = {{"one", nullptr}, {"three", "nosuch"}, {"two", "three"}, {"zero", "one"}};
    // The list grows as one; one three, because an unknown name means the end; one two three; zero
    // one two three.
    for (const Case &c : adds) jdataview_addcolumn(dv, gensym(c.name), c.before ? gensym(c.before) : nullptr);
    Strings names;
    // With no view attached this is the model's own order. Once a view is there, its header
    // decides, as a later test shows.
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(dv); ++i)
        names.push_back(jcolumn_getname(jdataview_getnthcolumn(dv, i))->s_name);
    EXPECT_EQ(names, (Strings{"zero", "one", "two", "three"}));
    EXPECT_EQ(jdataview_getnthcolumn(dv, 4), nullptr);
    t_jcolumn *c = jdataview_getnamedcolumn(dv, gensym("two"));
    EXPECT_EQ(jcolumn_getwidth(c), 50);
    EXPECT_EQ(jcolumn_getvisible(c), 1);
}

TEST_F(DataViewModel, ColumnSettersTellTheViewsOnlyWhatChanged) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    EXPECT_EQ(table.selectors(), (Strings{"columnadded"}));
    // The notice carries the column itself, so a view need not look it up.
    EXPECT_EQ(table.heard[0].arg, c);
    table.forget();
    jcolumn_setwidth(c, 50); // the default: unchanged
    jcolumn_setwidth(c, 80);
    jcolumn_setwidth(c, 80);
    // The two limits bring one notice between them in the list below.
    jcolumn_setminwidth(c, 20);
    jcolumn_setmaxwidth(c, 100);
    jcolumn_setlabel(c, gensym("Cee"));
    jcolumn_setlabel(c, gensym("Cee"));
    // A flag: 5 is stored as 1, so the next call changes nothing and only one notice is sent.
    jcolumn_sethideable(c, 5);
    jcolumn_sethideable(c, 1);
    jcolumn_setvisible(c, 0);
    // Sortable and numeric are stored without telling the views; neither shows up in the list.
    jcolumn_setsortable(c, 1);
    jcolumn_setdraggable(c, 0);
    jcolumn_setnumeric(c, 1);
    // The symbol is passed to the views as it is, whatever its name.
    jcolumn_update(c, gensym("mine"));
    EXPECT_EQ(table.selectors(), (Strings{"columnwidthchanged", "columnminmaxchanged", "columnnamechanged",
                                          "hideablechanged", "visibilitychanged", "draggablechanged", "mine"}));
    EXPECT_EQ(jcolumn_getvisible(c), 0);
    EXPECT_EQ(jcolumn_setcheckbox(c, gensym("check")), 1);
    EXPECT_EQ(c->numeric, 1);
    EXPECT_EQ(jcolumn_setcheckbox(c, nullptr), 0);
    // The flag was already 1 from the setter above, so this check is the telling one: taking the
    // checkbox message away also clears numeric.
    EXPECT_EQ(c->numeric, 0);
}

TEST_F(DataViewModel, DeletingAColumnTellsTheViewsFirst) {
    t_jcolumn *c = jdataview_addcolumn_hidden(dv, gensym("c"), nullptr);
    EXPECT_EQ(jcolumn_getvisible(c), 0);
    // Drops the notice of the column being added, so that only the deletion is seen. A hidden
    // column is announced like a visible one.
    table.forget();
    jdataview_deletecolumn(dv, c);
    EXPECT_EQ(table.selectors(), (Strings{"columndeleted"}));
    EXPECT_EQ(jdataview_getnumcolumns(dv), 0);
    EXPECT_EQ(jdataview_getnamedcolumn(dv, gensym("c")), nullptr);
    jdataview_deletecolumn(dv, c); // not the data view's any more
    EXPECT_EQ(table.count("columndeleted"), 1);
}

TEST_F(DataViewModel, DisplaySettersTellTheViewsEvenWhenUnchanged) {
    t_jrgba red{1, 0, 0, 1};
    // 14 is the size the data view already has, and both calls are still announced, unlike the
    // column setters, which keep quiet when nothing changes.
    jdataview_setfontsize(dv, 14);
    jdataview_setfontsize(dv, 14);
    jdataview_setheight(dv, 21);
    jdataview_setfontname(dv, gensym("Arial"));
    jdataview_setcolumnheaderheight(dv, 0);
    jdataview_setrowcolor1(dv, &red);
    jdataview_setrowcolor2(dv, &red);
    jdataview_setselectcolor(dv, &red);
    jdataview_setbordercolor(dv, &red);
    jdataview_setborderthickness(dv, 2);
    jdataview_setkeyfocusable(dv, 0);
    jdataview_setcanselectmultiple(dv);
    EXPECT_EQ(table.selectors(),
              (Strings{"fontsizechanged", "fontsizechanged", "rowheightchanged", "fontnamechanged",
                       "columnheaderheightchanged", "rowcolorchanged", "rowcolorchanged", "rowcolorchanged",
                       "borderchanged", "borderchanged", "keyfocuschanged", "canselectchanged"}));
    // Setting a border colour also records that one was chosen.
    EXPECT_EQ(dv->bordercolorset, 1);
    EXPECT_EQ(jdataview_getheight(dv), 21);
    // Setters of this kind return the flag as stored, so 7 comes back as 1.
    EXPECT_EQ(jdataview_setautosizeright(dv, 7), 1);
    EXPECT_EQ(jdataview_setusegradient(dv, 0), 0);
    // Twelve calls gave twelve notices, and the two flags above added none.
    EXPECT_EQ(table.heard.size(), 12u); // the flags only store
}

TEST_F(DataViewModel, RowsAndSectionsCountAndTellTheViews) {
    std::vector<t_rowref> batch{rowId(2), rowId(3), rowId(4)};
    jdataview_addrow(dv, rowId(1));
    jdataview_addrows(dv, 3, batch.data());
    t_jdataview_section *second = jdataview_section_new(dv, gensym("second"), nullptr, 1);
    jdataview_section_addrow(dv, second, rowId(10));
    // One for the single row, one for the whole batch of three and one for the row in the second
    // section. Making a section sends none.
    EXPECT_EQ(table.count("numrowschanged"), 3);
    EXPECT_EQ(jdataview_getnumrows(dv), 5);
    t_jdataview_section *s = nullptr;
    // Positions count within a section: row 10 is first in its own, and row 3 is third among 1, 2,
    // 3, 4.
    EXPECT_EQ(jdataview_row2id(dv, rowId(10), &s), 0);
    EXPECT_EQ(s, second);
    EXPECT_EQ(jdataview_row2id(dv, rowId(3), &s), 2);
    // Takes the first two of the batch, rows 2 and 3, and sends one notice for both.
    jdataview_deleterows(dv, 2, batch.data());
    EXPECT_EQ(order(), (std::vector<intptr_t>{1, 4}));
    jdataview_deleterow(dv, rowId(1));
    // Row 4 is left in the first section and row 10 in the second. The two deletions bring the
    // notices from 3 to 5.
    EXPECT_EQ(jdataview_getnumrows(dv), 2);
    EXPECT_EQ(table.count("numrowschanged"), 5);
    EXPECT_EQ(jdataview_section_getnthrow(second, 1), nullptr);
}

TEST_F(DataViewModel, ClearLeavesOnlyTheFirstSectionEmptyAndTellsOnce) {
    jdataview_addrow(dv, rowId(1));
    // The same row goes into both sections.
    for (const char *name : {"b", "c"}) jdataview_section_addrow(dv, jdataview_section_new(dv, gensym(name), nullptr, 1), rowId(5));
    table.forget();
    jdataview_clear(dv);
    // Two sections and two sets of rows go, but a view would have to refresh only once.
    EXPECT_EQ(table.selectors(), (Strings{"numrowschanged"}));
    EXPECT_EQ(jdataview_getnumsections(dv), 1);
    EXPECT_EQ(jdataview_getnumrows(dv), 0);
    EXPECT_STREQ(jdataview_section_getname(jdataview_getnthsection(dv, 0))->s_name, "default");
}

TEST_F(DataViewModel, SectionOpennessRoundTripsAndAShortStringClosesTheRest) {
    t_jdataview_section *b = jdataview_section_new(dv, gensym("b"), nullptr, 1);
    t_jdataview_section *c = jdataview_section_new(dv, gensym("c"), nullptr, 1);
    jdataview_section_setopen(dv, b, 1); // already open: nothing
    EXPECT_EQ(table.count("numrowschanged"), 0);
    jdataview_section_setopen(dv, b, 0);
    t_atom_long n = 0;
    // One byte per section in section order, with the number of them in n: the first section open,
    // b closed, c open. The caller owns the memory and frees it.
    char *flags = jdataview_getsectionopenness(dv, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{1, 0, 1}));
    sysmem_freeptr(flags);
    table.forget();
    const char one[] = {0};
    // One byte for three sections: the first is closed by it, and the two without a byte are
    // closed as well. Section b was closed before, so it sends no notice.
    jdataview_setsectionopenness(dv, one, 1);
    EXPECT_EQ(jdataview_section_isopen(jdataview_getnthsection(dv, 0)), 0);
    EXPECT_EQ(jdataview_section_isopen(b), 0);
    EXPECT_EQ(jdataview_section_isopen(c), 0);
    EXPECT_EQ(table.count("numrowschanged"), 2); // the first and the third changed
}

TEST_F(DataViewModel, WholeRedrawsComeOnceThroughTheRedrawElement) {
    jdataview_addcolumn(dv, gensym("c"), nullptr);
    jdataview_addrow(dv, rowId(1));
    table.forget();
    for (int i = 0; i < 5; ++i) jdataview_redrawcell(dv, gensym(""), rowId(1));
    jdataview_redrawrow(dv, nullptr);
    jdataview_redrawcolumn(dv, nullptr);
    // Seven calls so far and nothing sent. They only mark the redraw element, and the queue must
    // run before the view hears the single notice for all of them.
    EXPECT_TRUE(table.heard.empty());
    drainQueue();
    EXPECT_EQ(table.selectors(), (Strings{"cellschanged"}));
}

TEST_F(DataViewModel, RowCellAndColumnRedrawsCarryTheirCell) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    // Row 1 is at position 0 and row 2 at position 1; the notices carry positions, not row ids.
    jdataview_addrows(dv, 2, std::vector<t_rowref>{rowId(1), rowId(2)}.data());
    t_jdataview_section *closed = jdataview_section_new(dv, gensym("closed"), nullptr, 1);
    jdataview_section_addrow(dv, closed, rowId(9));
    jdataview_section_setopen(dv, closed, 0);
    table.forget();
    jdataview_redrawrow(dv, rowId(2));
    jdataview_redrawcell(dv, gensym("c"), rowId(1));
    // This call and the next, with a column that does not exist, give one whole redraw between
    // them.
    jdataview_redrawcell(dv, gensym("c"), rowId(9)); // its section is closed
    jdataview_redrawcell(dv, gensym("nosuch"), rowId(1));
    jdataview_redrawcolumn(dv, gensym("c"));
    // Sends two notices: the new state, then a redraw of that cell.
    jdataview_enablecell(dv, gensym("c"), rowId(2), 0);
    // Nothing drains the queue here: notices for a single row, cell or column go out at once.
    EXPECT_EQ(table.selectors(),
              (Strings{"rowchanged", "1cellchanged", "cellschanged", "columnchanged", "cellenabled", "1cellchanged"}));
    EXPECT_EQ(table.heard[0].cell.row, 1);
    // A -1 stands for all: no column means the whole row, and below no row means the whole column.
    EXPECT_EQ(table.heard[0].cell.column, -1);
    EXPECT_EQ(table.heard[1].cell.column, jcolumn_getid(c));
    EXPECT_EQ(table.heard[3].cell.row, -1);
    EXPECT_EQ(table.heard[4].cell.flag, 0);
}

TEST_F(DataViewTest, AJoiningViewIsToldTheStateAndPicksUpAPendingSortColumnOnce) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    // No view is there to sort yet, so the choice is kept until one joins.
    jdataview_setsortcolumn(dv, gensym("c"));
    jdataview_setusecharheightfont(dv, 1);
    RecordingTable first, second;
    tessel::dataview::addTable(dv, &first);
    tessel::dataview::addTable(dv, &second);
    // The order is part of the check: the kept sort column comes last, after the view knows
    // everything else.
    EXPECT_EQ(first.selectors(), (Strings{"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged",
                                          "update", "keyfocuschanged", "borderchanged", "sortcolumn"}));
    EXPECT_EQ(first.heard.back().arg, c);
    // The first view used up the kept choice, so the second is not told.
    EXPECT_EQ(second.count("sortcolumn"), 0);
    jdataview_setsortcolumn(dv, gensym("c")); // with views: to all of them
    // One from joining and one from this call; the second view has only the one from this call.
    EXPECT_EQ(first.count("sortcolumn"), 2);
    EXPECT_EQ(second.count("sortcolumn"), 1);
    // Both views are locals and must leave the list before they are destroyed.
    tessel::dataview::removeTable(dv, &first);
    tessel::dataview::removeTable(dv, &second);
}

TEST_F(DataViewModel, SelectingACellTellsTheViewsAndTheClient) {
    jdataview_addcolumn(dv, gensym("c"), nullptr);
    jdataview_addrows(dv, 2, std::vector<t_rowref>{rowId(4), rowId(5)}.data());
    table.forget();
    jdataview_selectcell(dv, gensym("c"), rowId(5));
    EXPECT_EQ(table.selectors(), (Strings{"selectcell"}));
    // Views get the position, 1, while the client is told the column's name and the row it knows,
    // 5.
    EXPECT_EQ(table.heard[0].cell.row, 1);
    EXPECT_EQ(*client->heard, (Strings{"selected c 5"}));
}

TEST_F(DataViewModel, FreeingDuringAnEditTellsTheViewsItIsGoing) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    // Names the three messages of an edit: the new value, its begin and its end.
    jcolumn_setvaluemsg(c, gensym("setvalue"), gensym("begin"), gensym("end"));
    jdataview_addrow(dv, rowId(1));
    // No end follows, so the data view is freed with the edit still open.
    tessel::dataview::sendBeginChange(dv, c, rowId(1));
    EXPECT_EQ(dv->changeinprogress, 1);
    table.forget();
    object_free(dv);
    dv = nullptr;
    // The recording belongs to the table, so it can still be read after the data view is gone.
    EXPECT_EQ(table.selectors(), (Strings{"wantfree"}));
}

TEST_F(DataViewModel, RowsAsTextJoinTheCellsOfEachRow) {
    for (const char *name : {"a", "b"}) jdataview_addcolumn(dv, gensym(name), nullptr);
    setText(client, "a", 1, "one");
    setText(client, "b", 1, "uno");
    setText(client, "b", 2, "dos");
    // The list has no count and ends at the null entry.
    t_rowref rows[] = {rowId(1), rowId(2), rowId(3), nullptr};
    char *text = jdataview_rowstotext(dv, rows);
    ASSERT_NE(text, nullptr);
    // Row 1 joins its cells with a colon and a space. Row 2 has text only in b, so no separator is
    // written, and row 3 has none at all and gives no line.
    EXPECT_STREQ(text, "one: uno\r\ndos\r\n");
    sysmem_freeptr(text);
    t_rowref nothing[] = {rowId(3), nullptr};
    // When no row has any text the result is null and not an empty string, so there is nothing to
    // free.
    EXPECT_EQ(jdataview_rowstotext(dv, nothing), nullptr);
}

TEST_F(DataViewModel, RestoredWidthsHideShowAndResizeColumns) {
    t_jcolumn *a = jdataview_addcolumn(dv, gensym("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn_hidden(dv, gensym("b"), nullptr);
    t_dictionary *d = dictionary_new();
    // A stored width of 0 hides the column and leaves its own width alone; any column with a real
    // width is shown and resized.
    dictionary_appendlong(d, gensym("a"), 0);
    dictionary_appendlong(d, gensym("b"), 120);
    dictionary_appendlong(d, gensym("nosuch"), 10);
    table.forget();
    jdataview_restorecolumnwidths(dv, d);
    // Restoring only reads the dictionary, which stays with the caller.
    object_free(d);
    EXPECT_EQ(jcolumn_getvisible(a), 0);
    EXPECT_EQ(jcolumn_getvisible(b), 1);
    EXPECT_EQ(jcolumn_getwidth(b), 120);
    EXPECT_EQ(table.count("visibilitychanged"), 2);
    EXPECT_EQ(table.count("columnwidthchanged"), 1);
    // Two changes of visibility and one of width. The name that matches no column adds nothing.
    EXPECT_EQ(table.heard.size(), 3u);
}

TEST_F(DataViewModel, TheFirstViewAnswersForSelectionHeaderAndSortColumn) {
    t_jcolumn *a = jdataview_addcolumn(dv, gensym("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn(dv, gensym("b"), nullptr);
    // The recording view claims the opposite order to the model, so the answers below can only
    // have come from it.
    table.headerIds = {int(jcolumn_getid(b)), int(jcolumn_getid(a))};
    table.sortId = int(jcolumn_getid(b));
    table.selected = {rowId(2), rowId(3)};
    EXPECT_EQ(jdataview_getnthcolumn(dv, 0), b);
    EXPECT_EQ(jdataview_getnthcolumn(dv, 1), a);
    EXPECT_EQ(jdataview_getsortcolumnid(dv), jcolumn_getid(b));
    EXPECT_EQ(jdataview_getnumselected(dv), 2);
    jdataview_addrows(dv, 3, std::vector<t_rowref>{rowId(1), rowId(2), rowId(3)}.data());
    // The view says which rows are selected, 2 and 3. They go from the model, and the view's
    // selection is emptied too.
    jdataview_deleteselectedrows(dv, nullptr);
    EXPECT_EQ(order(), (std::vector<intptr_t>{1}));
    EXPECT_TRUE(table.selected.empty());
    // The array ends with a null entry and belongs to the caller.
    t_rowref *all = jdataview_getallrows(dv);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(rowNumber(all[0]), 1);
    EXPECT_EQ(all[1], nullptr);
    sysmem_freeptr(all);
}

TEST_F(DataViewTest, WithoutAViewTheViewQuestionsHaveNoAnswer) {
    EXPECT_EQ(jdataview_getselected(dv), nullptr);
    EXPECT_EQ(jdataview_getnumselected(dv), 0);
    EXPECT_EQ(jdataview_getallrows(dv), nullptr);
    // Ids start at 1, so 0 is free to mean no sort column.
    EXPECT_EQ(jdataview_getsortcolumnid(dv), 0);
    double values[4] = {};
    EXPECT_EQ(jdataview_getvertscrollvalues(dv, values, values + 1, values + 2, values + 3), -1);
    t_dictionary *widths = nullptr;
    // A dictionary is made even with no view to ask. It is empty, and the caller frees it.
    jdataview_savecolumnwidths(dv, &widths);
    ASSERT_NE(widths, nullptr);
    EXPECT_EQ(dictionary_getentrycount(widths), 0);
    object_free(widths);
    EXPECT_EQ(jdataview_setscrollvisible(dv, 0, 1), 0);
    // There is no view to act on it, but the data view still records that the scroll bars were
    // set.
    EXPECT_EQ(dv->scrollbarsset, 1);
}

} // namespace
