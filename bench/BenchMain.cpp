// The entry point of every benchmark: works in a folder of its own that links
// what the build laid out (font, textures, data), so a benchmark runs the same
// from any folder, and with a saves/ of its own, so a benchmark that saves
// never touches the build's save or progress (which tests copy and a player
// of that build keeps). Then runs the benchmarks as Google Benchmark's own
// main does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::error_code ec;
    if (!fs::is_directory(RPG_RUNTIME_DIR, ec)) {
        std::fprintf(stderr, "No run-time folder at %s: build the target 'runtime' first\n", RPG_RUNTIME_DIR);
        return 1;
    }
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    std::string pattern = (temporary / "rpg-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "Could not make a working folder like %s\n", pattern.c_str());
        return 1;
    }
    const fs::path work = pattern;
    for (const fs::directory_entry& entry : fs::directory_iterator(RPG_RUNTIME_DIR, ec))
        if (entry.path().filename() != "saves") fs::create_symlink(entry.path(), work / entry.path().filename(), ec);
    fs::create_directory(work / "saves", ec);
    fs::current_path(work, ec);
    if (ec) {
        std::fprintf(stderr, "Could not work in %s: %s\n", work.c_str(), ec.message().c_str());
        fs::remove_all(work, ec);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    int status = 0;
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    fs::current_path(RPG_RUNTIME_DIR, ec);
    // Links are removed, never followed: the run-time folder stays.
    fs::remove_all(work, ec);
    return status;
}
