// What the console tests share: the console made once and emptied before
// each test, its rows read back, the drain run until the ring is empty, a
// stand-in for a view's table that records what the console's data view
// tells it and answers a selection, and a small class of posting objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataview/model/dataview_record.h"
#include "inspector/console/postwindow.h"

namespace tessel::test {

// A view's table as the console's data view sees it: the row count at each
// "numrowschanged", the rows shown, and the rows the test selects.
class ConsoleTable : public dataview::DataViewTable {
public:
    std::vector<int64_t> rowCounts; // at each "numrowschanged"
    std::vector<t_rowref> shown;    // each "showrow"
    std::vector<t_rowref> selected;
    t_object *view = nullptr;

    void handleNotification(t_jdataview *dv, t_symbol *selector, void *arg) override;
    void buildTable(t_object *patcherview, t_object *) override { view = patcherview; }
    void *component() override { return nullptr; }
    t_object *patcherView() const override { return view; }
    int numHeaderColumns() const override { return 0; }
    int columnIdAtHeaderPosition(int) const override { return 0; }
    int sortColumnId() const override { return 0; }
    void saveColumnWidths(t_dictionary *) const override {}
    t_rowref *getSelectedRowIds() const override;
    int numSelectedRows() const override { return int(selected.size()); }
    void selectAllRows() override;
    void clearSelection() override { selected.clear(); }
    void selectRowOnly(t_jdataview_section *, int) override {}
    bool scrollValues(bool, double *, double *, double *, double *) const override { return false; }
    void setScrollValues(bool, double, double) override {}
    void setScrollBarsShown(bool, bool) override {}
    void scrollToSection(t_jdataview_section *) override {}
    void forceCellVisible(int, t_jdataview_section *, int) override {}
    void editorAction(EditorAction) override {}
    bool editorHasSelection() const override { return false; }
    void detachListeners() override {}
    void endModalState(bool) override {}
    void forgetDataView() override {}

    t_jdataview *dv = nullptr;
};

// An object that posts: "postname" answers its name when it has one.
struct Poster {
    t_object ob;
    t_symbol *name; // null: it answers none
};
Poster *newPoster(const char *name = nullptr);

// A patcher made from the JSON text of a patcher file, or null.
t_object *patcherFromJson(const std::string &json);

// The console, empty, with a stand-in table in a stand-in view; taken away
// again after each test.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the drain until the ring is empty.
    void drain();
    // Empties the console and forgets what the table heard.
    void reset();
    // The rows in posting order, and the texts of those the data view lists.
    std::vector<inspector::t_postrow *> rows() const;
    std::vector<std::string> texts() const;
    std::vector<std::string> listedTexts() const;
    // Runs a command of the console as if given in the stand-in view.
    void command(const char *name);
    t_jdataview *dataview() const { return inspector::tesselviewer_dataview(console->viewer); }

    inspector::t_postwindow *console = nullptr;
    ConsoleTable table;
    t_object *view = nullptr; // the stand-in view the table belongs to
};

} // namespace tessel::test
