// The analysis state: every field shared between the steps of a run.
// Each analysis owns a fresh instance; nothing carries over between runs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/arrays.h"
#include "text/layout.h"

namespace torva {

struct Results;  // results API (torva/analysis.h)

// Limits of the tables.
constexpr int MAX_SOIL = 80;
constexpr int MAX_SEG = 500;
constexpr int MAX_OUT = 500;
constexpr int MAX_AREA = 100;
constexpr int MAX_TZ = 100;
constexpr int MAX_CPT = 1000;
constexpr int MAX_STA = 500;  // one solver station per result row (NROWS <= NOUT <= 500)
constexpr int MAX_CURVE_PTS = 90;

using IVec = Arr1<int32_t, 501>;

// The columns of a soil data point (SOIL(i, column)), named as the input form
// names them. A sand point's blow count is read in the remolded-strength
// column and kept in the yield-stress-ratio column; in English units the user
// unit values are held in ksf in the plasticity and cone columns until
// COMPLETE_INPUT puts those back for the CPT-based methods.
enum SoilColumn : int {
    COL_TYPE = 1,             // 1 sand, 2 clay, 3 silt
    COL_K = 2,                // lateral earth pressure coefficient
    COL_UNIT_WEIGHT = 3,      // effective unit weight
    COL_FRICTION_ANGLE = 4,   // degrees
    COL_NQ = 5,               // bearing capacity factor
    COL_MAX_SIDE = 6,         // maximum unit side friction
    COL_MAX_BEARING = 7,      // maximum unit end bearing
    COL_UNDRAINED = 8,        // undrained shear strength
    COL_REMOLDED = 9,         // remolded strength (clay), blow count as read (sand)
    COL_YIELD_RATIO = 10,     // yield stress ratio (clay), blow count (sand, after reading)
    COL_PLASTICITY = 11,      // plasticity index
    COL_CONE = 12,            // cone resistance
    COL_USER_SIDE = 13,       // user unit side friction
    COL_USER_BEARING = 14,    // user unit end bearing
    COL_LRFD_SIDE = 15,       // LRFD factor on the unit side friction
    COL_LRFD_TIP = 16,        // LRFD factor on the unit end bearing
    COL_ADHESION_CHART = 17,  // adhesion chart (FHWA) or tip movement at failure
    COL_PEAK_MOVEMENT = 18,   // movement at the peak side transfer
    COL_RESIDUAL_RATIO = 19,  // residual side transfer ratio
};

// A record out of line with the lines of its file: the record, and one line
// naming the file, the line and what is odd.
struct ReadNote {
    std::string record;
    std::string message;
};

// The analysis state is the sum of the rooms below, each holding what one
// kind of step makes. A step names fields as `st.FIELD` whatever their room;
// the rooms say which fields go together when a state is copied, reset or
// handed to another thread: a shortened pile of the driven capacity takes the
// input, grids, profile and carried values whole, and the sweeps read the
// rooms they are given as const.

// The input as read and completed: the files' items, the labels and the
// quantities COMPLETE_INPUT works out. Nothing after COMPLETE_INPUT writes
// here but the load-settlement section, the run's last step, which takes SI
// diameters (OD, ID) to metres for the rest of the run; a shortened pile is
// an input of its own (its TL, L_EMB, ENH_LEN).
// Items the analysis changes as it goes live in the room of the step that
// changes them: the soil depths (snapped to the segment grid) in GridRoom,
// the critical depth (found again by stress) in ProfileRoom, the water table
// (taken no shallower than 0.1 by the self weight) in CarriedRoom.
struct InputRoom {
    // ---- run control -------------------------------------------------
    Arr1<int32_t, 9> METHOD_ON;  // switch order
    int32_t LT_METHOD = 0;  // switch order
    int32_t CPT_METHODS = 0;
    int32_t LRFD_SWITCH = 0;
    int32_t NPRINT = 0;  // at least 1 once read
    std::string VERSION_LABEL = std::string(12, ' ');
    std::string INPUT_FILE, REPORT_FILE, PLOT_FILE, CPT_FILE;

    // ---- titles and labels ---------------------------------------------
    std::string TITLE, DESIGNER, JOB_NUMBER;
    std::string LBL_LEN = "   ", LBL_DIAM = "   ", LBL_FORCE = "   ", LBL_STRESS = "   ";
    std::string LBL_UWT = "     ", LBL_AREA = "   ", LBL_MODULUS = "   ";

    // ---- pile and options --------------------------------------------
    int32_t NUNIT = 0;
    int32_t CLOSED_END = 0;
    int32_t PILE_TYPE = 0;
    double OD = 0, ID = 0, PERIMETER = 0, TIP_AREA = 0, EPILE = 0;
    double OD_INPUT = 0;  // outside diameter as given in the input
    double TL = 0;     // total pile length as read
    double L_EMB = 0;  // embedded length along the pile, TL - PSL (COMPLETE_INPUT)
    double PSL = 0, ZFL = 0, ENH_LEN = 0, ENH_ID = 0;
    double BATTER_DEG = 0;  // batter angle as read, degrees
    double BATTER = 0;      // batter angle in radians (COMPLETE_INPUT)
    double TAPER_ANGLE = 0, DZ = 0, CROSS_AREA = 0;
    int32_t AREA_MODE = 0, AREA_ROWS = 0;
    Arr1<double, MAX_AREA> AREA_DIST, AREA_VAL;
    double PROFILE_DEPTH = 0;
    int32_t LOAD_TYPE = 0;
    double TENSION_FACTOR = 1.0;
    int32_t DRAINED = 0, PLUG_OPTION = 0, LONG_PILE = 0;
    int32_t CRIT_DEPTH_OPTION = 0;
    int32_t NTZ = 0;
    Arr1<double, MAX_TZ> TZ_DEPTH;

    // ---- soil data points ----------------------------------------------
    int32_t NSOIL = 0;
    Arr2<double, MAX_SOIL, 19> SOIL;
    Arr1<int32_t, MAX_SOIL> FMAX_SET, QMAX_SET;
    Arr1<double, MAX_SOIL> SOIL_PI_RAW, SOIL_QC_RAW;

    // ---- CPT data --------------------------------------------------------
    int32_t NCPT = 0;
    Arr1<double, MAX_CPT> CPT_Z, CPT_QC;
};

// Where the run stands: the pass, the method being assembled, the segment
// grid the segment count makes (with the soil depths snapped to it) and the
// output grid of the pile's own length.
struct GridRoom {
    int32_t METHOD = 0;  // method index of the method being assembled
    int32_t PASS = 0;
    int32_t NROWS = 0;
    Arr1<double, MAX_SOIL> SOIL_Z;  // soil data depths as read, snapped to the increment by SEGMENT_COUNT
    int32_t NSEG = 0;
    int32_t SEG_SWEEP = 0;  // segments the capacity routines work out; 0 = all (see SWEPT_SEGMENTS)
    double DZV = 0;
    int32_t NOUT = 0;
    Vec ZOUT;  // output points; the side routines leave the next one below the tip
};

// The prepared profile: what PREPARE_PROFILE makes of the soil on the segment
// grid, and what the first assemblies of a pass add to it (default bearing
// factors, the floor of the stress at the segments' bottoms). It does not
// depend on the pile's length, so a shortened pile takes it over whole.
struct ProfileRoom {
    Vec ZTOP, ZBOT, STYPE;
    Vec KLAT, GAMMA, PHI, NQ, FMAX, QMAX, SU, SUR, NBLOW, PI, QC, LRFD_F, LRFD_Q;
    Vec USER_F, USER_Q, TZ_PARM17, TZ_P17B;
    Vec SEG_LEN;
    Node SIGV, SIGV_CRIT;
    // What preparing a profile carries on to the next pass: the critical
    // depth (as read, or found again by stress; USACE finds it again too)
    // and the friction angle most recently produced from a blow count.
    double CRIT_DEPTH = 0;
    double PHI_LAST = 0;
    int32_t PHI_LAST_SET = 0;  // 1 once PHI_LAST holds a value in this run
};

// Values carried between calls of the routines of one run, read before they
// are written again: a pile analysed afresh starts them as read.
struct CarriedRoom {
    double WATER_TABLE = 99999.0;  // as read; the self weight of the pile takes one shallower than 1 at 0.1
    double FHWA_ALPHA = 0;     // last adhesion factor of the FHWA charts
    int32_t USER_DONE = 0;     // 1 once the user-specified method ran in this run
    // A method's unit friction is the inside friction of its plug: the
    // opening assemblies of a pass read it before the method's own routine
    // writes it.
    Node FS_FHWA, FS_USACE, FS_NGI, FS_ICP, FS_FUGRO, FS_UWA;
};

// The methods' work arrays and results: each written by a pass before it is
// read in that pass.
struct MethodRoom {
    // ---- unit end bearing -------------------------------------------------
    Node QUNIT;

    // ---- method results and the records of the hand-over -------------------
    Vec QS, TIP_OUT, FS_TZ;
    Vec TIP_FHWA, TIP_USACE, TIP_GENERAL;
    Vec PLUG_LEN_FHWA, PLUG_LEN_USACE;
    Vec FS_PT, QS_F, DQS, FS_LIM;
    Node FS_SEG;
    Vec FS_OUT_FHWA, FS_OUT_LAMBDA;
    Vec ULT_FHWA, ULT_USACE, ULT_LAMBDA, ULT_USER, ULT_OUT;
    Vec TIP_LAMBDA;
    Vec SKIN_FHWA, SKIN_LAMBDA, SKIN_GENERAL;
    Arr2<double, 501, 9> QS_REC, FS_REC;  // switch order
    Vec TIP_REC_USER;
    Arr2<double, 501, 9> TIP_UNFACTORED;  // tip before the bearing factor, switch order
    Vec PLUG_LEN;
    Arr2<int32_t, 501, 9> PLUG_FLAG;  // method index

    // ---- working arrays of the capacity routines ---------------------------
    // Scratch of one call each, held here so that every analysis has its own.
    struct CapacityWork {
        Node QANN, FIN, QIN, QPLUG;                      // assembly
        Vec QLIM, QLIM_INT, QPLUG_INT;
        Vec ZPT, QIN_OUT, QIN_LOW, QIN_ENH, DQIN, QANN_OUT, QPLUG_OUT, PLUG_FRIC;
        Vec S_SEG, SA, SB;                               // Revised Lambda
        Vec FLIM;                                        // FHWA, Revised Lambda
        Node FO;                                         // FHWA outside unit friction
    };
    CapacityWork WORK;

    // Cone resistance interpolated from the CPT table at the top of each
    // segment, kept with the depth it was taken at, so that a segment's
    // value is looked up in the table once for all the methods (and all the
    // shortened piles of the driven capacity) that read it at that depth.
    // Not part of the analysis data: it only repeats what the table gives.
    struct ConeAtTops {
        double z[MAX_SEG + 2];
        double qc[MAX_SEG + 2];
        ConeAtTops() { clear(); }
        void clear() {
            for (double& v : z) v = std::numeric_limits<double>::quiet_NaN();  // equal to no depth
        }
    };
    mutable ConeAtTops CONE_AT_TOPS;
};

// The load-settlement analysis.
struct SettlementRoom {
    Arr1<double, MAX_STA> STA_DEPTH, STA_TMAX, STA_PHI;
    Arr1<int32_t, MAX_STA> STA_KIND, STA_NPTS;
    Arr2<double, MAX_CURVE_PTS, MAX_STA> TZ_T, TZ_Z;
    Arr1<double, 10> QW_Q, QW_W;
    Arr1<double, 13> TIP_W, TIP_Q, TOP_Q, TOP_W;
    Arr1<double, MAX_AREA> AE_DIST, AE_VAL;
    int32_t NA = 0;
};

// Where the run's text and results go (not part of the analysis data).
struct Sinks {
    std::ostream* REPORT = nullptr;   // report file, when open
    std::ostream* PLOT = nullptr;     // plot data file, when open
    std::ostream* CONSOLE = nullptr;  // console output; nullptr = standard output
    std::istream* CONSOLE_IN = nullptr;  // console input; nullptr = standard input
    std::ostream* ERRORS = nullptr;   // stop message and notes; nullptr = standard error
    Results* RESULTS = nullptr;       // results sink filled where the tables are written, when set

    // Records the readers found misaligned with the lines of a file (items
    // left over on a line, a record going on over lines, rows beyond a count):
    // the reading rules take them, the run's notes and the input check warn.
    std::vector<ReadNote> READ_NOTES;
    // Each layout the run writes, compiled at its first write: the writer's
    // scratch, filled also through a const state.
    mutable LayoutCache LAYOUTS;

    // No file, no result: the text (console and errors) goes to `text`.
    static Sinks quiet(std::ostream& text) {
        Sinks k;
        k.CONSOLE = &text;
        k.ERRORS = &text;
        return k;
    }
};

struct AnalysisState : InputRoom, GridRoom, ProfileRoom, CarriedRoom, MethodRoom, SettlementRoom, Sinks {};

// A stop of the run on input that cannot be analysed: carries the one-line
// message that goes to the report (when open) and to stderr. A stop that has
// written its own text into the report already sets in_report: its message
// then goes to stderr and the results only.
// A stop of the run: the analysis cannot go on. A stop caused by the input
// names the file, record and item as fields; STOP_AT formats them into the
// one-line message that stderr, the report, the results and the input check
// carry. Other stops (a file that cannot be opened, a limit of the engine)
// hold the message alone.
struct RunStop {
    std::string message;     // the full one-line text
    bool in_report = false;  // the stop wrote its own text into the report already
    std::string file;        // e.g. "input data file job.in"; empty when no input is named
    std::string record;      // e.g. "record 4" or "line 12"; empty when none
    std::string item;        // e.g. "NSOIL"; empty when the record as a whole is at fault
    std::string reason;      // the text after the place

    RunStop(std::string text, bool written_to_report = false)
        : message(std::move(text)), in_report(written_to_report) {}
};

// A stop at a place of an input file: "FILE, RECORD, item ITEM: REASON", the
// item part left out when there is none.
inline RunStop STOP_AT(std::string file, std::string record, std::string item, std::string reason,
                       bool in_report = false) {
    std::string message = file + ", " + record;
    if (!item.empty()) message += ", item " + item;
    message += ": " + reason;
    RunStop stop(std::move(message), in_report);
    stop.file = std::move(file);
    stop.record = std::move(record);
    stop.item = std::move(item);
    stop.reason = std::move(reason);
    return stop;
}

}  // namespace torva
