// Validation of an input without analysing it: the readers, the depth checks
// and the segment count run on a fresh state with the report kept in memory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "capacity/methods.h"
#include "cpt/source.h"
#include "engine/plausibility.h"
#include "engine/rule_warnings.h"
#include "model/complete.h"
#include "model/constants.h"
#include "model/freeformat.h"
#include "model/input.h"
#include "model/pile_types.h"
#include "model/profile.h"
#include "torva/analysis.h"
#include "torva/soil_columns.h"

namespace torva {

namespace {

// Splits "<file>, <record>, item <item>: <why>" into its parts.
// The problem of a stop: its place as the stop names it; a stop that names
// no file belongs to the file being read.
Problem problem_from(const RunStop& stop, const std::string& file) {
    return {stop.file.empty() ? file : stop.file, stop.record, stop.item, stop.message};
}

std::string fmt(double v, int decimals = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string gfmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string pad(const std::string& s, std::size_t w) { return s.size() >= w ? s + " " : std::string(w - s.size(), ' ') + s; }


// File values of the soil data as written (the reader converts some columns).
double file_value(const AnalysisState& st, int i, int k) {
    const bool en = st.NUNIT == 1;
    const bool sand = st.SOIL(i, 1) == 1.0;
    switch (k) {
        case 6: return st.FMAX_SET(i) == 1 ? 0.0 : en ? st.SOIL(i, 6) * 1000 : st.SOIL(i, 6);
        case 7: return st.QMAX_SET(i) == 1 ? 0.0 : en ? st.SOIL(i, 7) * 1000 : st.SOIL(i, 7);
        case 8: return en ? st.SOIL(i, 8) * 1000 : st.SOIL(i, 8);
        case 9: return sand ? st.SOIL(i, 10) : en ? st.SOIL(i, 9) * 1000 : st.SOIL(i, 9);
        case 10: return sand ? 0.0 : st.SOIL(i, 10);
        case 11: return st.SOIL_PI_RAW(i);
        case 12: return st.SOIL_QC_RAW(i);
        case 17:
        case 18: return st.NUNIT == 2 ? st.SOIL(i, k) * 1000 : st.SOIL(i, k);
        default: return st.SOIL(i, k);
    }
}

// Codes the summary names in words, with the code the input file holds
// beside it so that the reader can find it there; an unknown code as read.
std::string pile_type_words(const AnalysisState& st) {
    const char* name = PILE_TYPE_NAME(st);
    const std::string code = "pile type " + std::to_string(st.PILE_TYPE);
    return *name ? std::string(name) + " (" + code + ")" : code;
}

std::string method_words(int slot) {
    const MethodRow* row = slot >= 1 && slot <= 9 ? SLOT_ROW(slot) : nullptr;
    return row ? std::string(row->display_name) + " (" + std::to_string(slot) + ")" : std::to_string(slot);
}

void summarise(const AnalysisState& st, std::ostringstream& s) {
    const bool en = st.NUNIT == 1;
    const char* L = en ? "ft" : "m";
    const char* D = en ? "in" : "mm";
    const char* S = en ? "psf" : "kPa";
    s << "Title        : " << st.TITLE << "\n"
      << "Designer     : " << st.DESIGNER << "\n"
      << "Job number   : " << st.JOB_NUMBER << "\n"
      << "Units        : " << (en ? "English" : "SI") << " (NUNIT " << st.NUNIT << ")\n\n";
    s << "Pile\n";
    if (st.PERIMETER > TOL_1E10)
        s << "  noncircular, perimeter " << fmt(st.PERIMETER) << " " << D << ", tip area "
          << fmt(en ? st.TIP_AREA * 144 : st.TIP_AREA, 4) << " " << (en ? "in2" : "m2") << "\n";
    else
        s << "  " << (st.CLOSED_END == 1 ? "closed-ended" : "open-ended") << ", outside diameter "
          << fmt(st.OD_INPUT) << " " << D << ", inside diameter " << fmt(st.ID) << " " << D << "\n";
    s << "  total length " << fmt(st.TL) << " " << L << ", stickup " << fmt(st.PSL) << " " << L << ", batter "
      << fmt(st.BATTER_DEG) << " deg, modulus " << gfmt(st.EPILE) << " " << (en ? "psi" : "kPa") << "\n"
      << "  " << pile_type_words(st) << ", zero-friction length " << fmt(st.ZFL) << " " << L << ", length increment "
      << fmt(st.DZ) << " " << L << "\n\n";
    s << "Options\n"
      << "  loading " << (st.LOAD_TYPE == 1 ? "tension, reduction factor " + fmt(st.TENSION_FACTOR) : "compression")
      << "\n  clay " << (st.DRAINED == 1 ? "drained" : "undrained") << ", plug option " << st.PLUG_OPTION
      << ", long pile " << st.LONG_PILE << ", critical depth option " << st.CRIT_DEPTH_OPTION
      << "\n  CPT methods " << st.CPT_METHODS << ", LRFD factors " << st.LRFD_SWITCH
      << ", method for the load-settlement analysis " << method_words(st.LT_METHOD) << "\n"
      << "  profile depth " << fmt(st.PROFILE_DEPTH) << " " << L << ", output every " << st.NPRINT
      << " increment(s), t-z listing depths " << st.NTZ << ", cross-section rows " << st.AREA_ROWS << "\n\n";
    s << "Methods selected:";
    bool any = false;
    for (int m = 1; m <= 9; ++m)
        if (st.METHOD_ON(m) == 1) {
            s << (any ? ", " : " ") << SLOT_ROW(m)->display_name;
            any = true;
        }
    s << (any ? "" : " none") << "\n\n";

    // The headings come from the soil-column table; a column is as wide as
    // its heading and unit need, ten characters at least.
    struct Col {
        int k;
        std::string name, unit;
        std::size_t width;
    };
    std::vector<Col> cols = {{0, "depth", L, 10}};
    for (int k = 1; k <= 19; ++k) {
        const std::string unit = SOIL_COLUMN_UNIT(k, en);
        Col c{k, SOIL_COLUMN_NAME(k)->brief, unit.empty() ? "-" : unit, 10};
        c.width = std::max({c.width, c.name.size() + 1, c.unit.size() + 3});
        cols.push_back(c);
    }
    s << "Soil data points (" << st.NSOIL << "), as written in the file\n";
    for (const Col& c : cols) s << pad(c.name, c.width);
    s << "\n";
    for (const Col& c : cols) s << pad("[" + c.unit + "]", c.width);
    s << "\n";
    for (int i = 1; i <= st.NSOIL; ++i) {
        for (const Col& c : cols) {
            if (c.k == 0)
                s << pad(fmt(st.SOIL_Z(i)), c.width);
            else if (c.k == 1)
                s << pad(st.SOIL(i, 1) == 1.0 ? "sand" : st.SOIL(i, 1) == 2.0 ? "clay"
                                             : st.SOIL(i, 1) == 3.0 ? "silt" : gfmt(st.SOIL(i, 1)), c.width);
            else
                s << pad(gfmt(file_value(st, i, c.k)), c.width);
        }
        s << "\n";
    }
    s << "\nCPT rows: " << st.NCPT << "\n";
    if (st.NCPT > 0 && st.NCPT <= MAX_CPT)
        s << "  first " << fmt(st.CPT_Z(1)) << " " << L << " (qc " << gfmt(st.CPT_QC(1)) << " " << S << "), last "
          << fmt(st.CPT_Z(st.NCPT)) << " " << L << " (qc " << gfmt(st.CPT_QC(st.NCPT)) << " " << S << ")\n";
}

// The sounding's depth range against the pile tip and the end-bearing zone
// below it. The zone is taken as 1.5 pile diameters, the depth over which the
// cone-based methods' tip rules average the cone resistance below the tip.
void cpt_reach(const AnalysisState& st, CheckResult& out, std::ostringstream& s, const std::string& cpt_label) {
    if (st.NCPT <= 0 || st.NCPT > MAX_CPT) return;
    const bool en = st.NUNIT == 1;
    const char* L = en ? "ft" : "m";
    const double tip = (st.TL - st.PSL) * std::cos(st.BATTER * 3.14159265358979 / 180.0);
    const double zone = 1.5f * st.OD / (en ? 12.0 : 1000.0);
    const double first = st.CPT_Z(1), last = st.CPT_Z(st.NCPT);
    s << "  sounding from " << fmt(first) << " to " << fmt(last) << " " << L << "; pile tip at " << fmt(tip) << " " << L
      << ", end-bearing zone (1.5 diameters) to " << fmt(tip + zone) << " " << L << "\n";
    if (last < tip + zone)
        out.warnings.push_back({cpt_label, "", "",
                                cpt_label + ": the sounding stops at " + fmt(last) + " " + L +
                                    ", short of the pile tip at " + fmt(tip) + " " + L +
                                    " plus the end-bearing zone of 1.5 diameters (" + fmt(tip + zone) + " " + L +
                                    "); below its last row the cone-based methods take the last row's cone "
                                    "resistance"});
}

}  // namespace

// The check of an input; `text_input` and `text_cpt` give the texts of the
// files instead of reading them (null: read the named files).
static CheckResult check_streams(std::istream* text_input, std::istream* text_cpt, const std::string& input_path,
                                 const std::string& cpt_path, const std::string& cpt_format,
                                 const std::string& cpt_test) {
    CheckResult out;
    try {
        auto st = std::make_unique<AnalysisState>();
        std::ostringstream report, plot, console, errors;
        std::istringstream no_answers;
        st->REPORT = &report;
        st->PLOT = &plot;
        st->CONSOLE = &console;
        st->ERRORS = &errors;
        st->CONSOLE_IN = &no_answers;
        st->INPUT_FILE = input_path;
        st->CPT_FILE = cpt_path;
        st->WATER_TABLE = 99999.0;
        st->TENSION_FACTOR = 1.0;
        const std::string in_label = "input data file " + input_path;
        const std::string cpt_label = "CPT data file " + cpt_path;

        bool input_ok = false;
        std::ifstream input_file;
        std::istream* input = text_input;
        if (input) {
            // the text was given
        } else if (const std::string folder = FOLDER_PROBLEM(input_path, "the input data file"); !folder.empty()) {
            out.problems.push_back({in_label, "", "", folder});
        } else if (input_file.open(input_path), !input_file) {
            out.problems.push_back({in_label, "", "", "cannot open the input data file '" + input_path + "'"});
        } else {
            input = &input_file;
        }
        if (input) {
            try {
                READ_INPUT_FILE(*st, *input, in_label);
                input_ok = true;
            } catch (const RunStop& stop) {
                out.problems.push_back(problem_from(stop, in_label));
            }
        }
        SET_LABELS(*st);
        bool cpt_ok = true;
        std::string cpt_note;
        if (!cpt_path.empty()) {
            std::ifstream cpt_file;
            std::istream* cpt_in = text_cpt;
            cpt::Format format = cpt::Format::automatic;
            std::string text, error;
            if (cpt_in) {
                // the text was given
            } else if (const std::string folder = FOLDER_PROBLEM(cpt_path, "the CPT data file"); !folder.empty()) {
                cpt_ok = false;
                out.problems.push_back({cpt_label, "", "", folder});
            } else if (cpt_file.open(cpt_path, std::ios::binary), !cpt_file) {
                cpt_ok = false;
                out.problems.push_back({cpt_label, "", "", "cannot open the CPT data file '" + cpt_path + "'"});
            } else {
                cpt_in = &cpt_file;
            }
            if (!cpt_in) {
                // refused above
            } else if (!cpt::parse_format(cpt_format, format)) {
                cpt_ok = false;
                out.problems.push_back({cpt_label, "", "", "the CPT data file format '" + cpt_format +
                                                               "' is not one of auto, table, gef, ags4, csv"});
            } else if (!cpt::read_all(*cpt_in, text, error, cpt_path)) {
                cpt_ok = false;
                out.problems.push_back({cpt_label, "", "", error});
            } else {
                const cpt::Prepared p = cpt::prepare_table(text, cpt_path, format, cpt_test, st->NUNIT);
                if (!p.ok) {
                    cpt_ok = false;
                    out.problems.push_back({cpt_label, "", "", p.error});
                } else {
                    cpt_note = p.note;
                    std::istringstream table(p.table);
                    try {
                        READ_CPT_FILE(*st, table, cpt_label);
                    } catch (const RunStop& stop) {
                        cpt_ok = false;
                        out.problems.push_back(problem_from(stop, cpt_label));
                    }
                }
            }
        }
        // A table that could not be read has no rows to show.
        if (!cpt_ok) st->NCPT = 0;

        // Records out of line with the lines of their file: warnings, as in the run's notes.
        for (const ReadNote& n : st->READ_NOTES) {
            const bool from_cpt = n.message.rfind(cpt_label, 0) == 0;
            out.warnings.push_back({from_cpt ? cpt_label : in_label, n.record, "", n.message});
        }
        if (input_ok) {
            std::ostringstream s;
            summarise(*st, s);
            if (!cpt_ok) s << "  (the CPT data file could not be read)\n";
            if (!cpt_note.empty()) s << "  " << cpt_note << "\n";
            cpt_reach(*st, out, s, cpt_label);
            out.summary = s.str();
            for (Problem& w : PLAUSIBILITY_WARNINGS(*st, in_label, cpt_label)) out.warnings.push_back(std::move(w));
            // The run's own refusals, all of them; rows of a CPT data file that
            // could not be read are not judged (NCPT is 0 then).
            for (const RunStop& stop : INPUT_REFUSALS(*st, in_label, cpt_label))
                out.problems.push_back(problem_from(stop, in_label));
            // The depth check and the segment limit run on values the run would
            // have let through, as in the run, and stop with the run's message.
            if (out.problems.empty()) {
                try {
                    COMPLETE_INPUT(*st);
                    DEPTH_CHECKS(*st);
                    SEGMENT_COUNT(*st);
                    // The rules that set an entry aside, known from the
                    // prepared profile before any capacity is worked out.
                    PREPARE_PROFILE(*st);
                    for (const InputRuleWarning& w : INPUT_RULE_WARNINGS(*st))
                        out.warnings.push_back({in_label, w.record, w.item, INPUT_RULE_MESSAGE(w, in_label, st->NUNIT),
                                                METHOD_ROW(w.method)->key});
                } catch (const RunStop& stop) {
                    out.problems.push_back(problem_from(stop, in_label));
                }
            }
        }
    } catch (const std::exception& e) {
        out.problems.push_back({"", "", "", std::string("internal error: ") + e.what()});
    }
    out.ok = out.problems.empty();
    return out;
}

CheckResult check_input(const std::string& input_path, const std::string& cpt_path) {
    return check_input(input_path, cpt_path, "", "");
}

CheckResult check_input(const std::string& input_path, const std::string& cpt_path, const std::string& cpt_format,
                        const std::string& cpt_test) {
    return check_streams(nullptr, nullptr, input_path, cpt_path, cpt_format, cpt_test);
}

CheckResult check_input_text(std::string_view input_text, std::optional<std::string_view> cpt_text,
                             std::string_view input_name, std::string_view cpt_name) {
    std::istringstream input{std::string(input_text)}, cpt{cpt_text ? std::string(*cpt_text) : std::string()};
    return check_streams(&input, &cpt, std::string(input_name), cpt_text ? std::string(cpt_name) : std::string(), "",
                         "");
}

}  // namespace torva
