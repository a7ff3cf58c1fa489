// What the data view tests share: a client object whose cells are a table
// of texts and values the test fills, a table component stand-in that
// records the notifications a view hears, a data view fixture that frees
// what it made, and a patcher view stand-in that takes the components a
// box shows in it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dataview/model/dataview_record.h"
#include "tessel/dataview/jdataview.h"

namespace juce {
class Component;
}

namespace tessel::test {

// Row ids the tests use: small integers, never null.
inline t_rowref rowId(intptr_t n) { return reinterpret_cast<t_rowref>(n); }
inline intptr_t rowNumber(t_rowref r) { return reinterpret_cast<intptr_t>(r); }

// The client: cells by (column name, row id). A value of a cell is a long,
// a float or a symbol atom; a cell without one answers no atom.
struct CellClient {
    t_object ob;
    std::map<std::pair<std::string, intptr_t>, std::string> *texts;
    std::map<std::pair<std::string, intptr_t>, t_atom> *values;
    std::vector<std::string> *heard; // "selected c 3", "sortdata c", ...
    long textRequests;
};

CellClient *newCellClient();
void freeCellClient(CellClient *c);
void setText(CellClient *c, const char *column, intptr_t row, const std::string &text);
void setLong(CellClient *c, const char *column, intptr_t row, t_atom_long v);
void setSymbol(CellClient *c, const char *column, intptr_t row, const char *s);

// A view's table component as the model sees it: every notification is
// recorded with the thread it came on; what the model asks of a view is
// answered from fields the test sets.
class RecordingTable : public dataview::DataViewTable {
public:
    struct Heard {
        std::string selector;
        void *arg;
        t_jdataview_cell cell; // copied when the notification carries one
        std::thread::id thread;
    };
    std::vector<Heard> heard;
    t_object *view = nullptr;
    std::vector<int> headerIds;
    int sortId = 0;
    std::vector<t_rowref> selected;

    void handleNotification(t_jdataview *dv, t_symbol *selector, void *arg) override;
    void buildTable(t_object *patcherview, t_object *) override { view = patcherview; }
    void *component() override { return nullptr; }
    t_object *patcherView() const override { return view; }
    int numHeaderColumns() const override { return int(headerIds.size()); }
    int columnIdAtHeaderPosition(int p) const override { return headerIds[size_t(p)]; }
    int sortColumnId() const override { return sortId; }
    void saveColumnWidths(t_dictionary *) const override {}
    t_rowref *getSelectedRowIds() const override;
    int numSelectedRows() const override { return int(selected.size()); }
    void selectAllRows() override {}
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
    void forgetDataView() override { forgotten = true; }
    bool forgotten = false;

    // The selectors heard, in order, and how often one was heard.
    std::vector<std::string> selectors() const;
    int count(const std::string &selector) const;
    void forget() { heard.clear(); }
};

// A data view with a client; freed at the end of the test.
class DataViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The ids of a section's rows in position order.
    std::vector<intptr_t> order(t_jdataview_section *s = nullptr) const;
    // Adds rows 1..n to the first section with texts in column "c".
    void addRowsWithTexts(const std::vector<std::string> &texts, const char *column = "c");

    t_jdataview *dv = nullptr;
    CellClient *client = nullptr;
};

// The view's side of showing a box's component: it takes the component
// into the test's list, which then owns it.
struct StandInView {
    t_object ob;
    std::vector<std::unique_ptr<juce::Component>> *shown;
};

// The class of the stand-in views ("dvtest_standinview").
t_class *standInViewClass();
StandInView *newStandInView(std::vector<std::unique_ptr<juce::Component>> *shown);

} // namespace tessel::test
