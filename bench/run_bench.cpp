// Time of one whole analysis: the example input sets, and a generated analysis
// at the largest size the engine takes (500 segments, an output row for every
// point, all nine methods, a 1000-row CPT table and 100 t-z listing depths).
//
// With TORVA_BENCH_OUTPUT_DIR set, the report and plot data file of each case
// are copied there (as <case>.out and <case>.plt), so that two builds can be
// checked to write the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/run.h"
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

// The largest analysis: a 2.0 m open steel pipe, 120 m embedded in a 125 m
// layered profile cut into 0.25 m segments (500 segments, 481 output points).
void write_max_size_inputs(const fs::path& dir) {
    put(dir / "names.dat",
        "2.0\nLargest analysis\nSI units\n2\njob.in\njob.out\njob.plt\njob.cpt\n");

    std::ostringstream in;
    in << "OPEN STEEL PIPE 2.0 M OD, 500 SEGMENTS, ALL METHODS, FULL LISTING\n"
          "PERFORMANCE CHECK\n"
          "MAX-500\n"
          "2 1 20 0\n"                                         // SI, a row per point, 20 soil points
          "0.0 0.0 2000.0 1900.0 200000000.0 120.0 0.0\n"     // pile
          "0.0 0.0 0.0\n"
          "0.0 0.25 1 0.0 7 1 0\n"                             // 0.25 m segments, CPT methods on
          "1 1 1 1 1 1 1 1 1\n"                                // all nine methods
          "125.0 0.0\n";
    // Ten layers, alternately sand and clay, each given at its top and bottom.
    const double tops[] = {0.0, 10.0, 22.5, 35.0, 47.5, 60.0, 72.5, 85.0, 97.5, 110.0, 125.0};
    for (int layer = 0; layer < 10; ++layer) {
        for (int end = 0; end < 2; ++end) {
            const double z = tops[layer + end];
            const double f = 1.0 + 0.1 * layer + 0.05 * end;  // strength grows with depth
            char a[160], b[240];
            if (layer % 2 == 0) {
                std::snprintf(a, sizeof a, "%.2f 1.0 0.8 10.0 %.1f %.1f\n", z, 30.0 + 0.5 * layer, 20.0 + 3.0 * layer);
                std::snprintf(b, sizeof b,
                              "95.7 9600.0 0.0 %.1f 0.0 0.0 0.0 %.1f %.1f 1.0 1.0 0.0 0.0 0.0\n",
                              15.0 * f, 10.0 * f, 2000.0 * f);
            } else {
                std::snprintf(a, sizeof a, "%.2f 2.0 0.8 8.0 0.0 0.0\n", z);
                std::snprintf(b, sizeof b,
                              "0.0 0.0 %.1f %.1f 1.6 30.0 0.0 %.1f %.1f 1.0 1.0 0.0 0.0 0.8\n",
                              60.0 * f, 30.0 * f, 50.0 * f, 800.0 * f);
            }
            in << a << b;
        }
    }
    in << "1\n100\n";  // t-z listing at 100 depths
    for (int k = 1; k <= 100; ++k) in << 1.2 * k << "\n";
    in << "0 1.0\n1 0 0\n0 0\n0 0.0\n";
    put(dir / "job.in", in.str());

    std::ostringstream cpt;
    cpt << "1 1000\n";
    for (int k = 0; k < 1000; ++k) {
        const double z = 0.125 * k;
        cpt << z << " " << 1500.0 + 110.0 * z + 40.0 * (k % 9) << "\n";
    }
    put(dir / "job.cpt", cpt.str());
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
BENCHMARK(run_max_size_results)->ArgName("driven")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
