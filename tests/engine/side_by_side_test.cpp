// Tasks run side by side: each once, and a failure reaches the caller only
// after every task has ended.
#include "engine/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(SideBySide, RunsEveryTaskOnce) {
    for (const std::size_t n : {0u, 1u, 2u, 5u, 64u}) {
        std::vector<std::atomic<int>> runs(n);
        torva::SIDE_BY_SIDE(n, [&](std::size_t t) { runs[t].fetch_add(1); });
        for (std::size_t t = 0; t < n; ++t) EXPECT_EQ(runs[t].load(), 1) << "task " << t << " of " << n;
    }
}

TEST(SideBySide, AFailingTaskLetsTheOthersEndAndReachesTheCaller) {
    std::vector<std::atomic<int>> runs(8);
    try {
        torva::SIDE_BY_SIDE(runs.size(), [&](std::size_t t) {
            if (t == 2) throw std::runtime_error("task 2 failed");
            runs[t].fetch_add(1);
        });
        ADD_FAILURE() << "the failure of task 2 was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 2 failed");
    }
    for (std::size_t t = 0; t < runs.size(); ++t) EXPECT_EQ(runs[t].load(), t == 2 ? 0 : 1) << "task " << t;
}

}  // namespace
