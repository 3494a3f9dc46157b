// Time of one whole analysis of the example input sets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/run.h"
#include "model/state.h"

namespace fs = std::filesystem;

static void run_example(benchmark::State& state, const char* name) {
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / name;
    std::string tmpl = (fs::temp_directory_path() / "torva-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    const fs::path dir = tmpl;
    for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(src / f, dir / f);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    auto st = std::make_unique<torva::AnalysisState>();
    std::ostringstream console;
    st->CONSOLE = &console;
    for (auto _ : state) {
        console.str("");
        if (torva::MAIN_RUN(*st) != 0) state.SkipWithError("analysis stopped");
    }
    fs::current_path(old);
    fs::remove_all(dir);
}

BENCHMARK_CAPTURE(run_example, steel_pipe_english, "steel_pipe_english")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_example, concrete_square_si, "concrete_square_si")->Unit(benchmark::kMillisecond);
