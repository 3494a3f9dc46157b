// NGI-05 unit side resistance of driven piles in sand and clay.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "model/segment_index.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"

namespace torva {

namespace {

// The segments of NGI-05, with the depth ratio of every sand segment held at
// *held when given.
void ngi_segments(AnalysisState& st, const MethodRow&, const double* held) {
    const bool english = CPT_ENGLISH(st);
    const double pa = CPT_PA(st);
    const bool open = OPEN_ENDED(st);
    const double f_tip = open ? 1.0 : 1.6f;
    const double f_load = st.LOAD_TYPE == 1 ? 1.0 : 1.3f;
    const double f_mat = (st.PILE_TYPE == 2 || st.PILE_TYPE == 3) ? 1.2f : 1.0;
    // pa × 2.1 in kPa, formed once in double precision.
    const double pa_21 = 2.1f * 100.0;

    // Carried from segment to segment, starting at 0 on every call: a clay
    // segment with su/σ' below 0.25 computes neither the adhesion factor nor
    // the lower bound, and one above 1 computes no lower bound; the plug
    // friction of such a segment uses the values left by the last clay
    // segment that computed them. A sand segment (SI) whose stress is zero
    // reuses the last relative density.
    double alpha = 0.0;
    double f_min = 0.0;
    double dr = 0.0;

    for (int i = 1; i <= SWEPT_SEGMENTS(st); ++i) {
        if (CPT_IS_SAND(st, i)) {
            double qc = CPT_SEGMENT_QC_STRESS(st, i);
            // Both ends use the depth ratio of the segment top.
            const double z_l = held ? *held : st.ZTOP(i) / st.L_EMB;
            if (english) {
                // The top stress is floored at 1e-8 for these formulas only:
                // SIGV itself stays as prepared, 0 at the ground surface, for
                // this method's end bearing and for the methods after it.
                const double sig_top = std::max(st.SIGV(1, i), static_cast<double>(1e-8f));
                double sig = st.SIGV(2, i);
                double qn = 22 * std::sqrt(sig * pa);
                // A bottom without effective stress (a weightless layer) has no
                // reference resistance: as in SI the last relative density is
                // kept, and the stress factor makes the friction there 0.
                if (qn > 0) dr = 0.4f * std::log(qc / qn);
                dr = std::max(dr, static_cast<double>(0.200001f));
                double f_dr = 2.1f * std::pow(dr - 0.1f, 1.7f);
                double f_sig = std::pow(sig / pa, 0.25f);
                st.FS_SEG(2, i) = pa * f_dr * f_sig * z_l * f_tip * f_load * f_mat;

                sig = sig_top;
                if (i != 1) {
                    qn = 22 * std::sqrt(sig * pa);
                    dr = std::max(0.4f * std::log(qc / qn), static_cast<double>(0.200001f));
                    f_dr = 2.1f * std::pow(dr - 0.1f, 1.7f);
                }
                f_sig = std::pow(sig / pa, 0.25f);
                st.FS_SEG(1, i) = pa * f_dr * f_sig * z_l * f_tip * f_load * f_mat;
            } else {
                for (int k = 2; k >= 1; --k) {
                    const double sig = st.SIGV(k, i);
                    const double qn = 22 * std::sqrt(sig * pa);
                    if (qn > qc) qc = 1.01f * qn;  // kept for the segment top
                    if (qn > 0) dr = 0.4f * std::log(qc / qn);
                    dr = std::max(dr, static_cast<double>(0.20001f));
                    const double f_sig = std::pow(sig / pa, 0.25f);
                    st.FS_SEG(k, i) = pa_21 * std::pow(dr - 0.1f, 1.7f) * f_sig * z_l * f_tip * f_load * f_mat;
                }
            }
            st.FS_NGI(1, i) = st.FS_SEG(1, i);
            st.FS_NGI(2, i) = st.FS_SEG(2, i);
        } else {
            // Clay and silt: both ends use the stress at the segment bottom.
            const double sig = std::max(st.SIGV(2, i), static_cast<double>(TOL_1E10));
            st.SIGV(2, i) = sig;
            const double psi = std::max(st.SU(i) / sig, static_cast<double>(TOL_1E10));
            // Open-ended factor, in every unit system.
            double f_o = 1.0;
            if (open) f_o = 0.8f + 0.2f * std::sqrt(psi);
            double f;
            if (psi < 0.25f) {
                double pi_e = st.PI(i);
                if (pi_e <= 10) pi_e = 10.000001f;
                f = 0.08f * sig * std::pow(pi_e - 10, 0.3f);
            } else if (psi > 1) {
                alpha = 0.5f / std::pow(psi, 0.3f);
                f = f_o * alpha * st.SU(i);
            } else {
                double pi_e = st.PI(i);
                if (pi_e <= 12) pi_e = 12.000001f;
                f_min = 0.06f * sig * std::pow(pi_e - 12, 0.33f);
                const double alpha_1 = 0.32f * std::pow(pi_e - 10, 0.3f);
                const double alpha_2 = 0.5f / std::pow(psi, 0.3f);
                alpha = alpha_1 + (psi - 0.25f) * (alpha_2 - alpha_1) / 0.75f;
                f = std::max(f_min, f_o * alpha * st.SU(i));
            }
            st.FS_SEG(1, i) = f;
            st.FS_SEG(2, i) = f;
            // Unit friction inside a soil plug, from the remolded strength.
            const double r = f_o * alpha * st.SUR(i);
            st.FS_NGI(1, i) = std::max(f_min, r);
            st.FS_NGI(2, i) = std::max(f_min, r);
        }
    }
}

}  // namespace

void NGI_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    ngi_segments(st, row, nullptr);
    SIDE_RESISTANCE_INTEGRATION(st, row.slot, false, false);
}

// In clay the length does not enter; in sand the depth ratio does.
const CptLengthRule NGI_LENGTH_RULE = {ngi_segments, nullptr, nullptr, true};

}  // namespace torva
