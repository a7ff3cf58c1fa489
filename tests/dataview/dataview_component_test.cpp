// The data view's table component without a window: its header follows the
// model, the last column fits the room left, cells get their components,
// rows paint in the data view's colours (read back from the picture), and
// every notification reaches the objects attached to the data view.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "dataview/model/dataview_internal.h"
#include "dataview/ui/data_table_component.h"
#include "dataview/ui/dataview_component.h"
#include "dataview_support.h"
#include "graphics/gui_support.h"
#include "support/snapshot.h"
#include "support/queue_drain.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

using namespace tessel::test;
using tessel::dataview::DataTableComponent;
using tessel::dataview::DataViewComponent;

// The picture tests count in this height, which is also the row height a new data view starts
// with. Row r covers y from r * 18 to r * 18 + 17, so its middle is r * 18 + 9: row 2 is read at y
// 45.
constexpr int kRowHeight = 18;

// A table as a view shows it, at the size given, on no window.
class DataViewComponentTest : public DataViewTest {
protected:
    void SetUp() override {
        // The base goes first because the next line needs dv. A header of height 0 puts row 0 at
        // the very top of the picture, so the tests can turn a row into a y without an offset.
        DataViewTest::SetUp();
        jdataview_setcolumnheaderheight(dv, 0);
    }
    void TearDown() override {
        // The data view holds a plain pointer to the component, so the component leaves its list
        // before it is destroyed, and both happen before the base tears down. Tests that never
        // call show() have no table and skip this.
        if (table) tessel::dataview::removeTable(dv, table.get());
        table.reset();
        DataViewTest::TearDown();
    }
    // Call it once per test: a second call would destroy the first component while the data view
    // still lists it. The table is built before it joins because joining brings a round of state
    // notices.
    DataViewComponent &show(int width, int height) {
        table = std::make_unique<DataViewComponent>(dv);
        table->buildTable(nullptr, nullptr);
        tessel::dataview::addTable(dv, table.get());
        table->setSize(width, height);
        settle();
        return *table;
    }
    // The header's own notices come through the message loop.
    void settle() {
        runFor(20);
        // The list box counts its rows again, so later reads and paints see the current model. It
        // is missing before show() and after the data view has gone.
        if (table && table->listBox()) table->listBox()->updateContent();
    }
    juce::Image picture() {
        // The image starts fully transparent, so a pixel nobody painted reads back with alpha 0.
        // The cell colour test depends on that.
        juce::Image image(juce::Image::ARGB, table->getWidth(), table->getHeight(), true);
        juce::Graphics g(image);
        table->paintEntireComponent(g, true);
        return image;
    }
    juce::Colour at(const juce::Image &image, int x, int y) { return image.getPixelAt(x, y); }
    // A column's id in the model is also its id in the header, so this gives the width on screen,
    // not the one stored in the column.
    int width(t_jcolumn *c) { return table->listBox()->getHeader().getColumnWidth(int(jcolumn_getid(c))); }

    // Owned here, with only a plain pointer lent to the data view.
    std::unique_ptr<DataViewComponent> table;
};

// This and rgba() take the same 0 to 255 numbers: rgba(250, 240, 200) goes into a setter, and
// opaque(250, 240, 200) is what the picture must give back.
juce::Colour opaque(int r, int g, int b) { return juce::Colour(juce::uint8(r), juce::uint8(g), juce::uint8(b)); }
t_jrgba rgba(int r, int g, int b) { return t_jrgba{r / 255.0, g / 255.0, b / 255.0, 1}; }

TEST_F(DataViewComponentTest, TheLastColumnTakesTheRoomLeftWithinItsLimits) {
    jdataview_setautosizerightcolumn(dv, 1);
    t_jcolumn *a = jdataview_addcolumn(dv, gensym("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn(dv, gensym("b"), nullptr);
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    for (auto [column, w, lo, hi] : {std::tuple{a, 100, 50, 300}, {b, 80, 50, 300}, {c, 60, 50, 100}}) {
        jcolumn_setmaxwidth(column, hi);
        jcolumn_setminwidth(column, lo);
        jcolumn_setwidth(column, w);
    }
    struct Case {
        // Columns a and b take 180, and one more pixel stays free. 300 leaves 119, cut to the
        // maximum of 100; 260 leaves 79, which fits. The last case expects 79 only because the one
        // before it left that width, so the order of the cases matters.
        int viewport, expected;
    } cases[] = {{300, 100}, {260, 79}, {220, 79}};
    show(300, 200);
    for (const Case &k : cases) {
        table->setSize(k.viewport, 200);
        table->handleNotification(dv, gensym("update"), nullptr);
        settle();
        EXPECT_EQ(width(c), k.expected) << k.viewport;
    }
    // 220 leaves 39, below the minimum: the width stays where it was; from
    // the start it would stay at 60.
    table->listBox()->getHeader().setColumnWidth(int(jcolumn_getid(c)), 60);
    table->handleNotification(dv, gensym("update"), nullptr);
    // The width was set on the header directly, so this shows that a fit below the minimum keeps
    // whatever the header has and does not fall back to 50.
    EXPECT_EQ(width(c), 60);
}

TEST_F(DataViewComponentTest, AHiddenColumnJoinsTheHeaderAndShowsWhenMadeVisible) {
    // Shown before the column exists, so the column reaches the header through a notification and
    // not through buildTable(). The header follows each model call at once, which is why no
    // settle() stands between the steps.
    show(300, 100);
    t_jcolumn *c = jdataview_addcolumn_hidden(dv, gensym("c"), nullptr);
    juce::TableHeaderComponent &h = table->listBox()->getHeader();
    // Passing false counts hidden columns too; the hidden column gives 1 here, and deleting it
    // gives 0 below.
    EXPECT_EQ(h.getNumColumns(false), 1);
    EXPECT_FALSE(h.isColumnVisible(int(jcolumn_getid(c))));
    jcolumn_setvisible(c, 1);
    EXPECT_TRUE(h.isColumnVisible(int(jcolumn_getid(c))));
    jcolumn_setlabel(c, gensym("Cee"));
    EXPECT_EQ(h.getColumnName(int(jcolumn_getid(c))), "Cee");
    jdataview_deletecolumn(dv, c);
    EXPECT_EQ(h.getNumColumns(false), 0);
}

TEST_F(DataViewComponentTest, TheHeaderSortsTheRowsAndASecondSortColumnNoticeSortsAgain) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    addRowsWithTexts({"b", "c", "a"});
    show(300, 100);
    juce::TableHeaderComponent &h = table->listBox()->getHeader();
    h.setSortColumnId(int(jcolumn_getid(c)), true);
    // The header reports a new sort column through the message loop, so the rows are in their new
    // order only after this.
    settle();
    // Rows 1, 2 and 3 hold b, c and a, so forwards is a (3), b (1), c (2), and backwards is the
    // reverse.
    EXPECT_EQ(order(), (std::vector<intptr_t>{3, 1, 2}));
    h.setSortColumnId(int(jcolumn_getid(c)), false);
    settle();
    EXPECT_EQ(order(), (std::vector<intptr_t>{2, 1, 3}));
    // A row added after the sort, then the same sort column again.
    setText(client, "c", 4, "z");
    jdataview_addrow(dv, rowId(4));
    c->sortdirection = 0;
    table->handleNotification(dv, gensym("sortcolumn"), c);
    settle();
    // Naming the column already sorted by must still sort: the new row 4 with "z" moves to the
    // front, ahead of c, b and a.
    EXPECT_EQ(order(), (std::vector<intptr_t>{4, 2, 1, 3}));
}

TEST_F(DataViewComponentTest, EveryNotificationOfEveryViewReachesTheAttachedObjects) {
    struct Listener {
        // The object header comes first so that a pointer to the listener is also a valid object
        // pointer.
        t_object ob;
        int heard;
    };
    // Static, so the class is made once even if the test is repeated in one process.
    static t_class *k = [] {
        t_class *c = class_new("dvtest_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        // The plus turns the lambda into a plain function pointer, which the cast needs. Other
        // messages pass through here too, so only the one under test is counted.
        class_addmethod(c, reinterpret_cast<method>(+[](Listener *l, t_symbol *, t_symbol *msg, void *, void *) {
                            if (msg == gensym("fontsizechanged")) ++l->heard;
                            return (void *)nullptr;
                        }),
                        "notify", ATOMTYPE_CANT, 0);
        return c;
    }();
    auto *listener = static_cast<Listener *>(object_alloc(k));
    object_attach_byptr_register(listener, dv, gensym("nobox"));
    show(200, 100);
    DataViewComponent second(dv);
    second.buildTable(nullptr, nullptr);
    tessel::dataview::addTable(dv, &second);
    // Each view that joins is told the font size, so the count starts again once both are in.
    listener->heard = 0;
    jdataview_setfontsize(dv, 12);
    // One change, two views: each view's notification is passed on separately, hence 2.
    EXPECT_EQ(listener->heard, 2);
    // The second view lives on the stack and must leave the data view's list before this function
    // ends, as the data view outlives it.
    tessel::dataview::removeTable(dv, &second);
    object_detach_byptr(listener, dv);
    object_free(listener);
}

// A client that paints its rows, for reading the picture back.
class PaintedRows : public DataViewComponentTest {
protected:
    void SetUp() override {
        DataViewComponentTest::SetUp();
        const t_jrgba even = rgba(250, 240, 200), odd = rgba(200, 220, 250), selected = rgba(40, 80, 160);
        // The colours are locals that end with SetUp() while the painting comes later, so the
        // tests rely on the setters keeping the values and not the pointers.
        jdataview_setrowcolor1(dv, const_cast<t_jrgba *>(&even));
        jdataview_setrowcolor2(dv, const_cast<t_jrgba *>(&odd));
        jdataview_setselectcolor(dv, const_cast<t_jrgba *>(&selected));
        // No grid, so that no line can fall on a pixel the tests read.
        jdataview_setdrawgrid(dv, 0);
        column = jdataview_addcolumn(dv, gensym("c"), nullptr);
        // Narrower than the 200 wide views below: x 150 and 190 lie to the right of the last
        // column, where only the row's own background can show.
        jcolumn_setwidth(column, 100);
        for (int i = 1; i <= 5; ++i) jdataview_addrow(dv, rowId(i));
    }
    t_jcolumn *column = nullptr;
};

TEST_F(PaintedRows, RowsAlternateAndTheStripesGoOnBelowTheLastRow) {
    show(200, 10 * kRowHeight);
    const juce::Image image = picture();
    // Five rows exist, so 5 to 9 are empty space. Counting from 0, even rows take the first colour
    // and odd rows the second; row 7, read at y 135, must be the second.
    for (int row = 0; row < 10; ++row) {
        const juce::Colour expected = (row & 1) ? opaque(200, 220, 250) : opaque(250, 240, 200);
        EXPECT_EQ(at(image, 150, row * kRowHeight + kRowHeight / 2), expected) << "row " << row;
    }
    saveSnapshot(*table, "stripes");
}

TEST_F(PaintedRows, ASelectedRowTakesTheSelectionColourOverTheWholeRow) {
    show(200, 6 * kRowHeight);
    table->selectRowOnly(jdataview_getnthsection(dv, 0), 2);
    const juce::Image image = picture();
    // Row 2 covers y 36 to 53. It is read inside the column and to the right of it, and then row 1
    // is read to show that the selection does not spill over.
    EXPECT_EQ(at(image, 10, 2 * kRowHeight + 9), opaque(40, 80, 160));
    EXPECT_EQ(at(image, 190, 2 * kRowHeight + 9), opaque(40, 80, 160));
    EXPECT_EQ(at(image, 190, 1 * kRowHeight + 9), opaque(200, 220, 250));
    saveSnapshot(*table, "selected");
}

TEST_F(PaintedRows, ATopInsetLeavesAWhiteLineOnUnselectedRowsOnly) {
    // An inset of 2 puts y 0 inside the inset and y 2 on the first line below it. For row 1 the
    // same two places are y 18 and y 20.
    jdataview_setrowinset(dv, 2, 0);
    show(200, 6 * kRowHeight);
    table->selectRowOnly(jdataview_getnthsection(dv, 0), 1);
    const juce::Image image = picture();
    EXPECT_EQ(at(image, 150, 0), juce::Colours::white);                  // row 0: the line
    EXPECT_EQ(at(image, 150, 2), opaque(250, 240, 200));                 // then its colour
    EXPECT_EQ(at(image, 150, kRowHeight + 2), opaque(40, 80, 160));      // row 1, selected
    EXPECT_NE(at(image, 150, kRowHeight), juce::Colours::white);         // and no line
}

// A client that colours two of its three columns.
struct ColouringClient {
    t_object ob;
    // The object comes from object_alloc(), which runs no C++ constructor, so it holds a pointer
    // and the test owns the vector.
    std::vector<std::string> *asked;
};

TEST_F(DataViewComponentTest, CellColoursAreAskedForEveryVisibleColumnOfUnselectedRows) {
    static t_class *k = [] {
        t_class *c = class_new("dvtest_colouring", nullptr, nullptr, int32_t(sizeof(ColouringClient)), nullptr, 0);
        // The client answers by writing to out. For column c it writes nothing, which must leave
        // the cell unpainted.
        auto colour = +[](ColouringClient *x, t_symbol *col, t_rowref, t_atom_long odd, t_jrgba *out) {
            x->asked->push_back(std::string(col->s_name) + (odd ? " odd" : " even"));
            if (col == gensym("a")) *out = t_jrgba{1, 0, 0, 1};
            if (col == gensym("b")) *out = t_jrgba{0, 0, 1, 1};
            return (void *)nullptr;
        };
        class_addmethod(c, reinterpret_cast<method>(colour), "getcellcolor", ATOMTYPE_CANT, 0);
        return c;
    }();
    auto *colouring = static_cast<ColouringClient *>(object_alloc(k));
    std::vector<std::string> asked;
    colouring->asked = &asked;
    jdataview_setclient(dv, &colouring->ob);
    jdataview_setdrawgrid(dv, 0);
    for (const char *name : {"a", "b", "c"}) jcolumn_setwidth(jdataview_addcolumn(dv, gensym(name), nullptr), 50);
    jdataview_addrows(dv, 2, std::vector<t_rowref>{rowId(1), rowId(2)}.data());
    show(200, 3 * kRowHeight);
    table->selectRowOnly(jdataview_getnthsection(dv, 0), 1);
    // Showing and selecting may have asked already; only the paint below should count.
    asked.clear();
    const juce::Image image = picture();
    EXPECT_EQ(asked, (std::vector<std::string>{"a even", "b even", "c even"})); // the selected row is not asked
    // Columns are 50 wide, so 25, 75 and 125 are the middles of a, b and c in row 0.
    EXPECT_EQ(at(image, 25, 9), opaque(255, 0, 0));
    EXPECT_EQ(at(image, 75, 9), opaque(0, 0, 255));
    EXPECT_EQ(at(image, 125, 9).getAlpha(), 0); // the third cell stays as the client left it
    // The fixture's own client goes back in before this one is freed, so the data view is not left
    // pointing at freed memory.
    jdataview_setclient(dv, &client->ob);
    object_free(colouring);
}

TEST_F(DataViewComponentTest, ACustomPaintedColumnIsNeverAskedForItsText) {
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("painted"), nullptr);
    jcolumn_setcustompaint(c, gensym("nosuchpaint"));
    jdataview_addcolumn(dv, gensym("text"), nullptr);
    for (int i = 1; i <= 3; ++i) {
        setText(client, "painted", i, "never");
        setText(client, "text", i, "shown");
        jdataview_addrow(dv, rowId(i));
    }
    // Tall enough for all three rows, since the count below needs each of them painted.
    show(200, 4 * kRowHeight);
    client->textRequests = 0;
    picture();
    // Two columns of three rows would make 6 if the painted column were asked as well.
    EXPECT_EQ(client->textRequests, 3); // the text column's three cells only
}

// A client whose column asks for a component per row.
struct ComponentClient {
    t_object ob;
    // What the client answers for each cell. The test changes it midway, and 0 means no component.
    t_atom_long kind;
};

TEST_F(DataViewComponentTest, ACellComponentIsKeptForItsRowAndRemadeForAnother) {
    static t_class *k = [] {
        t_class *c = class_new("dvtest_components", nullptr, nullptr, int32_t(sizeof(ComponentClient)), nullptr, 0);
        auto comp = +[](ComponentClient *x, t_symbol *, t_rowref, t_atom_long *kind, t_atom_long *flags) {
            *kind = x->kind;
            *flags = 0;
            return (void *)nullptr;
        };
        class_addmethod(c, reinterpret_cast<method>(comp), "rowcomp", ATOMTYPE_CANT, 0);
        return c;
    }();
    auto *components = static_cast<ComponentClient *>(object_alloc(k));
    components->kind = tessel::dataview::kCheckBoxCell;
    jdataview_setclient(dv, &components->ob);
    t_jcolumn *c = jdataview_addcolumn(dv, gensym("c"), nullptr);
    jcolumn_setrowcomponentmsg(c, gensym("rowcomp"));
    jdataview_addrows(dv, 2, std::vector<t_rowref>{rowId(1), rowId(2)}.data());
    show(200, 4 * kRowHeight);
    t_jdataview_section *s = jdataview_getnthsection(dv, 0);
    DataTableComponent *first = table->cellComponent(s, 0, int(jcolumn_getid(c)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRowId(), rowId(1));
    table->handleNotification(dv, gensym("numrowschanged"), nullptr);
    // The same pointer shows that the component was kept and not rebuilt, as row 1 is still at
    // this position.
    EXPECT_EQ(table->cellComponent(s, 0, int(jcolumn_getid(c))), first);
    // Another row at the same position: a new component.
    jdataview_deleterow(dv, rowId(1));
    DataTableComponent *moved = table->cellComponent(s, 0, int(jcolumn_getid(c)));
    ASSERT_NE(moved, nullptr);
    // The row id tells the two apart. Comparing with first would prove nothing, because a new
    // component may be given the old one's address.
    EXPECT_EQ(moved->getRowId(), rowId(2));
    // No component wanted any more.
    components->kind = 0;
    // Changing the client's answer tells nobody, so the notification that makes the table ask
    // again is sent by hand.
    table->handleNotification(dv, gensym("numrowschanged"), nullptr);
    EXPECT_EQ(table->cellComponent(s, 0, int(jcolumn_getid(c))), nullptr);
    jdataview_setclient(dv, &client->ob);
    object_free(components);
}

TEST_F(DataViewComponentTest, TheDataViewGoingFirstLeavesTheComponentInert) {
    jdataview_addcolumn(dv, gensym("c"), nullptr);
    show(200, 100);
    object_free(dv);
    // The pointer is stale now, and the teardown must not use it.
    dv = nullptr;
    EXPECT_EQ(table->listBox(), nullptr);
    table->setSize(150, 80); // nothing asks the freed data view
    picture();
    // Dropped here so that TearDown() finds no table and does not try to remove it from a data
    // view that is gone.
    table.reset();
}

} // namespace
