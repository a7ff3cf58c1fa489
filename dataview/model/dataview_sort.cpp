// Sorting the rows of a data view by one column, section by section: with
// the client's own comparison when the column names one, else by the
// cells' texts or numbers. The comparisons are not strict (equal texts sort
// "first" both ways), which only the kernel's list merge sort, taking the
// left run's element whenever the comparison says so, turns into a defined
// order: equal texts keep their order in both directions. (std::sort with
// such a comparison is undefined.)
//
// A text or number comparison asks the client for each row's cell once per
// sort rather than once per comparison; the answers are the same, and a
// sort of a long console takes a few million comparisons. The sort state is
// one record for the process: sorts do not nest.
#include <string>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "kernel/char_class.h"
#include "kernel/number_text.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::dataview {

namespace {

t_jdataview_sortinfo sortState{};

// What the key functions ask the client with.
struct KeyContext {
    t_jdataview *dv;
    t_symbol *column;
};

void textKey(SortItem &item, void *context) {
    auto *k = static_cast<KeyContext *>(context);
    char text[kSortTextSize];
    cellText(k->dv, k->column, item.id, text, kSortTextSize);
    item.text = text;
}

void numberKey(SortItem &item, void *context) {
    auto *k = static_cast<KeyContext *>(context);
    t_atom value[kSortValueAtoms];
    if (cellValue(k->dv, k->column, item.id, kSortValueAtoms, value) <= 0) return;
    switch (atom_gettype(value)) {
    case ATOMTYPE_LONG:
        item.number = double(atom_getlong(value));
        break;
    case ATOMTYPE_FLOAT:
        item.number = atom_getfloat(value);
        break;
    case ATOMTYPE_SYM: {
        float f = 0;
        t_symbol *s = atom_getsym(value);
        if (s && kernel::parseFloatPrefix(s->s_name, &f)) item.number = f;
        else item.bad = s ? s : gensym("");
        break;
    }
    default:
        break;
    }
}

const SortItem &item(void *p) { return *static_cast<const SortItem *>(p); }

t_atom_long compareTexts(void *a, void *b) {
    const std::string &ta = item(a).text, &tb = item(b).text;
    const int c = sortState.column && sortState.column->casesensitive ? ta.compare(tb)
                                                                       : kernel::compareIgnoringCase(ta, tb);
    return sortState.direction ? c <= 0 : c >= 0;
}

double numberOf(void *p) {
    const SortItem &i = item(p);
    if (i.bad) error("%s: bad number", i.bad->s_name);
    return i.number;
}

t_atom_long compareNumbers(void *a, void *b) {
    const double va = numberOf(a), vb = numberOf(b);
    return sortState.direction ? va < vb : !(va < vb);
}

method customCompare = nullptr;

t_atom_long compareByClient(void *a, void *b) {
    using Compare = void *(*)(t_object *, t_rowref, t_rowref);
    return reinterpret_cast<Compare>(customCompare)(sortState.client, item(a).id, item(b).id) != nullptr;
}

void sortSection(t_jdataview *dv, t_jcolumn *c, t_jdataview_section *s) {
    if (c->customsortmsg) {
        method m = clientMethod(dv->client, c->customsortmsg);
        if (!m) return;
        object_method(dv->client, selectors().sortdata, c->name, &sortState);
        if (c->overridesort) return;
        customCompare = m;
        indexmap_sort(s->rows, compareByClient);
        return;
    }
    KeyContext keys{dv, c->name};
    if (c->numeric) indexmap_sort(s->rows, compareNumbers, numberKey, &keys);
    else indexmap_sort(s->rows, compareTexts, textKey, &keys);
}

} // namespace

} // namespace tessel::dataview

using namespace tessel::dataview;

void jdataview_sort(t_jdataview *dv, t_symbol *column, t_atom_long direction) {
    t_jcolumn *c = columnNamed(dv, column);
    if (!c || !c->sortable) return;
    sortState = t_jdataview_sortinfo{c, char(direction ? 1 : 0), dv->client, dv};
    forEachSection(dv, [&](t_jdataview_section *s) {
        sortSection(dv, c, s);
        return true;
    });
    c->sortdirection = int32_t(direction);
}
