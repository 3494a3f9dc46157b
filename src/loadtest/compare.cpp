// A static load test beside the analysis of the pile as tested: the test in
// the analysis' units, its interpretations, and for every capacity method its
// unfactored capacity at the pile's penetration with measured / predicted.
#include <cmath>
#include <limits>

#include "loadtest/units.h"
#include "model/constants.h"
#include "torva/results.h"

namespace torva {

bool compare_load_test(Results& r, const LoadTest& test, const LoadTestOptions& options, std::string& error) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    if (r.result_code != 0 || r.load_settlement.empty()) {
        error = "the analysis did not complete: the load test " + test.file + " is not compared";
        return false;
    }
    const bool english = r.unit_system == 1;
    LoadTestComparison c;
    c.given = true;
    c.test = test;
    // kN and mm to kips and in, or to kN and m.
    const double to_force = english ? 1 / double{loadtest::KN_PER_KIP} : 1.0;
    const double to_movement = english ? 1 / double{MM_PER_INCH} : 1 / 1000.0;
    for (const LoadTestReading& x : test.readings) {
        c.load.push_back(x.load * to_force);
        c.movement.push_back(x.movement * to_movement);
        c.toe_movement.push_back(x.toe_movement * to_movement);
        c.first_loading.push_back(x.first_loading);
    }
    std::vector<double> q, s;
    for (std::size_t i = 0; i < test.load.size(); ++i) {
        q.push_back(test.load[i] * to_force);
        s.push_back(test.movement[i] * to_movement);
    }

    // The pile: its total length head to toe, A E at the head as the
    // load-settlement analysis takes it, and its width b: the diameter, or for
    // a pile given by its perimeter the side of a square of that perimeter
    // (the precast square pile these usually are), unless the caller gives it.
    const PileSummary& p = r.pile;
    c.pile.length = english ? p.total_length * 12 : p.total_length;
    c.pile.head_stiffness = r.head_stiffness;
    const double width = p.circular ? p.outside_diameter : p.perimeter / 4;
    c.pile.width = options.width > 0 ? options.width * test.mm_per_movement_unit * to_movement
                                     : (english ? width : width / 1000);
    c.davisson_offset = options.davisson_offset > 0
                            ? options.davisson_offset * test.mm_per_movement_unit * to_movement
                            : (english ? double{loadtest::DAVISSON_OFFSET_IN}
                                       : double{loadtest::DAVISSON_OFFSET_IN} * double{METRES_PER_INCH});

    InterpretOptions io;
    io.davisson_offset = c.davisson_offset;
    io.fit_first = options.fit_first;
    io.fit_last = options.fit_last;
    io.decourt_first = options.decourt_first;
    io.decourt_last = options.decourt_last;
    io.hansen_first = options.hansen_first;
    io.hansen_last = options.hansen_last;
    io.force_unit = r.units.force;
    io.movement_unit = r.units.movement;
    const Interpretations in = interpret_load_test(q, s, c.pile, io);
    if (!in.ok) {
        error = "load test " + test.file + ": " + in.error;
        return false;
    }
    c.interpretations = in.items;

    // The capacity of the pile as tested is each table's deepest row; a ratio
    // is never taken on a factored resistance.
    for (const MethodResult& m : r.methods) {
        LoadTestPrediction pr;
        pr.key = m.key;
        pr.display_name = m.display_name;
        pr.predicted = NaN;
        if (!m.rows.empty()) pr.predicted = m.factored ? m.rows.back().ultimate_unfactored : m.rows.back().ultimate;
        if (!std::isfinite(pr.predicted))
            pr.note = "the table holds factored resistances and the run keeps no unfactored capacity: no ratio";
        else if (!(pr.predicted > 0))
            pr.note = "no positive capacity predicted: no ratio";
        for (const Interpretation& it : c.interpretations)
            pr.ratio.push_back(it.reached && std::isfinite(pr.predicted) && pr.predicted > 0 ? it.load / pr.predicted
                                                                                          : NaN);
        c.predictions.push_back(pr);
    }
    c.notes.push_back(test.note);
    r.load_test = std::move(c);
    return true;
}

}  // namespace torva
