#include "console_support.h"

#include "dataview/model/dataview_internal.h"
#include "inspector/console/tesselviewer.h"
#include "support/patcher_json.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::test {

using namespace inspector;

void ConsoleTable::handleNotification(t_jdataview *d, t_symbol *selector, void *arg) {
    // The count is read at the moment of the notification, so each batch leaves its own running
    // total.
    if (selector == gensym("numrowschanged")) rowCounts.push_back(jdataview_getnumrows(d));
    else if (selector == gensym("showrow")) shown.push_back(arg);
}

t_rowref *ConsoleTable::getSelectedRowIds() const {
    if (selected.empty()) return nullptr;
    // One cleared element more than the selection, so the array ends in null: two rows give row,
    // row, null. Nothing here keeps or frees it, so it passes to the caller.
    auto *rows = reinterpret_cast<t_rowref *>(sysmem_newptrclear((selected.size() + 1) * sizeof(t_rowref)));
    for (size_t i = 0; i < selected.size(); ++i) rows[i] = selected[i];
    return rows;
}

void ConsoleTable::selectAllRows() {
    selected.clear();
    // Goes by what the data view lists, so rows hidden by showing only errors are not selected.
    t_jdataview_section *s = dataview::firstSection(dv);
    for (t_atom_long i = 0, n = jdataview_section_getnumrows(s); i < n; ++i)
        selected.push_back(jdataview_section_getnthrow(s, i));
}

namespace {

t_class *posterClass = nullptr;

void *posterPostname(Poster *x, t_symbol **out) {
    // The name goes out through the pointer, not the return value. Without one, *out is left as it
    // was, and the console shows the class name.
    if (x->name && out) *out = x->name;
    return nullptr;
}

// A stand-in view: only its address matters to the console's data view.
t_class *viewClass() {
    // Made on first use and kept, so the class is registered once for all tests.
    static t_class *c = [] {
        t_class *k = class_new("console_test_view", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

Poster *newPoster(const char *name) {
    if (!posterClass) {
        posterClass = class_new("console_test_poster", nullptr, nullptr, int32_t(sizeof(Poster)), nullptr, 0, 0);
        class_addmethod(posterClass, reinterpret_cast<method>(posterPostname), "postname", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), posterClass);
    }
    auto *x = static_cast<Poster *>(object_alloc(posterClass));
    x->name = name ? gensym(name) : nullptr;
    return x;
}

t_object *patcherFromJson(const std::string &json) { return patcherOfJsonText(json); }

void ConsoleTest::reset() {
    // Entries still in the ring are taken first; otherwise they would turn up as rows in the
    // emptied console.
    drain();
    // The data view lists pointers to the rows, so it is cleared before they are freed.
    jdataview_clear(dataview());
    tesselviewer_freerows(console->viewer);
    // The open row has just been freed, and the next append would write into it.
    console->openrow = nullptr;
    console->linelength = 0;
    console->showonlyerrors = 0;
    // Forgotten last, since the steps above may themselves notify a table that is attached.
    table.rowCounts.clear();
    table.shown.clear();
    table.selected.clear();
}

void ConsoleTest::SetUp() {
    console = postwindow_get();
    ASSERT_NE(console, nullptr);
    reset();
    view = static_cast<t_object *>(object_alloc(viewClass()));
    table.dv = dataview();
    table.view = view;
    dataview::addTable(dataview(), &table);
}

void ConsoleTest::TearDown() {
    // SetUp stops early when there is no console, and then there is nothing to detach.
    if (!console) return;
    dataview::removeTable(dataview(), &table);
    console->activeview = nullptr;
    if (view) object_free(view);
}

void ConsoleTest::drain() {
    for (int i = 0; i < 100 && console->ring->pending() > 0; ++i) postwindow_drain(console);
    // One more run, even with nothing pending, so that the console also meets the empty ring.
    postwindow_drain(console);
}

std::vector<t_postrow *> ConsoleTest::rows() const {
    std::vector<t_postrow *> out;
    for (int64_t i = 0, n = tesselviewer_numrows(console->viewer); i < n; ++i)
        out.push_back(tesselviewer_row(console->viewer, i));
    return out;
}

std::vector<std::string> ConsoleTest::texts() const {
    std::vector<std::string> out;
    for (t_postrow *r : rows()) out.push_back(r->text);
    return out;
}

std::vector<std::string> ConsoleTest::listedTexts() const {
    std::vector<std::string> out;
    t_jdataview_section *s = dataview::firstSection(dataview());
    for (t_atom_long i = 0, n = jdataview_section_getnumrows(s); i < n; ++i)
        out.push_back(static_cast<t_postrow *>(jdataview_section_getnthrow(s, i))->text);
    return out;
}

void ConsoleTest::command(const char *name) {
    console->activeview = view;
    t_atom result;
    atom_setlong(&result, 0);
    object_method_typed(&console->ob, gensym(name), 0, nullptr, &result);
    console->activeview = nullptr;
}

} // namespace tessel::test
