// Independent pieces of one analysis run side by side, on no more threads
// than the caller of the analysis allowed.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

// Whether this build can start threads: a WebAssembly module built without
// them cannot.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define TORVA_THREADS 1
#else
#define TORVA_THREADS 0
#endif

namespace torva {

// The threads one analysis may run besides the calling one, as its caller
// allowed. Every thread the analysis starts is taken from it and given back
// when it has been joined, so the analysis never has more running at once.
// `watch` (may be empty) is told before each thread starts (true) and after
// it has been joined, or failed to start (false).
class ThreadAllowance {
public:
    explicit ThreadAllowance(unsigned most = 0, std::function<void(bool)> watch = {})
        : left_(most), watch_(std::move(watch)) {}
    ThreadAllowance(const ThreadAllowance&) = delete;
    ThreadAllowance& operator=(const ThreadAllowance&) = delete;

    // Takes up to `wanted` threads; returns how many were taken.
    unsigned take(unsigned wanted);
    void give_back(unsigned n) { left_.fetch_add(n); }
    void started() const {
        if (watch_) watch_(true);
    }
    void joined() const {
        if (watch_) watch_(false);
    }

private:
    std::atomic<unsigned> left_;
    std::function<void(bool)> watch_;
};

// Runs task(0) .. task(n - 1), each once, the calling thread among those
// that run them, with as many more threads as the allowance gives and the
// process has cores to run on (at most n - 1), handing out the tasks in their
// order; the tasks must share nothing they write. Where no thread can be
// started the calling thread runs them one after the other. Returns when
// every task has ended; an exception of a task is rethrown here (the first
// one caught) once all have ended.
void SIDE_BY_SIDE(std::size_t n, ThreadAllowance& allowance, const std::function<void(std::size_t)>& task);

// One task run beside the calling thread while it goes on, on a thread of the
// allowance; where none is left (or none can start) it runs at once, on the
// calling thread, before the constructor returns. Waits for the task when
// destroyed.
class BESIDE {
public:
    BESIDE(ThreadAllowance& allowance, std::function<void()> task);
    ~BESIDE();
    BESIDE(const BESIDE&) = delete;
    BESIDE& operator=(const BESIDE&) = delete;
    // Waits for the task to end; its exception, if it threw one, is rethrown
    // here (once).
    void wait();

private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
    std::exception_ptr failed_;
};

}  // namespace torva
