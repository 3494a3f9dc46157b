/*
 * Turns the load-test comparison in a run's results into three tables and a console summary.
 * load_test_tables builds the readings, interpretations and per-method comparison tables, each
 * named by its CSV file name without ".csv", so the CSV folder and the workbook share one
 * spelling. load_test_summary prints the same interpretations and ratios as fixed-width text. Both
 * return empty when the results hold no load test.
 */
#include "load_test_cli.h"

#include <cstdio>
#include <sstream>

namespace torva_cli {

namespace {

// A number cell; a NaN here comes out as an empty cell.
Cell num(double v) { return Cell{v, "", false}; }
// A text cell; its number is NaN, so it never reads as a value.
Cell txt(const std::string& s) { return Cell{std::numeric_limits<double>::quiet_NaN(), s, true}; }
// Column name with its unit: with("test_load", "kN") gives "test_load [kN]".
std::string with(const char* name, const std::string& unit) { return std::string(name) + " [" + unit + "]"; }

}  // namespace

std::vector<std::string> load_test_csv_file_names() {
    return {"load_test_readings.csv", "load_test_interpretations.csv", "load_test_comparison.csv"};
}

std::vector<LoadTestTable> load_test_tables(const torva::Results& r) {
    const torva::LoadTestComparison& c = r.load_test;
    if (!c.given) return {};
    const torva::Units& u = r.units;
    const std::vector<std::string> names = load_test_csv_file_names();
    // Cuts the four characters of ".csv": "load_test_readings.csv" gives "load_test_readings".
    auto stem = [&](std::size_t i) { return names[i].substr(0, names[i].size() - 4); };
    LoadTestTable readings{stem(0),
                           {"line", with("test_load", u.force), with("head_movement", u.movement),
                            with("toe_movement", u.movement), "first_loading"},
                           {}};
    // One row per load step; the readings, movement, toe movement and first-loading vectors are
    // read at the same index as c.load, and first loading is written as 1 or 0.
    for (std::size_t i = 0; i < c.load.size(); ++i)
        readings.rows.push_back({num(c.test.readings[i].line), num(c.load[i]), num(c.movement[i]),
                                 num(c.toe_movement[i]), num(c.first_loading[i] ? 1 : 0)});
    LoadTestTable interpretations{stem(1),
                                  {"interpretation", "name", "reached", with("failure_load", u.force),
                                   with("failure_movement", u.movement), "fit_first", "fit_last", "fit_slope",
                                   "fit_intercept", "note"},
                                  {}};
    for (const torva::Interpretation& it : c.interpretations) {
        // With no fitted points (n is 0), the four fit columns are NaN and so come out empty.
        const bool fitted = it.fit.n > 0;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        interpretations.rows.push_back({txt(it.key), txt(it.name), num(it.reached ? 1 : 0), num(it.load),
                                        num(it.movement), num(fitted ? it.fit_first : nan),
                                        num(fitted ? it.fit_last : nan), num(fitted ? it.fit.slope : nan),
                                        num(fitted ? it.fit.intercept : nan), txt(it.note)});
    }
    LoadTestTable comparison{stem(2), {"method", "method_name", with("predicted_capacity_unfactored", u.force)}, {}};
    // One ratio column per interpretation, named by its key and placed before the note column.
    for (const torva::Interpretation& it : c.interpretations) comparison.header.push_back("measured_over_predicted_" + it.key);
    comparison.header.push_back("note");
    for (const torva::LoadTestPrediction& p : c.predictions) {
        std::vector<Cell> row = {txt(p.key), txt(p.display_name), num(p.predicted)};
        // The ratios are appended in their own order, so they line up only if that order matches
        // the interpretation columns in the header.
        for (double x : p.ratio) row.push_back(num(x));
        row.push_back(txt(p.note));
        comparison.rows.push_back(row);
    }
    return {readings, interpretations, comparison};
}

std::string load_test_summary(const torva::Results& r) {
    const torva::LoadTestComparison& c = r.load_test;
    if (!c.given) return {};
    std::ostringstream o;
    // Each formatted line passes through this buffer; snprintf cuts a longer line at 159
    // characters rather than overrun it.
    char b[160];
    o << "Load test " << c.test.file << (c.test.name.empty() ? "" : " (" + c.test.name + ")") << "\n";
    for (const torva::Interpretation& it : c.interpretations) {
        // An interpretation that did not reach failure shows "not reached" where the load would
        // be.
        if (it.reached)
            std::snprintf(b, sizeof b, "  %-28s %12.5g %s\n", it.name.c_str(), it.load, r.units.force.c_str());
        else
            std::snprintf(b, sizeof b, "  %-28s %12s\n", it.name.c_str(), "not reached");
        o << b;
    }
    o << "  measured / predicted (unfactored capacity of the pile as tested):\n";
    std::snprintf(b, sizeof b, "  %-12s %12s", "method", ("predicted " + r.units.force).c_str());
    o << b;
    for (const torva::Interpretation& it : c.interpretations) {
        std::snprintf(b, sizeof b, " %11s", it.key.c_str());
        o << b;
    }
    o << "\n";
    for (const torva::LoadTestPrediction& p : c.predictions) {
        std::snprintf(b, sizeof b, "  %-12s %12.5g", p.display_name.c_str(), p.predicted);
        o << b;
        for (double x : p.ratio) {
            // A ratio that is NaN or infinite prints as "-".
            if (std::isfinite(x)) std::snprintf(b, sizeof b, " %11.3f", x);
            else std::snprintf(b, sizeof b, " %11s", "-");
            o << b;
        }
        o << "\n";
    }
    return o.str();
}

}  // namespace torva_cli
