// Rules of the capacity methods that decide a result without the engineer's
// entry, or in place of it, said as warnings. None of them changes a number.
#pragma once

#include <string>
#include <vector>

#include "capacity/methods.h"
#include "model/state.h"

namespace torva {

// A rule known from the input and the prepared soil profile alone: the method
// it concerns (method index, 0: none), the depths it concerns (negative:
// none), where the input says it (record and item) and what it does.
struct InputRuleWarning {
    int method = 0;
    double from = -1, to = -1;
    std::string record, item, text;
};

// USACE setting aside a given K while API RP-2A is on, soil column 17
// choosing FHWA's adhesion chart, a tapered pile under USACE or Revised
// Lambda, the user method switched on with nothing to use. Reads the
// prepared profile (segments and their soil values).
std::vector<InputRuleWarning> INPUT_RULE_WARNINGS(const AnalysisState& st);

// The same warnings as `check` lists them: one line each, naming the file.
std::string INPUT_RULE_MESSAGE(const InputRuleWarning& w, const std::string& in_label, int nunit);

// After the assembly of the method of `row` (before the output grid is put
// back and the tip factored), for a method whose table is printed: one
// warning per depth range where a limit holds the unit side friction or the
// unit end bearing at the tip, and for ICP-05 one per range where its own
// plug test expects no plug while the plugged end bearing is taken.
void LIMIT_WARNINGS(AnalysisState& st, const MethodRow& row);

}  // namespace torva
