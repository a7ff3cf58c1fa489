// JSON reading and writing speed (bytes per second of text) on a generated
// 10 MB patcher-like document, beside RapidJSON parsing the same text into
// its DOM in the same run.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <string>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"

#include "bench/json_support.h"

namespace {

using namespace tessel::bench;

// Boxes with nested dictionaries, arrays of numbers, strings and cords, in
// the system's own layout, until the text passes 10 MB.
const std::string &documentText() {
    static const std::string text = [] {
        std::string boxes, lines;
        for (int i = 0; boxes.size() < (10u << 20); ++i) {
            std::string n = std::to_string(i);
            boxes += std::string(i ? ", " : "") + "{ \"box\" : { \"id\" : \"obj-" + n +
                     "\", \"maxclass\" : \"newobj\", \"numinlets\" : 2, \"numoutlets\" : 3, "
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


void BM_JsonReadToDictionary(benchmark::State &state) {
    const std::string &text = documentText();
    timeJsonRead(state, text);
}
BENCHMARK(BM_JsonReadToDictionary)->Unit(benchmark::kMillisecond);

void BM_JsonWriteFromDictionary(benchmark::State &state) {
    const std::string &text = documentText();
    t_dictionary *d = parse(text);
    for (auto _ : state) {
        t_jsonwriter *w = jsonwriter_new();
        jsonwriter_writedictionary(w, d);
        t_handle h = nullptr;
        jsonwriter_getoutput(w, &h);
        benchmark::DoNotOptimize(h);
        object_free(w);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    object_free(d);
}
BENCHMARK(BM_JsonWriteFromDictionary)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParseToDom(benchmark::State &state) {
    const std::string &text = documentText();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonParseToDom)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWriteFromDom(benchmark::State &state) {
    const std::string &text = documentText();
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonWriteFromDom)->Unit(benchmark::kMillisecond);

} // namespace
