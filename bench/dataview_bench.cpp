// A data view of 100,000 rows: appended one by one, sorted by the texts of
// one column and searched by type-ahead, beside a plain std::vector of the
// same rows put through the same three steps with std::stable_sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/char_class.h"
#include "tessel/dataview/jdataview.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// Puts one set of generated texts through append, sort and search twice, once in a data view and
// once in plain vectors. Both benchmarks read the table from rowTexts(), which is built once and
// indexed by row number. The data view gets only those numbers, as row references, and texts come
// back through the client's "getcelltext" method; the vector side stores number and text together.
// Each iteration starts with an empty container.
constexpr int kRows = 100000;
const char *const kTyped[] = {"R", "RO", "ROW", "ROW4", "ROW4A"}; // a burst of typing

// Row n's text: scattered, so that the sort has work to do.
const std::vector<std::string> &rowTexts() {
    static const std::vector<std::string> texts = [] {
        // Slot 0 stays empty: rows count from 1, so no row reference is a null pointer.
        std::vector<std::string> v(kRows + 1);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        for (int i = 1; i <= kRows; ++i) {
            // A xorshift step from a fixed, non-zero seed gives the same texts in every run; a
            // state of zero would stay zero.
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            char text[32];
            // The lowest bit picks the prefix's case, so the order depends on ignoring case. The
            // remainder has at most six hex digits, so a text has at most nine characters: an odd
            // x with remainder 0x4a1 gives "row4a1".
            std::snprintf(text, sizeof text, "%s%llx", (x & 1) ? "row" : "Row", (unsigned long long)(x % 0xFFFFFFull));
            v[size_t(i)] = text;
        }
        return v;
    }();
    return texts;
}

struct BenchClient {
    t_object ob;
};

// The row reference is itself the index into rowTexts(). size must be at least 1, as one byte is
// kept for the terminator: size 5 turns "row4a1" into "row4".
void *getcelltext(BenchClient *, t_symbol *, t_rowref row, char *text, t_atom_long size) {
    const std::string &t = rowTexts()[size_t(reinterpret_cast<intptr_t>(row))];
    const size_t n = std::min(t.size(), size_t(size) - 1);
    std::memcpy(text, t.data(), n);
    text[n] = 0;
    return nullptr;
}

// Stands in for the views: the one that makes type-ahead select a row.
void *selected(BenchClient *, t_symbol *, t_rowref) { return nullptr; }

BenchClient *newClient() {
    static t_class *c = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        c = class_new("dataviewbenchclient", nullptr, nullptr, int32_t(sizeof(BenchClient)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(getcelltext), "getcelltext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(selected), "selected", ATOMTYPE_CANT, 0);
    });
    return static_cast<BenchClient *>(object_alloc(c));
}

void BM_DataViewAppendSortTypeAhead(benchmark::State &state) {
    // Builds the texts before timing starts.
    rowTexts();
    BenchClient *client = newClient();
    for (auto _ : state) {
        t_jdataview *dv = jdataview_new();
        jdataview_setclient(dv, &client->ob);
        t_jcolumn *c = jdataview_addcolumn(dv, gensym("name"), nullptr);
        jdataview_settypeaheadcolumn(dv, c);
        for (intptr_t i = 1; i <= kRows; ++i) jdataview_addrow(dv, reinterpret_cast<t_rowref>(i));
        jdataview_sort(dv, gensym("name"), 1);
        for (const char *typed : kTyped) jdataview_typeahead(dv, typed);
        benchmark::DoNotOptimize(jdataview_section_getnthrow(jdataview_getnthsection(dv, 0), 0));
        // Freed inside the loop, so teardown counts in the time, as the vectors' destruction does
        // below.
        object_free(dv);
    }
    // Goes last, since each view was given this client.
    object_free(client);
}
BENCHMARK(BM_DataViewAppendSortTypeAhead)->Unit(benchmark::kMillisecond);

struct PlainRow {
    intptr_t id;
    std::string text;
};

void BM_VectorAppendStableSortFind(benchmark::State &state) {
    const std::vector<std::string> &texts = rowTexts();
    for (auto _ : state) {
        std::vector<PlainRow> rows;
        for (intptr_t i = 1; i <= kRows; ++i) rows.push_back(PlainRow{i, texts[size_t(i)]});
        std::stable_sort(rows.begin(), rows.end(), [](const PlainRow &a, const PlainRow &b) {
            return tessel::kernel::compareIgnoringCase(a.text, b.text) < 0;
        });
        // The type-ahead list: upper-cased texts, sorted once, searched per key.
        std::vector<PlainRow> list;
        for (const PlainRow &r : rows) {
            std::string u = r.text.substr(0, 31);
            for (char &ch : u) ch = tessel::kernel::toUpperAscii(ch);
            list.push_back(PlainRow{r.id, std::move(u)});
        }
        // Plain byte order is enough here because the texts are already upper-cased, and the
        // binary search below relies on this same order.
        std::stable_sort(list.begin(), list.end(),
                         [](const PlainRow &a, const PlainRow &b) { return a.text < b.text; });
        intptr_t found = 0;
        for (const char *typed : kTyped) {
            // Finds the first text not below the typed one, without checking that it begins with
            // it: among ROW3F, ROW4A1 and ROW5, typing ROW4 lands on ROW4A1.
            auto it = std::lower_bound(list.begin(), list.end(), std::string(typed),
                                       [](const PlainRow &r, const std::string &t) { return r.text < t; });
            // Summing the ids makes the result depend on every search, so none can be optimised
            // away.
            found += it == list.end() ? 0 : it->id;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_VectorAppendStableSortFind)->Unit(benchmark::kMillisecond);

} // namespace
