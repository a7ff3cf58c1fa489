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

// Boxes with nested dictionaries, arrays of numbers, strings and cords, in
// the system's own layout, until the compact text passes 10 MB (16.6 MB
// laid out): the JSON benchmarks' document, which the patcher benchmarks
// also load as a patcher.
inline const std::string &patcherLikeDocumentText() {
    static const std::string text = [] {
        std::string boxes, lines;
        for (int i = 0; boxes.size() < (10u << 20); ++i) {
            std::string n = std::to_string(i);
            boxes += std::string(i ? ", " : "") + "{ \"box\" : { \"id\" : \"obj-" + n +
                     "\", \"tesselclass\" : \"newobj\", \"numinlets\" : 2, \"numoutlets\" : 3, "
                     "\"outlettype\" : [ \"bang\", \"\", \"int\" ], \"patching_rect\" : [ " +
                     std::to_string(10 + i % 700) + ".0, " + std::to_string(20 + i % 500) +
                     ".5, 53.0, 22.0 ], \"text\" : \"metro " + n +
                     " @active 1\", \"fontsize\" : 12.0, \"color\" : [ 0.2, 0.4, 0.6, 1.0 ], "
                     "\"saved_attribute_attributes\" : { \"valueof\" : { \"parameter_longname\" : \"p" +
                     n + "\", \"parameter_range\" : [ 0.0, 127.0 ], \"parameter_type\" : 0 } } } }";
            lines += std::string(i ? ", " : "") + "{ \"patchline\" : { \"source\" : [ \"obj-" + n +
                     "\", 0 ], \"destination\" : [ \"obj-" + std::to_string(i + 1) + "\", 1 ] } }";
        }
        std::string compact = "{ \"patcher\" : { \"fileversion\" : 1, \"rect\" : [ 34.0, 87.0, 1200.0, 800.0 ], "
                              "\"boxes\" : [ " +
                              boxes + " ], \"lines\" : [ " + lines + " ] } }";
        t_dictionary *d = parse(compact);
        std::string laidOut = writeText(d);
        object_free(d);
        return laidOut;
    }();
    return text;
}

} // namespace tessel::bench
