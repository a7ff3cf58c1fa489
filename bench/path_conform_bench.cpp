// Name conformance rate: path texts of the usual forms (backslash and
// network paths, relative and home texts, dot components) converted to the
// absolute slash form, and to the form alone.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "tessel/files/path.h"

namespace {

const char *const kTexts[] = {
    "C:\\Users\\me\\Documents\\Tessel 7\\patchers\\limiter.tesselpat",
    "\\\\server\\share\\library\\voice\\reverb.json",
    "/usr/share/tessel/examples/synthesis/fm-bell.tesselpat",
    "/home/me/projects/a/./b/../c/patch.tesselpat",
    "Macintosh HD:Users:me:patchers:delay.tesselpat",
    "~/Music/samples/kick.wav",
    "./patchers/main.tesselpat",
    "plain-name",
};
constexpr size_t kCount = sizeof kTexts / sizeof kTexts[0];

// state.range(0) is the path type: 0 the form alone, 1 absolute.
void PathNameconform(benchmark::State &state) {
    int32_t type = int32_t(state.range(0));
    char out[MAX_PATH_CHARS];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path_nameconform(kTexts[i++ % kCount], out, PATH_STYLE_SLASH, type));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PathNameconform)->Arg(PATH_TYPE_NONE)->Arg(PATH_TYPE_ABSOLUTE);

} // namespace
