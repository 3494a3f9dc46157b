// Analyses per second for studies: the two examples and the largest analysis,
// for their results only on 1 to 8 threads (the study command's thread pool,
// and oneTBB's parallel_for for comparison), and one full run with its report
// and plot text on one thread for the cost of the text.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../apps/study_pool.h"
#include "../max_size_input.h"
#include "torva/analysis.h"

namespace fs = std::filesystem;

namespace {

struct Texts {
    std::string input, cpt;
};

std::string read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

Texts texts(int which) {
    Texts t;
    if (which == 2) {
        torva_bench::max_size_texts(t.input, t.cpt);
        return t;
    }
    const fs::path dir = fs::path(TORVA_EXAMPLES_DIR) / (which == 0 ? "steel_pipe_english" : "concrete_square_si");
    t.input = read(dir / "job.in");
    t.cpt = read(dir / "job.cpt");
    return t;
}

const char* const NAMES[] = {"steel_pipe_english", "concrete_square_si", "largest"};

// Analyses per iteration, one study: enough for every thread to take many, so
// that starting the threads (once per study, as in the command) weighs little.
int64_t batch(int which) { return which == 2 ? 128 : 1024; }

void check(benchmark::State& state, const torva::Results& r) {
    if (r.result_code != 0) state.SkipWithError("analysis stopped");
}

// The study command's pool: `threads` threads take cases from one counter.
void pool(benchmark::State& state) {
    const Texts t = texts(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    const int64_t BATCH = batch(static_cast<int>(state.range(0)));
    std::atomic<bool> stop{false};
    for (auto _ : state) {
        std::atomic<int64_t> done{0};
        std::atomic<int> failed{0};
        torva_cli::run_cases(BATCH, threads, stop, done, [&](int64_t) {
            failed += torva::run_analysis_results(t.input, t.cpt).result_code != 0;
        });
        if (failed) state.SkipWithError("analysis stopped");
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetLabel(NAMES[state.range(0)]);
}

// oneTBB's work-stealing loop over the same cases, one case per task.
void tbb_loop(benchmark::State& state) {
    const Texts t = texts(static_cast<int>(state.range(0)));
    const int threads = static_cast<int>(state.range(1));
    const int64_t BATCH = batch(static_cast<int>(state.range(0)));
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    for (auto _ : state) {
        std::atomic<int> failed{0};
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, BATCH, 1), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t i = r.begin(); i < r.end(); ++i)
                failed += torva::run_analysis_results(t.input, t.cpt).result_code != 0;
        });
        if (failed) state.SkipWithError("analysis stopped");
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetLabel(NAMES[state.range(0)]);
}

// One thread, with and without the report and plot text.
void single(benchmark::State& state) {
    const Texts t = texts(static_cast<int>(state.range(0)));
    const bool text = state.range(1) == 1;
    for (auto _ : state) {
        if (text) {
            check(state, torva::run_analysis_text(t.input, t.cpt).results);
        } else {
            check(state, torva::run_analysis_results(t.input, t.cpt));
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(NAMES[state.range(0)]) + (text ? ", with text" : ", results only"));
}

}  // namespace

BENCHMARK(single)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(pool)->ArgsProduct({{0, 1, 2}, {1, 8}})->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(tbb_loop)->ArgsProduct({{0, 1, 2}, {1, 8}})->UseRealTime()->Unit(benchmark::kMillisecond);
