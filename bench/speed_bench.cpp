// The parts of a run that the speed work of the load-settlement solver, the
// number fields and the JSON writer touch, each measured apart and as a whole
// run: through the exported entry as a host calls it (the solver and the
// number fields, most of a plain run), the results of the largest analysis
// written as JSON against the same run without it, and the number fields alone.
// Every case uses what both sides of bench/compare.sh have, so that it runs
// against an earlier engine too.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "max_size_input.h"
#include "text/layout.h"
#include "torva.h"
#include "torva/analysis.h"
#include "torva/output_files.h"

namespace fs = std::filesystem;

namespace {

fs::path temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "torva-speed-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) std::abort();
}

// A folder holding names.dat, job.in and job.cpt of the largest analysis or of an example.
fs::path case_dir(const std::string& name) {
    const fs::path dir = temp_dir();
    if (name == "max_size") {
        put(dir / "names.dat", "2.0\nLargest analysis\nSI units\n2\njob.in\njob.out\njob.plt\njob.cpt\n");
        std::string in, cpt;
        torva_bench::max_size_texts(in, cpt);
        put(dir / "job.in", in);
        put(dir / "job.cpt", cpt);
    } else {
        for (const char* f : {"names.dat", "job.in", "job.cpt"})
            fs::copy_file(fs::path(TORVA_EXAMPLES_DIR) / name / f, dir / f);
    }
    return dir;
}

// One analysis through the exported entry, as a host program calls it: the
// report and plot data file written, every thread of the process counted.
void itorva(benchmark::State& state, const std::string& name) {
    const fs::path dir = case_dir(name);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    for (auto _ : state)
        if (ITORVA(2) != 0) state.SkipWithError("analysis stopped");
    fs::current_path(old);
    fs::remove_all(dir);
}

// The largest analysis from files through the results API, with the driven
// series as `torva run --json` computes it, and (json:1) its results written
// as the JSON file the command writes.
void max_size_json(benchmark::State& state) {
    const fs::path dir = case_dir("max_size");
    torva::AnalysisFiles files{(dir / "job.in").string(), (dir / "job.cpt").string(), (dir / "job.out").string(),
                               (dir / "job.plt").string(), "", ""};
    std::ostringstream console, errors;
    for (auto _ : state) {
        console.str("");
        errors.str("");
        const torva::TextRun run = torva::run_analysis_files(files, {&console, &errors});
        if (run.results.result_code != 0) state.SkipWithError("analysis stopped");
        if (state.range(0) != 0) {
            const std::string text = torva::results_json(run.results);
            std::string error;
            if (!torva::write_outputs({{"JSON file", (dir / "job.json").string(), text}}, error))
                state.SkipWithError("JSON file not written");
        }
    }
    fs::remove_all(dir);
}

// The JSON text alone, of the results of the largest analysis.
void results_json_max_size(benchmark::State& state) {
    const fs::path dir = case_dir("max_size");
    torva::AnalysisFiles files{(dir / "job.in").string(), (dir / "job.cpt").string(), (dir / "job.out").string(),
                               (dir / "job.plt").string(), "", ""};
    const torva::Results r = torva::run_analysis(files);
    if (r.result_code != 0) state.SkipWithError("analysis stopped");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = torva::results_json(r);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
    fs::remove_all(dir);
}

// Lines of number fields as the report and plot data file write them, through
// one analysis's compiled layouts: 10^4 lines of four values each, of the
// magnitudes an analysis writes (loads, depths, movements), to a stream
// emptied now and then. 0: "E17.4, 3E16.4"; 1: "3X, E10.3, 3X, E10.3, 3X,
// E10.3, 3X, E10.3"; 2: "4F10.2".
void number_lines(benchmark::State& state) {
    std::vector<double> v;
    for (int k = 0; k < 40000; ++k) v.push_back(std::pow(10.0, -5.0 + 11.0 * k / 40000) * (1 + 0.37 * (k % 7)));
    torva::LayoutCache cache;
    std::ostringstream out;
    for (auto _ : state) {
        out.str("");
        for (std::size_t k = 0; k < v.size(); k += 4) {
            if (state.range(0) == 0)
                torva::WRITE(&out, "E17.4, 3E16.4", {v[k], v[k + 1], v[k + 2], v[k + 3]}, cache);
            else if (state.range(0) == 1)
                torva::WRITE(&out, "3X, E10.3, 3X, E10.3, 3X, E10.3, 3X, E10.3", {v[k], v[k + 1], v[k + 2], v[k + 3]},
                             cache);
            else
                torva::WRITE(&out, "4F10.2", {v[k] * 1e3, v[k + 1], v[k + 2], v[k + 3]}, cache);
        }
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(v.size()));
}

}  // namespace

BENCHMARK_CAPTURE(itorva, max_size, std::string("max_size"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(itorva, steel_pipe_english, std::string("steel_pipe_english"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(max_size_json)->ArgName("json")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(results_json_max_size)->Unit(benchmark::kMillisecond);
BENCHMARK(number_lines)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
