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

// Each benchmark here takes the one cached text from patcherLikeDocumentText, repeats a single
// conversion, and reports that text's length times the iterations as its bytes, so the four rates
// share one measure. The two writers build their dictionary or DOM before the loop and so time
// writing alone. The dictionary read leaves the freeing of its result untimed, through
// timeJsonRead.
void BM_JsonReadToDictionary(benchmark::State &state) {
    const std::string &text = patcherLikeDocumentText();
    timeJsonRead(state, text);
}
BENCHMARK(BM_JsonReadToDictionary)->Unit(benchmark::kMillisecond);

void BM_JsonWriteFromDictionary(benchmark::State &state) {
    const std::string &text = patcherLikeDocumentText();
    t_dictionary *d = parse(text);
    for (auto _ : state) {
        // Making and freeing the writer both fall inside the timed loop, so each pass starts with
        // an empty output.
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
    const std::string &text = patcherLikeDocumentText();
    for (auto _ : state) {
        // Built and destroyed in every pass, so the DOM's memory is taken and given back within
        // the timing.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonParseToDom)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWriteFromDom(benchmark::State &state) {
    const std::string &text = patcherLikeDocumentText();
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        benchmark::DoNotOptimize(out.GetString());
    }
    // The rate is over the source text's length, whatever length PrettyWriter's own layout comes
    // to.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_RapidJsonWriteFromDom)->Unit(benchmark::kMillisecond);

} // namespace
