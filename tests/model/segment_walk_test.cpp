/*
 * Checks SegmentWalk against four hand-built segments. Walking to a depth must report the segment
 * that holds it, with that segment's top and bottom. A walk reused from an earlier depth, deeper
 * or shallower, must land where a fresh walk would. The passed-segment callback must see each
 * segment above the depth exactly once between restarts, and a given last segment caps the walk.
 * SIDE_VALUE_AT must interpolate linearly inside the segment it finds.
 */
#include "model/segment_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_util.h"

using namespace torva;

namespace {

// Segments of 1, 2, 0.5 and 3 ft: bottoms at 1, 3, 3.5 and 6.5 ft.
std::unique_ptr<AnalysisState> four_segments() {
    auto st = torva_test::fresh_state();
    // SEG_LEN is indexed from 1, so len[j - 1] puts 1 ft in segment 1 and 3 ft in segment 4.
    st->NSEG = 4;
    const double len[] = {1.0, 2.0, 0.5, 3.0};
    for (int j = 1; j <= 4; ++j) st->SEG_LEN(j) = len[j - 1];
    return st;
}

struct Stop {
    double z;
    int segment;
    double top, bottom;
};

// Depths on and near the bottoms, and below the last one.
const Stop STOPS[] = {
    {0.0, 1, 0.0, 1.0},   {0.5, 1, 0.0, 1.0},   {1.0, 1, 0.0, 1.0},   {1.0000005, 1, 0.0, 1.0},
    {1.001, 2, 1.0, 3.0}, {3.0, 2, 1.0, 3.0},   {3.2, 3, 3.0, 3.5},   {3.5, 3, 3.0, 3.5},
    {6.0, 4, 3.5, 6.5},   {6.5, 4, 3.5, 6.5},   {40.0, 4, 3.5, 6.5},
};

}  // namespace

TEST(SegmentWalk, FindsTheSegmentHoldingEachDepth) {
    auto st = four_segments();
    for (const Stop& s : STOPS) {
        SegmentWalk fresh(*st);
        fresh.to(s.z);
        EXPECT_EQ(fresh.segment(), s.segment) << s.z;
        EXPECT_EQ(fresh.top(), s.top) << s.z;
        EXPECT_EQ(fresh.bottom(), s.bottom) << s.z;
    }
}

TEST(SegmentWalk, GoingOnFromTheLastDepthStopsWhereAFreshWalkWould) {
    auto st = four_segments();
    // Down through every depth, then back up: each answer as from the surface.
    std::vector<double> depths;
    for (const Stop& s : STOPS) depths.push_back(s.z);
    for (auto it = std::rbegin(STOPS); it != std::rend(STOPS); ++it) depths.push_back(it->z);
    // One walk is reused across the whole list, so each step starts from the previous depth, both
    // going deeper and coming back up.
    SegmentWalk walk(*st);
    for (double z : depths) {
        SegmentWalk fresh(*st);
        fresh.to(z);
        walk.to(z);
        EXPECT_EQ(walk.segment(), fresh.segment()) << z;
        EXPECT_EQ(walk.bottom(), fresh.bottom()) << z;
    }
}

TEST(SegmentWalk, RunningSumsCoverTheSegmentsAboveOnce) {
    auto st = four_segments();
    SegmentWalk walk(*st);
    std::vector<int> passed;
    int restarts = 0;
    auto restart = [&] {
        ++restarts;
        passed.clear();
    };
    // Each call passes restart, which empties the record, and a callback that logs every segment
    // passed, so passed lists what lies above the latest depth.
    auto to = [&](double z) { walk.to(z, restart, [&](int s) { passed.push_back(s); }); };
    to(0.5);
    EXPECT_EQ(passed, std::vector<int>{});
    to(3.2);
    EXPECT_EQ(passed, (std::vector<int>{1, 2}));
    to(40.0);
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 3}));
    to(2.0);  // shallower: from the surface again
    EXPECT_EQ(passed, std::vector<int>{1});
    // Two restarts: one for the first walk from the surface and one for the move back up to 2.0;
    // the moves to 3.2 and 40.0 only add segments.
    EXPECT_EQ(restarts, 2);
}

TEST(SegmentWalk, StopsAtTheGivenLastSegment) {
    auto st = four_segments();
    // With segment 2 as the last, 5.0, which would lie in segment 4, stops in segment 2 with
    // bottom 3.0.
    SegmentWalk walk(*st, 2);
    walk.to(5.0);
    EXPECT_EQ(walk.segment(), 2);
    EXPECT_EQ(walk.bottom(), 3.0);
}

TEST(SegmentWalk, SideValueIsLinearWithinTheSegment) {
    auto st = four_segments();
    Node X;
    // Segment 1 from 2 to 4, segment 2 from 10 to 16, segment 4 from 0 to 3.
    X(1, 1) = 2;
    X(2, 1) = 4;
    X(1, 2) = 10;
    X(2, 2) = 16;
    X(1, 4) = 0;
    X(2, 4) = 3;
    SegmentWalk walk(*st);
    // 0.25 ft is a quarter into segment 1, so 2 + 0.25 * (4 - 2) = 2.5; 2.0 ft is halfway down
    // segment 2, so 10 + 0.5 * 6 = 13.
    EXPECT_DOUBLE_EQ(SIDE_VALUE_AT(*st, X, 0.25, walk), 2.5);
    EXPECT_DOUBLE_EQ(SIDE_VALUE_AT(*st, X, 2.0, walk), 13.0);
    // 5.0 is 1.5 ft into segment 4's 3 ft, so 0 + 0.5 * 3 = 1.5; 8.5 is 5 ft in, 5/3 of the
    // length, so 0 + 5/3 * 3 = 5.
    EXPECT_DOUBLE_EQ(SIDE_VALUE_AT(*st, X, 5.0, walk), 1.5);
    // Below the last segment its line goes on.
    EXPECT_DOUBLE_EQ(SIDE_VALUE_AT(*st, X, 8.5, walk), 5.0);
}
