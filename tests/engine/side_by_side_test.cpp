// Tasks run side by side: each once, a failure reaches the caller only after
// every task has ended, and never more threads at once than the caller allowed.
#include "engine/side_by_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts the threads the engine holds through the allowance's watch.
struct ThreadCount {
    std::atomic<int> held{0}, most{0}, started{0};
    std::function<void(bool)> watch() {
        return [this](bool start) {
            if (!start) {
                held.fetch_sub(1);
                return;
            }
            started.fetch_add(1);
            const int now = held.fetch_add(1) + 1;
            for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
            }
        };
    }
};

TEST(SideBySide, RunsEveryTaskOnce) {
    for (const unsigned allowed : {0u, 1u, 3u})
        for (const std::size_t n : {0u, 1u, 2u, 5u, 64u}) {
            torva::ThreadAllowance threads(allowed);
            std::vector<std::atomic<int>> runs(n);
            torva::SIDE_BY_SIDE(n, threads, [&](std::size_t t) { runs[t].fetch_add(1); });
            for (std::size_t t = 0; t < n; ++t)
                EXPECT_EQ(runs[t].load(), 1) << "task " << t << " of " << n << ", " << allowed << " threads allowed";
        }
}

TEST(SideBySide, AFailingTaskLetsTheOthersEndAndReachesTheCaller) {
    for (const unsigned allowed : {0u, 2u}) {
        torva::ThreadAllowance threads(allowed);
        std::vector<std::atomic<int>> runs(8);
        try {
            torva::SIDE_BY_SIDE(runs.size(), threads, [&](std::size_t t) {
                if (t == 2) throw std::runtime_error("task 2 failed");
                runs[t].fetch_add(1);
            });
            ADD_FAILURE() << "the failure of task 2 was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task 2 failed");
        }
        for (std::size_t t = 0; t < runs.size(); ++t) EXPECT_EQ(runs[t].load(), t == 2 ? 0 : 1) << "task " << t;
    }
}

// Slow tasks, so that every thread the allowance gives is started, and one
// of them running beside more side-by-side tasks: the threads held at once
// stay within the allowance, and every one is given back.
TEST(SideBySide, NeverMoreThreadsAtOnceThanAllowed) {
    for (const unsigned allowed : {0u, 2u}) {
        ThreadCount count;
        torva::ThreadAllowance threads(allowed, count.watch());
        auto slow = [](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
        {
            torva::BESIDE beside(threads, [&] { torva::SIDE_BY_SIDE(6, threads, slow); });
            torva::SIDE_BY_SIDE(6, threads, slow);
            beside.wait();
        }
        torva::SIDE_BY_SIDE(6, threads, slow);
        EXPECT_LE(count.most.load(), static_cast<int>(allowed)) << allowed << " threads allowed";
        EXPECT_EQ(count.held.load(), 0) << "threads not given back";
        if (allowed == 0) {
            EXPECT_EQ(count.started.load(), 0);
        } else {
            // The threads were given back: one more still starts.
            std::thread::id ran_on;
            torva::BESIDE(threads, [&] { ran_on = std::this_thread::get_id(); }).wait();
            EXPECT_NE(ran_on, std::this_thread::get_id());
        }
    }
}

// Without a thread to spare the task runs before the constructor returns,
// on the calling thread; with one it runs beside, and its failure reaches wait().
TEST(SideBySide, BesideRunsInPlaceWithoutAThreadAndCarriesItsFailure) {
    for (const unsigned allowed : {0u, 1u}) {
        torva::ThreadAllowance threads(allowed);
        std::atomic<bool> done{false};
        std::thread::id ran_on;
        torva::BESIDE beside(threads, [&] {
            ran_on = std::this_thread::get_id();
            done = true;
            throw std::runtime_error("sweep failed");
        });
        if (allowed == 0) {
            EXPECT_TRUE(done.load());
            EXPECT_EQ(ran_on, std::this_thread::get_id());
        }
        try {
            beside.wait();
            ADD_FAILURE() << "the failure was lost";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "sweep failed");
        }
        if (allowed == 1) {
            EXPECT_NE(ran_on, std::this_thread::get_id());
        }
    }
}

}  // namespace
