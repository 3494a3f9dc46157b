#include "engine/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace torva {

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
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly module built without threads has none to start.
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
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
