// Benchmark main: the kernel runs for the whole benchmark process.
#include <benchmark/benchmark.h>

#include "tessel/app/runtime.h"

int main(int argc, char **argv) {
    runtime_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runtime_shutdown();
    return 0;
}
