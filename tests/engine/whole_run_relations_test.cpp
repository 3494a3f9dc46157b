// Relations between whole runs that hold whatever the exact numbers are.
// The same pile in English and in SI units gives the same analysis: the
// capacity tables (with the CPT-based methods, the end bearing and the plug
// decision), the load-settlement curve, the tip curve and the t-z listing
// agree after conversion; the pile is written once in English units and
// converted to SI with the exact factors. The tension factor scales the user
// method's side friction; a longer pile in a uniform layer never carries less
// skin friction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "torva/analysis.h"
#include "torva/driveability.h"

namespace {

constexpr double FT = 0.3048;             // m per ft
constexpr double IN = 25.4;               // mm per in
constexpr double PSF = 0.04788026;        // kPa per psf
constexpr double PCF = 0.1570875;         // kN/m3 per pcf
constexpr double PSI = 6.894757;          // kPa per psi
constexpr double IN2 = 0.00064516;        // m2 per in2

// Factor from the English unit to the SI unit named in the report.
double si_per_english(const std::string& en, const std::string& si) {
    static const std::map<std::string, double> to_si = {
        {"ft", 0.3048}, {"m", 1.0},     {"kips", 4.448222}, {"kN", 1.0},   {"ksf", 47.880258},
        {"kPa", 1.0},   {"in", 0.0254}, {"mm", 0.001},      {"psi", 6.894757}, {"psf", 0.04788026}};
    const auto e = to_si.find(en), s = to_si.find(si);
    if (e == to_si.end() || s == to_si.end()) {
        ADD_FAILURE() << "unknown unit " << en << " or " << si;
        return 1.0;
    }
    return e->second / s->second;
}

struct Soil {
    double z;  // ft
    int type;
    double k, gamma, phi, nq;                  // -, pcf, deg, -
    double su, sur_or_n, ysr, pi, qc;          // psf, psf or blows, -, %, psf
    double user_f, user_q;                     // psf
};

// Sand over clay over dense sand, water table at 8 ft.
const std::vector<Soil> SOIL = {
    {0, 1, 0.8, 120, 30, 20, 0, 10, 0, 0, 100000, 400, 30000},
    {8, 1, 0.8, 120, 31, 20, 0, 12, 0, 0, 120000, 500, 35000},
    {8, 1, 0.8, 57.6, 32, 20, 0, 15, 0, 0, 150000, 600, 40000},
    {30, 1, 0.8, 57.6, 33, 25, 0, 20, 0, 0, 220000, 900, 60000},
    {30, 2, 1.0, 50, 0, 0, 1200, 600, 2.0, 30, 30000, 800, 20000},
    {55, 2, 1.0, 50, 0, 0, 1800, 900, 1.5, 30, 40000, 1000, 30000},
    {55, 1, 0.8, 62, 35, 40, 0, 30, 0, 0, 300000, 1500, 100000},
    {100, 1, 0.8, 62, 36, 40, 0, 35, 0, 0, 350000, 1600, 120000},
};

struct Pile {
    const char* name;
    double od, id;      // in
    int closed_end;
    int pile_type;
    int lt_method;
    int load_type;
    double tension_factor;
};

void PrintTo(const Pile& p, std::ostream* os) { *os << p.name; }

std::string num(double v) {
    std::ostringstream s;
    s.precision(9);
    s << v;
    std::string t = s.str();
    if (t.find_first_of(".e") == std::string::npos) t += ".0";
    return t;
}

// Uniform medium dense sand below the water table.
const std::vector<Soil> UNIFORM_SAND = {
    {0, 1, 0.8, 57.6, 32, 20, 0, 15, 0, 0, 150000, 600, 40000},
    {100, 1, 0.8, 57.6, 32, 20, 0, 15, 0, 0, 150000, 600, 40000},
};

// The input and CPT data files of the pile in either unit system: length
// tl ft in the given soil, a CPT table following the layered soil unless the
// soil is uniform.
std::pair<std::string, std::string> files(const Pile& p, bool si, double tl = 80,
                                          const std::vector<Soil>& soil = SOIL) {
    const double L = si ? FT : 1, D = si ? IN : 1, S = si ? PSF : 1, G = si ? PCF : 1, E = si ? PSI : 1;
    std::ostringstream in;
    in << "UNIT SYSTEMS " << p.name << "\nDESIGN\nJOB\n";
    in << (si ? 2 : 1) << " 1 " << soil.size() << " " << p.closed_end << "\n";
    in << "0.0 0.0 " << num(p.od * D) << " " << num(p.id * D) << " " << num(29000000.0 * E) << " " << num(tl * L)
       << " 0.0\n";
    in << "0.0 0.0 0.0\n";
    in << "0.0 " << num(0.5 * L) << " " << p.pile_type << " 0.0 " << p.lt_method << " 1 0\n";
    in << "1 1 1 1 1 1 1 1 1\n";
    in << num(100 * L) << " 0.0\n";
    for (const Soil& s : soil) {
        in << num(s.z * L) << " " << s.type << ".0 " << num(s.k) << " " << num(s.gamma * G) << " " << num(s.phi) << " "
           << num(s.nq) << "\n";
        const double sur = s.type == 1 ? s.sur_or_n : s.sur_or_n * S;
        in << "0.0 0.0 " << num(s.su * S) << " " << num(sur) << " " << num(s.ysr) << " " << num(s.pi) << " "
           << num(s.qc * S) << " " << num(s.user_f * S) << " " << num(s.user_q * S) << " 1.0 1.0 0.0 0.0 0.0\n";
    }
    in << "1\n3\n" << num(20 * L) << "\n" << num(50 * L) << "\n" << num(75 * L) << "\n";
    in << p.load_type << " " << num(p.tension_factor) << "\n0 0 0\n0 0\n0 0.0\n";
    std::ostringstream cpt;
    cpt << "1 51\n";
    for (int r = 0; r <= 50; ++r) {
        const double z = 2.0 * r;
        double qc = z < 30 ? 100000 + 4000 * z : z < 55 ? 30000 + 400 * (z - 30) : 300000 + 1000 * (z - 55);
        if (soil.size() == 2) qc = soil[0].qc;
        cpt << num(z * L) << " " << num(qc * S) << "\n";
    }
    return {in.str(), cpt.str()};
}

// Relative agreement of a converted English value with its SI value. The
// rules carry their unit constants to four or five digits (47.88 kPa per ksf,
// 0.0929 m2 per ft2, 100 kPa for one atmosphere): 0.5 % covers that rounding,
// while a wrong exponent, factor or unit branch is off by far more.
constexpr double TOL = 0.005;

void expect_same(double si, double en, double factor, double scale, const std::string& what, double tol = TOL) {
    // Values close to zero are compared against the column's size.
    EXPECT_NEAR(si, en * factor, tol * std::fabs(en * factor) + 1e-6 * scale) << what;
}

// The load-settlement curve is solved iteratively to a relative tolerance on
// top of the unit constants: 1 %.
constexpr double TOL_CURVE = 0.01;

// Every method's table is compared, with two margins for values that keep one
// constant per unit system on purpose:
// - the end bearing of NGI-05 and Fugro-04 reads the atmospheric pressure of
//   the end-bearing rules, 2.1168 ksf in English against 100 kPa (2.0885546
//   ksf) in SI: it may differ by their ratio, 1.35 %, on top of TOL. Where
//   plugged and unplugged tip resistance lie that close, the plug state of
//   these two may differ; the end bearing, the smaller of the two, is still
//   compared.
// - the self weight of a closed pile in tension passes through zero, where
//   the rounded unit weight of water (0.0624 kcf against 9.8 kN/m3) makes a
//   large relative difference: it is compared against its column's size.
constexpr double TOL_PA = TOL + 0.0135;

bool reads_pressure_at_tip(const std::string& key) { return key == "ngi" || key == "fugro"; }

class UnitSystemsRun : public testing::TestWithParam<Pile> {};

}  // namespace

TEST_P(UnitSystemsRun, SiRunMatchesTheEnglishRun) {
    const Pile& p = GetParam();
    const auto [en_in, en_cpt] = files(p, false);
    const auto [si_in, si_cpt] = files(p, true);
    const torva::TextRun en_run = torva::run_analysis_text(en_in, en_cpt);
    const torva::TextRun si_run = torva::run_analysis_text(si_in, si_cpt);
    const torva::Results& en = en_run.results;
    const torva::Results& si = si_run.results;
    ASSERT_EQ(en.result_code, 0) << en.stop_message;
    ASSERT_EQ(si.result_code, 0) << si.stop_message;

    const double len = si_per_english(en.units.length, si.units.length);
    const double force = si_per_english(en.units.force, si.units.force);
    const double fric = si_per_english(en.units.side_friction, si.units.side_friction);
    const double move = si_per_english(en.units.movement, si.units.movement);
    const double transfer = si_per_english(en.units.load_transfer, si.units.load_transfer);

    ASSERT_EQ(en.methods.size(), 9u);
    ASSERT_EQ(si.methods.size(), en.methods.size());
    for (size_t m = 0; m < en.methods.size(); ++m) {
        const auto& a = en.methods[m];
        const auto& b = si.methods[m];
        ASSERT_EQ(b.key, a.key);
        ASSERT_EQ(b.rows.size(), a.rows.size()) << a.key;
        double top = 0;
        for (const auto& r : a.rows) top = std::max({top, std::fabs(r.ultimate), std::fabs(r.end_bearing)});
        double ftop = 0;
        for (const auto& r : a.rows) ftop = std::max(ftop, std::fabs(r.unit_side_friction));
        const bool self_weight = p.load_type == 1 && p.closed_end == 1;
        const double tip_tol = reads_pressure_at_tip(a.key) ? TOL_PA : TOL;
        double wtop = 0;  // size of the self-weight column
        for (const auto& r : a.rows) wtop = std::max(wtop, std::fabs(r.end_bearing));
        for (size_t i = 0; i < a.rows.size(); ++i) {
            const auto &x = a.rows[i], &y = b.rows[i];
            const std::string at = a.key + " row " + std::to_string(i + 1);
            expect_same(y.penetration, x.penetration, len, 1, at + " penetration");
            expect_same(y.skin_friction, x.skin_friction, force, top * force, at + " skin friction");
            expect_same(y.unit_side_friction, x.unit_side_friction, fric, ftop * fric, at + " unit side friction");
            if (self_weight) {
                EXPECT_NEAR(y.end_bearing, x.end_bearing * force, TOL * wtop * force) << at << " self weight";
            } else {
                expect_same(y.end_bearing, x.end_bearing, force, top * force, at + " end bearing", tip_tol);
            }
            expect_same(y.ultimate, x.ultimate, force, top * force, at + " ultimate", tip_tol);
            if (!reads_pressure_at_tip(a.key)) {
                EXPECT_EQ(y.plug_state, x.plug_state) << at;
            }
            expect_same(y.plug_length, x.plug_length, len, 1, at + " plug length");
        }
        EXPECT_GT(a.rows.back().ultimate, 0.0) << a.key;
    }

    ASSERT_EQ(si.load_settlement.size(), en.load_settlement.size());
    ASSERT_EQ(en.load_settlement.size(), 13u);
    const double qtop = std::fabs(en.load_settlement.back().top_load) * force;
    const double wtop = std::fabs(en.load_settlement.back().top_movement) * move;
    for (size_t i = 0; i < en.load_settlement.size(); ++i) {
        const auto &x = en.load_settlement[i], &y = si.load_settlement[i];
        const std::string at = "load-settlement row " + std::to_string(i + 1);
        expect_same(y.top_load, x.top_load, force, qtop, at + " top load", TOL_CURVE);
        expect_same(y.top_movement, x.top_movement, move, wtop, at + " top movement", TOL_CURVE);
        expect_same(y.tip_load, x.tip_load, force, qtop, at + " tip load", TOL_CURVE);
        expect_same(y.tip_movement, x.tip_movement, move, wtop, at + " tip movement", TOL_CURVE);
    }
    ASSERT_EQ(si.tip_curve.size(), en.tip_curve.size());
    for (size_t i = 0; i < en.tip_curve.size(); ++i) {
        expect_same(si.tip_curve[i].load, en.tip_curve[i].load, force, qtop, "tip curve load", TOL_CURVE);
        expect_same(si.tip_curve[i].movement, en.tip_curve[i].movement, move, wtop, "tip curve movement", TOL_CURVE);
    }
    ASSERT_EQ(en.tz_listing.size(), 3u);
    ASSERT_EQ(si.tz_listing.size(), en.tz_listing.size());
    for (size_t k = 0; k < en.tz_listing.size(); ++k) {
        const auto &x = en.tz_listing[k], &y = si.tz_listing[k];
        ASSERT_TRUE(x.listed);
        ASSERT_EQ(y.points.size(), x.points.size());
        expect_same(y.depth, x.depth, len, 1, "t-z listing depth");
        double tmax = 0;
        for (const auto& pt : x.points) tmax = std::max(tmax, std::fabs(pt.load));
        for (size_t j = 0; j < x.points.size(); ++j) {
            const std::string at = "t-z listing " + std::to_string(k + 1) + " point " + std::to_string(j + 1);
            expect_same(y.points[j].load, x.points[j].load, transfer, tmax * transfer, at + " load transfer",
                        TOL_CURVE);
            expect_same(y.points[j].movement, x.points[j].movement, move, wtop, at + " movement", TOL_CURVE);
        }
    }

    // The soil resistance to driving: worked out in SI from either, it agrees
    // within the unit constants (the table has no sleeve friction, so in the
    // clay the shaft has no value in either).
    const torva::Driveability dx = torva::soil_resistance_to_driving(en), dy = torva::soil_resistance_to_driving(si);
    ASSERT_EQ(dy.rows.size(), dx.rows.size());
    ASSERT_FALSE(dx.rows.empty());
    double stop = 0;
    for (const auto& r : dx.rows)
        if (std::isfinite(r.tip_gross)) stop = std::max({stop, r.tip_gross, std::isfinite(r.coring) ? r.coring : 0.0});
    int finite = 0;
    for (size_t i = 0; i < dx.rows.size(); ++i) {
        const auto &x = dx.rows[i], &y = dy.rows[i];
        const std::string at = "SRD row " + std::to_string(i + 1);
        EXPECT_EQ(y.mode, x.mode) << at;
        const std::pair<double, double> pairs[] = {{x.shaft_outside, y.shaft_outside}, {x.shaft_inside, y.shaft_inside},
                                                   {x.tip_annulus, y.tip_annulus},     {x.tip_gross, y.tip_gross},
                                                   {x.governing, y.governing},         {x.governing_upper, y.governing_upper}};
        for (const auto& [e, s] : pairs) {
            ASSERT_EQ(std::isfinite(e), std::isfinite(s)) << at;
            if (!std::isfinite(e)) continue;
            ++finite;
            expect_same(s, e, force, stop * force, at);
        }
    }
    EXPECT_GT(finite, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Piles, UnitSystemsRun,
    testing::Values(
        // name, OD, ID, closed end, pile type, load-transfer method, load type, tension factor
        Pile{"OpenPipeApi", 24, 23, 0, 1, 4, 0, 1.0}, Pile{"OpenPipeIcp", 36, 34, 0, 1, 7, 0, 1.0},
        Pile{"ClosedPipeNgi", 18, 17, 1, 1, 6, 0, 1.0}, Pile{"OpenPipeUwaTension", 24, 23, 0, 1, 9, 1, 0.8},
        Pile{"ClosedPipeFugroTension", 18, 17, 1, 1, 8, 1, 0.7}, Pile{"TimberFhwa", 14, 0, 1, 2, 1, 0, 1.0},
        Pile{"ConcreteUser", 16, 0, 1, 3, 5, 0, 1.0}, Pile{"SteelUsace", 14, 0, 1, 1, 2, 0, 1.0},
        Pile{"SteelLambda", 14, 0, 1, 1, 3, 0, 1.0}),
    [](const testing::TestParamInfo<Pile>& i) { return std::string(i.param.name); });

namespace {

const torva::MethodResult& method(const torva::Results& r, const std::string& key) {
    for (const auto& m : r.methods)
        if (m.key == key) return m;
    ADD_FAILURE() << "no table " << key;
    return r.methods.front();
}

}  // namespace

// The tension factor reduces the user method's unit side friction: twice the
// factor, twice the side friction at every row.
TEST(WholeRun, TensionFactorScalesTheUserMethodsSideFriction) {
    const Pile half{"Half", 24, 23, 0, 1, 5, 1, 0.4};
    Pile full = half;
    full.tension_factor = 0.8;
    const auto [a_in, a_cpt] = files(half, false);
    const auto [b_in, b_cpt] = files(full, false);
    const torva::Results a = torva::run_analysis_text(a_in, a_cpt).results;
    const torva::Results b = torva::run_analysis_text(b_in, b_cpt).results;
    ASSERT_EQ(a.result_code, 0) << a.stop_message;
    ASSERT_EQ(b.result_code, 0) << b.stop_message;
    const auto& ua = method(a, "user");
    const auto& ub = method(b, "user");
    ASSERT_TRUE(ua.tension);
    ASSERT_EQ(ua.rows.size(), ub.rows.size());
    for (size_t i = 0; i < ua.rows.size(); ++i) {
        const std::string at = "row " + std::to_string(i + 1);
        EXPECT_NEAR(ub.rows[i].skin_friction, 2 * ua.rows[i].skin_friction, 1e-6 * ub.rows[i].skin_friction) << at;
        EXPECT_NEAR(ub.rows[i].unit_side_friction, 2 * ua.rows[i].unit_side_friction,
                    1e-6 * ub.rows[i].unit_side_friction)
            << at;
        EXPECT_EQ(ub.rows[i].end_bearing, ua.rows[i].end_bearing) << at;  // the self weight
    }
    EXPECT_GT(ua.rows.back().skin_friction, 0.0);
}

// In a uniform layer the skin friction never falls down a table of the
// methods whose rows are piles of that length, and a longer pile carries at
// least the skin friction of a shorter one in every method (the CPT-based
// methods included: their friction near the tip depends on the distance to
// the tip, but the integral over a longer pile is still larger).
TEST(WholeRun, ALongerPileNeverHasLessSkinFriction) {
    const Pile p{"Uniform", 24, 23, 0, 1, 4, 0, 1.0};
    const auto [s_in, s_cpt] = files(p, false, 40, UNIFORM_SAND);
    const auto [l_in, l_cpt] = files(p, false, 60, UNIFORM_SAND);
    const torva::Results shorter = torva::run_analysis_text(s_in, s_cpt).results;
    const torva::Results longer = torva::run_analysis_text(l_in, l_cpt).results;
    ASSERT_EQ(shorter.result_code, 0) << shorter.stop_message;
    ASSERT_EQ(longer.result_code, 0) << longer.stop_message;
    ASSERT_EQ(longer.methods.size(), 9u);
    for (const auto& m : longer.methods) {
        const auto& s = method(shorter, m.key);
        EXPECT_GT(m.rows.back().skin_friction, s.rows.back().skin_friction) << m.key;
        if (m.slot <= 5) {
            for (size_t i = 1; i < m.rows.size(); ++i)
                EXPECT_GE(m.rows[i].skin_friction, m.rows[i - 1].skin_friction) << m.key << " row " << i + 1;
        }
    }
}

// A pipe in tension with the water at the surface keeps a tenth of a foot of
// dry pile at its head in either unit system, so its self weight (the tip
// column of every method) is the same pile's weight after conversion. Only
// the unit weights of steel and water differ in their last digits (0.0624 kcf
// is 9.8023 kN/m3, against 9.8): a relative 3e-4 covers them, while a dry
// length of 0.1 m against 0.1 ft is 4e-4 of the weight even at the tip and far
// more near the head. The pipe is open: a closed one is buoyed up on its whole
// section, and its weight passes through zero.
TEST(WholeRun, SelfWeightWithTheWaterAtTheSurfaceAgreesInBothUnitSystems) {
    const Pile p{"OpenPipeTensionWaterAtSurface", 24, 23, 0, 1, 4, 1, 1.0};
    const auto [en_in, en_cpt] = files(p, false, 80, UNIFORM_SAND);
    const auto [si_in, si_cpt] = files(p, true, 80, UNIFORM_SAND);
    const torva::Results en = torva::run_analysis_text(en_in, en_cpt).results;
    const torva::Results si = torva::run_analysis_text(si_in, si_cpt).results;
    ASSERT_EQ(en.result_code, 0) << en.stop_message;
    ASSERT_EQ(si.result_code, 0) << si.stop_message;
    ASSERT_DOUBLE_EQ(en.water_table, 0.0);
    const double force = si_per_english(en.units.force, si.units.force);
    ASSERT_EQ(si.methods.size(), en.methods.size());
    int compared = 0;
    for (const auto& a : en.methods) {
        const auto& b = method(si, a.key);
        ASSERT_TRUE(a.tension) << a.key;
        ASSERT_EQ(b.rows.size(), a.rows.size()) << a.key;
        for (size_t i = 1; i < a.rows.size(); ++i) {
            const double w = a.rows[i].end_bearing * force;
            ASSERT_GT(w, 0.0) << a.key << " row " << i + 1;
            EXPECT_NEAR(b.rows[i].end_bearing, w, 3e-4 * w) << a.key << " row " << i + 1;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
