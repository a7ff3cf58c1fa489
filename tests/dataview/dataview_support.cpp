#include "dataview_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <mutex>

#include "support/queue_drain.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

namespace {

// Null until newCellClient first runs; its call_once sets this before the first client is
// allocated.
t_class *clientClass = nullptr;

using Key = std::pair<std::string, intptr_t>;

// Builds the same pair of column name and row number the setters store under, so a lookup finds
// what a test set. A null column is caught here because its name could not be read.
Key keyOf(t_symbol *column, t_rowref row) { return {column ? column->s_name : "", rowNumber(row)}; }

// Counts each request, also one for a cell without a text. In that case the caller's buffer is
// left untouched. A longer text is cut to fit the size, with its end mark.
void *getcelltext(CellClient *c, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    ++c->textRequests;
    auto it = c->texts->find(keyOf(column, row));
    if (it != c->texts->end()) std::snprintf(text, size_t(size), "%s", it->second.c_str());
    return nullptr;
}

// On entry count is the room in atoms, on return the number written: 1, or 0 when the cell has no
// value or there is no room.
void *getcellvalue(CellClient *c, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *atoms) {
    auto it = c->values->find(keyOf(column, row));
    if (it == c->values->end() || *count < 1) {
        *count = 0;
        return nullptr;
    }
    atoms[0] = it->second;
    *count = 1;
    return nullptr;
}

void *selected(CellClient *c, t_symbol *column, t_rowref row) {
    c->heard->push_back("selected " + std::string(column->s_name) + " " + std::to_string(rowNumber(row)));
    return nullptr;
}

void *sortdata(CellClient *c, t_symbol *column, t_jdataview_sortinfo *info) {
    c->heard->push_back("sortdata " + std::string(column->s_name) + " " + std::to_string(int(info->direction)));
    return nullptr;
}

// A custom comparison: rows by their number, descending.
void *byNumberDescending(CellClient *, t_rowref a, t_rowref b) {
    // An answer of 1 puts a before b: for rows 3 and 1 it is 1, so row 3 comes first. Equal
    // numbers answer 0.
    return reinterpret_cast<void *>(intptr_t(rowNumber(a) > rowNumber(b) ? 1 : 0));
}

// The containers are held by pointer because object_alloc's memory is only cast to CellClient and
// no C++ constructor runs on it. They are therefore made by hand in newCellClient and have to be
// deleted here.
void clientFree(CellClient *c) {
    delete c->texts;
    delete c->values;
    delete c->heard;
}

} // namespace

CellClient *newCellClient() {
    static std::once_flag once;
    std::call_once(once, [] {
        using M = method;
        // Registering clientFree with the class is what lets a plain object_free release the maps
        // too.
        t_class *k = class_new("dataviewtestclient", nullptr, M(clientFree), int32_t(sizeof(CellClient)), nullptr, 0);
        class_addmethod(k, M(getcelltext), "getcelltext", ATOMTYPE_CANT, 0);
        class_addmethod(k, M(getcellvalue), "getcellvalue", ATOMTYPE_CANT, 0);
        class_addmethod(k, M(selected), "selected", ATOMTYPE_CANT, 0);
        class_addmethod(k, M(sortdata), "sortdata", ATOMTYPE_CANT, 0);
        class_addmethod(k, M(byNumberDescending), "bynumber", ATOMTYPE_CANT, 0);
        clientClass = k;
    });
    auto *c = static_cast<CellClient *>(object_alloc(clientClass));
    c->texts = new std::map<Key, std::string>;
    c->values = new std::map<Key, t_atom>;
    c->heard = new std::vector<std::string>;
    return c;
}

// Accepts null, which TearDown passes when SetUp failed before making a client.
void freeCellClient(CellClient *c) {
    if (c) object_free(c);
}

void setText(CellClient *c, const char *column, intptr_t row, const std::string &text) {
    (*c->texts)[{column, row}] = text;
}

void setLong(CellClient *c, const char *column, intptr_t row, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    (*c->values)[{column, row}] = a;
}

void setSymbol(CellClient *c, const char *column, intptr_t row, const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    (*c->values)[{column, row}] = a;
}

// The argument is read as a cell only for the selectors listed, since others may carry something
// else; a new selector that brings a cell has to be added to the list, or its recorded cell stays
// zeroed. The record has no lock, so calls must not overlap.
void RecordingTable::handleNotification(t_jdataview *, t_symbol *selector, void *arg) {
    Heard h{selector->s_name, arg, {}, std::this_thread::get_id()};
    static const std::vector<std::string> cellSelectors = {"selectcell", "editcell",   "rowchanged", "columnchanged",
                                                           "1cellchanged", "rowenabled", "cellenabled"};
    for (const std::string &s : cellSelectors)
        if (h.selector == s && arg) h.cell = *static_cast<t_jdataview_cell *>(arg);
    heard.push_back(h);
}

t_rowref *RecordingTable::getSelectedRowIds() const {
    if (selected.empty()) return nullptr;
    // One entry more than needed, zeroed, so the array ends in a null row: for rows 4 and 9 it
    // holds 4, 9, null. Each call allocates a new block.
    auto *rows = reinterpret_cast<t_rowref *>(sysmem_newptrclear((selected.size() + 1) * sizeof(t_rowref)));
    for (size_t i = 0; i < selected.size(); ++i) rows[i] = selected[i];
    return rows;
}

std::vector<std::string> RecordingTable::selectors() const {
    std::vector<std::string> out;
    for (const Heard &h : heard) out.push_back(h.selector);
    return out;
}

int RecordingTable::count(const std::string &selector) const {
    int n = 0;
    for (const Heard &h : heard) n += h.selector == selector;
    return n;
}

void DataViewTest::SetUp() {
    dv = jdataview_new();
    ASSERT_NE(dv, nullptr);
    client = newCellClient();
    jdataview_setclient(dv, &client->ob);
}

void DataViewTest::TearDown() {
    // Deferred calls run while the data view and client still exist. The data view goes next,
    // because it was given the client and must not outlive it. A test that freed the data view
    // itself sets dv to null.
    drainQueue();
    if (dv) object_free(dv);
    freeCellClient(client);
}

std::vector<intptr_t> DataViewTest::order(t_jdataview_section *s) const {
    // No section given means the first one.
    if (!s) s = jdataview_getnthsection(dv, 0);
    std::vector<intptr_t> out;
    for (t_atom_long i = 0; i < jdataview_section_getnumrows(s); ++i)
        out.push_back(rowNumber(jdataview_section_getnthrow(s, i)));
    return out;
}

void DataViewTest::addRowsWithTexts(const std::vector<std::string> &texts, const char *column) {
    for (size_t i = 0; i < texts.size(); ++i) {
        // The text is in place before the row is added, so it can be read from the moment the row
        // exists. Ids restart at 1 on each call, so a second call overwrites the first one's
        // texts.
        setText(client, column, intptr_t(i + 1), texts[i]);
        jdataview_addrow(dv, rowId(intptr_t(i + 1)));
    }
}

t_class *standInViewClass() {
    static t_class *k = [] {
        t_class *c = class_new("dvtest_standinview", nullptr, nullptr, int32_t(sizeof(StandInView)), nullptr, 0);
        // The plus turns the lambda into a plain function pointer, which the cast to method needs.
        // Each component becomes a unique_ptr in the test's list, so the same one must not be
        // handed over twice.
        auto take = +[](StandInView *v, t_object *, juce::Component *component) {
            v->shown->emplace_back(component);
            return (void *)nullptr;
        };
        class_addmethod(c, reinterpret_cast<method>(take), "setcontainedcomponent", ATOMTYPE_CANT, 0);
        return c;
    }();
    return k;
}

StandInView *newStandInView(std::vector<std::unique_ptr<juce::Component>> *shown) {
    auto *view = static_cast<StandInView *>(object_alloc(standInViewClass()));
    // The list is borrowed, so it has to live as long as components may arrive.
    if (view) view->shown = shown;
    return view;
}

} // namespace tessel::test
