// A catalogue of damaged and extreme inputs with the outcome each must have.
// Every case is a small edit of an example input set, so that any runner (this
// project's tests, a checking command) can rebuild it from examples/ and
// iterate over the table.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace torva_catalogue {

// Which of a case's three files an edit changes; apply_edits keeps only the edits naming the file
// it is given, so one list of edits serves the input, CPT and names files, with one call per file.
enum class File { INPUT, CPT, NAMES };

// Replaces item `item` (1-based, blank-separated) of line `line` (1-based) of
// a file; item 0 replaces the whole line (the value may hold several lines).
struct Edit {
    File file;
    // Counted from 1 in the text as read; apply_edits never re-splits a replaced line, so later
    // edits in the same list still count lines of the unedited text.
    int line;
    // 0 puts the value in place of the whole line; 1 or more replaces that blank-separated item,
    // and a line with fewer items is first padded with "0" items.
    int item;
    std::string value;
};

// One entry of the table: an example folder, the edits made to a copy of its files, and the result
// code and words the run must show.
struct Case {
    const char* name;
    const char* example;  // folder under examples/
    std::vector<Edit> edits;
    // Each entry of catalogue() uses 0 or 1 here.
    int result;                       // expected result code of the run
    // Each word must appear in the error stream; an empty list asks for none, as in every case
    // with result 0.
    std::vector<std::string> words;   // key words expected on stderr
    // Entries whose brace list stops after the words get nullptr from this default, which
    // aggregate initialization allows; every case with result 0 leaves it out.
    const char* report_word = nullptr;  // a word the report must hold too (when it is open)
};

// Test output names a case by its name.
inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Applies the edits of one file to its text.
inline std::string apply_edits(const std::string& text, File file, const std::vector<Edit>& edits) {
    // Lines are kept without their newlines; a last line with no newline is kept too.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (const Edit& e : edits) {
        // Edits apply in list order, so a later edit of the same item or line wins.
        if (e.file != file) continue;
        if (static_cast<int>(lines.size()) < e.line) lines.resize(e.line);
        std::string& l = lines[e.line - 1];
        // A whole-line edit needs no splitting into items and keeps the value's blanks as given.
        if (e.item == 0) {
            l = e.value;
            continue;
        }
        std::vector<std::string> items;
        std::istringstream f(l);
        // Splitting on any whitespace means tabs and runs of blanks in the edited line come back
        // as single blanks.
        for (std::string t; f >> t;) items.push_back(t);
        // Padding lets an edit name an item the line lacks: setting item 5 of "1 4 1" to X gives
        // "1 4 1 0 X".
        if (static_cast<int>(items.size()) < e.item) items.resize(e.item, "0");
        items[e.item - 1] = e.value;
        l.clear();
        // The first item gets no leading blank because the line is still empty when it is added.
        for (const auto& t : items) l += (l.empty() ? "" : " ") + t;
    }
    std::string out;
    // Each line, the last included, gets a newline, so the result ends in one even when the text
    // did not.
    for (const auto& l : lines) out += l + "\n";
    return out;
}

constexpr const char* EN = "steel_pipe_english";  // one record per line: 4 .. 9 options, 10 .. 29 soil, 35 .. 38 options
constexpr const char* SI = "concrete_square_si";

// Builds a new vector on each call, so a runner may change its copy without affecting the next
// call.
inline std::vector<Case> catalogue() {
    const File I = File::INPUT, C = File::CPT, N = File::NAMES;
    // 70000 characters pass the 65536 limit named in the expected words by 4464, and need no file
    // of their own.
    const std::string long_line(70000, '1');
    // Values holding zero bytes use std::string(pointer, count), since a plain literal would end
    // at the first NUL: the UTF-16 line is 10 bytes, the one without a mark 6; there "\0 \0""4\0"
    // is split so that \0 and 4 are not read as one octal escape.
    return {
        // ---- codes outside their sets ----
        {"unit_system_3", EN, {{I, 4, 1, "3"}}, 1, {"record 4", "NUNIT", "1 (English) or 2 (SI)"}, "NUNIT"},
        {"end_condition_2", EN, {{I, 4, 4, "2"}}, 1, {"record 4", "CLOSED_END"}, "CLOSED_END"},
        {"soil_points_90", EN, {{I, 4, 3, "90"}}, 1, {"record 4", "NSOIL", "2 to 80"}, "NSOIL"},
        {"pile_type_8", EN, {{I, 7, 3, "8"}}, 1, {"record 7", "PILE_TYPE", "1 to 7"}, "PILE_TYPE"},
        {"pile_type_0", SI, {{I, 7, 3, "0"}}, 1, {"record 7", "PILE_TYPE"}, "PILE_TYPE"},
        {"load_transfer_method_10", EN, {{I, 7, 5, "10"}}, 1, {"record 7", "LT_METHOD", "1 to 9"}, "LT_METHOD"},
        {"load_transfer_method_switched_off", EN, {{I, 7, 5, "5"}}, 1, {"LT_METHOD", "switched off"}, "LT_METHOD"},
        {"load_transfer_cpt_method_without_cpt_methods", EN, {{I, 8, 6, "1"}, {I, 7, 5, "6"}}, 1,
         {"LT_METHOD", "CPT_METHODS"}, "LT_METHOD"},
        {"cpt_methods_2", EN, {{I, 7, 6, "2"}}, 1, {"record 7", "CPT_METHODS", "0 or 1"}, "CPT_METHODS"},
        {"lrfd_switch_2", SI, {{I, 7, 7, "2"}}, 1, {"record 7", "LRFD_SWITCH"}, "LRFD_SWITCH"},
        {"method_switch_2", EN, {{I, 8, 3, "2"}}, 1, {"record 8", "METHOD_ON(3)"}, "METHOD_ON(3)"},
        {"load_type_2", EN, {{I, 35, 1, "2"}}, 1, {"record 12", "LOAD_TYPE"}, "LOAD_TYPE"},
        {"plug_option_3", EN, {{I, 36, 2, "3"}}, 1, {"record 13", "PLUG_OPTION", "0 to 2"}, "PLUG_OPTION"},
        {"area_mode_negative", EN, {{I, 37, 2, "-1"}}, 1, {"record 14", "AREA_MODE"}, "AREA_MODE"},
        {"critical_depth_option_3", SI, {{I, 30, 1, "3"}}, 1, {"record 15", "CRIT_DEPTH_OPTION"}, "CRIT_DEPTH_OPTION"},
        {"soil_type_4", EN, {{I, 10, 2, "4.0"}}, 1, {"soil point 1", "SOIL(1, 1)", "1 (sand), 2 (clay) or 3 (silt)"},
         "SOIL(1, 1)"},
        {"soil_type_fraction", EN, {{I, 18, 2, "2.5"}}, 1, {"soil point 5", "SOIL(5, 1)"}, "SOIL(5, 1)"},
        // ---- dimensions ----
        {"outside_diameter_0", EN, {{I, 5, 3, "0.0"}}, 1, {"record 5", "OD", "greater than 0"}, "OD"},
        {"perimeter_negative_square_pile", SI, {{I, 5, 1, "-1800.0"}, {I, 5, 3, "0.0"}}, 1, {"record 5", "OD"},
         "OD"},
        {"inside_diameter_equals_outside", EN, {{I, 5, 4, "30.0"}}, 1, {"record 5", "ID", "less than OD"}, "ID"},
        {"modulus_0", EN, {{I, 5, 5, "0.0"}}, 1, {"record 5", "EPILE", "1 to 1E+10"}, "EPILE"},
        {"stickup_equals_length", EN, {{I, 5, 7, "95.0"}}, 1, {"record 5", "embedded length", "greater than 0"},
         "embedded length"},
        {"batter_90", EN, {{I, 6, 3, "90.0"}}, 1, {"record 6", "BATTER", "below 90"}, "BATTER"},
        {"taper_closes_pile", EN, {{I, 7, 4, "10.0"}}, 1, {"record 7", "TAPER_ANGLE", "closes the pile"},
         "TAPER_ANGLE"},
        {"increment_0", EN, {{I, 7, 2, "0.0"}}, 1, {"record 7", "DZ", "greater than 0"}, "DZ"},
        {"increment_beyond_the_profile", EN, {{I, 7, 2, "200.0"}}, 1, {"record 7", "DZ", "larger than the profile depth"},
         "DZ"},
        {"area_table_value_0", EN, {{I, 37, 0, "1 2\n0.0 0.0"}}, 1, {"record 14a row 1", "AREA_VAL(1)", "axial stiffness"},
         "AREA_VAL(1)"},
        {"area_table_without_rows", EN, {{I, 37, 0, "0 2"}}, 1, {"record 14", "AREA_ROWS"}, "AREA_ROWS"},
        // ---- soil and cone data ----
        {"soil_depth_decreasing", EN, {{I, 14, 1, "5.0"}}, 1, {"soil point 3", "SOIL_Z(3)", "above the depth"},
         "SOIL_Z(3)"},
        {"first_two_points_same_depth_below_ground", EN, {{I, 10, 1, "6.0"}}, 1, {"SOIL_Z(2)", "same depth"},
         "SOIL_Z(2)"},
        {"unit_weight_negative", EN, {{I, 10, 4, "-120.0"}}, 1, {"soil point 1", "SOIL(1, 3)", "0 or more"},
         "SOIL(1, 3)"},
        {"blow_count_negative", EN, {{I, 11, 4, "-12.0"}}, 1, {"soil point 1", "SOIL(1, 9)", "blow count"},
         "SOIL(1, 9)"},
        {"strength_negative", EN, {{I, 19, 3, "-900.0"}}, 1, {"soil point 5", "SOIL(5, 8)", "0 or more"},
         "SOIL(5, 8)"},
        {"remolded_strength_negative", SI, {{I, 11, 4, "-5.0"}}, 1, {"soil point 1", "SOIL(1, 9)"}, "SOIL(1, 9)"},
        {"cone_resistance_negative_in_soil_data", EN, {{I, 11, 7, "-1.0"}}, 1, {"SOIL(1, 12)", "0 or more"},
         "SOIL(1, 12)"},
        {"cpt_depth_decreasing", EN, {{C, 1, 0, "1 2\n10.0 100000.0\n5.0 100000.0"}}, 1,
         {"CPT data file", "record 1a row 2", "CPT_Z(2)"}, "CPT_Z(2)"},
        {"cpt_cone_resistance_negative", EN, {{C, 1, 0, "1 1\n10.0 -5.0"}}, 1, {"CPT data file", "CPT_QC(1)"},
         "CPT_QC(1)"},
        // ---- counts ----
        {"print_interval_overflows", EN, {{I, 4, 2, "2147483600"}}, 1, {"record 4", "NPRINT", "1000000"}, "NPRINT"},
        {"segment_limit_count_in_full", EN, {{I, 7, 2, "0.01"}}, 1, {"11500 segments", "at most 500"}, "500"},
        {"depth_check_stop", EN, {{I, 9, 1, "50.0"}}, 1, {"PROFILE_DEPTH", "does not proceed"}, "DOES NOT PROCEED"},
        // ---- files ----
        {"report_names_the_input", EN, {{N, 6, 0, "./job.in"}}, 1, {"report file", "input data file", "overwritten"}},
        {"plot_names_the_cpt_file", EN, {{N, 7, 0, "job.cpt"}}, 1, {"plot data file", "CPT data file"}},
        {"report_names_the_control_file", EN, {{N, 6, 0, "names.dat"}}, 1, {"report file", "names.dat"}},
        {"report_and_plot_the_same", EN, {{N, 7, 0, "job.out"}}, 1, {"report file and the plot data file"}},
        {"report_on_a_full_device", EN, {{N, 6, 0, "/dev/full"}}, 1, {"report file", "written in full"}},
        {"plot_on_a_full_device", EN, {{N, 7, 0, "/dev/full"}}, 1, {"plot data file", "written in full"},
         "written in full"},
        {"input_line_too_long", EN, {{I, 4, 0, long_line}}, 1, {"input data file", "line 4", "longer than 65536"},
         "longer than"},
        {"control_file_line_too_long", EN, {{N, 2, 0, long_line}}, 1, {"names.dat", "longer than 65536"}},
        {"input_never_ends", EN, {{N, 5, 0, "/dev/zero"}}, 1, {"/dev/zero", "longer than 65536"}, "longer than"},
        {"cpt_file_never_ends", EN, {{N, 8, 0, "/dev/zero"}}, 1, {"/dev/zero", "longer than 65536"}, "longer than"},
        // ---- what a front end writes must still run ----
        {"print_interval_0_taken_as_1", EN, {{I, 4, 2, "0"}}, 0, {}},
        {"solid_round_pile_inside_diameter_0", EN, {{I, 5, 4, "0.0"}}, 0, {}},
        {"area_from_cross_section_0_falls_back", SI, {{I, 29, 2, "1"}}, 0, {}},
        {"cone_rows_at_one_depth", EN, {{C, 1, 0, "1 3\n0.0 0.0\n10.0 50000.0\n10.0 60000.0"}}, 0, {}},
        {"timber_taper_that_stays_open", EN, {{I, 7, 3, "2"}, {I, 7, 4, "0.3"}}, 0, {}},
        {"batter_20", EN, {{I, 6, 3, "20.0"}}, 0, {}},
        // ---- outputs that are not files ----
        {"report_names_a_directory", EN, {{N, 6, 0, "."}}, 1, {"report file '.'", "is a directory"}},
#ifdef _WIN32
        // No kernel settings under /proc there: the name is a file that cannot be opened.
        {"report_on_a_kernel_setting", EN, {{N, 6, 0, "/proc/self/oom_score_adj"}}, 1,
         {"report file '/proc/self/oom_score_adj'"}},
#else
        {"report_on_a_kernel_setting", EN, {{N, 6, 0, "/proc/self/oom_score_adj"}}, 1,
         {"report file '/proc/self/oom_score_adj'", "only this program's own descriptors"}},
#endif
        {"plot_names_a_directory", SI, {{N, 7, 0, ".."}}, 1, {"plot data file '..'", "is a directory"}},
        // ---- documented ranges and physical bounds ----
        {"stickup_negative", EN, {{I, 5, 7, "-1.0"}}, 1, {"record 5", "PSL", "0 or more"}, "PSL"},
        {"enhanced_inside_diameter_above_inside", EN, {{I, 6, 0, "10.0 29.0 0.0"}}, 1, {"record 6", "ENH_ID", "0 to ID"},
         "ENH_ID"},
        {"zero_friction_length_negative", EN, {{I, 7, 1, "-1.0"}}, 1, {"record 7", "ZFL"}, "ZFL"},
        {"tension_factor_negative", EN, {{I, 35, 0, "1 -1.0"}}, 1, {"record 12", "TENSION_FACTOR"}, "TENSION_FACTOR"},
        {"critical_depth_0_with_option_2", SI, {{I, 30, 0, "2 0.0"}}, 1, {"record 15", "CRIT_DEPTH"}, "CRIT_DEPTH"},
        {"modulus_next_to_0", EN, {{I, 5, 5, "1e-305"}}, 1, {"record 5", "EPILE", "1 to 1E+10"}, "EPILE"},
        {"lrfd_factor_near_largest_number", EN, {{I, 11, 10, "1e308"}}, 1, {"soil point 1", "SOIL(1, 15)", "0 to 1"},
         "SOIL(1, 15)"},
        {"residual_ratio_near_largest_number", SI, {{I, 11, 14, "-1e308"}}, 1, {"soil point 1", "SOIL(1, 19)"},
         "SOIL(1, 19)"},
        {"unit_weight_near_largest_number", EN, {{I, 10, 4, "1e308"}}, 1,
         {"end bearing", "ARMY CORPS METHOD", "is not a finite number"}, "is not a finite number"},
        {"compression_leaves_tension_factor_unread", EN, {{I, 35, 0, "0 0.0"}}, 0, {}},
        // ---- files that are not what they are named as ----
        {"input_is_a_folder", EN, {{N, 5, 0, "."}}, 1, {"input data file '.'", "is a folder"}, "is a folder"},
        {"cpt_is_a_folder", EN, {{N, 8, 0, "."}}, 1, {"CPT data file '.'", "is a folder"}, "is a folder"},
        {"input_in_utf16", EN, {{I, 1, 0, std::string("\xFF\xFEO\0P\0E\0N\0", 10)}}, 1,
         {"input data file job.in, record 1: the file is written in UTF-16", "plain text"}, "UTF-16"},
        {"input_in_utf16_without_byte_order_mark", EN, {{I, 4, 0, std::string("1\0 \0""4\0", 6)}}, 1,
         {"input data file job.in, record 4: line 4 holds NUL"}, "NUL"},
        {"input_with_utf8_byte_order_mark", EN, {{I, 1, 0, "\xEF\xBB\xBFOPEN-ENDED STEEL PIPE PILE"}}, 0, {}},
        {"cpt_with_utf8_byte_order_mark", EN, {{C, 1, 0, "\xEF\xBB\xBF" "1 1\n10.0 100000.0"}}, 0, {}},
        {"depth_check_value_in_full", EN, {{I, 5, 6, "1e12"}}, 1, {"PROFILE_DEPTH", "1000000000005.00 FT."}},
        // ---- records out of line with the lines: read as always, pointed out ----
        {"decimal_comma_in_soil_data", EN, {{I, 23, 4, "28,5"}}, 0,
         {"warning: input data file job.in, line 23", "1 more item than record 10b of soil point 7"}},
        {"soil_line_repeated", EN, {{I, 11, 0, "0.0 0.0 0.0 12.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
                                              "0.0 0.0 0.0 12.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0"}},
         1, {"line 12: the line holds 8 more items than record 10a of soil point 2", "SOIL(2, 1)"}},
        {"cpt_rows_beyond_count", SI, {{C, 1, 1, "1"}, {C, 1, 2, "8"}}, 0,
         {"warning: CPT data file job.cpt, line 10", "2 rows after the 8 rows counted by NCPT"}},
        // ---- values beyond any pile: refused where they enter, else the run stops naming the quantity ----
        {"tip_area_beyond_any_pile", EN, {{I, 5, 2, "1e300"}}, 1, {"record 5", "TIP_AREA", "at most 1000000 (in2)"},
         "TIP_AREA"},
        {"perimeter_beyond_any_pile", SI, {{I, 5, 1, "1e300"}}, 1,
         {"record 5", "PERIMETER", "PERIMETER/3.1416 at most 25400 (mm)"}, "PERIMETER"},
        {"strength_beyond_its_report_field", EN, {{I, 19, 3, "9e20"}}, 1,
         {"the report cannot show 'UNDISTURB SHEAR STRENGTH KSF': 9e+17 does not fit its 11 columns"},
         "UNDISTURB SHEAR STRENGTH KSF"},
    };
}

}  // namespace torva_catalogue
