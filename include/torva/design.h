// The design summary of one analysis: per method the capacity at the tip and
// at any penetration asked for, the spread between the methods and, given a
// design load with a safety factor or a resistance factor, the allowable or
// design resistance, its utilisation and the shallowest penetration where
// each method reaches the required capacity.
#pragma once

#include <string>
#include <vector>

#include "torva/input.h"
#include "torva/results.h"

namespace torva {

// DesignOptions (what the summary is asked for) is in torva/results.h.

// One method at one penetration. Values are NaN where the penetration lies
// outside the method's table.
struct DesignPoint {
    double penetration = 0;
    bool inside = false;             // within the rows of the table
    double skin_friction = 0;        // linear between the two rows around it
    double end_bearing = 0;
    double ultimate = 0;             // a factored resistance when the method's table is factored
    std::string plug_state;          // of the row nearest to it
    double resistance = 0;           // allowable (capacity / F) or design (phi x capacity); NaN without Q
    double utilisation = 0;          // Q / resistance; NaN without Q
};

struct MethodDesign {
    std::string key, display_name;
    bool factored = false;
    std::vector<DesignPoint> points;   // the tip first, then the penetrations asked for
    double required_penetration = 0;   // shallowest penetration where the pile driven to it reaches the
                                       // required capacity (driven-capacity series; NaN: none)
};

// Spread of the methods at one penetration.
struct DesignSpread {
    double penetration = 0;
    int count = 0;                     // methods with a value there
    double min = 0, max = 0, mean = 0; // of the ultimate capacities
    std::string min_method, max_method;
};

struct DesignSummary {
    DesignOptions options;
    std::string basis;        // "allowable" (safety factor), "design" (resistance factor) or "" (no design load)
    double required = 0;      // capacity needed: Q x F or Q / phi; 0 without a design load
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

// The summary of `results` for `options`. The tip is the deepest row of each
// method's table.
DesignSummary design_summary(const Results& results, const DesignOptions& options);

// The summary as plain text lines for a terminal.
std::string design_summary_text(const DesignSummary& summary, const Results& results);

}  // namespace torva
