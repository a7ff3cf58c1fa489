// Type-ahead search: the letters typed into a view find the row of the
// type-ahead column whose text begins most like them. The column's texts
// are read once per burst of typing into a sorted list (upper-cased, at
// most 31 characters each); the view forgets the list when the typing
// pauses, so the list reflects the rows as they were when the burst began.
#include <cstring>
#include <string>
#include <vector>

#include "dataview/model/client_protocol.h"
#include "dataview/model/dataview_internal.h"
#include "kernel/char_class.h"
#include "kernel/merge_sort.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

constexpr size_t kTypeaheadTextSize = 32; // 31 characters and the NUL

struct TypeaheadEntry {
    char text[kTypeaheadTextSize];
    t_rowref row;
};

// The text as the list keeps it: a to z upper-cased, other bytes as they
// are.
std::string upper(const char *text, size_t limit) {
    std::string out;
    for (size_t i = 0; text[i] && i < limit; ++i) out += kernel::toUpperAscii(text[i]);
    return out;
}

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

const TypeaheadEntry &entry(void *p) { return *static_cast<const TypeaheadEntry *>(p); }

t_linklist *buildList(t_jdataview *dv) {
    t_linklist *list = linklist_new();
    if (!list) return nullptr;
    linklist_flags(list, COLLFLAG_MEMORY);
    t_symbol *column = dv->typeaheadcolumn->name;
    char text[kSortTextSize];
    std::vector<TypeaheadEntry *> entries;
    forEachSection(dv, [&](t_jdataview_section *s) {
        if (!s->open) return true;
        std::vector<t_rowref> rows(size_t(indexmap_getcount(s->rows)));
        rows.resize(size_t(indexmap_copyids(s->rows, rows.data(), int64_t(rows.size()))));
        for (t_rowref row : rows) {
            auto *e = reinterpret_cast<TypeaheadEntry *>(sysmem_newptrclear(sizeof(TypeaheadEntry)));
            if (!e) break;
            cellText(dv, column, row, text, kSortTextSize);
            const std::string u = upper(text, kTypeaheadTextSize - 1);
            std::memcpy(e->text, u.c_str(), u.size() + 1);
            e->row = row;
            entries.push_back(e);
        }
        return true;
    });
    // Sorted before it becomes the list: the kernel's merge sort over the
    // array orders as the list sort would.
    kernel::mergeSortRuns(entries.data(), entries.size(), [](TypeaheadEntry *a, TypeaheadEntry *b) {
        return kernel::compareIgnoringCase(a->text, b->text) <= 0;
    });
    for (TypeaheadEntry *e : entries) linklist_append(list, e);
    return list;
}

// The row whose text best matches the upper-cased typed text t.
t_rowref bestMatch(t_linklist *list, const std::string &t) {
    int64_t n = linklist_getsize(list);
    if (n <= 0 || t.empty()) return nullptr;
    auto *entries = reinterpret_cast<void **>(sysmem_newptr(uint64_t(n) * sizeof(void *)));
    if (!entries) return nullptr;
    n = linklist_makearray(list, entries, n);
    int64_t best = -1;
    size_t bestLength = 0;
    unsigned char previousFirst = 0;
    for (int64_t k = 0; k < n; ++k) {
        const char *e = entry(entries[k]).text;
        bool stop = false;
        for (size_t i = 0; i < t.size(); ++i) {
            if (e[i] == t[i]) {
                if (i >= bestLength) {
                    best = k;
                    bestLength = i + 1;
                }
                continue;
            }
            // The matches are getting shorter than the best one before.
            stop = best >= 0 && best < k && i < bestLength;
            break;
        }
        if (stop) break;
        if (k > 0 && best < 0 && byte(e[0]) >= byte(t[0]) && byte(t[0]) >= previousFirst) best = k;
        previousFirst = byte(e[0]);
    }
    t_rowref found = nullptr;
    if (best >= 0) found = entry(entries[best]).row;
    else if (byte(t[0]) <= byte(entry(entries[0]).text[0])) found = entry(entries[0]).row;
    else if (byte(t[0]) >= byte(entry(entries[n - 1]).text[0])) found = entry(entries[n - 1]).row;
    sysmem_freeptr(entries);
    return found;
}

} // namespace

} // namespace tessel::dataview

using namespace tessel::dataview;

void jdataview_settypeaheadcolumn(t_jdataview *dv, t_jcolumn *column) {
    if (dv) dv->typeaheadcolumn = column;
}

void jdataview_typeahead(t_jdataview *dv, const char *text) {
    if (!dv) return;
    if (!text || !text[0]) {
        if (dv->typeaheadlist) freeobject(reinterpret_cast<t_object *>(dv->typeaheadlist));
        dv->typeaheadlist = nullptr;
        return;
    }
    t_jcolumn *column = dv->typeaheadcolumn;
    if (!column) return;
    if (!dv->typeaheadlist) dv->typeaheadlist = buildList(dv);
    t_rowref row = bestMatch(dv->typeaheadlist, upper(text, std::strlen(text)));
    if (!row) return;
    jdataview_forcecellvisible(dv, column->name, row);
    jdataview_selectcell(dv, column->name, row);
}
