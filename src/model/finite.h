// The last guard of every output: a result that is not a finite number (an
// input far beyond any physical value can overflow a formula) stops the run
// before it reaches the report, the plot data file or the results.
#pragma once

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "model/state.h"

namespace torva {

struct NamedValue {
    const char* quantity;
    double value;
};

// Throws RunStop naming the first value that is not finite and where it arose;
// `where` is called only then, so a row that passes costs no text.
template <class Where>
void REQUIRE_FINITE(std::initializer_list<NamedValue> values, Where where) {
    for (const NamedValue& v : values) {
        if (std::isfinite(v.value)) continue;
        throw RunStop{std::string("the ") + v.quantity + " " + where() + " is not a finite number (" +
                      (std::isnan(v.value) ? "NaN" : v.value > 0 ? "+Infinity" : "-Infinity") +
                      "): the input leads to a result beyond the range of numbers; no further result is written"};
    }
}

// "12.00 FT." for a place in a message.
inline std::string place_text(double v, const std::string& unit) {
    char b[400];
    std::snprintf(b, sizeof b, "%.2f %s", v, unit.c_str());
    std::string s = b;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace torva
