// The entry point of every benchmark: changes into the run-time folder the
// build laid out (font, textures, data), so a benchmark runs the same from
// any folder, then runs the benchmarks as Google Benchmark's own main does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (chdir(RPG_RUNTIME_DIR) != 0) {
        std::fprintf(stderr, "No run-time folder at %s: build the target 'runtime' first\n", RPG_RUNTIME_DIR);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
