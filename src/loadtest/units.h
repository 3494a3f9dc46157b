// The units a load-test file may give, and their factors to kN and mm.
#pragma once

#include <string>
#include <string_view>

namespace torva::loadtest {

inline constexpr float KN_PER_KIP = 4.448222f;
inline constexpr float KN_PER_SHORT_TON = 8.896443f;  // 2,000 lb
inline constexpr float KN_PER_TONNE_FORCE = 9.80665f;
inline constexpr float DAVISSON_OFFSET_IN = 0.15f;    // the offset x of the line, in inches
inline constexpr float WIDTH_PER_DAVISSON = 120.0f;   // b / 120 of the line
inline constexpr float TEN_PERCENT = 0.1f;            // the movement at 10 % of the width

// The factor of a load unit to kN, or of a movement unit to mm; an empty
// text where the unit is known, else why not, naming the units that are.
std::string load_unit_factor(std::string_view unit, double& to_kn);
std::string movement_unit_factor(std::string_view unit, double& to_mm);

// A number for a note: five significant figures.
std::string figure(double v);

}  // namespace torva::loadtest
