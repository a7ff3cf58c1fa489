// The two box classes with which the program exercises its data views as a
// client would: "fcb", an editable grid of numbers with one marked cell, set
// and read by messages; and "jdatatest", a table of five columns in two
// sections with a custom painted column, a check box column, cell
// components of every kind, cell colours and the column and scroll
// settings, posting what it is asked. Each shows its data view in every
// view of its patcher. Main thread only.
#include "dataview/ui/dataview_test_objects.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "box/box_view_services.h"
#include "dataview/model/dataview_record.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

// Drops the handler's real signature so that it fits class_new and class_addmethod. The compiler
// checks nothing after this, so each handler's parameters must agree with what its caller passes.
template <class F> method testMethod(F f) { return reinterpret_cast<method>(f); }

// Handlers return a pointer-sized result; this carries a plain integer through it.
void *word(int64_t v) { return reinterpret_cast<void *>(intptr_t(v)); }
// A row reference here is just the row's number cast to a pointer and must never be dereferenced.
// Rows count from 1, since number 0 would be the null reference.
t_rowref rowRef(int64_t n) { return reinterpret_cast<t_rowref>(intptr_t(n)); }
int64_t rowNumber(t_rowref r) { return int64_t(reinterpret_cast<intptr_t>(r)); }

// ---------------------------------------------------------------- fcb ----

constexpr int32_t kFcbNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;
constexpr int32_t kFcbClassFlags = 0x100000 | JBOX_COLOR;
constexpr int32_t kFcbStart = 10;

// The box has to come first, because a pointer to the object is also used as a pointer to its
// t_jbox.
struct Fcb {
    t_jbox box;
    void *outlet;
    t_jdataview *dv;
    int32_t rows, columns;
    double *values; // rows x columns, row-major
    // Same layout as values. At most one cell is non-zero, as fcbSelected and fcbList clear the
    // whole block before they set a mark.
    char *marks;
};

t_class *fcbClass = nullptr;

// The grid number of a column name "c %ld".
int32_t columnNumber(t_symbol *column) {
    // Skips the leading letter and reads the number after the blank: "c 7" gives 7. A null column
    // or a name without a number gives -1, which inGrid turns down.
    int n = -1;
    if (column && std::sscanf(column->s_name + 1, "%d", &n) != 1) n = -1;
    return int32_t(n);
}

// valueAt and markAt do not check their indexes, so any row or column that comes from outside has
// to pass here first.
bool inGrid(Fcb *x, int64_t row, int64_t column) {
    return row >= 0 && row < x->rows && column >= 0 && column < x->columns;
}

// With 10 columns, row 2 and column 3 are at index 23.
double &valueAt(Fcb *x, int64_t row, int64_t column) { return x->values[row * x->columns + column]; }
char &markAt(Fcb *x, int64_t row, int64_t column) { return x->marks[row * x->columns + column]; }

// New blocks of n x m: every cell that existed keeps its value and mark.
bool resize(Fcb *x, int32_t rows, int32_t columns) {
    // Both blocks are allocated before the object is touched, so a failure leaves the old grid
    // whole. New cells start at 0 and unmarked. The first call, from fcbNew, relies on a fresh
    // object having no rows, no columns and null blocks.
    auto *values = new (std::nothrow) double[size_t(rows) * size_t(columns)]();
    auto *marks = new (std::nothrow) char[size_t(rows) * size_t(columns)]();
    if (!values || !marks) {
        delete[] values;
        delete[] marks;
        return false;
    }
    // Copied cell by cell because the row length may change: going from 10 to 11 columns moves
    // cell (1, 0) from index 10 to index 11. valueAt still uses the old column count here, so
    // x->columns may only be updated after the loop.
    for (int32_t i = 0; i < std::min(rows, x->rows); ++i)
        for (int32_t j = 0; j < std::min(columns, x->columns); ++j) {
            values[i * columns + j] = valueAt(x, i, j);
            marks[i * columns + j] = markAt(x, i, j);
        }
    delete[] x->values;
    delete[] x->marks;
    x->values = values;
    x->marks = marks;
    x->rows = rows;
    x->columns = columns;
    return true;
}

// The name made here is the one columnNumber takes apart again, so the two formats must stay in
// step. Numbers count from 0, unlike the rows.
void addFcbColumn(Fcb *x, int32_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "c %ld", long(number));
    t_jcolumn *c = jdataview_addcolumn(x->dv, gensym(name), nullptr);
    jcolumn_setlabel(c, gensym(name));
    jcolumn_setsortable(c, 0);
    jcolumn_sethideable(c, 0);
    jcolumn_setdraggable(c, 0);
    // Names the message that brings edited values back; it has to match the method registered for
    // fcbSetCellValue.
    jcolumn_setvaluemsg(c, gensym("setcellvalue"), nullptr, nullptr);
}

void *fcbNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<Fcb *>(object_alloc(fcbClass));
    if (!x) return nullptr;
    if (jbox_new(&x->box, kFcbNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        // Freeing runs fcbFree on a half-built object, which is why that function has to cope with
        // a null data view and null blocks.
        object_free(x);
        return nullptr;
    }
    x->outlet = outlet_new(x, nullptr);
    // The grid comes first; if it cannot be allocated, no data view is made.
    if (!resize(x, kFcbStart, kFcbStart) || !(x->dv = jdataview_new())) {
        object_free(x);
        return nullptr;
    }
    // Gives every cell a start value that can be checked by eye: row 2, column 3 holds 26, and the
    // last cell of the 10 x 10 grid holds 101.
    for (int32_t i = 0; i < x->rows; ++i)
        for (int32_t j = 0; j < x->columns; ++j) valueAt(x, i, j) = 20.0 + double(i) * j;
    jdataview_setclient(x->dv, &x->box.b_ob);
    // The client shows the selection itself: paintRowBackground then skips its selection colour,
    // and the marked cell's grey stays visible.
    jdataview_setcustomselectcolor(x->dv, 1);
    jdataview_setborderthickness(x->dv, 1);
    for (int32_t j = 0; j < x->columns; ++j) addFcbColumn(x, j);
    // Row references run from 1 to rows while the grid counts from 0, so the handlers subtract 1
    // from the row but not from the column.
    for (int32_t i = 1; i <= x->rows; ++i) jdataview_addrow(x->dv, rowRef(i));
    // Attributes from the dictionary are applied once the columns and rows exist, and the box is
    // declared ready last.
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void fcbFree(Fcb *x) {
    jbox_free(&x->box);
    if (x->dv) object_free(x->dv);
    x->dv = nullptr;
    delete[] x->values;
    delete[] x->marks;
    x->values = nullptr;
    x->marks = nullptr;
}

void *fcbGetCellText(Fcb *x, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    const int64_t r = rowNumber(row) - 1, c = columnNumber(column);
    // A cell outside the grid leaves the caller's buffer untouched; a long number is cut to the
    // buffer's size.
    if (text && size > 0 && inGrid(x, r, c)) std::snprintf(text, size_t(size), "%.2f", valueAt(x, r, c));
    return nullptr;
}

void *fcbGetCellValue(Fcb *, t_symbol *, t_rowref, t_atom_long *count, t_atom *atoms) {
    // count works both ways: on entry it is the room in atoms, on return the number of atoms
    // written.
    if (!count || *count < 1 || !atoms) return nullptr;
    atom_setlong(atoms, 0);
    *count = 1;
    return nullptr;
}

// Colours go by the row's own number, not by the odd flag passed in, so a row keeps its shade
// wherever it stands.
void *fcbGetCellColor(Fcb *x, t_symbol *column, t_rowref row, t_atom_long, t_jrgba *colour) {
    if (!colour) return nullptr;
    const int64_t r = rowNumber(row) - 1, c = columnNumber(column);
    colour->alpha = 1;
    if (inGrid(x, r, c) && markAt(x, r, c)) {
        colour->red = colour->green = colour->blue = 0.67;
        return nullptr;
    }
    const double grey = (rowNumber(row) & 1) ? 1.0 : 0.8;
    colour->green = colour->blue = grey;
    // Odd columns lose a little red: row 2, column 3 gets red 0.7 with green and blue 0.8, while
    // column 2 of that row is an even 0.8 grey.
    colour->red = (c & 1) ? grey - 0.1 : grey;
    return nullptr;
}

void *fcbSetCellValue(Fcb *x, t_symbol *column, t_rowref row, t_atom_long argc, t_atom *argv) {
    const int64_t r = rowNumber(row) - 1, c = columnNumber(column);
    // Only a float atom is stored; a value of another type leaves the cell as it was.
    if (argc > 0 && argv && atom_gettype(argv) == ATOMTYPE_FLOAT && inGrid(x, r, c))
        valueAt(x, r, c) = atom_getfloat(argv);
    return nullptr;
}

void *fcbSelected(Fcb *x, t_symbol *column, t_rowref row) {
    const int64_t r = rowNumber(row) - 1, c = columnNumber(column);
    if (!inGrid(x, r, c) || markAt(x, r, c)) return nullptr;
    bool sameRow = false;
    // Has to be read before the marks are cleared, since it tells whether the former mark was in
    // this same row. Only then is the row redrawn from here.
    for (int32_t j = 0; j < x->columns; ++j) sameRow |= markAt(x, r, j) != 0;
    std::memset(x->marks, 0, size_t(x->rows) * size_t(x->columns));
    markAt(x, r, c) = 1;
    if (sameRow) jdataview_redrawrow(x->dv, row);
    return nullptr;
}

void fcbAddRow(Fcb *x) {
    // resize has already raised x->rows when the row is added, so the tenth row is followed by
    // reference 11, which is grid row 10. If it fails, the data view gets no row that the grid
    // lacks.
    if (!resize(x, x->rows + 1, x->columns)) return;
    jdataview_addrow(x->dv, rowRef(x->rows));
}

void fcbAddColumn(Fcb *x) {
    // The old count is the new column's number: a grid of 10 columns gets "c 10".
    const int32_t former = x->columns;
    if (resize(x, x->rows, x->columns + 1)) addFcbColumn(x, former);
}

void fcbNothing(Fcb *, t_atom_long) {}

// The grid's indexes from a message, which may come from anywhere: those
// outside the grid change nothing.
void fcbStore(Fcb *x, t_atom *argv) {
    // Messages count rows from 0, so the reference to redraw is one higher: a row of 0 redraws
    // reference 1.
    const int64_t r = atom_getlong(argv), c = atom_getlong(argv + 1);
    if (!inGrid(x, r, c)) return;
    valueAt(x, r, c) = atom_getfloat(argv + 2);
    jdataview_redrawrow(x->dv, rowRef(r + 1));
}

// Reads two atoms without a count, so callers make sure first that there are at least two.
bool twoLongs(t_atom *argv) { return atom_gettype(argv) == ATOMTYPE_LONG && atom_gettype(argv + 1) == ATOMTYPE_LONG; }

void fcbSetCell(Fcb *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Takes row, column and value, such as 0 2 7.5, where the value may be a float or a long. Any
    // other shape is ignored.
    if (argc == 3 && argv && twoLongs(argv) &&
        (atom_gettype(argv + 2) == ATOMTYPE_FLOAT || atom_gettype(argv + 2) == ATOMTYPE_LONG))
        fcbStore(x, argv);
}

void fcbList(Fcb *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    // Three atoms write a cell, two read one: 2 3 on a new grid sends 2 3 26. out of the outlet
    // and marks that cell.
    if (argc == 3) return fcbSetCell(x, s, argc, argv);
    if (argc != 2 || !argv || !twoLongs(argv)) return;
    const int64_t r = atom_getlong(argv), c = atom_getlong(argv + 1);
    if (!inGrid(x, r, c)) return;
    t_atom out[3];
    atom_setlong(out, r);
    atom_setlong(out + 1, c);
    atom_setfloat(out + 2, valueAt(x, r, c));
    // Whatever is connected may send addrow or addcolumn back before this returns. The grid only
    // ever grows and x->marks is read afresh below, so r and c still fit.
    outlet_list(static_cast<t_outlet *>(x->outlet), nullptr, 3, out);
    std::memset(x->marks, 0, size_t(x->rows) * size_t(x->columns));
    markAt(x, r, c) = 1;
    jdataview_redrawrow(x->dv, rowRef(r + 1));
}

void fcbBang(Fcb *) {}

void fcbSetScroll(Fcb *x, t_atom_long horizontal, t_atom_long vertical) {
    // The message gives horizontal first, but the call takes vertical first. A result other than 0
    // counts as failure.
    if (jdataview_setscrollvisible(x->dv, vertical, horizontal) != 0) post("scroller call problematic");
    else post("scroller call succeeded");
}

// ----------------------------------------------------------- jdatatest ----

constexpr int32_t kTestNewFlags = kFcbNewFlags | JBOX_CANHILITE;
constexpr int kKeptChecks = 50;
constexpr t_atom_long kDefaultWidth = 100, kDefaultMin = 50, kDefaultMax = 200;

// As in Fcb, the box must be the first member.
struct DataTest {
    t_jbox box;
    void *outlet;
    t_jdataview *dv;
    int32_t rowCounter;
};

t_class *testClass = nullptr;

// What every jdatatest shares.
struct TestState {
    // Indexed by row number and shared, so a box ticked in one jdatatest is also ticked in the
    // others when they next read it.
    char checks[kKeptChecks];
    t_atom_long five[2] = {1, 0}; // the "five" values of rows 1 and 3
    bool editableToggle = false;
    void *lastSortColumn = nullptr;
    TestState() {
        // Rows whose number ends in 1, 3, 6 or 8 start ticked: 1, 3, 6, 8, 11 and so on.
        for (int i = 0; i < kKeptChecks; ++i) checks[i] = (i % 5 == 1 || i % 5 == 3) ? 1 : 0;
    }
};

TestState &testState() {
    // Built on first use and kept until the program ends, so the values outlive the boxes that set
    // them.
    static TestState state;
    return state;
}

char checkOf(t_rowref row) {
    const int64_t n = rowNumber(row);
    // Rows beyond the kept range read as unticked; testCheck4 applies the same range before it
    // writes.
    return n >= 0 && n < kKeptChecks ? testState().checks[n] : 0;
}

// Only rows 1 to 4 keep their number; any other becomes 0, which shows in the cell text and in the
// component kind.
int64_t rowOf(t_rowref row) {
    const int64_t n = rowNumber(row);
    return n >= 1 && n <= 4 ? n : 0;
}

int testColumnNumber(t_symbol *column) {
    // Comparing pointers is enough, as gensym returns the same symbol for the same text.
    if (column == gensym("one")) return 1;
    if (column == gensym("two")) return 2;
    if (column == gensym("three")) return 3;
    return 0;
}

t_jcolumn *testColumn(DataTest *x, const char *name, const char *label) {
    t_jcolumn *c = jdataview_addcolumn(x->dv, gensym(name), nullptr);
    jcolumn_setlabel(c, gensym(label));
    return c;
}

// Builds the data view with its columns and rows before the box itself, the reverse of fcbNew. On
// failure object_free leads to testFree, which skips a null patcher and a null data view.
void *testNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<DataTest *>(object_alloc(testClass));
    if (!x) return nullptr;
    x->dv = jdataview_new();
    if (!x->dv) {
        object_free(x);
        return nullptr;
    }
    jdataview_setclient(x->dv, &x->box.b_ob);
    jdataview_setcolumnheaderheight(x->dv, 40);
    testColumn(x, "one", "one");
    t_jcolumn *two = testColumn(x, "two", "two");
    jcolumn_setnumeric(two, 1);
    jcolumn_setinitiallysorted(two, 1);
    t_jcolumn *three = testColumn(x, "three", "three");
    // The message names given to the columns here must be those registered in jdatatest_initclass.
    // customPaint, for one, draws nothing when the client has no such method.
    jcolumn_setcustompaint(three, gensym("paint3"));
    jcolumn_setsortable(three, 0);
    jcolumn_sethideable(three, 1);
    t_jcolumn *four = testColumn(x, "four", "checked?");
    jcolumn_setcheckbox(four, gensym("check4"));
    t_jcolumn *five = testColumn(x, "five", "five");
    jcolumn_setrowcomponentmsg(five, gensym("rowcomp5"));
    jcolumn_setvaluemsg(five, gensym("value5"), nullptr, nullptr);
    jcolumn_setdraggable(five, 0);
    t_jdataview_section *one = jdataview_section_new(x->dv, gensym("section one"), nullptr, 1);
    // Positions start again in each section, while the references run on: reference 3 is at
    // position 0 of the second section.
    jdataview_section_addrow(x->dv, one, rowRef(1));
    jdataview_section_addrow(x->dv, one, rowRef(2));
    t_jdataview_section *second = jdataview_section_new(x->dv, gensym("section two"), nullptr, 1);
    jdataview_section_addrow(x->dv, second, rowRef(3));
    jdataview_section_addrow(x->dv, second, rowRef(4));
    x->rowCounter = 3;
    if (jbox_new(&x->box, kTestNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->outlet = outlet_new(x, nullptr);
    // Paired with the removal in testFree, under the same condition on the patcher.
    if (x->box.b_patcher) jpatcher_addboxlistener(x->box.b_patcher, &x->box.b_ob);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void testFree(DataTest *x) {
    // The patcher is read from the box, so the listener has to be removed before jbox_free.
    if (x->box.b_patcher) jpatcher_removeboxlistener(x->box.b_patcher, &x->box.b_ob);
    if (x->dv) object_free(x->dv);
    x->dv = nullptr;
    jbox_free(&x->box);
}

void *testGetCellText(DataTest *, t_symbol *column, t_rowref row, char *text, t_atom_long size) {
    if (!text || size <= 0) return nullptr;
    const int64_t n = rowOf(row);
    // Column two shows a bare number, 6 for row 3. The others show column and row, such as 1--3;
    // columns four and five have no number of their own and show 0, as in 0--4.
    if (column == gensym("two")) std::snprintf(text, size_t(size), "%d", int(n * 2));
    else std::snprintf(text, size_t(size), "%d--%d", testColumnNumber(column), int(n));
    return nullptr;
}

void *testGetCellValue(DataTest *, t_symbol *column, t_rowref row, t_atom_long *count, t_atom *atoms) {
    if (!count || *count < 1 || !atoms) return nullptr;
    const int64_t n = rowNumber(row);
    if (column == gensym("two")) {
        atom_setlong(atoms, n * 2);
    } else if (column == gensym("four")) {
        atom_setlong(atoms, checkOf(row));
    } else if (column == gensym("five") && (n == 1 || n == 3)) {
        atom_setlong(atoms, testState().five[n == 1 ? 0 : 1]);
    } else {
        *count = 0;
        return nullptr;
    }
    *count = 1;
    return nullptr;
}

void *testGetCellEditable(DataTest *, t_symbol *, t_rowref row) {
    // Row 2 changes its answer with each question, beginning with 1 and then 0. The toggle is
    // shared, so questions from all boxes advance it.
    if (rowNumber(row) != 2) return word(1);
    TestState &s = testState();
    s.editableToggle = !s.editableToggle;
    return word(s.editableToggle ? 1 : 0);
}

void *testGetCellColor(DataTest *, t_symbol *column, t_rowref, t_atom_long odd, t_jrgba *c) {
    if (!c) return nullptr;
    // Takes components from 0 to 255 and scales them to 0 to 1, with full alpha.
    auto set = [c](double r, double g, double b) { *c = t_jrgba{r / 255, g / 255, b / 255, 1}; };
    if (column == gensym("one")) set(198, 198, 198);
    else if (column == gensym("two")) set(215, 232, 137);
    else if (column == gensym("three")) set(185, 206, 226);
    else set(239, 211, 225);
    // Odd rows are darkened by a tenth: 198 / 255 is about 0.78 and becomes about 0.70.
    if (odd) {
        c->red *= 0.9;
        c->green *= 0.9;
        c->blue *= 0.9;
    }
    return nullptr;
}

void *testPaint3(DataTest *, t_object *view, t_symbol *, t_rowref, double w, double h, t_atom_long, t_atom_long) {
    // The context is fetched through the view and is there only during customPaint's call. The
    // client must not keep it, since it is destroyed right afterwards.
    t_jgraphics *g = view ? box::viewDrawingContext(view) : nullptr;
    if (!g) return nullptr;
    jgraphics_set_source_rgba(g, 0.9, 0.9, 0.9, 1);
    // w and h are in unzoomed units. A cell of 100 x 20 gets a grey field of 90 x 10 with a margin
    // of 5 on each side.
    jgraphics_rectangle(g, 5, 5, w - 10, h - 10);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_set_line_width(g, 1);
    // Both diagonals go into one path, so a single stroke draws the cross over the grey field.
    jgraphics_move_to(g, 1, 1);
    jgraphics_line_to(g, w - 1, h - 1);
    jgraphics_move_to(g, w - 1, 1);
    jgraphics_line_to(g, 1, h - 1);
    jgraphics_stroke(g);
    return nullptr;
}

void *testCheck4(DataTest *, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    const int64_t n = rowNumber(row);
    // The row is checked because it indexes a fixed array. Only the low byte of the value is kept.
    if (argc > 0 && argv && n >= 0 && n < kKeptChecks) testState().checks[n] = char(atom_getlong(argv) & 0xff);
    return nullptr;
}

void *testRowComp5(DataTest *, t_symbol *, t_rowref row, t_atom_long *kind, t_atom_long *flags) {
    // The kind is the row's number, so rows 1 to 4 each ask for a different one, and all other
    // rows ask for 0.
    if (kind) *kind = rowOf(row);
    if (flags) *flags = 0;
    return nullptr;
}

void *testValue5(DataTest *, t_symbol *, t_rowref row, t_atom_long argc, t_atom *argv) {
    const int64_t n = rowNumber(row);
    // A message without a value counts as 0, and for rows 1 and 3 that 0 is stored.
    // testGetCellValue reads the same two slots back.
    const t_atom_long v = argc > 0 && argv ? atom_getlong(argv) : 0;
    if (n == 1) {
        post("row one value5");
        testState().five[0] = v;
    } else if (n == 3) {
        post("row three value5");
        testState().five[1] = v;
    } else {
        post("some other value row %lx", long(n));
    }
    return nullptr;
}

void *testSortData(DataTest *, t_symbol *, void *info) {
    testState().lastSortColumn = info;
    return nullptr;
}

// Answers 1 only when a has the lower number; equal rows give 0.
void *testSort3(DataTest *, t_rowref a, t_rowref b) { return word(rowNumber(a) < rowNumber(b) ? 1 : 0); }

void *testGetDrawParams(DataTest *, t_object *, t_jboxdrawparams *p) {
    if (!p) return nullptr;
    *p = t_jboxdrawparams{};
    p->d_inletheight = 3;
    p->d_outletheight = 3;
    return nullptr;
}

void testAddColumn(DataTest *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    char fallback[32];
    // Stands in for both name and label when they are not given: with five columns it reads "col
    // 6".
    std::snprintf(fallback, sizeof fallback, "col %d", int(jdataview_getnumcolumns(x->dv) + 1));
    // A symbol argument counts only when it is there and really a symbol; longArg checks only that
    // the atom is there and lets atom_getlong convert it.
    auto symArg = [&](int i, t_symbol *otherwise) {
        return argc > i && atom_gettype(argv + i) == ATOMTYPE_SYM ? atom_getsym(argv + i) : otherwise;
    };
    auto longArg = [&](int i, t_atom_long otherwise) { return argc > i ? atom_getlong(argv + i) : otherwise; };
    // The arguments come as name, label, width, minimum, maximum and one more symbol, but are used
    // in another order. With just a name, the label is the fallback, the width 100 and the limits
    // 50 and 200.
    t_symbol *name = symArg(0, gensym(fallback));
    t_jcolumn *c = jdataview_addcolumn(x->dv, name, symArg(5, nullptr));
    jcolumn_setlabel(c, symArg(1, gensym(fallback)));
    jcolumn_setminwidth(c, longArg(3, kDefaultMin));
    jcolumn_setmaxwidth(c, longArg(4, kDefaultMax));
    jcolumn_setwidth(c, longArg(2, kDefaultWidth));
    jcolumn_setvisible(c, 1);
}

void testAddRow(DataTest *x) { jdataview_addrow(x->dv, rowRef(++x->rowCounter)); }

void testColName(DataTest *x, t_symbol *) {
    // Finds nothing once deletecolumn has removed the column, and the message then has no effect.
    t_jcolumn *c = jdataview_getnamedcolumn(x->dv, gensym("three"));
    if (!c) return;
    jcolumn_setlabel(c, gensym("oof!"));
    jdataview_notifycomponents(x->dv, gensym("three"), c);
}

void testDeleteColumn(DataTest *x, t_symbol *name) {
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, name)) jdataview_deletecolumn(x->dv, c);
}

// The setter is a template argument because the class needs a plain function address for each
// message. Every instance is a handler of its own, though they share this body. Unknown column
// names are ignored.
template <void (*Set)(t_jcolumn *, t_atom_long)> void testColumnFlag(DataTest *x, t_symbol *name, t_atom_long flag) {
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, name)) Set(c, flag);
}

void testSetColumnResizable(DataTest *, t_symbol *, t_atom_long) {}

void testSetColumnWidth(DataTest *x, t_symbol *name, t_atom_long width) {
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->dv, name)) jcolumn_setwidth(c, width);
}

// The number is used directly as a row reference, so it names a row by its identity and not by its
// place in the table.
void testEditCell(DataTest *x, t_symbol *name, t_atom_long row) { jdataview_editcell(x->dv, name, rowRef(row)); }

void testScrollStuff(DataTest *x) {
    // Zeroed, so that a value the calls do not fill in is posted as 0.00.
    double h[4] = {}, v[4] = {};
    jdataview_gethorizscrollvalues(x->dv, h, h + 1, h + 2, h + 3);
    jdataview_getvertscrollvalues(x->dv, v, v + 1, v + 2, v + 3);
    post("horiz %.2f %.2f %.2f %.2f", h[0], h[1], h[2], h[3]);
    post("vert %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
}

void testSetScroll(DataTest *x, double horizontal, double vertical) {
    double h[4] = {}, v[4] = {};
    jdataview_gethorizscrollvalues(x->dv, h, h + 1, h + 2, h + 3);
    jdataview_getvertscrollvalues(x->dv, v, v + 1, v + 2, v + 3);
    // The fourth value is read beforehand and handed back, so that only the first one is changed
    // by the message.
    jdataview_sethorizscrollvalues(x->dv, horizontal, h[3]);
    jdataview_setvertscrollvalues(x->dv, vertical, v[3]);
}

void testKey(DataTest *) { post("key!"); }
void testBoxEnter(DataTest *x) { post("boxmouseenter %lx", long(reinterpret_cast<intptr_t>(x))); }
void testBoxMove(DataTest *x) { post("boxmousemove %lx", long(reinterpret_cast<intptr_t>(x))); }
void testBoxLeave(DataTest *x) { post("boxmouseleave %lx", long(reinterpret_cast<intptr_t>(x))); }
void testBang(DataTest *) { post("test"); }

// ------------------------------------------------------------ shared ----

template <class T> void *showInView(T *x, t_object *view) {
    // The templates here work for any struct with members named box and dv. One data view is shown
    // in each view of the patcher and taken out of a view again by forgetView.
    jdataview_patchervis(x->dv, &x->box.b_ob, view);
    return nullptr;
}

template <class T> void *forgetView(T *x, t_object *view) {
    jdataview_patcherinvis(x->dv, view);
    return nullptr;
}

template <class T> t_max_err boxNotify(T *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

template <class T> void *containerSize(T *x, double w, double h, double *ow, double *oh) {
    // The data view's own autosize settings go along with the proposed size, and the new size
    // comes back through ow and oh.
    return word(jdataview_containersizechange(&x->box.b_ob, w, h, ow, oh, x->dv->autosizeright,
                                              x->dv->autosizebottom));
}

template <class T> void addViewMethods(t_class *c) {
    // Handlers registered with ATOMTYPE_CANT may take raw C arguments such as pointers and
    // doubles; the others take what their type list names.
    class_addmethod(c, testMethod(showInView<T>), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(forgetView<T>), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(boxNotify<T>), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(containerSize<T>), "containersizechange", ATOMTYPE_CANT, 0);
}

// Sets fcbClass last, once the class is complete and registered. fcbNew allocates from it, so no
// fcb can be made earlier.
void fcbInitClass() {
    t_class *c = class_new("fcb", testMethod(fcbNew), testMethod(fcbFree), int32_t(sizeof(Fcb)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, kFcbClassFlags);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    addViewMethods<Fcb>(c);
    class_addmethod(c, testMethod(fcbGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(fcbGetCellValue), "getcellvalue", ATOMTYPE_CANT, 0);
    // Having this method is what makes paintRowBackground ask for a colour per cell instead of
    // painting the whole row at once.
    class_addmethod(c, testMethod(fcbGetCellColor), "getcellcolor", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(fcbSetCellValue), "setcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(fcbSelected), "selected", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(fcbAddRow), "addrow", 0);
    class_addmethod(c, testMethod(fcbAddColumn), "addcolumn", 0);
    class_addmethod(c, testMethod(fcbNothing), "deleterow", ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(fcbNothing), "deletecolumn", ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(fcbSetCell), "setcell", ATOMTYPE_GIMME, 0);
    class_addmethod(c, testMethod(fcbList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, testMethod(fcbBang), "bang", 0);
    class_addmethod(c, testMethod(fcbSetScroll), "setscroll", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    fcbClass = c;
}

} // namespace

void jdatatest_initclass() {
    // A second call does nothing, for either class: fcb is set up at the end of this function and
    // so shares the check.
    if (testClass) return;
    t_class *c = class_new("jdatatest", testMethod(testNew), testMethod(testFree), int32_t(sizeof(DataTest)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, JBOX_COLOR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    addViewMethods<DataTest>(c);
    class_addmethod(c, testMethod(testGetCellText), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testGetCellValue), "getcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testGetCellEditable), "getcelleditable", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testGetCellColor), "getcellcolor", ATOMTYPE_CANT, 0);
    // This name and the next three methods' names are the ones testNew sets on its columns; a
    // change on one side needs the same change on the other.
    class_addmethod(c, testMethod(testPaint3), "paint3", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testCheck4), "check4", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testRowComp5), "rowcomp5", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testValue5), "value5", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testSortData), "sortdata", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testSort3), "sort3", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testGetDrawParams), "getdrawparams", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testAddColumn), "addcolumn", ATOMTYPE_GIMME, 0);
    class_addmethod(c, testMethod(testAddRow), "addrow", 0);
    class_addmethod(c, testMethod(testColName), "colname", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, testMethod(testDeleteColumn), "deletecolumn", ATOMTYPE_SYM, 0);
    // One instance for each setter, all expecting the column's name and a flag.
    class_addmethod(c, testMethod(testColumnFlag<jcolumn_setvisible>), "setcolumnvisible", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testColumnFlag<jcolumn_setdraggable>), "setcolumndraggable", ATOMTYPE_SYM, ATOMTYPE_LONG,
                    0);
    class_addmethod(c, testMethod(testColumnFlag<jcolumn_setsortable>), "setcolumnsortable", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testColumnFlag<jcolumn_sethideable>), "setcolumnhideable", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testSetColumnResizable), "setcolumnresizable", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testSetColumnWidth), "setcolumnwidth", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testEditCell), "editcell", ATOMTYPE_SYM, ATOMTYPE_LONG, 0);
    class_addmethod(c, testMethod(testScrollStuff), "scrollstuff", 0);
    class_addmethod(c, testMethod(testSetScroll), "setscroll", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    class_addmethod(c, testMethod(testKey), "key", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testBoxEnter), "boxmouseenter", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testBoxMove), "boxmousemove", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testBoxLeave), "boxmouseleave", ATOMTYPE_CANT, 0);
    class_addmethod(c, testMethod(testBang), "bang", 0);
    class_register(gensym("box"), c);
    testClass = c;
    fcbInitClass();
}

} // namespace tessel::dataview
