// Static load tests: the test's file read, its failure load interpreted in
// five ways, and the interpretations set beside the capacities an analysis
// predicts for the pile as tested.
//
// The file is a CSV: optional lines "name,<text>" and "date,<text>", then a
// header naming the load and the head movement with their units in brackets
// ("Load (kN)", "Head movement (mm)"), optionally a toe movement, then one
// reading per row in test order. Units: kN, MN, kip, ton (2,000 lb), tf
// (tonne-force); mm, in. Unload-reload loops may be given: the envelope of
// first loading is interpreted. Nothing here throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torva {

struct Results;

// One row of the file, converted to kN and mm.
struct LoadTestReading {
    int line = 0;                 // line of the file (1-based)
    double load = 0;              // kN
    double movement = 0;          // head movement, mm
    double toe_movement = 0;      // mm; NaN where the file gives none
    bool first_loading = false;   // on the envelope of first loading
};

struct LoadTest {
    std::string file, name, date;
    std::string load_unit, movement_unit;  // as the header names them
    double kn_per_load_unit = 1, mm_per_movement_unit = 1;
    bool has_toe = false;
    std::vector<LoadTestReading> readings;  // every row, in test order
    int loop_rows = 0;                      // rows of unload-reload loops, left out of the envelope
    std::string note;                       // what was read and what was left out
    // The envelope of first loading (kN, mm) with the line of each point.
    std::vector<double> load, movement;
    std::vector<int> line;
};

struct LoadTestRead {
    bool ok = false;
    LoadTest test;
    std::string error;  // "<file>, line L, column C: <why>"
};

// Reads the text of a load-test file; `file` names it in messages.
LoadTestRead read_load_test(std::string_view text, const std::string& file);
// Reads a file (at most 4 MiB).
LoadTestRead read_load_test_file(const std::string& path);

// A least-squares line y = intercept + slope * x.
struct LineFit {
    bool ok = false;  // at least two distinct x
    int n = 0;
    double slope = 0, intercept = 0;
    double r2 = 0;    // coefficient of determination
};
LineFit fit_line(const std::vector<double>& x, const std::vector<double>& y);

// How the failure load is read. Movements and lengths in one unit, loads in
// another; the interpretation itself is free of units.
struct InterpretOptions {
    double davisson_offset = 0;  // x of the offset line; the caller's default is 0.15 in (3.81 mm)
    std::string force_unit, movement_unit;  // named in the notes
    // Points of the envelope of first loading (1-based, as numbered in
    // `LoadTest::load`) the hyperbolic fits use; 0: the default, every
    // point above a third of the largest load. Decourt and Hansen take the
    // same points unless their own are given.
    int fit_first = 0, fit_last = 0;
    int decourt_first = 0, decourt_last = 0, hansen_first = 0, hansen_last = 0;
};

// The pile as the Davisson line and the 10 % rule need it, in the units of
// the movements (length) and loads (stiffness).
struct PileAsTested {
    double length = 0;          // head to toe
    double head_stiffness = 0;  // A E at the head, force
    double width = 0;           // diameter or width b
};

struct Interpretation {
    std::string key;    // davisson, chin, decourt, hansen_80, ten_percent
    std::string name;   // as engineers write it
    bool reached = false;
    double load = 0;      // the failure load where reached; NaN otherwise
    double movement = 0;  // the movement at which it is read; NaN for an asymptote or not reached
    std::string note;     // how it was read, or "not reached within the test ..."
    LineFit fit;          // the least-squares line (hyperbolic fits)
    int fit_first = 0, fit_last = 0;  // the envelope points fitted
};

// The five interpretations of the envelope (loads and movements of one unit
// system each). `error` is set, and nothing interpreted, when the points
// chosen for the fits are outside the envelope or fewer than three.
struct Interpretations {
    bool ok = false;
    std::string error;
    std::vector<Interpretation> items;
};
Interpretations interpret_load_test(const std::vector<double>& load, const std::vector<double>& movement,
                                    const PileAsTested& pile, const InterpretOptions& options);

// One capacity method against the test: its predicted unfactored capacity
// of the pile as tested and measured / predicted for each interpretation.
struct LoadTestPrediction {
    std::string key, display_name;
    double predicted = 0;          // force unit of the analysis; NaN where only a factored value is kept
    std::vector<double> ratio;     // one per interpretation; NaN where either side has no value
    std::string note;
};

// The test beside an analysis. Loads in the analysis' force unit, movements
// in its movement unit (Results::units).
struct LoadTestComparison {
    bool given = false;
    LoadTest test;
    std::vector<double> load, movement;          // every reading, in the analysis' units
    std::vector<double> toe_movement;            // NaN where the file gives none
    std::vector<bool> first_loading;
    PileAsTested pile;                            // in the analysis' units
    double davisson_offset = 0;                   // movement unit
    std::vector<Interpretation> interpretations;  // in the analysis' units
    std::vector<LoadTestPrediction> predictions;  // one per method, table order
    std::vector<std::string> notes;
};

// How a test is set beside an analysis.
struct LoadTestOptions {
    // x of the Davisson line in the unit of the test's movements; 0: 0.15 in
    // (3.81 mm).
    double davisson_offset = 0;
    int fit_first = 0, fit_last = 0;  // as InterpretOptions
    // The width b in the unit of the test's movements; 0: the diameter, or
    // for a pile given by its perimeter a quarter of it (a square pile's side).
    double width = 0;
    // Decourt's and Hansen's own points (0: Chin's), as InterpretOptions.
    int decourt_first = 0, decourt_last = 0, hansen_first = 0, hansen_last = 0;
};

// Sets `r.load_test` from a test and a completed analysis. False with
// `error` when the test cannot be interpreted with these options.
bool compare_load_test(Results& r, const LoadTest& test, const LoadTestOptions& options, std::string& error);

// Calibration of a resistance factor on measured / predicted ratios by the
// first-order second-moment method:
//   phi = lambda_R (gamma_D Q_D/Q_L + gamma_L) sqrt[(1 + COV_D^2 + COV_L^2) / (1 + COV_R^2)]
//         / {(lambda_D Q_D/Q_L + lambda_L) exp(beta_T sqrt(ln[(1 + COV_R^2)(1 + COV_D^2 + COV_L^2)]))}
struct ReliabilityOptions {
    double gamma_dead = 1.25f, gamma_live = 1.75f;    // load factors
    double lambda_dead = 1.05f, lambda_live = 1.15f;  // bias of the loads
    double cov_dead = 0.1f, cov_live = 0.2f;          // their coefficients of variation
    double dead_to_live = 2.0f;                       // Q_D / Q_L
    std::vector<double> beta = {2.33f, 3.0f};         // target reliability indices
};

double resistance_factor(double lambda_r, double cov_r, double beta, const ReliabilityOptions& o);

// Number, mean, sample standard deviation (n - 1) and COV of the ratios, and
// phi for each target index (NaN where fewer than two ratios).
struct RatioStatistics {
    int n = 0;
    double mean = 0, sd = 0, cov = 0;
    std::vector<double> phi;
};
RatioStatistics ratio_statistics(const std::vector<double>& ratios, const ReliabilityOptions& o);

}  // namespace torva
