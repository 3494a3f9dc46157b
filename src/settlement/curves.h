// Load-transfer (t-z) curves along the shaft and the tip load-movement (q-w)
// curve of the load-settlement analysis.
//
// Working units: English lb, inches, psi (depths in inches); SI kN, m, kPa.
// OD and ID are expected in inches or metres (the section converts SI
// millimetres before anything here runs).
#pragma once

#include <vector>

#include "model/state.h"
#include "torva/results.h"

namespace torva {

// Unit side resistance at depth z below ground (English: inches), from the
// hand-over arrays (ZOUT, FS_TZ); English results in psi, SI in kPa.
double TZ_TMAX_AT(const AnalysisState& st, double z);

// Residual ratio t_res/t_max (soil column 19) and movement at peak side
// resistance (column 18) at depth z below ground (English: inches), taken
// within the input layer that holds z.
double TZ_RESIDUAL_AT(const AnalysisState& st, double z);
double TZ_ZPEAK_AT(const AnalysisState& st, double z);

// Fill curve c from STA_TMAX(c) (and STA_PHI(c) for the hyperbolic sand form).
void TZ_CURVE_COHESIVE(AnalysisState& st, int c, double r, double zpk);
void TZ_CURVE_COHESIONLESS(AnalysisState& st, int c, double zpk);

// Tip load-movement curve QW_Q/QW_W from TIP_OUT(NOUT).
void QW_CURVE(AnalysisState& st);

// Vertical stickup in the working length unit (inches or m).
double STICKUP_WORKING(const AnalysisState& st);

// Printed station set: a stickup triple (when the pile has a stickup) and one
// triple per input layer at least 0.11 thick. Fills the station records and
// curves; returns the number of stations, stickup triple included.
int PRINTED_STATIONS(AnalysisState& st);

// Solver station set: NROWS stations from the ground surface to the tip.
// Returns the number of stations.
int SOLVER_STATIONS(AnalysisState& st);

// The pile as the load-settlement solve divides it: m segments from the tip
// up, lengths along the pile (ltot, h) and vertical (lv, hv) in the working
// unit (inches or m).
struct SolvePile {
    int m = 0;                // segments (the solver stations)
    double ltot = 0, lv = 0;  // pile length along the pile and vertical
    double h = 0, hv = 0;     // segment length along the pile and vertical
    double od = 0;            // outside diameter at the head
    double tan_taper = 0;     // tangent of the taper angle; 0 for a straight pile
    double zfl = 0;           // zero-friction length below the pile head
};

// One converged segment of the solve, from the tip upwards.
struct SolvedSegment {
    double x = 0;         // distance of the midpoint from the pile head (working unit)
    double load = 0;      // axial load at the midpoint (working unit)
    double movement = 0;  // movement at the midpoint
};

// The load distribution of one assumed tip movement.
struct TipMovementSolve {
    double top_load = 0, top_movement = 0;
    std::vector<SolvedSegment> segments;
    int unsettled_segment = 0;  // the first segment whose midpoint iteration took its last estimate; 0: none
};

// The first solver station of 1 .. m-1 deeper than y, 0 when none is: the
// station that closes the interval of the stations holding y. Searched from
// the top.
int station_below_scan(const AnalysisState& st, int m, double y);

// The same station, found from the one found before. The solver stations stand
// at (c - 1) cos(batter) L / (m - 1) below the head, plus the stickup: with a
// positive length and a batter under 90 degrees every rounded step of that sum
// keeps the order of c, so the depths never decrease
// down the pile, and "deeper than y" holds from one station on. The station is
// then found by stepping from the last one; segments taken from the tip up
// step only upwards, m steps in all instead of m per midpoint iteration.
// Stations in any other order (a NaN among them, say) are searched from the top.
class StationCursor {
public:
    StationCursor(const AnalysisState& st, int m);
    int below(double y);
    bool ordered() const { return ordered_; }

private:
    const AnalysisState& st_;
    int m_;
    int at_;
    bool ordered_ = true;
};

// Solves the load distribution for tip movement `tip_w` and tip load `tip_q`
// from the t-z curves of the solver stations (STA_*, TZ_*) and the stiffness
// table (AE_*), writing nothing.
TipMovementSolve SOLVE_TIP_MOVEMENT(const AnalysisState& st, const SolvePile& pile, double tip_w, double tip_q);

// Writes t-z curve c as curve `number` at `depth`: its heading and points to
// the report and/or the plot data file, and into `captured` when given. The
// same printer serves the load-settlement section and the t-z listing
// (`listed`). A point that is not a finite number stops the run, named as a
// point of that curve.
void WRITE_TZ_CURVE(AnalysisState& st, int number, int c, double depth, bool to_report, bool to_plot,
                    TzCurve* captured, bool listed = false);

// Builds the curves (printing the t-z curves when print_curves = 1), the tip
// curve and its table, and runs the 13 assumed tip movements (TIP_W, TIP_Q,
// TOP_Q, TOP_W), writing one plot line per converged segment.
void LOAD_SETTLEMENT_SOLVE(AnalysisState& st, int print_curves);


}  // namespace torva
