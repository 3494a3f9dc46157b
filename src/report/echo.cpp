/*
 * Writes the report's input echo. It starts with a banner holding the title, designer and job
 * number, then covers the chosen methods, loading, pile type, axial stiffness data, pile
 * dimensions and soil tables, and ends with the banner that opens the computation results. Each
 * line goes through WRITE_REPORT as a Fortran-style format string, with its values listed in the
 * order the format's fields take them. A value added to a format therefore needs a matching field
 * and list position. Every value comes from the AnalysisState passed in; WRITE_INPUT_ECHO fixes
 * the section order and each helper adds its lines in turn.
 */
#include "report/echo.h"

#include <string>

#include "capacity/methods.h"
#include "model/output.h"
#include "model/pile_types.h"

namespace torva {

namespace {

// Lines of the pile property block; each consumes a value and, except the
// batter line, a unit label.
const std::string LINE_OD = "10X, \"- OUTSIDE DIAMETER, OD      =\", F10.2, 1X, A3";
const std::string LINE_ID = "10X, \"- INTERNAL DIAMETER, ID     =\", F10.2, 1X, A3";
const std::string LINE_TL = "10X, \"- TOTAL PILE LENGTH, TL     =\", F10.2, 1X, A3";
const std::string LINE_BATTER = "10X, \"- BATTER ANGLE              =\", F10.2, 1X, \"DEG\"";
const std::string LINE_PSL = "10X, \"- PILE STICKUP LENGTH, PSL  =\", F10.2, 1X, A3";
const std::string LINE_ZFL = "10X, \"- ZERO FRICTION LENGTH, ZFL =\", F10.2, 1X, A3";
const std::string LINE_PERIMETER = "10X, \"- PERIMETER OF PILE         =\", F10.2, 1X, A3";
const std::string LINE_TIP_AREA = "10X, \"- TIP AREA OF PILE          =\", F10.2, 1X, A3";
const std::string LINE_INCREMENT =
    "10X, \"- INCREMENT OF PILE LENGTH\", /, 10X, \"  USED IN COMPUTATION       =\", F10.2, 1X, A3";
// NEXT joins these lines with a record break, so a whole property block is one format, one
// WRITE_REPORT call and one value list.
const std::string NEXT = ", /, ";

// A spacer of 53 blanks, written as its own line above the soil and CPT table headings.
const std::string BLANKS_53 = "10X, \"" + std::string(53, ' ') + "\"";

// Tip area in the units of the input: square inches in English units (the
// reader keeps square feet), square metres in SI.
double tip_area_as_given(const AnalysisState& st) { return st.NUNIT == 1 ? st.TIP_AREA * 144 : st.TIP_AREA; }

// The tension reduction factor and the taper angle are echoed when a method
// whose row asks for them is on.
bool echoes_tension_and_taper(const AnalysisState& st) {
    // Scans the method table in order and returns true at the first row that asks for these lines
    // and whose slot is switched on (METHOD_ON equal to 1).
    for (const MethodRow& row : METHODS())
        if (row.echo_tension_and_taper && st.METHOD_ON(row.slot) == 1) return true;
    return false;
}

void write_methods(const AnalysisState& st) {
    // The load-transfer line comes from its method row. A slot with no row writes no line, but the
    // side-friction line still follows.
    WRITE_REPORT(st, "/, /, 10X, \"METHOD FOR UNIT LOAD TRANSFERS : \", /");
    if (const MethodRow* row = SLOT_ROW(st.LT_METHOD)) WRITE_REPORT(st, row->echo);
    // LRFD_SWITCH 1 reports reduced side values; any other value reports unfactored ones.
    if (st.LRFD_SWITCH == 1)
        WRITE_REPORT(st, "10X, \"  Reduced Unit Side Friction and \", \"Unit Side Resistance are used.\"");
    else
        WRITE_REPORT(st, "10X, \"  Unfactored Unit Side Friction and \", \"Unit Side Resistance are used.\"");

    WRITE_REPORT(st, "/, /, /, 10X, \"COMPUTATION METHOD(S) FOR PILE CAPACITY : \", /");
    // Slots 1 to 9 are echoed in slot order, each only when switched on. Slots 2 and 7 add lines
    // about their options.
    for (int s = 1; s <= 9; ++s) {
        if (st.METHOD_ON(s) != 1) continue;
        WRITE_REPORT(st, SLOT_ROW(s)->echo);
        if (s == 2) {
            // Options 0, 1 and 2 each name a critical-depth rule, and only option 2 adds the
            // user's depth with the length label. Any other value writes nothing.
            switch (st.CRIT_DEPTH_OPTION) {
                case 0:
                    WRITE_REPORT(st,
                                 "10X, \"  # Critical Depth Method for Sand:\", /, "
                                 "10X, \"    10 to 20 Pile Diameter based on the Density\"");
                    break;
                case 1:
                    WRITE_REPORT(st,
                                 "10X, \"  # Critical Depth Method for Sand:\", /, "
                                 "10X, \"    At Effective Stress Reaching 3,500 psf (185 kPa)\"");
                    break;
                case 2:
                    WRITE_REPORT(st,
                                 "10X, \"  # Critical Depth Method for Sand:\", /, "
                                 "10X, \"    At User-Specified Critical Depth =\", F10.2, 1X, A3",
                                 {st.CRIT_DEPTH, st.LBL_LEN});
                    break;
                default:
                    break;
            }
            // The long-pile line belongs to slot 2 and is written only when LONG_PILE is 1.
            if (st.LONG_PILE == 1) WRITE_REPORT(st, "10X, \"  Use Long Pile Option\"");
        } else if (s == 7) {
            // Slot 7 states drained when DRAINED is 1 and undrained otherwise.
            if (st.DRAINED == 1)
                WRITE_REPORT(st, "10X, \"  # Use Drained Condition for Clay\"");
            else
                WRITE_REPORT(st, "10X, \"  # Use Undrained Condition for Clay\"");
        }
    }
}

void write_loading(const AnalysisState& st) {
    // LOAD_TYPE 1 is tension and any other value is compression. The tension reduction factor is
    // echoed only under tension.
    if (st.LOAD_TYPE == 1) {
        WRITE_REPORT(st, "/, /, 10X, \"TYPE OF LOADING : \", /, 10X, \"- TENSION  \"");
        if (echoes_tension_and_taper(st))
            WRITE_REPORT(st, "10X, \"  REDUCTION FACTOR FOR TENSION LOADING =\", F10.2", {st.TENSION_FACTOR});
    } else {
        WRITE_REPORT(st, "/, /, 10X, \"TYPE OF LOADING : \", /, 10X, \"- COMPRESSION  \"");
    }
}

void write_end_condition(const AnalysisState& st) {
    // CLOSED_END 0 and 1 each write a line; other values write none.
    if (st.CLOSED_END == 0)
        WRITE_REPORT(st, "10X, \"- Open-Ended Pile\"");
    else if (st.CLOSED_END == 1)
        WRITE_REPORT(st, "10X, \"- Close-Ended Pile\"");
}

void write_pile_type(const AnalysisState& st) {
    WRITE_REPORT(st, "/, /, 10X, \"PILE TYPE : \", /");
    const PileTypeRow* row = PILE_TYPE_ROW(st.PILE_TYPE);
    // An unknown pile type writes only the heading. The end condition follows only for a circular
    // pile with an internal diameter.
    if (row) {
        WRITE_REPORT(st, std::string("10X, \"") + PILE_TYPE_NAME(st) + "\"");
        if (CIRCULAR_WITH_ID(st)) write_end_condition(st);
    }
    const bool tapered = row && row->tapered;
    // The taper angle needs all three conditions: a method asking for it, a tapered pile type and
    // an angle above 0.
    if (echoes_tension_and_taper(st) && tapered && st.TAPER_ANGLE > 0)
        WRITE_REPORT(st, "10X, \"Angle of taper for a tapered pile  (degrees) =\", F10.2", {st.TAPER_ANGLE});
}

void write_stiffness(const AnalysisState& st) {
    WRITE_REPORT(st, "/, /, 10X, \"DATA FOR AXIAL STIFFNESS : \", /");
    WRITE_REPORT(st, "10X, \"- MODULUS OF ELASTICITY     =\", E10.3, 1X, A3", {st.EPILE, st.LBL_MODULUS});
    // AREA_MODE above 1 gives a table of AREA_ROWS distance and area pairs instead of the single
    // cross-section area, so the early return skips that line.
    if (st.AREA_MODE > 1) {
        WRITE_REPORT(st, "10X, \"- CROSS SECTION AREA ALONG PILE LENGTH\", /, 10X, \" DIST.,\", A3, 10X, \" AREA,\", A3",
                     {st.LBL_LEN, st.LBL_AREA});
        for (int i = 1; i <= st.AREA_ROWS; ++i)
            WRITE_REPORT(st, "10X, F10.2, 10X, F10.2", {st.AREA_DIST(i), st.AREA_VAL(i)});
        return;
    }
    WRITE_REPORT(st, "10X, \"- CROSS SECTION AREA        =\", F10.2, 1X, A3", {st.CROSS_AREA, st.LBL_AREA});
}

// Pile dimensions as given.
void write_properties(const AnalysisState& st) {
    // Three layouts share the line constants: noncircular with perimeter and tip area, circular
    // without an internal diameter, and circular with one. Only the last goes on to the enhanced
    // end and plug lines. Each value list follows its format field by field, numbers followed by
    // their unit labels; the perimeter takes the diameter label.
    if (NONCIRCULAR(st)) {
        WRITE_REPORT(st,
                     "/, /, 10X, \"NONCIRCULAR PILE PROPERTIES : \", /, " + LINE_TL + NEXT + LINE_BATTER + NEXT +
                         LINE_PSL + NEXT + LINE_ZFL + NEXT + LINE_PERIMETER + NEXT + LINE_TIP_AREA + NEXT +
                         LINE_INCREMENT,
                     {st.TL, st.LBL_LEN, st.BATTER_DEG, st.PSL, st.LBL_LEN, st.ZFL, st.LBL_LEN, st.PERIMETER,
                      st.LBL_DIAM, tip_area_as_given(st), st.LBL_AREA, st.DZ, st.LBL_LEN});
        return;
    }
    if (!CIRCULAR_WITH_ID(st)) {
        WRITE_REPORT(st,
                     "/, /, 10X, \"CIRCULAR PILE PROPERTIES : \", /, " + LINE_OD + NEXT + LINE_TL + NEXT + LINE_BATTER +
                         NEXT + LINE_PSL + NEXT + LINE_ZFL + NEXT + LINE_INCREMENT,
                     {st.OD_INPUT, st.LBL_DIAM, st.TL, st.LBL_LEN, st.BATTER_DEG, st.PSL, st.LBL_LEN, st.ZFL,
                      st.LBL_LEN, st.DZ, st.LBL_LEN});
        return;
    }
    WRITE_REPORT(st,
                 "/, /, 10X, \"CIRCULAR PILE PROPERTIES : \", /, " + LINE_OD + NEXT + LINE_ID + NEXT + LINE_TL + NEXT +
                     LINE_BATTER + NEXT + LINE_PSL + NEXT + LINE_ZFL + NEXT + LINE_INCREMENT,
                 {st.OD_INPUT, st.LBL_DIAM, st.ID, st.LBL_DIAM, st.TL, st.LBL_LEN, st.BATTER_DEG, st.PSL, st.LBL_LEN,
                  st.ZFL, st.LBL_LEN, st.DZ, st.LBL_LEN});
    // A circular precast pile shows the end section and plug only when open.
    if (st.PILE_TYPE == 3 && st.CLOSED_END != 0) return;
    // The enhanced end section is echoed only when its length differs from L_EMB.
    if (st.ENH_LEN != st.L_EMB)
        WRITE_REPORT(st,
                     "10X, \"- LENGTH OF ENHANCED \", /, 10X, \"  END SECTION               =\", F10.2, 1X, A3, /, "
                     "10X, \"- INTERNAL DIAMETER OF \", /, 10X, \"  ENHANCED END SECTION      =\", F10.2, 1X, A3",
                     {st.ENH_LEN, st.LBL_LEN, st.ENH_ID, st.LBL_DIAM});
    const char* plug = nullptr;
    // PLUG_OPTION 0, 1 and 2 name the plug condition; any other value skips the block.
    switch (st.PLUG_OPTION) {
        case 0: plug = "Internal Pile Plug Calculated by Program"; break;
        case 1: plug = "Plugged for open-ended pile"; break;
        case 2: plug = "Unplugged for open-ended pile"; break;
        default: break;
    }
    if (plug)
        WRITE_REPORT(st, std::string("/, /, 10X, \"PLUGGED/UNPLUGGED CONDITIONS : \", /, 10X, \"") + plug + "\"");
}

// Soil description of the table rows; a code other than sand, clay or silt
// repeats the text of the row above, and blanks when the first row has one.
void write_soil_rows(const AnalysisState& st) {
    // soil_text carries over between iterations, which lets an unrecognised code repeat the row
    // above. It starts as four blanks to fill the A4 field.
    std::string soil_text = "    ";
    for (int i = 1; i <= st.NSOIL; ++i) {
        const double code = st.SOIL(i, COL_TYPE);
        if (code == 1.0)
            soil_text = "SAND";
        else if (code == 2.0)
            soil_text = "CLAY";
        else if (code == 3.0)
            soil_text = "SILT";
        WRITE_REPORT(st, "10X, F7.2, 3X, A4, F10.2, F13.2, F13.2, F10.2",
                     {st.SOIL_Z(i), soil_text, st.SOIL(i, COL_K), st.SOIL(i, COL_UNIT_WEIGHT),
                      st.SOIL(i, COL_FRICTION_ANGLE), st.SOIL(i, COL_NQ)});
    }
}

void write_maximum_rows(const AnalysisState& st) {
    WRITE_REPORT(st,
                 "/, /, /, 10X, \"MAXIMUM   MAXIMUM   UNDISTURB  REMOLDED \", /, "
                 "10X, \"UNIT      UNIT      SHEAR      SHEAR     BLOW   UNIT SKIN  \", \"UNIT END\", /, "
                 "10X, \"FRICTION  BEARING   STRENGTH   STRENGTH  COUNT  FRICTION   B\", \"EARING\", /, "
                 "10X, 2X, A3, 7X, A3, 8X, A3, 7X, A3, 15X, A3, 7X, A3",
                 {st.LBL_STRESS, st.LBL_STRESS, st.LBL_STRESS, st.LBL_STRESS, st.LBL_STRESS, st.LBL_STRESS});
    // any_flag records whether any layer was starred, so the note below appears only when a star
    // was printed.
    bool any_flag = false;
    for (int i = 1; i <= st.NSOIL; ++i) {
        const std::string fflag = st.FMAX_SET(i) == 1 ? "*" : " ";
        const std::string qflag = st.QMAX_SET(i) == 1 ? "*" : " ";
        any_flag = any_flag || st.FMAX_SET(i) == 1 || st.QMAX_SET(i) == 1;
        // User unit skin friction and end bearing; English values from psf to ksf.
        double user_f = st.SOIL(i, COL_USER_SIDE);
        double user_q = st.SOIL(i, COL_USER_BEARING);
        if (st.NUNIT == 1) {
            user_f = st.SOIL(i, COL_USER_SIDE) / 1000;
            user_q = st.SOIL(i, COL_USER_BEARING) / 1000;
        }
        WRITE_REPORT(st, "9X, E9.2, A1, E9.2, A1, F11.2, F10.2, F7.2, F11.2, F10.2",
                     {st.SOIL(i, COL_MAX_SIDE), fflag, st.SOIL(i, COL_MAX_BEARING), qflag, st.SOIL(i, COL_UNDRAINED),
                      st.SOIL(i, COL_REMOLDED), st.SOIL(i, COL_YIELD_RATIO), user_f, user_q});
    }
    if (any_flag)
        WRITE_REPORT(st,
                     "/, 10X, \"* MAXIMUM UNIT FRICTION AND/OR MAXIMUM UNIT BEARING \", /, "
                     "10X, \"  WERE SET TO BE 0.10E+08 BECAUSE THE USER DOES NOT \", /, "
                     "10X, \"  PLAN TO LIMIT THE COMPUTED DATA.\"");
}

void write_lrfd_rows(const AnalysisState& st) {
    WRITE_REPORT(st,
                 "/, /, /, 10X, \"         LRFD FACTOR  LRFD FACTOR    \", /, "
                 "10X, \"          ON UNIT      ON UNIT       \", /, "
                 "10X, \" DEPTH    FRICTION     BEARING   \", /, 10X, 2X, A3",
                 {st.LBL_LEN});
    // One line per layer: the depth, then the LRFD factors on unit friction and on unit bearing.
    for (int i = 1; i <= st.NSOIL; ++i)
        WRITE_REPORT(st, "10X, F7.2, 1X, F8.3, 4X, F8.3",
                     {st.SOIL_Z(i), st.SOIL(i, COL_LRFD_SIDE), st.SOIL(i, COL_LRFD_TIP)});
}

void write_cpt_rows(const AnalysisState& st) {
    // The heading takes the length and stress labels. The plasticity index column shows a literal
    // % instead of a label.
    WRITE_REPORT(st,
                 "/, /, " + BLANKS_53 +
                     ", /, /, "
                     "10X, \"        PLASTIC    YIELD      Qc                             \", /, "
                     "10X, \"         INDEX    STRESS     FROM                            \", /, "
                     "10X, \" DEPTH     PI      RATIO     CPT                             \", /, "
                     "10X, 2X, A3, 6X, \"%\", 17X, A3",
                 {st.LBL_LEN, st.LBL_STRESS});
    for (int i = 1; i <= st.NSOIL; ++i) {
        // plasticity index and cone resistance as given; an English cone resistance from psf to ksf
        double qc = st.SOIL_QC_RAW(i);
        if (st.NUNIT == 1) qc = qc / 1000;
        WRITE_REPORT(st, "10X, F7.2, 1X, F6.2, 3X, F6.2, 3X, E10.3",
                     {st.SOIL_Z(i), st.SOIL_PI_RAW(i), st.SOIL(i, COL_YIELD_RATIO), qc});
    }
}

}  // namespace

// Two banners and the title block frame the echo, and pad_to widens the title, designer and job
// number to fill the A70 and A60 fields. The CPT table is written only when CPT_METHODS is above
// 0.
void WRITE_INPUT_ECHO(const AnalysisState& st) {
    WRITE_REPORT(st, "/, /, /, \"1\", /, 10X, 21(\"*\"), /, 10X, \"* INPUT INFORMATION *\", /, 10X, 21(\"*\")");
    WRITE_REPORT(st, "/, /, /, 10X, A70, /, /, 10X, \"DESIGNER   : \", A60, /, /, 10X, \"JOB NUMBER : \", A60",
                 {pad_to(st.TITLE, 70), pad_to(st.DESIGNER, 60), pad_to(st.JOB_NUMBER, 60)});

    write_methods(st);
    write_loading(st);
    write_pile_type(st);
    write_stiffness(st);

    write_properties(st);

    WRITE_REPORT(st,
                 "/, /, /, 10X, \"SOIL INFORMATIONS :\", /, /, " + BLANKS_53 +
                     ", /, /, "
                     "10X, \"                  LATERAL    EFFECTIVE    FRICTION   BEARING\", /, "
                     "10X, \"          SOIL    EARTH      UNIT         ANGLE      CAPACITY\", /, "
                     "10X, \" DEPTH    TYPE    PRESSURE   WEIGHT       DEGREES    FACTOR\", /, "
                     "10X, 2X, A3, 24X, A5",
                 {st.LBL_LEN, st.LBL_UWT});

    write_soil_rows(st);
    write_maximum_rows(st);
    write_lrfd_rows(st);
    if (st.CPT_METHODS > 0) write_cpt_rows(st);

    WRITE_REPORT(st, "/, /, /, \"1\", /, 10X, 22(\"*\"), /, 10X, \"* COMPUTATION RESULT *\", /, 10X, 22(\"*\")");
}

}  // namespace torva
