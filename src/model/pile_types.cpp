/*
 * Maps pile type codes 1..7 to rows of a fixed table and answers questions about the current pile
 * from its row, together with the state's PERIMETER, CLOSED_END and NUNIT. Each query looks up
 * PILE_TYPE; an unknown code gives false or an empty name, but the unit weight falls back to the
 * first row.
 */
#include "model/pile_types.h"

namespace torva {

namespace {

// Unit weights: steel 0.49 kcf (76.97263 kN/m3), timber 0.05 kcf (7.8543506),
// concrete 0.15 kcf (23.563051).
const PileTypeRow ROWS[7] = {
    // code, name, name with a perimeter, shape, tapered, full displacement, when closed, unit weights
    {1, "Steel pipe pile or non-tapered portion of monotube pile", nullptr, PileShape::CIRCULAR_WITH_ID, false,
     false, true, 0.49f, 76.97263f},
    {2, "Timber pile", nullptr, PileShape::CIRCULAR_SOLID, true, false, false, 0.05f, 7.8543506f},
    {3, "Precast concrete pile (Circular/Tubular)", "Precast concrete pile (Square/Rectangular/Orthogonal)",
     PileShape::BY_PERIMETER, false, false, false, 0.15f, 23.563051f},
    {4, "Raymond step-taper pile", nullptr, PileShape::CIRCULAR_SOLID, true, true, false, 0.49f, 76.97263f},
    {5, "Raymond Uniform taper pile", nullptr, PileShape::CIRCULAR_SOLID, true, true, false, 0.49f, 76.97263f},
    {6, "H-Pile/Steel Pile", nullptr, PileShape::NONCIRCULAR, false, false, false, 0.49f, 76.97263f},
    {7, "Tapered portion of Monotube pile", nullptr, PileShape::CIRCULAR_SOLID, true, true, false, 0.49f, 76.97263f},
};

}  // namespace

// Code k sits at index k - 1; any code outside 1..7, such as 0, gives nullptr.
const PileTypeRow* PILE_TYPE_ROW(int code) { return code >= 1 && code <= 7 ? &ROWS[code - 1] : nullptr; }

bool NONCIRCULAR(const AnalysisState& st) {
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    if (!row) return false;
    return row->shape == PileShape::NONCIRCULAR || (row->shape == PileShape::BY_PERIMETER && st.PERIMETER > 0);
}

bool CIRCULAR_WITH_ID(const AnalysisState& st) {
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    if (!row) return false;
    // A BY_PERIMETER type counts here only when PERIMETER is exactly 0. A negative perimeter
    // therefore makes it neither this nor NONCIRCULAR.
    return row->shape == PileShape::CIRCULAR_WITH_ID || (row->shape == PileShape::BY_PERIMETER && st.PERIMETER == 0);
}

const char* PILE_TYPE_NAME(const AnalysisState& st) {
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    if (!row) return "";
    // Any nonzero PERIMETER, negative too, selects the perimeter name when the row has one.
    return row->noncircular_name && st.PERIMETER != 0 ? row->noncircular_name : row->name;
}

bool FULL_DISPLACEMENT(const AnalysisState& st) {
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    if (!row) return false;
    // Only row 1 sets displaces_when_closed, so a steel pipe pile displaces fully only when
    // CLOSED_END is 1.
    return row->full_displacement || (row->displaces_when_closed && st.CLOSED_END == 1);
}

double PILE_UNIT_WEIGHT(const AnalysisState& st) {
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    const PileTypeRow& r = row ? *row : ROWS[0];
    // Any NUNIT other than 1 takes the SI weight.
    return st.NUNIT == 1 ? r.unit_weight_english : r.unit_weight_si;
}

}  // namespace torva
