// The static soil resistance to driving (SRD) of the analysed pile against
// penetration, from the cone penetration test, for a wave-equation
// driveability analysis. Worked out from the results of a run: the printed
// penetrations, the prepared soil profile, the pile and the CPT table with
// the sleeve friction and pore pressure of the sounding it came from.
#pragma once

#include "torva/results.h"

namespace torva {

// The choices of a driveability run; each is checked by
// check_srd_options before use.
struct SrdOptions {
    double upper_factor = 1.25;   // upper bound / best estimate (at least 1)
    double inside_factor = 1.0;   // inside unit friction / outside unit friction of a coring pipe (0 to 1)
    // The cone's net area ratio a for qt = qc + (1 - a) u2; negative: the
    // file's where it gives one, else 0.8.
    double area_ratio = -1;
};

// An empty text when the options can be used; else why not, naming the option.
std::string check_srd_options(const SrdOptions& o);

// The SRD of a finished run at each of its printed penetrations. Never
// throws: where it cannot be worked out, `computed` is true with no rows and
// the notes say why.
Driveability soil_resistance_to_driving(const Results& r, const SrdOptions& o = {});

}  // namespace torva
