// Named constants of the analysis, each with the value its rules use.
//
// Every decimal literal of a computation is the nearest single-precision value,
// widened to double where it meets a double (`0.4f`): the rules were worked
// out and checked with those values, and the printed figures depend on them to
// the last digit. The constants are therefore single-precision values too, so
// that a name behaves exactly as the literal it replaces, also where two of
// them meet in single precision. Where a rule spells a value differently (π to
// four, five or seven places) each spelling keeps its own name.
#pragma once

namespace torva {

// ---- π and the angle conversions, as each rule spells them ----------------
inline constexpr float PI_7 = 3.1415927f;          // batter to radians
inline constexpr float PI_4 = 3.1416f;             // perimeter to diameter, load-settlement surfaces
inline constexpr float PI_5 = 3.14159f;            // perimeters of the capacity methods
inline constexpr float QUARTER_PI_4 = 0.7854f;     // cross-section areas of the echo and the solver
inline constexpr float QUARTER_PI_7 = 0.7853975f;  // areas of the capacity methods (3.14159 / 4)
inline constexpr float DEGREES_PER_RADIAN = 57.2958f;
inline constexpr float RADIANS_PER_DEGREE = 0.01745f;

// ---- unit factors -------------------------------------------------------------
inline constexpr float KPA_PER_KSF = 47.88f;
inline constexpr float KPA_PER_KSF_3 = 47.8f;  // the same factor to three figures, where a rule uses it
inline constexpr float KPA_PER_PSI = 6.8948f;
inline constexpr float INCHES_PER_METRE = 39.37f;
inline constexpr float METRES_PER_INCH = 0.0254f;
inline constexpr float CM_PER_INCH = 2.54f;
inline constexpr float MM_PER_INCH = 25.4f;
inline constexpr float METRES_PER_FOOT = 0.3048f;

// ---- comparison tolerances --------------------------------------------------------
inline constexpr float TOL_1E4 = 1e-4f;
inline constexpr float TOL_1E5 = 1e-5f;
inline constexpr float TOL_1E6 = 1e-6f;    // also the nudge of a length counted in increments
inline constexpr float TOL_1E10 = 1e-10f;  // a value given at all (a zero limit means no limit)

// ---- cone resistance per blow -------------------------------------------------------
// Without a cone reading the side resistance of the CPT-based methods takes
// 2.8 times the atmospheric pressure of their rules per blow: 2.0885546 ksf or
// 100 kPa. The products are formed in double from the single-precision factors.
inline constexpr float QC_BLOW_FACTOR = 2.8f;
inline constexpr float CPT_PA_ENGLISH = 2.0885546f;
inline constexpr double SIDE_QC_PER_BLOW_ENGLISH = double{QC_BLOW_FACTOR} * double{CPT_PA_ENGLISH};
inline constexpr double SIDE_QC_PER_BLOW_SI = double{QC_BLOW_FACTOR} * 100.0;
static_assert(SIDE_QC_PER_BLOW_ENGLISH == 5.847952838489789 && SIDE_QC_PER_BLOW_SI == 279.9999952316284,
              "the per-blow cone resistances are the values the CPT rules were checked with");

}  // namespace torva
