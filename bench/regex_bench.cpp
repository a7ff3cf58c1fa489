// Regular-expression global substitution over 1 MB of text (bytes per
// second): the "tesselpcre" object's execute with a template, beside PCRE's
// own pcre_exec loop building the same result in the same run.
#include <benchmark/benchmark.h>
#include <pcre.h>

#include <cstring>
#include <string>

#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

constexpr const char *kPattern = "(\\d+)-(\\d+)";

// Lines of words with a pair of numbers in each, until 1 MB.
const std::string &text() {
    static const std::string t = [] {
        std::string s;
        for (int i = 0; s.size() < (1u << 20); ++i)
            s += "line " + std::to_string(i) + " holds the range " + std::to_string(i * 7) + "-" +
                 std::to_string(i * 11) + " and some more words\n";
        return s;
    }();
    return t;
}

// state.range(0): 1 also asks for the matches as atoms.
void RegexObjectSubstitution(benchmark::State &state) {
    void *re = object_new(gensym("nobox"), gensym("tesselpcre"), kPattern, "%2..%1");
    const std::string &t = text();
    size_t length = 0;
    bool withMatches = state.range(0) != 0;
    for (auto _ : state) {
        t_atomarray *matches = nullptr;
        t_string *out = nullptr;
        if (object_method(re, gensym("execute"), t.c_str(), withMatches ? &matches : nullptr, &out, nullptr) !=
            nullptr)
            state.SkipWithError("no match");
        length = std::strlen(string_getptr(out));
        if (matches) object_free(matches);
        object_free(out);
    }
    benchmark::DoNotOptimize(length);
    object_free(re);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(RegexObjectSubstitution)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// PCRE alone: the same compile, study and loop, appending each piece and
// the two groups swapped.
void PcreExecLoop(benchmark::State &state) {
    const char *err = nullptr;
    int erroffset = 0;
    pcre *re = pcre_compile(kPattern, PCRE_UTF8, &err, &erroffset, pcre_maketables());
    pcre_extra *study = pcre_study(re, PCRE_STUDY_JIT_COMPILE, &err);
    const std::string &t = text();
    int n = int(t.size());
    for (auto _ : state) {
        std::string out;
        int v[30];
        int from = 0, offset = 0;
        int check = 0; // the text's UTF-8 is checked by the first run only
        while (offset <= n && pcre_exec(re, study, t.data(), n, offset, check, v, 30) > 0) {
            check = PCRE_NO_UTF8_CHECK;
            out.append(t, size_t(from), size_t(v[0] - from));
            out.append(t, size_t(v[4]), size_t(v[5] - v[4]));
            out += "..";
            out.append(t, size_t(v[2]), size_t(v[3] - v[2]));
            from = offset = v[1] > v[0] ? v[1] : v[1] + 1;
        }
        out.append(t, size_t(from), std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    pcre_free_study(study);
    pcre_free(re);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(PcreExecLoop)->Unit(benchmark::kMillisecond);

} // namespace
