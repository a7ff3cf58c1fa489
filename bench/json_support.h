// JSON through the runtime's reader and writer, shared by the benchmarks
// that set a document's text against the dictionaries it becomes.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

namespace tessel::bench {

// The dictionary the text reads into, or null when it is not a dictionary.
inline t_dictionary *parse(const std::string &text) {
    t_jsonreader *r = jsonreader_new();
    t_atom a{};
    jsonreader_parse(r, text.data(), t_atom_long(text.size()), &a);
    object_free(r);
    return a.a_type == ATOMTYPE_OBJ ? reinterpret_cast<t_dictionary *>(a.a_w.w_obj) : nullptr;
}

inline std::string writeText(t_dictionary *d) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string s = h ? std::string(*h) : std::string();
    object_free(w);
    return s;
}

// Times reading the text into dictionaries; freeing them is not timed.
inline void timeJsonRead(benchmark::State &state, const std::string &text) {
    for (auto _ : state) {
        t_dictionary *d = parse(text);
        benchmark::DoNotOptimize(d);
        state.PauseTiming();
        object_free(d);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace tessel::bench
