// The one place the engine starts threads: each is taken from the
// allowance the caller of the analysis gave and given back once joined.
#include "engine/side_by_side.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace torva {

unsigned ThreadAllowance::take(unsigned wanted) {
    unsigned left = left_.load();
    unsigned taken = std::min(left, wanted);
    while (taken > 0 && !left_.compare_exchange_weak(left, left - taken)) taken = std::min(left, wanted);
    return taken;
}

namespace {

#if TORVA_THREADS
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
#endif

// A thread of the allowance running `work`, or none (nothing taken) where
// the allowance has none left or the system starts none.
std::optional<std::thread> start(ThreadAllowance& allowance, const std::function<void()>& work) {
#if TORVA_THREADS
    if (allowance.take(1) == 1) {
        // Counted before it starts, so that no count ever falls short.
        allowance.started();
        try {
            return std::thread(work);
        } catch (const std::exception&) {
            // No more threads (or no room to hold one): the caller does the work.
            allowance.joined();
            allowance.give_back(1);
        }
    }
#else
    (void)allowance;
    (void)work;
#endif
    return std::nullopt;
}

void join(ThreadAllowance& allowance, std::thread& t) {
    t.join();
    allowance.joined();
    allowance.give_back(1);
}

}  // namespace

void SIDE_BY_SIDE(std::size_t n, ThreadAllowance& allowance, const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    std::mutex failing;
    std::exception_ptr failed;
    const std::function<void()> work = [&] {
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
    // More threads than cores only take turns on them.
    const std::size_t wanted = std::min(n, usable_cores());
    try {
        helpers.reserve(wanted);
    } catch (const std::exception&) {
        // No room to hold them: this thread does all.
    }
    while (helpers.size() + 1 < wanted && helpers.size() < helpers.capacity())
        if (std::optional<std::thread> t = start(allowance, work))
            helpers.push_back(std::move(*t));
        else
            break;
#endif
    work();
    for (std::thread& h : helpers) join(allowance, h);
    if (failed) std::rethrow_exception(failed);
}

struct BESIDE::Thread {
    std::thread thread;
    ThreadAllowance& allowance;
};

BESIDE::BESIDE(ThreadAllowance& allowance, std::function<void()> task) {
    auto guarded = [this, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            failed_ = std::current_exception();
        }
    };
    if (std::optional<std::thread> t = start(allowance, guarded)) {
        try {
            thread_.reset(new Thread{std::move(*t), allowance});
            return;
        } catch (...) {
            join(allowance, *t);
            throw;
        }
    }
    guarded();
}

BESIDE::~BESIDE() {
    if (thread_ && thread_->thread.joinable()) join(thread_->allowance, thread_->thread);
}

void BESIDE::wait() {
    if (thread_ && thread_->thread.joinable()) join(thread_->allowance, thread_->thread);
    if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

}  // namespace torva
