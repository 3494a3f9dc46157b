// The soil resistance to driving from the cone (Alm and Hamre 2001): unit
// friction with friction fatigue and unit tip resistance, in kPa and metres.
#pragma once

#include <vector>

namespace torva::srd {

// The reference (atmospheric) pressure of the sand rule, kPa.
inline constexpr double PA_KPA = 100.0;

// What a point of the profile gives the pile driven past it: the initial
// and residual unit friction (kPa), the friction fatigue rate k (1/m), and
// the unit tip resistance when the tip stands there (kPa).
struct UnitResistance {
    double initial = 0;
    double residual = 0;
    double k = 0;
    double tip = 0;
};

// Sand: fs,i = 0.0132 qt (s'v0/pa)^0.13 tan(delta); fs,res = 0.2 fs,i;
// q = 0.15 qt (qt/s'v0)^0.2.
UnitResistance SAND_UNIT_RESISTANCE(double qt, double sigv, double delta_deg, double pa = PA_KPA);

// Clay and silt: fs,i = the sleeve friction; fs,res = 0.004 qt (1 - 0.0025
// qt/s'v0); q = 0.6 qt.
UnitResistance CLAY_UNIT_RESISTANCE(double qt, double sleeve_friction, double sigv);

// The unit friction at a point `above_tip` metres above the tip:
// fs,res + (fs,i - fs,res) exp(-k above_tip).
double FATIGUED_FRICTION(const UnitResistance& u, double above_tip);

// A stretch of the shaft with one set of unit values: depths in m, the
// perimeter in m.
struct ShaftStretch {
    double top = 0, bottom = 0;
    UnitResistance unit;
    double perimeter = 0;
};

// The friction on the stretches above the tip at depth `tip` (m), kN: each
// stretch's fatigued friction integrated in closed form over the part of it
// above the tip, times `factor` (the inside friction's share).
double SHAFT_RESISTANCE(const std::vector<ShaftStretch>& stretches, double tip, double factor = 1.0);

}  // namespace torva::srd
