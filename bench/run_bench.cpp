// Time of one whole analysis: the example input sets, and a generated analysis
// at the largest size the engine takes (500 segments, an output row for every
// point, all nine methods, a 1000-row CPT table and 100 t-z listing depths).
//
// With TORVA_BENCH_OUTPUT_DIR set, the report and plot data file of each case
// are copied there (as <case>.out and <case>.plt), so that two builds can be
// checked to write the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/run.h"
#include "max_size_input.h"
#include "torva/analysis.h"
#include "model/state.h"

namespace fs = std::filesystem;

namespace {

fs::path make_temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "torva-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    if (!out) std::abort();
}

void write_max_size_inputs(const fs::path& dir) {
    put(dir / "names.dat",
        "2.0\nLargest analysis\nSI units\n2\njob.in\njob.out\njob.plt\njob.cpt\n");
    std::string in, cpt;
    torva_bench::max_size_texts(in, cpt);
    put(dir / "job.in", in);
    put(dir / "job.cpt", cpt);
}

void run_in(benchmark::State& state, const fs::path& dir, const char* name) {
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
    if (const char* keep = std::getenv("TORVA_BENCH_OUTPUT_DIR")) {
        const fs::path to = keep;
        fs::create_directories(to);
        fs::copy_file(dir / "job.out", to / (std::string(name) + ".out"), fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "job.plt", to / (std::string(name) + ".plt"), fs::copy_options::overwrite_existing);
    }
    fs::remove_all(dir);
}

void run_example(benchmark::State& state, const char* name) {
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / name;
    const fs::path dir = make_temp_dir();
    for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(src / f, dir / f);
    run_in(state, dir, name);
}

void run_max_size(benchmark::State& state) {
    const fs::path dir = make_temp_dir();
    write_max_size_inputs(dir);
    run_in(state, dir, "max_size");
}

// The largest analysis through the results API: the same run with its tables
// captured and the driven capacity of every method beside them, and (the
// argument 0) with the driven capacity turned off, for the cost of the series
// side by side in one run.
void run_max_size_results(benchmark::State& state) {
    const fs::path dir = make_temp_dir();
    write_max_size_inputs(dir);
    torva::AnalysisFiles files{(dir / "job.in").string(), (dir / "job.cpt").string(),
                               (dir / "job.out").string(), (dir / "job.plt").string(), "", ""};
    files.driven_capacity = state.range(0) != 0;
    // As `torva run` gives it: every core but the calling thread's.
    files.threads = std::max(1u, std::thread::hardware_concurrency()) - 1;
    std::ostringstream console, errors;
    for (auto _ : state) {
        console.str("");
        errors.str("");
        const torva::Results r = torva::run_analysis(files, {&console, &errors});
        if (r.result_code != 0) state.SkipWithError("analysis stopped");
        benchmark::DoNotOptimize(r.methods.data());
    }
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK_CAPTURE(run_example, steel_pipe_english, "steel_pipe_english")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_example, concrete_square_si, "concrete_square_si")->Unit(benchmark::kMillisecond);
BENCHMARK(run_max_size)->Unit(benchmark::kMillisecond);
// The method sweeps of the driven capacity run on threads of their own: the
// time is the wall-clock time, the CPU time that of every thread of the process.
BENCHMARK(run_max_size_results)
    ->ArgName("driven")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
