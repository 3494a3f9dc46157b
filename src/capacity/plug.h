// The soil plug of an open pipe carried down the output points: at each point
// the tip bears plugged or cores, and the plug's friction and length grow as
// far as the tip needs them. Shared by the assembly of every method and by the
// driven capacity, which marches each shortened pile down the same way.
#pragma once

#include "model/constants.h"
#include "model/pile_types.h"
#include "model/state.h"

// The march steps through every output point of every shortened pile of
// the driven capacity: it is worth inlining where the compiler would not.
#if defined(__GNUC__)
#define TORVA_INLINE [[gnu::always_inline]] inline
#else
#define TORVA_INLINE inline
#endif

namespace torva {

// Annulus tip force of the unit end bearing q (the steel ring of an open
// pipe, or the given tip area).
inline double ANNULUS_FORCE(const AnalysisState& st, double q) {
    if (st.TIP_AREA > TOL_1E4) return q * st.TIP_AREA;
    const double qann = QUARTER_PI_7 * q * (st.OD * st.OD - st.ENH_ID * st.ENH_ID);
    return st.NUNIT < 2 ? qann / 144 : qann / 1000000;
}

// Area of the plugged tip: the given tip area, or the full section at the
// tip (of a tapered pile, its diameter there).
double PLUG_TIP_AREA(const AnalysisState& st);

// Half the height of the zone the plugged tip force is averaged over: one and
// a half diameters above and below the tip.
double PLUG_ZONE_HALF_WIDTH(const AnalysisState& st);

// The plugged tip force integrated down to d below the top of a segment whose
// nodes bear q1 and q2, added to `before`, the integral over the segments
// above it.
inline double PLUG_FORCE_INTEGRAL(double before, double q1, double q2, double seg_len, double d) {
    const double qz = q1 + (q2 - q1) * d / seg_len;
    return before + (q1 + qz) / 2 * d;
}

// The plugged tip force averaged over the zone of half height h, from its
// integrals (q) and those of its limit (l) at the zone's top (u) and bottom:
// the limit's average where that is smaller.
inline double PLUG_ZONE_AVERAGE(double iqu, double iql, double ilu, double ill, double h) {
    const double avg_q = (iql - iqu) / (2 * h);
    const double avg_l = (ill - ilu) / (2 * h);
    return avg_q - avg_l > TOL_1E6 ? avg_l : avg_q;
}

// Self weight of the pile under tension, buoyant below the water table.
struct SelfWeight {
    double wt = 0, gamma = 0, gamma_w = 0, a_full = 0, a_sec = 0, w = 0, w_buoy = 0, w_stick = 0;
    bool full_displacement = false;

    explicit SelfWeight(AnalysisState& st) {
        const int nu = st.NUNIT;
        // The dry length kept at the head of a pile whose water table is at or
        // near the surface: a tenth of a foot below a table shallower than one
        // foot, the same lengths in metres in SI.
        if (nu == 2) {
            if (st.WATER_TABLE < 0.3048f) st.WATER_TABLE = 0.03048f;
        } else if (st.WATER_TABLE < 1.0f) {
            st.WATER_TABLE = 0.1f;
        }
        wt = st.WATER_TABLE;
        gamma = PILE_UNIT_WEIGHT(st);
        gamma_w = nu == 1 ? 0.0624f : 9.8f;
        if (nu == 1) {
            a_full = QUARTER_PI_7 * (st.OD * st.OD) / 144;
            a_sec = QUARTER_PI_7 * (st.OD * st.OD - st.ID * st.ID) / 144;
        } else if (nu == 2) {
            a_full = QUARTER_PI_7 * (st.OD * st.OD) / 1000000;
            a_sec = QUARTER_PI_7 * (st.OD * st.OD - st.ID * st.ID) / 1000000;
        }
        if (st.CROSS_AREA > TOL_1E6) {
            if (nu == 1) a_sec = st.CROSS_AREA / 144;
            else if (nu == 2) a_sec = st.CROSS_AREA;
        }
        w = gamma * a_sec;
        w_buoy = (gamma - gamma_w) * a_sec;
        w_stick = st.PSL * w;
        full_displacement = FULL_DISPLACEMENT(st) && st.CROSS_AREA > TOL_1E5;
    }

    double operator()(double z, bool displacement) const {
        if (z <= wt) return w * z;
        if (displacement) return w * z - gamma_w * a_full * (z - wt);
        return gamma * a_sec * wt + w_buoy * (z - wt);
    }
};

// The plug decision, one output point after the other from the top.
class PlugMarch {
public:
    struct Point {
        double tip;          // tip value: end bearing, or the self weight under tension
        int flag;            // 1 plugged (or no plug), 2 coring
        bool tip_is_weight;  // under tension the tip is the self weight
    };

    explicit PlugMarch(AnalysisState& st)
        : weight_(st),
          tension_(st.LOAD_TYPE == 1),
          no_plug_(st.ID < TOL_1E10 || st.CLOSED_END == 1),
          option_(st.PLUG_OPTION),
          // An end section without an opening counts as plugged.
          closed_end_section_(st.ENH_ID < TOL_1E4 && st.ENH_LEN > TOL_1E4) {}

    // Point i at depth z (z_prev the point above): p the plugged tip force
    // averaged about it, qann the annulus force, dqin the inside friction
    // added since the point above.
    TORVA_INLINE Point step(int i, double p, double qann, double dqin, double z, double z_prev) {
        const double w_stick = weight_.w_stick;
        if (no_plug_) {
            if (tension_) return {weight_(z, weight_.full_displacement) + w_stick, 1, true};
            return {p, 1, false};
        }
        const double un = i == 1 ? qann + fric_ : qann + fric_ + dqin;
        if (un - p <= TOL_1E6 || option_ == 2) {
            // The soil plug is pushed up: annulus plus plug friction.
            double t = tension_ ? weight_(z, false) + w_stick : un;
            if (i > 1) {
                fric_ = fric_ + dqin;
                len_ = len_ + (z - z_prev);
            }
            if (option_ == 1) {
                if (!tension_) t = p;
                return {t, 1, tension_};
            }
            return {t, option_ == 2 || !closed_end_section_ ? 2 : 1, tension_};
        }
        // Plugged: the plug grows only as far as its friction is needed.
        const double t = tension_ ? weight_(z, false) + w_stick : p;
        if (i > 1) {
            const double r = t - fric_ - qann;
            if (r > TOL_1E6) {
                fric_ = fric_ + r;
                // In compression the friction increment always exceeds r
                // here. Under tension r is formed with the self weight and
                // may reach it (or the increment may be zero); the plug then
                // grows by the whole step, never more.
                const double dz = z - z_prev;
                len_ = dqin > r ? len_ + dz * r / dqin : len_ + dz;
            }
        }
        return {t, 1, tension_};
    }

    double friction() const { return fric_; }  // plug friction at the last point stepped
    double length() const { return len_; }      // plug length at the last point stepped

    // The march as it stands after a point, to go on from there later.
    struct State {
        double fric, len;
    };
    State state() const { return {fric_, len_}; }
    void resume(const State& s) {
        fric_ = s.fric;
        len_ = s.len;
    }

private:
    const SelfWeight weight_;
    const bool tension_, no_plug_;
    const int option_;
    const bool closed_end_section_;
    double fric_ = 0, len_ = 0;
};

}  // namespace torva
