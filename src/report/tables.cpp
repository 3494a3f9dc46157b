// Capacity tables: one table of capacity against penetration per selected
// method and the matching capacity rows of the plot data file.
#include "report/tables.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "capacity/methods.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/output.h"
#include "model/finite.h"
#include "results/recorder.h"

namespace torva {

namespace {

// What one method's table shows: the heading box and the arrays it reads.
struct MethodTable {
    int method;  // method index (for the plug flag)
    int k, n;    // indent and width of the heading box
    const char* title;
    const Vec* skin;
    const Vec* tip;
    const Vec* ult;
    const Vec* plug;   // plug length; nullptr = no plug column
    const Vec* fifth;  // unit side friction of the plot row and of FS_REC
    MethodGroup group;
};

MethodTable method_table(const AnalysisState& st, int slot) {
    const MethodRow* r = SLOT_ROW(slot);
    if (!r) throw std::logic_error("capacity table for an unknown method slot " + std::to_string(slot));
    return {r->method, r->box_indent, r->box_width, r->title, &(st.*r->skin), &(st.*r->tip), &(st.*r->ult),
            r->plug ? &(st.*r->plug) : nullptr, &(st.*r->fifth), r->group};
}

// Column headings of the six table variants.
constexpr const char* H_LD =
    "10X, \"PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE\", /, "
    "10X, \"BELOW GND.    BELOW GND.    FRICTION       BEARING     CAPACITY\", /, "
    "10X, 4X, A3, 10X, A3, 10X, A3, 11X, A3, 10X, A3";
constexpr const char* H_LD_USER =
    "10X, \"PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE\", /, "
    "10X, \"BELOW GND.    BELOW GND.    FRICTION        BEARING    CAPACITY\", /, "
    "10X, 4X, A3, 10X, A3, 10X, A3, 11X, A3, 10X, A3";
constexpr const char* H_LD_PLUG =
    "10X, \"PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE\", 8X, \"PLUG\", /, "
    "10X, \"BELOW GND.    BELOW GND.    FRICTION       BEARING     CAPACITY\", 7X, \"LENGTH\", /, "
    "10X, 4X, A3, 10X, A3, 10X, A3, 11X, A3, 10X, A3, 10X, A3";
constexpr const char* H_P =
    "10X, \"   PILE       TOTAL SKIN       END       ULTIMATE\", /, "
    "10X, \"PENETRATION   FRICTION       BEARING     CAPACITY\", /, "
    "10X, 4X, A3, 10X, A3, 11X, A3, 10X, A3";
constexpr const char* H_P_PLUG =
    "10X, \"   PILE       TOTAL SKIN       END       ULTIMATE\", 8X, \"PLUG\", /, "
    "10X, \"PENETRATION   FRICTION       BEARING     CAPACITY\", 7X, \"LENGTH\", /, "
    "10X, 4X, A3, 10X, A3, 11X, A3, 10X, A3, 10X, A3";
constexpr const char* H_T_LD =
    "10X, \"PILE LENGTH      DEPTH      TOTAL SKIN       SELF      ULTIMATE\", /, "
    "10X, \"BELOW GND.    BELOW GND.    FRICTION        WEIGHT     CAPACITY\", /, "
    "10X, 4X, A3, 10X, A3, 10X, A3, 11X, A3, 10X, A3";
constexpr const char* H_T_P =
    "10X, \"   PILE       TOTAL SKIN       SELF      ULTIMATE\", /, "
    "10X, \"PENETRATION   FRICTION        WEIGHT     CAPACITY\", /, "
    "10X, 4X, A3, 10X, A3, 11X, A3, 10X, A3";

// Row layouts.
constexpr const char* R_LD = "11X, F7.2, 6X, F7.2, 6X, F8.1, 6X, F8.1, 4X, F9.1";
constexpr const char* R_LD_PLUG = "11X, F7.2, 6X, F7.2, 6X, F8.1, 6X, F8.1, A1, 3X, F9.1, 3X, F9.2";
constexpr const char* R_P = "11X, F7.2, 6X, F8.1, 6X, F8.1, 4X, F9.1";
constexpr const char* R_P_PLUG = "11X, F7.2, 6X, F8.1, 6X, F8.1, A1, 3X, F9.1, 3X, F9.2";

// Capacity row of the plot data file.
constexpr const char* PLOT_ROW = "2X, F7.2, 2X, F8.1, 2X, F8.1, 2X, F9.1, 2X, F9.3";

// The heading box: three empty lines, the title framed by two rows of n stars
// indented k, one empty line; the column headings follow in the same write.
std::string heading_layout(const MethodTable& t, const char* columns) {
    const std::string k = std::to_string(t.k) + "X, ";
    const std::string stars = std::to_string(t.n) + "(\"*\")";
    return "/, /, /, " + k + stars + ", /, " + k + "\"" + t.title + "\", /, " + k + stars + ", /, /, " + columns;
}

// The title of a table without its frame of stars: "ARMY CORPS METHOD".
std::string table_name(const char* title) {
    std::string s = title;
    const auto a = s.find_first_not_of("* "), b = s.find_last_not_of("* ");
    return a == std::string::npos ? s : s.substr(a, b - a + 1);
}

}  // namespace

void WRITE_METHOD_TABLE(const AnalysisState& st, int slot) {
    const MethodTable t = method_table(st, slot);
    const bool user = t.group == MethodGroup::USER;
    // Any LOAD_TYPE other than 1 is compression, as everywhere else in the run.
    const bool tension = st.LOAD_TYPE == 1;
    const bool battered = st.BATTER != 0.0;
    // A method with plug behaviour on an open-ended pipe decides the plug
    // state at every row, whatever the plug option; the report prints the
    // plug column only when the program computes the plug in compression.
    const bool open_pile = st.ID >= TOL_1E10 && st.CLOSED_END != 1 && t.plug != nullptr;
    const bool plug = !tension && open_pile && st.PLUG_OPTION == 0;
    const std::string& L = st.LBL_LEN;
    const std::string& F = st.LBL_FORCE;
    if (tension) {
        if (battered)
            WRITE_REPORT(st, heading_layout(t, H_T_LD), {L, L, F, F, F});
        else
            WRITE_REPORT(st, heading_layout(t, H_T_P), {L, F, F, F});
    } else if (battered) {
        if (plug)
            WRITE_REPORT(st, heading_layout(t, H_LD_PLUG), {L, L, F, F, F, L});
        else
            WRITE_REPORT(st, heading_layout(t, user ? H_LD_USER : H_LD), {L, L, F, F, F});
    } else {
        if (plug)
            WRITE_REPORT(st, heading_layout(t, H_P_PLUG), {L, F, F, F, L});
        else
            WRITE_REPORT(st, heading_layout(t, H_P), {L, F, F, F});
    }

    const MethodRow* row = SLOT_ROW(slot);
    // LRFD factors other than 1 anywhere in the profile make the table's
    // capacities factored resistances.
    bool side_factored = false, tip_factored = false;
    for (int j = 1; j <= st.NSEG; ++j) {
        side_factored = side_factored || st.LRFD_F(j) != 1.0;
        tip_factored = tip_factored || st.LRFD_Q(j) != 1.0;
    }
    MethodResult* captured =
        st.RESULTS ? &CAPTURE_TABLE(st, slot, row ? row->key : "unknown", t.title, tension, battered, plug) : nullptr;

    if (captured) captured->factored = side_factored || tip_factored;

    FOR_PRINTED_POINTS(st, [&](int i) {
        const double len = st.ZOUT(i);
        const double skin = (*t.skin)(i);
        const double tip = (*t.tip)(i);
        const double ult = (*t.ult)(i);
        REQUIRE_FINITE({{"pile penetration", len},
                        {"total skin friction", skin},
                        {tension ? "self weight" : "end bearing", tip},
                        {"ultimate capacity", ult},
                        {"plug length", plug ? (*t.plug)(i) : 0.0},
                        {"unit side friction", (*t.fifth)(i)}},
                       [&] { return "in the table of " + table_name(t.title) + " at output point " +
                                    std::to_string(i) + " (pile length " + place_text(len, L) + ")"; });
        if (battered) {
            const double depth = st.ZOUT(i) * std::cos(st.BATTER);
            if (plug) {
                const char* flag = st.PLUG_FLAG(i, t.method) == 2 ? "*" : " ";
                WRITE_REPORT(st, R_LD_PLUG, {len, depth, skin, tip, flag, ult, (*t.plug)(i)});
            } else {
                WRITE_REPORT(st, R_LD, {len, depth, skin, tip, ult});
            }
        } else if (plug) {
            const char* flag = st.PLUG_FLAG(i, t.method) == 2 ? "*" : " ";
            WRITE_REPORT(st, R_P_PLUG, {len, skin, tip, flag, ult, (*t.plug)(i)});
        } else {
            WRITE_REPORT(st, R_P, {len, skin, tip, ult});
        }
        WRITE_PLOT(st, PLOT_ROW, {len, skin, tip, ult, (*t.fifth)(i)});
        if (captured) {
            const double nan = std::nan("");
            const double tip_plain = st.TIP_UNFACTORED(i, slot);
            // Flag 2: the plug is pushed up (coring), 1: it moves with the pile.
            const char* state = open_pile ? (st.PLUG_FLAG(i, t.method) == 2 ? "coring" : "plugged") : "";
            captured->rows.push_back({len, battered ? len * std::cos(st.BATTER) : len, skin, tip, ult, (*t.fifth)(i),
                                      state, plug ? (*t.plug)(i) : 0.0, tip_plain,
                                      side_factored ? nan : skin + tip_plain});
        }
    });
}

void WRITE_PLOT_HEADER(const AnalysisState& st) {
    int nmeth = 0;
    for (const MethodRow& row : METHODS())
        if (st.METHOD_ON(row.slot) == 1 && (row.group != MethodGroup::CPT || st.CPT_METHODS == 1)) ++nmeth;
    WRITE_PLOT_LIST(st, {nmeth, st.NROWS, st.NUNIT, st.LT_METHOD});
}

}  // namespace torva
