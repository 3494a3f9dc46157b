// A state holding finished results of every method, shared by the tests of
// the capacity tables and of the hand-over records made with them.
#pragma once

#include <memory>
#include <sstream>

#include "model/state.h"
#include "test_util.h"

namespace torva_test {

using torva::AnalysisState;
using torva::Vec;

// A state holding finished results of every method at `nout` output points
// 1.5 ft apart, with report and plot streams attached.
struct Tables {
    std::unique_ptr<AnalysisState> st = torva_test::fresh_state();
    std::ostringstream report, plot;

    explicit Tables(int nout, int nprint = 1) {
        AnalysisState& s = *st;
        s.NOUT = nout;
        s.NPRINT = nprint;
        s.DZ = 1.5;
        s.LBL_LEN = "FT.";
        s.LBL_FORCE = "KIP";
        s.ID = 22.0;
        s.LT_METHOD = 1;
        for (int i = 1; i <= nout; ++i) {
            s.ZOUT(i) = (i - 1) * 1.5;
            for (Vec* v : {&s.SKIN_FHWA, &s.QS, &s.SKIN_LAMBDA, &s.SKIN_GENERAL}) (*v)(i) = 10.0 * i;
            for (Vec* v : {&s.TIP_FHWA, &s.TIP_USACE, &s.TIP_LAMBDA, &s.TIP_OUT, &s.TIP_GENERAL}) (*v)(i) = 2.0 * i;
            for (Vec* v : {&s.ULT_FHWA, &s.ULT_USACE, &s.ULT_LAMBDA, &s.ULT_OUT, &s.ULT_USER}) (*v)(i) = 12.0 * i;
            for (Vec* v : {&s.PLUG_LEN_FHWA, &s.PLUG_LEN_USACE, &s.PLUG_LEN}) (*v)(i) = 0.25 * i;
            for (Vec* v : {&s.FS_OUT_FHWA, &s.FS_PT, &s.FS_OUT_LAMBDA, &s.FS_TZ, &s.USER_F}) (*v)(i) = 0.001 * i;
            for (int m = 1; m <= 9; ++m) s.PLUG_FLAG(i, m) = 1;
        }
        s.REPORT = &report;
        s.PLOT = &plot;
    }
};

}  // namespace torva_test
