// The console window on a display: 300 posts listed in order in its table
// with the last one shown, an error row painted on the error background, a
// flood cut off with its error row at the end, a double click on a row
// showing and marking the box that posted it, and the column widths of the
// table kept in their file and given back to the next console's table.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "console_support.h"
#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "dataview/ui/dataview_component.h"
#include "graphics/gui_support.h"
#include "inspector/console/tesselviewer.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcherview_record.h"
#include "support/queue_drain.h"
#include "tessel/graphics/colour.h"
#include "tessel/inspector/console.h"
#include "tessel/object/dictionary.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace {

using namespace tessel::inspector;
using tessel::dataview::DataViewComponent;

// Drives one console through its real window and reads back what its table lists and paints. SetUp
// shows the console and empties its list; a test then posts or clicks, calls drained() to move the
// pending lines from the console's ring into rows, and looks at the result through table(), rows()
// or picture(). The row ids the table hands back are the t_postrow records themselves. The fixture
// keeps the console and its patcher's first view, and both belong to that one console, so a test
// that frees it must fetch them again before it calls table() or TearDown runs.
class ConsoleOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp with console still null; TearDown runs all the same and then has
        // nothing to free.
        if (!tessel::test::haveDisplay()) GTEST_SKIP() << "no display";
        postwindow_show();
        console = postwindow_current();
        ASSERT_NE(console, nullptr);
        // Whatever was queued while the window came up is handled before the list is emptied, so
        // that it cannot turn up later as an extra row and upset the row counts.
        tessel::test::drainQueue();
        jdataview_clear(dataview());
        // The data view lets go of its rows before the records behind them are freed, because its
        // row ids are pointers to those records.
        tesselviewer_freerows(console->viewer);
        // Reset together with the rows, so that it does not go on pointing at a record that was
        // just freed.
        console->openrow = nullptr;
        view = jpatcher_get_firstview(console->patcher);
        ASSERT_NE(view, nullptr);
        tessel::test::runFor(50);
    }
    void TearDown() override {
        if (console) postwindow_free();
    }
    t_jdataview *dataview() const { return tesselviewer_dataview(console->viewer); }
    // A component belongs to one data view in one patcher view, so this finds the list only while
    // the stored view is the console's current one.
    DataViewComponent *table() const {
        return static_cast<DataViewComponent *>(jdataview_getcomponent(dataview(), view));
    }
    t_jdataview_section *rows() const { return tessel::dataview::firstSection(dataview()); }
    // The order counts: the queue first, so deferred work reaches the console; then the ring, in
    // as many passes as it takes, since one pass may leave lines pending; last the message loop,
    // so the table can lay out and scroll before a test reads it.
    void drained() {
        tessel::test::drainQueue();
        while (console->ring->pending() > 0) postwindow_drain(console);
        tessel::test::runFor(50);
    }
    // Paints the table off screen at its own size, so a pixel's position in the image is its
    // position in the component. The true argument ignores the component's alpha, which keeps the
    // colours comparable.
    juce::Image picture() {
        DataViewComponent *t = table();
        juce::Image image(juce::Image::ARGB, t->getWidth(), t->getHeight(), true);
        juce::Graphics g(image);
        t->paintEntireComponent(g, true);
        return image;
    }

    t_postwindow *console = nullptr;
    t_object *view = nullptr;
};

TEST_F(ConsoleOnScreen, ThreeHundredPostsAreListedInOrderWithTheLastShown) {
    ASSERT_NE(table(), nullptr) << "the window's view shows the list";
    // 300 lines stay far below the limit of 10000 that the flood test goes past, so none of them
    // is cut off.
    for (int i = 0; i < 300; ++i) post("post %d", i);
    drained();
    // A wrong count ends the test here, because the loop below dereferences the row id of each
    // index up to 299.
    ASSERT_EQ(table()->getNumRows(rows()), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_STREQ(static_cast<t_postrow *>(table()->rowIdAt(rows(), i))->text, ("post " + std::to_string(i)).c_str());
    juce::Viewport *scroller = table()->listBox()->getViewport();
    ASSERT_NE(scroller, nullptr);
    EXPECT_GT(scroller->getViewPositionY(), 0) << "scrolled to the last row";
    const int rowHeight = table()->listBox()->getRowHeight();
    // The bottom edge of the visible part has to reach at least the top of the last row. With rows
    // 20 high the list is 6000 high and the edge must be at 5980 or lower down, so a last row that
    // is partly cut off still passes.
    EXPECT_GE(scroller->getViewPositionY() + scroller->getViewHeight(), 300 * rowHeight - rowHeight);
}

TEST_F(ConsoleOnScreen, AnErrorRowIsPaintedOnTheErrorBackground) {
    post("a post");
    error("an error");
    drained();
    const juce::Image image = picture();
    const int h = table()->listBox()->getRowHeight();
    const ViewerColours &c = console->viewer->colours;
    auto colourOf = [](const t_jrgba &k) {
        return juce::Colour::fromFloatRGBA(float(k.red), float(k.green), float(k.blue), float(k.alpha));
    };
    const int x = image.getWidth() - 20; // right of any text
    // The samples are taken at mid row: with h at 20 they lie at y 10 for the first row and y 30
    // for the second.
    EXPECT_EQ(image.getPixelAt(x, h / 2).getARGB(), colourOf(c.rowcolor1).getARGB());
    // The second row is an odd one: the error background darkened.
    t_jrgba darker{};
    jgraphics_jrgba_darker(&darker, &c.errorbackground, 0.12);
    const juce::Colour painted = image.getPixelAt(x, h + h / 2);
    // A difference of 2 is allowed because the darkened colour goes through floating point and is
    // rounded to 8 bits a channel; the first row's colour is used as it is and must match exactly.
    EXPECT_NEAR(painted.getRed(), colourOf(darker).getRed(), 2);
    EXPECT_NEAR(painted.getGreen(), colourOf(darker).getGreen(), 2);
}

TEST_F(ConsoleOnScreen, AFloodShowsItsErrorRowLast) {
    // One post more than the limit, the smallest flood that overflows.
    for (int i = 0; i < kRingSize + 1; ++i) post("flood %d", i);
    drained();
    const int n = table()->getNumRows(rows());
    // With a limit of 10000 that makes 10001 rows, and the one at index 10000 is the error row
    // instead of the text "flood 10000".
    ASSERT_EQ(n, kRingSize + 1);
    auto *last = static_cast<t_postrow *>(table()->rowIdAt(rows(), n - 1));
    EXPECT_EQ(last->kind, 1);
    EXPECT_STREQ(last->text,
                 "Too many lines (more than 10000) were posted to the Tessel Console at once; output truncated.");
}

TEST_F(ConsoleOnScreen, ADoubleClickOnARowShowsAndMarksTheBoxThatPosted) {
    t_object *p = tessel::test::patcherFromJson(
        "{\"patcher\": {\"rect\": [60.0, 60.0, 300.0, 200.0], \"boxes\": [{\"box\": {\"id\": \"poster\", "
        "\"tesselclass\": \"newobj\", \"text\": \"t b\", \"patching_rect\": [40.0, 40.0, 60.0, 22.0], "
        "\"numinlets\": 1, \"numoutlets\": 1}}], \"lines\": []}}");
    ASSERT_NE(p, nullptr);
    // The id finds the box, but the post has to come from the object inside it, as it would in a
    // running patch.
    t_object *object = jbox_get_object(jpatcher_getboxbyid(p, gensym("poster")));
    object_post(object, "from the box");
    drained();
    ASSERT_EQ(table()->getNumRows(rows()), 1);
    // Settled before the click, so that a view found afterwards can only have come from it.
    EXPECT_EQ(jpatcher_get_firstview(p), nullptr) << "its patcher has no window yet";
    // The click goes in through the data view's client protocol with a column name and a row id,
    // so no mouse position is needed.
    tessel::dataview::sendDoubleClick(dataview(), gensym("message"), table()->rowIdAt(rows(), 0));
    t_object *shown = jpatcher_get_firstview(p);
    ASSERT_NE(shown, nullptr) << "the double click opens the box's patcher";
    auto *canvas = tessel::patcherview::asView(shown)->component;
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tingeCount(), 1u) << "and marks the box";
    object_free(p);
}

TEST_F(ConsoleOnScreen, TheTablesColumnWidthsAreKeptAndGivenBack) {
    t_jcolumn *object = jdataview_getnamedcolumn(dataview(), gensym("object"));
    jcolumn_setvisible(object, 1);
    // A width other than 0 matters here, since the kept widths use 0 for a hidden column.
    jcolumn_setwidth(object, 90);
    tessel::test::runFor(50);
    // Hidden, the window hands its widths to the console; they are written
    // when the console goes.
    object_method(view, gensym("invis"));
    ASSERT_NE(console->columnwidths, nullptr);
    t_atom_long width = 0;
    dictionary_getlong(console->columnwidths, gensym("object"), &width);
    EXPECT_EQ(width, 90);
    postwindow_free();
    postwindow_show();
    console = postwindow_current();
    ASSERT_NE(console, nullptr);
    // table() reads both console and view, so the view has to be fetched again as well; the old
    // one went with the freed console.
    view = jpatcher_get_firstview(console->patcher);
    tessel::test::runFor(50);
    ASSERT_NE(table(), nullptr);
    const juce::TableHeaderComponent &header = table()->listBox()->getHeader();
    t_jcolumn *again = jdataview_getnamedcolumn(dataview(), gensym("object"));
    // The header is asked, and not the column record, because it shows what the table on screen
    // really made of the width it was given.
    EXPECT_TRUE(header.isColumnVisible(int(jcolumn_getid(again))));
    EXPECT_EQ(header.getColumnWidth(int(jcolumn_getid(again))), 90);
    // Hidden again for the tests that follow.
    jcolumn_setvisible(again, 0);
    object_method(view, gensym("invis"));
}

} // namespace
