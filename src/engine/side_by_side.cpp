#include "engine/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace torva {

#if TORVA_THREADS
namespace {

// The cores this process may run on: on Linux those of its affinity mask
// (a process started with taskset, or a study's worker pinned to a core),
// elsewhere every core of the machine.
std::size_t usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace
#endif

void SIDE_BY_SIDE(std::size_t n, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failed;
    auto work = [&] {
        for (std::size_t t = next.fetch_add(1); t < n; t = next.fetch_add(1)) {
            try {
                task(t);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failing);
                if (!failed) failed = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
#if TORVA_THREADS
    const std::size_t cores = usable_cores();
    try {
        helpers.reserve(std::min(n, cores));
        for (std::size_t i = 1; i < std::min(n, cores); ++i) helpers.emplace_back(work);
    } catch (const std::exception&) {
        // No more threads (or no room to hold them): those started and this
        // one share the tasks.
    }
#endif
    work();
    for (std::thread& h : helpers) h.join();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace torva
