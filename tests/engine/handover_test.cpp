// The load-transfer hand-over: the records of the method named by LT_METHOD
// (switch order) become the side resistance, unfactored tip and unit friction
// that the load-settlement analysis reads.
#include <gtest/gtest.h>

#include "engine/run.h"
#include "report/tables_fixture.h"
#include "test_util.h"

using torva::AnalysisState;
using torva_test::Tables;

TEST(LoadTransferHandover, EachMethodHandsOverItsOwnRecords) {
    const int nout = 3;
    // Tip source of each switch slot: the first group keeps its own factored
    // tips, the user method its record, the others the copy in TIP_GENERAL.
    auto tip_of = [](AnalysisState& s, int lt) -> torva::Vec& {
        switch (lt) {
            case 1: return s.TIP_FHWA;
            case 2: return s.TIP_USACE;
            case 3: return s.TIP_LAMBDA;
            case 5: return s.TIP_REC_USER;
            default: return s.TIP_GENERAL;
        }
    };
    for (int lt = 0; lt <= 10; ++lt) {
        auto st = torva_test::fresh_state();
        AnalysisState& s = *st;
        s.NOUT = nout;
        s.LT_METHOD = lt;
        for (int j = 1; j <= nout; ++j) {
            s.LRFD_Q(j) = 0.5;
            s.QS(j) = -1.0;
            s.TIP_OUT(j) = -1.0;
            s.FS_TZ(j) = -1.0;
            for (int m = 1; m <= 9; ++m) {
                s.QS_REC(j, m) = 100.0 * m + j;
                s.FS_REC(j, m) = 10.0 * m + j;
            }
            for (torva::Vec* v : {&s.TIP_FHWA, &s.TIP_USACE, &s.TIP_LAMBDA, &s.TIP_REC_USER, &s.TIP_GENERAL})
                (*v)(j) = -7.0;
        }
        const bool copied = lt >= 1 && lt <= 9;
        if (copied)
            for (int j = 1; j <= nout; ++j) tip_of(s, lt)(j) = 4.0 * j;
        torva::LOAD_TRANSFER_HANDOVER(s);
        for (int j = 1; j <= nout; ++j) {
            SCOPED_TRACE(testing::Message() << "LT_METHOD " << lt << " point " << j);
            EXPECT_EQ(s.QS(j), copied ? 100.0 * lt + j : -1.0);
            EXPECT_EQ(s.TIP_OUT(j), copied ? 8.0 * j : -1.0);  // unfactored: divided by LRFD_Q
            EXPECT_EQ(s.FS_TZ(j), copied ? 10.0 * lt + j : -1.0);
        }
    }
}

// The records are made at the points the method's table prints.
TEST(HandoverRecords, RecordsOfTheUserMethod) {
    Tables t(8, 3);  // printed: 1, 4, 7, 8
    AnalysisState& s = *t.st;
    for (int i = 1; i <= 8; ++i) {
        s.QS_REC(i, 5) = -1.0;
        s.TIP_REC_USER(i) = -1.0;
        s.FS_REC(i, 5) = -1.0;
    }
    torva::RECORD_HANDOVER(s, 5);
    for (int i = 1; i <= 8; ++i) {
        const bool printed = i == 1 || i == 4 || i == 7 || i == 8;
        EXPECT_EQ(s.QS_REC(i, 5), printed ? 10.0 * i : -1.0) << i;
        EXPECT_EQ(s.TIP_REC_USER(i), printed ? 2.0 * i : -1.0) << i;
        EXPECT_EQ(s.FS_REC(i, 5), 0.001 * i) << i;  // every point: the user unit friction
    }
}

TEST(HandoverRecords, SecondGroupCopiesForTheLoadTransferMethod) {
    for (int lt : {6, 7}) {
        Tables t(5, 2);  // printed: 1, 3, 5
        AnalysisState& s = *t.st;
        s.LT_METHOD = lt;
        for (int i = 1; i <= 5; ++i) {
            s.QS(i) = 100.0 + i;
            s.TIP_OUT(i) = 50.0 + i;
            s.SKIN_GENERAL(i) = -1.0;
            s.TIP_GENERAL(i) = -1.0;
            s.FS_TZ(i) = 0.5 * i;
        }
        torva::RECORD_HANDOVER(s, 6);
        for (int i = 1; i <= 5; ++i) {
            const bool copied = lt == 6 && i % 2 == 1;
            EXPECT_EQ(s.SKIN_GENERAL(i), copied ? 100.0 + i : -1.0) << lt << " " << i;
            EXPECT_EQ(s.TIP_GENERAL(i), copied ? 50.0 + i : -1.0) << lt << " " << i;
            EXPECT_EQ(s.FS_REC(i, 6), 0.5 * i);
        }
        EXPECT_EQ(s.QS_REC(3, 6), 0.0);  // the cumulative record is the method's own
    }
}

TEST(HandoverRecords, FirstGroupMakesNoCopies) {
    Tables t(3);
    AnalysisState& s = *t.st;
    s.LT_METHOD = 1;
    s.SKIN_GENERAL(2) = -1.0;
    torva::RECORD_HANDOVER(s, 1);
    EXPECT_EQ(s.SKIN_GENERAL(2), -1.0);
    EXPECT_EQ(s.FS_REC(2, 1), 0.002);
}
