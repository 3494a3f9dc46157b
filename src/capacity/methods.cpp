#include "capacity/methods.h"

#include "capacity/capacity.h"

namespace torva {

namespace {

using S = AnalysisState;

const MethodRow ROWS[9] = {
    {1, 1, MethodGroup::FIRST, FHWA_SIDE_RESISTANCE, 28, 22, "*  FED. HWY. METHOD  *", &S::SKIN_FHWA, &S::TIP_FHWA,
     &S::ULT_FHWA, &S::PLUG_LEN_FHWA, &S::FS_OUT_FHWA, &S::TIP_FHWA, &S::PLUG_LEN_FHWA, false, false, &S::FS_FHWA, &S::TIP_FHWA,
     "10X, \"- FHWA (Federal Highway Administration)\"", "fhwa", "FHWA",
     SandTipRule::FHWA, false},
    {2, 2, MethodGroup::FIRST, USACE_SIDE_RESISTANCE, 28, 22, "* ARMY CORPS METHOD  *", &S::QS, &S::TIP_USACE,
     &S::ULT_USACE, &S::PLUG_LEN_USACE, &S::FS_PT, &S::TIP_USACE, &S::PLUG_LEN_USACE, false, false, &S::FS_USACE, &S::TIP_USACE,
     "10X, \"- USACE (U.S. Army Corps of Engineers)\"", "usace", "USACE",
     SandTipRule::USACE, false},
    {3, 3, MethodGroup::FIRST, LAMBDA_SIDE_RESISTANCE, 28, 22, "*  LAMBDA 2 METHOD   *", &S::SKIN_LAMBDA,
     &S::TIP_LAMBDA, &S::ULT_LAMBDA, &S::PLUG_LEN, &S::FS_OUT_LAMBDA, nullptr, nullptr, false, false, nullptr, &S::TIP_LAMBDA,
     "10X, \"- Revised Lambda\"", "lambda", "Revised Lambda",
     SandTipRule::LAMBDA_API, false},
    {4, 4, MethodGroup::SECOND, API_SIDE_RESISTANCE, 28, 22, "*  API RP-2A (2010)  *", &S::QS, &S::TIP_OUT,
     &S::ULT_OUT, &S::PLUG_LEN, &S::FS_TZ, nullptr, nullptr, false, false, nullptr, &S::TIP_GENERAL,
     "10X, \"- API RP 2A (American Petroleum Institute)\"", "api", "API RP-2A",
     SandTipRule::LAMBDA_API, false},
    {5, 6, MethodGroup::CPT, NGI_SIDE_RESISTANCE, 10, 52, "*  NORWEIGIAN GEOTECHNICAL INSTITUTE (NGI) METHOD  *",
     &S::QS, &S::TIP_OUT, &S::ULT_OUT, &S::PLUG_LEN, &S::FS_TZ, nullptr, nullptr, true, false, &S::FS_NGI, &S::TIP_GENERAL,
     "10X, \"- NGI (Norwegian Geotechnical Institute)\"", "ngi", "NGI-05",
     SandTipRule::NGI, false},
    {6, 7, MethodGroup::CPT, ICP_SIDE_RESISTANCE, 20, 35, "*  IMPERIAL COLLEGE (MTD) METHOD  *", &S::QS,
     &S::TIP_OUT, &S::ULT_OUT, &S::PLUG_LEN, &S::FS_TZ, nullptr, nullptr, true, true, &S::FS_ICP, &S::TIP_GENERAL,
     "10X, \"- ICP/MTD (Imperial College of London)\"", "icp", "ICP-05",
     SandTipRule::ICP, true},
    {7, 8, MethodGroup::CPT, FUGRO_SIDE_RESISTANCE, 20, 35, "*    FUGRO 2004 (FUGRO) METHOD    *", &S::QS,
     &S::TIP_OUT, &S::ULT_OUT, &S::PLUG_LEN, &S::FS_TZ, nullptr, nullptr, true, false, &S::FS_FUGRO, &S::TIP_GENERAL,
     "10X, \"- FUGRO (Offshore Driven Piles in Sand)\"", "fugro", "Fugro-04",
     SandTipRule::FUGRO, true},
    {8, 9, MethodGroup::CPT, UWA_SIDE_RESISTANCE, 13, 45, "*  UNIV. OF WESTERN AUSTRALIA (UWA) METHOD  *", &S::QS,
     &S::TIP_OUT, &S::ULT_OUT, &S::PLUG_LEN, &S::FS_TZ, nullptr, nullptr, true, false, &S::FS_UWA, &S::TIP_GENERAL,
     "10X, \"- UWA (University of Western Australia)\"", "uwa", "UWA-05",
     SandTipRule::UWA, true},
    {9, 5, MethodGroup::USER, USER_SIDE_RESISTANCE, 29, 18, "* GENERAL METHOD *", &S::SKIN_GENERAL,
     &S::TIP_GENERAL, &S::ULT_USER, nullptr, &S::USER_F, &S::TIP_GENERAL, nullptr, true, false, nullptr, &S::TIP_REC_USER,
     "10X, \"- Load-transfer Units specified by User\"", "user", "user-specified",
     SandTipRule::NONE, false},
};

}  // namespace

std::span<const MethodRow> METHODS() { return ROWS; }

const MethodRow* METHOD_ROW(int m) {
    for (const MethodRow& r : ROWS)
        if (r.method == m) return &r;
    return nullptr;
}

const MethodRow* SLOT_ROW(int s) {
    for (const MethodRow& r : ROWS)
        if (r.slot == s) return &r;
    return nullptr;
}

}  // namespace torva
