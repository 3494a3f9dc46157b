// The parallel loop of a study: `jobs` threads take case indices in turn from
// one counter until all are taken or `stop` is set; a case that has started
// runs to its end. Results go wherever `run(index)` puts them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace torva_cli {

template <class Run>
void run_cases(int64_t count, int jobs, const std::atomic<bool>& stop, std::atomic<int64_t>& done, Run&& run) {
    std::atomic<int64_t> next{0};
    auto worker = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            run(i);
            done.fetch_add(1, std::memory_order_release);
        }
    };
    const int n = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(jobs, count)));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(n - 1));
    for (int t = 1; t < n; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
}

}  // namespace torva_cli
