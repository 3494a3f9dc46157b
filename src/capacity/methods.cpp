/*
 * Holds the nine capacity methods in one fixed table and offers three ways to reach them: the
 * whole table in its declared order, a row by method index, or a row by switch slot. Each row
 * names the method's side routine, its result columns as pointers to AnalysisState members, and
 * its echo and display text. Callers read a method's columns and routine through its row instead
 * of by name. Method index and slot differ for five rows, so the lookup to use depends on which
 * number the caller holds.
 */
#include "capacity/methods.h"

#include "capacity/capacity.h"

namespace torva {

namespace {

using S = AnalysisState;

// Why the driven pile's capacity parts from the table's row for the methods
// that fatigue the friction towards the tip.
constexpr const char* FRICTION_FATIGUE =
    "the unit friction falls with the distance to the tip (friction fatigue), so a shorter pile has more "
    "friction along its upper part than the final pile has there";

// Fields a row leaves out take the defaults of MethodRow: nullptr for column pointers and reasons,
// false for flags. So the Revised Lambda row has no tip or plug length copy and no inside-friction
// rule of its own. Each method index and each slot from 1 to 9 appears exactly once. The user
// method is listed last but sits in slot 5, which moves NGI through UWA (methods 5 to 8) into
// slots 6 to 9.
const MethodRow ROWS[9] = {
    {.method = 1, .slot = 1, .group = MethodGroup::FIRST, .side = FHWA_SIDE_RESISTANCE,
     .box_indent = 28, .box_width = 22, .title = "*  FED. HWY. METHOD  *",
     .skin = &S::SKIN_FHWA, .tip = &S::TIP_FHWA, .ult = &S::ULT_FHWA, .plug = &S::PLUG_LEN_FHWA, .fifth = &S::FS_OUT_FHWA,
     .tip_copy = &S::TIP_FHWA, .plug_len_copy = &S::PLUG_LEN_FHWA, .inside_friction = &S::FS_FHWA,
     .handover_tip = &S::TIP_FHWA,
     .echo = "10X, \"- FHWA (Federal Highway Administration)\"", .key = "fhwa", .display_name = "FHWA",
     .sand_tip = SandTipRule::FHWA,
     .parting_reason = "the FHWA clay adhesion takes the penetration ratio of the whole pile and the sand end-bearing "
                       "factor the pile's length over its diameter, so each row of the table carries the final length"},
    {.method = 2, .slot = 2, .group = MethodGroup::FIRST, .side = USACE_SIDE_RESISTANCE,
     .box_indent = 28, .box_width = 22, .title = "* ARMY CORPS METHOD  *",
     .skin = &S::QS, .tip = &S::TIP_USACE, .ult = &S::ULT_USACE, .plug = &S::PLUG_LEN_USACE, .fifth = &S::FS_PT,
     .tip_copy = &S::TIP_USACE, .plug_len_copy = &S::PLUG_LEN_USACE, .inside_friction = &S::FS_USACE,
     .handover_tip = &S::TIP_USACE,
     .echo = "10X, \"- USACE (U.S. Army Corps of Engineers)\"", .key = "usace", .display_name = "USACE",
     .sand_tip = SandTipRule::USACE, .length_independent = true},
    {.method = 3, .slot = 3, .group = MethodGroup::FIRST, .side = LAMBDA_SIDE_RESISTANCE,
     .box_indent = 28, .box_width = 22, .title = "*  LAMBDA 2 METHOD   *",
     .skin = &S::SKIN_LAMBDA, .tip = &S::TIP_LAMBDA, .ult = &S::ULT_LAMBDA, .plug = &S::PLUG_LEN, .fifth = &S::FS_OUT_LAMBDA,
     .handover_tip = &S::TIP_LAMBDA,
     .echo = "10X, \"- Revised Lambda\"", .key = "lambda", .display_name = "Revised Lambda",
     .sand_tip = SandTipRule::LAMBDA_API, .length_independent = true},
    {.method = 4, .slot = 4, .group = MethodGroup::SECOND, .side = API_SIDE_RESISTANCE,
     .box_indent = 28, .box_width = 22, .title = "*  API RP-2A (2010)  *",
     .skin = &S::QS, .tip = &S::TIP_OUT, .ult = &S::ULT_OUT, .plug = &S::PLUG_LEN, .fifth = &S::FS_TZ,
     .handover_tip = &S::TIP_GENERAL,
     .echo = "10X, \"- API RP 2A (American Petroleum Institute)\"", .echo_tension_and_taper = true, .key = "api",
     .display_name = "API RP-2A",
     .sand_tip = SandTipRule::LAMBDA_API, .length_independent = true},
    {.method = 5, .slot = 6, .group = MethodGroup::CPT, .side = NGI_SIDE_RESISTANCE,
     .box_indent = 10, .box_width = 52, .title = "*  NORWEIGIAN GEOTECHNICAL INSTITUTE (NGI) METHOD  *",
     .skin = &S::QS, .tip = &S::TIP_OUT, .ult = &S::ULT_OUT, .plug = &S::PLUG_LEN, .fifth = &S::FS_TZ,
     .annulus_on_cone = true, .inside_friction = &S::FS_NGI, .handover_tip = &S::TIP_GENERAL,
     .echo = "10X, \"- NGI (Norwegian Geotechnical Institute)\"", .key = "ngi", .display_name = "NGI-05",
     .sand_tip = SandTipRule::NGI,
     .parting_reason = "the NGI unit friction depends on the depth relative to the pile's length (z/L), which grows "
                       "as the pile is driven"},
    {.method = 6, .slot = 7, .group = MethodGroup::CPT, .side = ICP_SIDE_RESISTANCE,
     .box_indent = 20, .box_width = 35, .title = "*  IMPERIAL COLLEGE (MTD) METHOD  *",
     .skin = &S::QS, .tip = &S::TIP_OUT, .ult = &S::ULT_OUT, .plug = &S::PLUG_LEN, .fifth = &S::FS_TZ,
     .annulus_on_cone = true, .plug_at_least_annulus = true, .inside_friction = &S::FS_ICP,
     .handover_tip = &S::TIP_GENERAL,
     .echo = "10X, \"- ICP/MTD (Imperial College of London)\"", .key = "icp", .display_name = "ICP-05",
     .sand_tip = SandTipRule::ICP, .cone_clay_tip = true, .parting_reason = FRICTION_FATIGUE},
    {.method = 7, .slot = 8, .group = MethodGroup::CPT, .side = FUGRO_SIDE_RESISTANCE,
     .box_indent = 20, .box_width = 35, .title = "*    FUGRO 2004 (FUGRO) METHOD    *",
     .skin = &S::QS, .tip = &S::TIP_OUT, .ult = &S::ULT_OUT, .plug = &S::PLUG_LEN, .fifth = &S::FS_TZ,
     .annulus_on_cone = true, .inside_friction = &S::FS_FUGRO, .handover_tip = &S::TIP_GENERAL,
     .echo = "10X, \"- FUGRO (Offshore Driven Piles in Sand)\"", .key = "fugro", .display_name = "Fugro-04",
     .sand_tip = SandTipRule::FUGRO, .cone_clay_tip = true, .parting_reason = FRICTION_FATIGUE},
    {.method = 8, .slot = 9, .group = MethodGroup::CPT, .side = UWA_SIDE_RESISTANCE,
     .box_indent = 13, .box_width = 45, .title = "*  UNIV. OF WESTERN AUSTRALIA (UWA) METHOD  *",
     .skin = &S::QS, .tip = &S::TIP_OUT, .ult = &S::ULT_OUT, .plug = &S::PLUG_LEN, .fifth = &S::FS_TZ,
     .annulus_on_cone = true, .inside_friction = &S::FS_UWA, .handover_tip = &S::TIP_GENERAL,
     .echo = "10X, \"- UWA (University of Western Australia)\"", .key = "uwa", .display_name = "UWA-05",
     .sand_tip = SandTipRule::UWA, .cone_clay_tip = true, .parting_reason = FRICTION_FATIGUE},
    // The results, the JSON, the CSV and Python have always called it "user
    // values"; the input check's summary now says the same.
    {.method = 9, .slot = 5, .group = MethodGroup::USER, .side = USER_SIDE_RESISTANCE,
     .box_indent = 29, .box_width = 18, .title = "* GENERAL METHOD *",
     .skin = &S::SKIN_GENERAL, .tip = &S::TIP_GENERAL, .ult = &S::ULT_USER, .fifth = &S::USER_F,
     .tip_copy = &S::TIP_GENERAL, .annulus_on_cone = true, .handover_tip = &S::TIP_REC_USER,
     .echo = "10X, \"- Load-transfer Units specified by User\"", .key = "user", .display_name = "user values",
     .sand_tip = SandTipRule::NONE, .length_independent = true},
};

}  // namespace

// The span views the static table directly, so its nine rows stay valid for the whole run. Its
// order is the declaration order: FHWA, USACE, Revised Lambda, API, the four CPT rows, then the
// user row.
std::span<const MethodRow> METHODS() { return ROWS; }

// Linear search over the nine rows. Because each method index occurs once, the first match is the
// only one; METHOD_ROW(9), for example, returns the user row, whose slot is 5.
const MethodRow* METHOD_ROW(int m) {
    for (const MethodRow& r : ROWS)
        if (r.method == m) return &r;
    // Any index outside 1..9, such as 0 or 10, ends here, so callers must check for nullptr before
    // using the row.
    return nullptr;
}

// The same search keyed on slot: SLOT_ROW(5) gives the user row (method 9) and SLOT_ROW(6) gives
// NGI (method 5). A slot passed where a method index is expected therefore finds the wrong method
// without any error.
const MethodRow* SLOT_ROW(int s) {
    for (const MethodRow& r : ROWS)
        if (r.slot == s) return &r;
    // A slot outside 1..9 matches no row and returns nullptr, just as METHOD_ROW does for an
    // unknown index.
    return nullptr;
}

}  // namespace torva
