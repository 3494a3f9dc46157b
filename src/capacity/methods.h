// The nine capacity methods, one row each: everything the run, the assembly,
// the hand-over, the tables, the capture and the echo need to know about a
// method lives in its row.
#pragma once

#include <span>

#include "model/state.h"

namespace torva {

// When a method runs: the user method once before the first group, the first
// group in the first pass, API and the CPT-based methods in the second pass
// (the CPT-based ones only when they are asked for).
enum class MethodGroup { USER, FIRST, SECOND, CPT };

// The rule of the unit end bearing in sand (the user method has none).
enum class SandTipRule { NONE, FHWA, USACE, LAMBDA_API, NGI, ICP, FUGRO, UWA };

struct MethodRow;

// A side resistance routine: it takes its method's row for the method index,
// the record slot and whatever else it needs to know about its method.
using SideRoutine = void (*)(AnalysisState&, const MethodRow&);

struct MethodRow {
    int method = 0;  // method index: METHOD during its assembly, column of PLUG_FLAG
    int slot = 0;    // switch slot: METHOD_ON, the records, LT_METHOD, table order
    MethodGroup group = MethodGroup::FIRST;
    SideRoutine side = nullptr;  // side resistance routine

    // The capacity table: heading box (indent, width, title) and its columns.
    int box_indent = 0, box_width = 0;
    const char* title = "";
    Vec AnalysisState::*skin = nullptr;
    Vec AnalysisState::*tip = nullptr;
    Vec AnalysisState::*ult = nullptr;
    Vec AnalysisState::*plug = nullptr;   // plug length column; nullptr = none
    Vec AnalysisState::*fifth = nullptr;  // unit side friction of the plot row and of FS_REC

    // The assembly's copies of the tip and the plug length (nullptr = none).
    Vec AnalysisState::*tip_copy = nullptr;
    Vec AnalysisState::*plug_len_copy = nullptr;
    // With an open tip the steel annulus bears on the cone resistance of the
    // segment below the node.
    bool annulus_on_cone = false;
    // The plugged tip never bears less than the annulus alone.
    bool plug_at_least_annulus = false;
    // Unit inside friction of the soil plug; nullptr = the built-in rule.
    Node AnalysisState::*inside_friction = nullptr;
    // Factored tip read by the load-transfer hand-over.
    Vec AnalysisState::*handover_tip = nullptr;

    const char* echo = "";  // line of the method list in the input echo
    // Its switch on, the echo lists the tension reduction factor and the
    // taper angle.
    bool echo_tension_and_taper = false;
    const char* key = "";  // name in the captured results, the study's columns and warnings
    // The method as engineers write it ("ICP-05"): the results, the warnings
    // and the input check's summary.
    const char* display_name = "";

    // Unit end bearing: the rule in sand, and whether a clay tip bears on
    // the cone resistance (by tip condition and drainage) instead of 9 su.
    SandTipRule sand_tip = SandTipRule::NONE;
    bool cone_clay_tip = false;

    // On a straight pile the method takes nothing from the pile's length
    // below a point: its table row is already the driven pile's.
    bool length_independent = false;
    // Why the driven pile's capacity parts from the table's row (nullptr:
    // the length-independent methods, or a reason not known).
    const char* parting_reason = nullptr;
};

// The rows in the order the run takes them within each group.
std::span<const MethodRow> METHODS();

// The row of method index m (1..9), or nullptr.
const MethodRow* METHOD_ROW(int m);

// The row of switch slot s (1..9), or nullptr.
const MethodRow* SLOT_ROW(int s);

}  // namespace torva
