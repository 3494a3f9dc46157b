// The design summary of one analysis: per method the capacity at the tip and
// at any printed penetration asked for, the spread between the methods and,
// given a design load with a safety factor or a resistance factor, the
// allowable or design resistance, its utilisation, a pass or fail, the
// governing method and the shallowest printed penetration from which every
// deeper row reaches the required capacity.
//
// One basis: where a method has a driven series, every capacity here is that
// of the pile driven to the penetration (the final pile's distribution, the
// table's row, stands beside it, labelled as such). Without a driven series
// (not asked for), the table's row is the basis and `MethodDesign::driven` is
// false.
#pragma once

#include <string>
#include <vector>

#include "torva/input.h"
#include "torva/results.h"

namespace torva {

// DesignOptions (what the summary is asked for) is in torva/results.h.

// One method at one printed penetration. Values are NaN where the penetration
// lies outside the method's table.
struct DesignPoint {
    double penetration = 0;
    bool inside = false;             // a printed row of the table
    bool driven = false;             // the values are the driven pile's (false: the table row's, no driven value)
    double skin_friction = 0;        // of the basis: the pile driven to this penetration
    double end_bearing = 0;          // end bearing (compression) or the pile's self weight (tension)
    double ultimate = 0;             // a factored resistance when the method's table is factored
    // Before the LRFD factors; NaN where they cannot be computed (a side factor
    // other than 1). Equal to the values above for an unfactored method.
    double end_bearing_unfactored = 0;
    double ultimate_unfactored = 0;
    std::string plug_state;          // of the basis
    double final_ultimate = 0;       // the final pile's distribution: the table's row at this penetration
    double resistance = 0;           // allowable (capacity / F), design (phi x capacity) or factored; NaN without Q
    double utilisation = 0;          // Q / resistance; NaN without Q
    std::string verdict;             // "pass" (utilisation <= 1), "fail", or "" without Q
};

struct MethodDesign {
    std::string key, display_name;
    bool factored = false;
    bool tension = false;              // end_bearing holds the self weight
    bool driven = false;               // the method has a driven series: the basis is the driven pile
    std::vector<DesignPoint> points;   // the tip first, then the penetrations asked for
    // Shallowest printed penetration (above 0) from which every deeper printed
    // row reaches the required capacity; NaN: the tip row falls short.
    double required_penetration = 0;
    // Where the capacity first reaches the requirement and, when it falls
    // below it again deeper, the printed rows falling short (from, to) and the
    // least capacity among them; NaN where there is none.
    double first_reached = 0;
    double short_from = 0, short_to = 0, short_least = 0, short_least_at = 0;
    double largest = 0, largest_at = 0;  // the largest capacity over the printed rows below penetration 0
    std::string warning;                  // the false early crossing as a sentence; empty otherwise
};

// Spread of the methods at one penetration, and the governing (lowest) method.
struct DesignSpread {
    double penetration = 0;
    int count = 0;                     // methods with a value there
    double min = 0, max = 0, mean = 0; // of the capacities (the basis)
    std::string min_method, max_method;  // min_method governs
    std::string verdict;               // the governing method's: "pass", "fail" or "" without Q
};

struct DesignSummary {
    DesignOptions options;
    // "allowable" (safety factor, or F = 1 given the design load alone),
    // "design" (resistance factor), "factored" (LRFD-factored tables checked
    // against the design load alone) or "" (no design load).
    std::string basis;
    double required = 0;      // capacity needed: Q x F, Q / phi or Q; 0 without a design load
    std::string load_transfer_method;  // the method the load-settlement analysis used; empty: none
    std::vector<MethodDesign> methods;
    std::vector<DesignSpread> spread;  // the tip first, then the penetrations asked for
};

// What the options are checked against: the embedded length (total length
// less the stickup; NaN when not known) and whether the capacities are
// factored resistances (an LRFD factor other than 1 in the profile).
struct DesignPile {
    double embedded_length = 0;
    std::string length_unit;
    bool factored = false;
};
DesignPile design_pile(const Results& results);
// The same from an input, before it is analysed: factored when a soil point
// carries an LRFD factor other than 1.
DesignPile design_pile(const Input& input);

// How the options are named where they were given (the command's flags, the
// Python arguments, the web form's fields).
struct DesignOptionNames {
    const char *at, *design_load, *safety_factor, *resistance_factor;
};
extern const DesignOptionNames COMMAND_OPTION_NAMES;

// The refusal of options the summary cannot use, naming the option; empty
// when they can be used. Zero leaves a part out unless its bit is set in
// `given_zero` (1 design load, 2 safety factor, 4 resistance factor): a zero
// given is refused as a value. Refused: NaN, infinities, negative values, a
// resistance factor outside (0, 1], a safety factor below 1, both factors, a
// penetration outside the embedded pile, a factor without a design load, and
// a design load without a factor unless the capacities are factored.
std::string check_design_options(const DesignOptions& options, const DesignPile& pile, const DesignOptionNames& names,
                                 unsigned given_zero = 0);

// Why `options` cannot be summarised for `results`; empty when they can. A
// safety or resistance factor on LRFD-factored capacities is refused (the
// factors are in the capacities already), and so is a penetration between
// printed rows (the driven pile has a capacity at printed rows only).
std::string design_refusal(const Results& results, const DesignOptions& options);

// The summary of `results` for `options` (which `design_refusal` accepts).
// The tip is the deepest row of each method's table.
DesignSummary design_summary(const Results& results, const DesignOptions& options);

// The summary as plain text lines for a terminal.
std::string design_summary_text(const DesignSummary& summary, const Results& results);

}  // namespace torva
