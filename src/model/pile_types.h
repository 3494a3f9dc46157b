// The seven pile types, one row each: everything the echo, the input summary,
// the completion of the input and the capacity assembly need to know about a
// pile type lives in its row.
#pragma once

#include "model/state.h"

namespace torva {

enum class PileShape {
    CIRCULAR_WITH_ID,  // outside and inside diameter (a solid section has ID 0)
    CIRCULAR_SOLID,    // outside diameter only
    NONCIRCULAR,       // perimeter and tip area
    BY_PERIMETER,      // circular with inside diameter when no perimeter is given, else noncircular
};

struct PileTypeRow {
    int code;                       // PILE_TYPE
    const char* name;               // as the report and the results name it
    const char* noncircular_name;   // the name when a perimeter is given (BY_PERIMETER), else nullptr
    PileShape shape;
    bool tapered;                   // the taper angle applies (and is echoed under API)
    bool full_displacement;         // displaces its full section (the self weight in tension is buoyed by it)
    bool displaces_when_closed;     // displaces its full section when closed-ended
    float unit_weight_english;      // of the pile material, kcf
    float unit_weight_si;           // kN/m3
};

// The row of pile type `code` (1..7), or nullptr.
const PileTypeRow* PILE_TYPE_ROW(int code);

// The pile is described by perimeter and tip area rather than by diameters.
bool NONCIRCULAR(const AnalysisState& st);

// The pile is circular with an inside diameter: the report shows ID and the
// end condition, the cross-section is the annulus.
bool CIRCULAR_WITH_ID(const AnalysisState& st);

// The name of the pile type as the report gives it; empty for an unknown type.
const char* PILE_TYPE_NAME(const AnalysisState& st);

// The pile displaces its full section (before the check of a given cross-section area).
bool FULL_DISPLACEMENT(const AnalysisState& st);

// Unit weight of the pile material in the unit system of the run; an
// unknown type counts as steel.
double PILE_UNIT_WEIGHT(const AnalysisState& st);

}  // namespace torva
