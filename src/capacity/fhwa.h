// FHWA method: unit side friction from displaced volume (cohesionless soil)
// and adhesion charts (cohesive soil), with its chart lookups.
#pragma once

#include "model/state.h"

namespace torva {

struct MethodRow;

// delta/phi of the pile-soil interface by displaced volume V (ft3/ft) and pile
// type 1..7.
double FHWA_DELTA_RATIO(double V, int pile_type);

// Correction factor C_F by delta/phi and friction angle phi (degrees).
double FHWA_CORRECTION_FACTOR(double ratio, double phi);

// K_delta of the chart for phi_chart = 25, 30, 35 or 40 degrees, by taper angle
// omega (degrees) and displaced volume V (ft3/ft).
double FHWA_K_DELTA(int phi_chart, double omega, double V);

// Adhesion factor of chart `icase` (1 sand above, 2 soft clay above, 3 stiff
// clay above) by undrained strength su (ksf, or kPa when NUNIT = 2) and
// penetration ratio. Stores the result as the last adhesion factor; any other
// chart number returns the last adhesion factor unchanged.
double FHWA_ADHESION(AnalysisState& st, int icase, double su, double ratio);

// Pile dimensions in feet or metres, as every FHWA step uses them.
struct FhwaPile {
    bool english;
    double D;          // outside diameter
    double area_div;   // in2 or mm2 to ft2 or m2
    double tan_taper;  // tangent of the taper angle
};

// What the cohesive rule carries from one segment down to the next.
struct FhwaClayCarry {
    int icase = 10;       // adhesion chart in force; 10 = none chosen yet
    double sumthk = 0.0;  // accumulated layer thickness of the penetration ratio
    double z_bot = 0.0;   // bottom of the cohesive layer; 0 until a layer is found
};

// The FHWA unit friction of the segments, one after the other from the top:
// WORK.FO outside and FS_FHWA inside the plug. What the cohesive rule carries
// down (and the last adhesion factor) can be taken and put back, so that the
// driven capacity works out again only the segments a shorter pile changes.
class FhwaSegmentLoop {
public:
    struct Carry {
        FhwaClayCarry clay;
        double alpha;  // the last adhesion factor, FHWA_ALPHA
    };

    FhwaSegmentLoop(AnalysisState& st, const MethodRow& row);
    void step(int j);
    Carry carry() const;
    void resume(const Carry& c);
    const FhwaPile& pile() const { return p_; }
    // The layer of each segment worked out beforehand (layer_of[j], as
    // FHWA_LAYER_PAIR gives it on the same profile): the loop does not
    // search the soil data points for it again.
    void use_layers(const int* layer_of) { layers_ = layer_of; }

private:
    AnalysisState& st_;
    const MethodRow& row_;
    FhwaPile p_;
    FhwaClayCarry clay_;
    const int* layers_ = nullptr;
};

// The adhesion chart (1, 2 or 3) that soil column 17 selects for cohesive
// segment j, in place of the one the soil above would choose; 0 for none.
int FHWA_CHART_OF_COLUMN_17(const AnalysisState& st, int j);

// The soil layer (the pair of soil points u, u + 1) holding the bottom of
// segment j; 0 when no pair holds it.
int FHWA_LAYER_PAIR(const AnalysisState& st, int j);

}  // namespace torva
