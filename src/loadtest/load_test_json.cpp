/*
 * Writes the stored load-test comparison into the output JSON under "load_test" and adds the units
 * of its new fields under "units". Readings, interpretations and predictions each become an array.
 * Each prediction's ratios become an object keyed by interpretation key, pairing ratio k with
 * interpretation k. Non-finite numbers are written as null.
 */
#include "loadtest/load_test_json.h"

#include <cmath>

namespace torva {

namespace {

// JSON has no NaN or infinity, so an unread or undefined value becomes null.
nlohmann::json number_or_null(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

}  // namespace

void add_load_test_json(const Results& r, nlohmann::json& doc) {
    const LoadTestComparison& c = r.load_test;
    // Without a load test, the document is left untouched.
    if (!c.given) return;
    using json = nlohmann::json;
    json readings = json::array();
    // The converted lists hold one entry per reading of the test, so the same index reaches the
    // reading's source line.
    for (std::size_t i = 0; i < c.load.size(); ++i) {
        const LoadTestReading& x = c.test.readings[i];
        readings.push_back({{"line", x.line},
                            {"test_load", c.load[i]},
                            {"head_movement", c.movement[i]},
                            {"toe_movement", number_or_null(c.toe_movement[i])},
                            {"first_loading", c.first_loading[i]}});
    }
    json interpretations = json::array();
    for (const Interpretation& it : c.interpretations) {
        json o = {{"key", it.key},   {"name", it.name}, {"reached", it.reached},
                  {"failure_load", number_or_null(it.load)}, {"failure_movement", number_or_null(it.movement)},
                  {"note", it.note}};
        // Only interpretations whose fit ran carry a point count. Davisson and the 10 % load are
        // written without a fit object.
        if (it.fit.n > 0)
            o["fit"] = {{"first", it.fit_first}, {"last", it.fit_last}, {"points", it.fit.n},
                        {"slope", number_or_null(it.fit.slope)}, {"intercept", number_or_null(it.fit.intercept)},
                        {"r2", number_or_null(it.fit.r2)}};
        interpretations.push_back(o);
    }
    json predictions = json::array();
    for (const LoadTestPrediction& p : c.predictions) {
        json ratios = json::object();
        // Both bounds are checked, so a shorter list on either side leaves the extra entries out.
        for (std::size_t k = 0; k < p.ratio.size() && k < c.interpretations.size(); ++k)
            ratios[c.interpretations[k].key] = number_or_null(p.ratio[k]);
        predictions.push_back({{"key", p.key},
                               {"display_name", p.display_name},
                               {"predicted_capacity", number_or_null(p.predicted)},
                               {"ratio", ratios},
                               {"note", p.note}});
    }
    doc["load_test"] = {{"file", c.test.file},
                        {"name", c.test.name},
                        {"date", c.test.date},
                        {"load_unit_of_file", c.test.load_unit},
                        {"movement_unit_of_file", c.test.movement_unit},
                        {"loop_readings", c.test.loop_rows},
                        {"notes", c.notes},
                        {"readings", readings},
                        {"tested_length", c.pile.length},
                        {"head_stiffness", c.pile.head_stiffness},
                        {"tested_width", c.pile.width},
                        {"davisson_offset", c.davisson_offset},
                        {"interpretations", interpretations},
                        {"predictions", predictions}};
    // Creates "units" if the document lacks it. The entries below add to or replace what it holds.
    json& units = doc["units"];
    for (const char* f : {"test_load", "failure_load", "predicted_capacity", "head_stiffness"}) units[f] = r.units.force;
    // The tested length is stored in movement units, so it shares the movement unit.
    for (const char* f : {"head_movement", "toe_movement", "failure_movement", "tested_length", "tested_width",
                          "davisson_offset"})
        units[f] = r.units.movement;
}

}  // namespace torva
