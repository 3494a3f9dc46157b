// Capacity of the pile driven to each printed penetration, beside the final
// pile's distribution of the capacity tables.
#pragma once

#include <memory>
#include <vector>

#include "engine/run.h"
#include "engine/side_by_side.h"
#include "model/state.h"
#include "torva/results.h"

namespace torva {

// The sweeps of the driven capacity started before the run's end, beside
// its second pass: they need only the input as read and the two passes'
// prepared profiles, which are there once the second pass has prepared its
// own.
class DrivenAhead {
public:
    // Starts, on a thread of `threads` (or at once where none is left), the
    // sweeps of every method switched on whose driven capacity is swept,
    // where the sweeps apply (a straight, vertical pile); they share out
    // among themselves what `threads` has left. `input`, `first`, `second`
    // and `threads` must stay as they are until the sweeps end; `st` is read
    // here only.
    DrivenAhead(const AnalysisState& input, const AnalysisState& st, const PreparedProfile& first,
                const PreparedProfile& second, ThreadAllowance& threads);
    ~DrivenAhead();  // waits for the sweeps
    DrivenAhead(const DrivenAhead&) = delete;
    DrivenAhead& operator=(const DrivenAhead&) = delete;

    // Waits for the sweeps to end.
    void wait();
    // Waits for the sweeps; the driven rows of the method in `slot` (indexed
    // as `points`), if it was swept for those printed points and with that
    // plug column; else null.
    const std::vector<DrivenRow>* rows(int slot, bool plug_column, const std::vector<int>& points);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// Fills the driven rows of every captured table of the finished run `st`
// (st.RESULTS). `input` is the same analysis as it stood after the input
// echo, before the segment count: the input every shortened pile starts from.
// Runs on the calling thread alone.
void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st);

// The same with the prepared profile of each pass as the run kept it
// (RUN_PASS_KEEPING_PROFILE), which it takes over; where one is missing (a run
// stopped before it) the profiles are prepared afresh from `input`. The
// rows `ahead` (may be null) swept are taken from there; the sweeps left
// run on the threads `threads` gives.
void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st, std::unique_ptr<PreparedProfile> (&profiles)[2],
                     DrivenAhead* ahead, ThreadAllowance& threads);

}  // namespace torva
