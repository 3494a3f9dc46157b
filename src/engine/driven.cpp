// The driven capacity at a penetration p is, by definition, the last output
// point of the same analysis with the total length cut to PSL + p and nothing
// else changed: the segment grid (fixed by the profile depth and the
// increment), the output points above p, the print interval and every option
// stay as they are. It differs from the table's row wherever a unit friction
// or an end-bearing factor depends on the pile's length or on its tip.
//
// Each shortened pile is analysed for its capacities only: the profile, the
// method routines and the assembly run, while the report, plot data file,
// hand-over, load-settlement analysis and t-z listing do not.
#include "engine/driven.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "capacity/capacity.h"
#include "capacity/cpt_common.h"
#include "capacity/methods.h"
#include "engine/driven_sweep.h"
#include "engine/run.h"
#include "engine/side_by_side.h"
#include "model/grid.h"
#include "model/profile.h"
#include "torva/analysis.h"

namespace torva {

namespace {

// Swallows the text of the shortened runs: their notes and warnings are the
// final pile's, already given by the run itself.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A state of the driven capacity's own: it writes no file and no result,
// and its text goes to `sink`.
void make_quiet(AnalysisState& s, std::ostream& sink) {
    s.REPORT = nullptr;
    s.PLOT = nullptr;
    s.RESULTS = nullptr;
    s.CONSOLE = &sink;
    s.ERRORS = &sink;
}

// The input with its segment count done, as every shortened pile and
// every sweep starts; a segment count that stops throws its RunStop.
std::unique_ptr<AnalysisState> counted_copy(const AnalysisState& input, std::ostream& sink) {
    auto w = std::make_unique<AnalysisState>(input);
    make_quiet(*w, sink);
    SEGMENT_COUNT(*w);
    return w;
}

struct RowCapture {
    Results* results;
    std::size_t row;  // index into each method's rows
};

MethodResult* captured_table(Results& r, int slot) {
    for (MethodResult& m : r.methods)
        if (m.slot == slot) return &m;
    return nullptr;
}

// The last output point of a shortened pile, taken where its table would be
// written (the shared result arrays hold that method's values only then).
void take_last_row(void* context, AnalysisState& s, int slot) {
    auto* c = static_cast<RowCapture*>(context);
    MethodResult* m = captured_table(*c->results, slot);
    const MethodRow* row = SLOT_ROW(slot);
    if (!m || !row || c->row >= m->driven.size()) return;
    const int n = s.NOUT;
    DrivenRow d;
    d.has_value = true;
    d.skin_friction = (s.*row->skin)(n);
    d.end_bearing = (s.*row->tip)(n);
    d.ultimate = (s.*row->ult)(n);
    // The plug state as the table's rows give it: an open pipe, a method with plug behaviour.
    if (s.ID >= 1e-10f && s.CLOSED_END != 1 && row->plug)
        d.plug_state = s.PLUG_FLAG(n, row->method) == 2 ? "coring" : "plugged";
    if (m->plug_column && row->plug) d.plug_length = (s.*row->plug)(n);
    m->driven[c->row] = d;
}

// Puts back into the state of the previous shortened pile what its passes
// changed that the next one reads before writing it: the values carried
// between the routines of a run, the counts and the snapped soil depths of the
// segment count, the output grid (read one point below the tip) and the unit
// friction of each method. The
// profile is taken afresh by every pass, and every other array a pass reads
// it has written before, for every segment or for the output points of its
// own pile; the rows go down the pile, so each pile has all the points of the
// one before. This spares copying the whole state (the load-settlement
// analysis's tables with it) for every row.
void start_again(AnalysisState& s, const AnalysisState& input) {
    s.METHOD = input.METHOD;
    s.PASS = input.PASS;
    s.NPRINT = input.NPRINT;
    s.NROWS = input.NROWS;
    s.SOIL_Z = input.SOIL_Z;
    s.NSEG = input.NSEG;
    s.DZV = input.DZV;
    s.NOUT = input.NOUT;
    s.CRIT_DEPTH = input.CRIT_DEPTH;
    s.PHI_LAST = input.PHI_LAST;
    s.PHI_LAST_SET = input.PHI_LAST_SET;
    s.FHWA_ALPHA = input.FHWA_ALPHA;
    s.USER_DONE = input.USER_DONE;
    s.WATER_TABLE = input.WATER_TABLE;
    s.TENSION_FACTOR = input.TENSION_FACTOR;
    s.ZOUT = input.ZOUT;
    s.SEG_SWEEP = input.SEG_SWEEP;
    // A method's unit friction is the inside friction of its plug: the first
    // assemblies of a pass read it before the method's own routine writes it.
    for (Node AnalysisState::*f : {&AnalysisState::FS_FHWA, &AnalysisState::FS_USACE, &AnalysisState::FS_NGI,
                                   &AnalysisState::FS_ICP, &AnalysisState::FS_FUGRO, &AnalysisState::FS_UWA})
        s.*f = input.*f;
}

// Why the driven pile's capacity is not the table's row, for one method.
std::string parting_reason(const std::string& key, bool tapered) {
    std::string why;
    if (key == "fhwa")
        why = "the FHWA clay adhesion takes the penetration ratio of the whole pile and the sand end-bearing factor "
              "the pile's length over its diameter, so each row of the table carries the final length";
    else if (key == "ngi")
        why = "the NGI unit friction depends on the depth relative to the pile's length (z/L), which grows as the "
              "pile is driven";
    else if (key == "icp" || key == "fugro" || key == "uwa")
        why = "the unit friction falls with the distance to the tip (friction fatigue), so a shorter pile has more "
              "friction along its upper part than the final pile has there";
    if (tapered) {
        const std::string taper = "the pile tapers, and each row of the table bears on the final tip's diameter "
                                  "while the driven pile bears on its own, wider, tip";
        why = why.empty() ? taper : why + "; " + taper;
    }
    if (why.empty()) why = "the method's capacity at a depth depends on how long the pile is";
    return "They differ because " + why + ".";
}

// The printed output points: 1, 1 + NPRINT, ... and the last one.
std::vector<int> printed_points(const AnalysisState& st) {
    const int nprint = PRINT_INTERVAL(st.NPRINT);
    std::vector<int> points;
    for (int64_t k = 1; k <= st.NOUT; k += nprint) points.push_back(static_cast<int>(k));
    if (points.empty() || points.back() != st.NOUT) points.push_back(st.NOUT);
    return points;
}

// Without an end section the reader sets its length just short of TL; a
// shortened pile then has none either.
bool without_end_section(const AnalysisState& input) { return input.ENH_LEN == input.TL - 0.0000001f; }

// A method whose driven capacity is swept, and where its rows go (indexed as
// the printed points).
struct Sweep {
    const MethodRow* row;
    bool plug_column;
    std::vector<DrivenRow>* out;
    std::unique_ptr<CptDrivenSweep> cpt;
    std::unique_ptr<FhwaDrivenSweep> fhwa;
    DrivenRow at(int k, double l_emb) { return cpt ? cpt->at(k, l_emb) : fhwa->at(k, l_emb); }
};

bool swept_by_fhwa(const MethodRow& row) { return row.sand_tip == SandTipRule::FHWA; }
bool swept(const MethodRow& row) { return swept_by_fhwa(row) || CPT_LENGTH_RULE(row); }

// Prepares the sweeps on `w`, the input with its segment count done: the
// CPT-based methods on the second pass's profile, which they read no more
// once prepared, then FHWA on the first's, which it goes on reading row by
// row. FHWA, the longest, goes first in the list.
void prepare_sweeps(AnalysisState& w, std::vector<Sweep>& sweeps, const PreparedProfile& first,
                    const PreparedProfile& second, const Node& fs_as_read, double alpha_as_read,
                    bool no_end_section) {
    std::stable_partition(sweeps.begin(), sweeps.end(), [](const Sweep& sw) { return swept_by_fhwa(*sw.row); });
    TAKE_PROFILE(w, second);
    for (Sweep& sw : sweeps)
        if (!swept_by_fhwa(*sw.row))
            sw.cpt = std::make_unique<CptDrivenSweep>(w, *sw.row, no_end_section, sw.plug_column);
    TAKE_PROFILE(w, first);
    for (Sweep& sw : sweeps)
        if (swept_by_fhwa(*sw.row))
            sw.fhwa = std::make_unique<FhwaDrivenSweep>(w, fs_as_read, alpha_as_read, *sw.row, no_end_section,
                                                        sw.plug_column);
}

// Every printed row of every sweep (from the second point on), each sweep on
// its own: they share nothing they write.
void sweep_rows(std::vector<Sweep>& sweeps, const std::vector<int>& points, double psl, double dz,
                ThreadAllowance& threads) {
    SIDE_BY_SIDE(sweeps.size(), threads, [&](std::size_t t) {
        Sweep& sw = sweeps[t];
        for (std::size_t i = 1; i < points.size() && i < sw.out->size(); ++i) {
            const int k = points[i];
            const double tl = psl + (k - 1) * dz;  // ZOUT(k) of the output grid
            (*sw.out)[i] = sw.at(k, tl - psl);
        }
    });
}

std::string length_text(double v) {
    std::ostringstream o;
    o.precision(6);
    o << v;
    return o.str();
}

}  // namespace

struct DrivenAhead::Work {
    std::vector<int> points;
    double psl = 0, dz = 0;
    bool no_end_section = false;
    std::vector<int> slots;                   // of the methods swept
    std::vector<bool> plug_columns;           // their tables' plug column
    std::vector<std::vector<DrivenRow>> rows;  // their rows
    bool failed = false;                      // the sweeps stopped: none is taken
    std::unique_ptr<BESIDE> beside;           // the sweeps under way

    void sweep(const AnalysisState& input, const PreparedProfile& first, const PreparedProfile& second,
               ThreadAllowance& threads) {
        try {
            NullBuffer sink_buffer;
            std::ostream sink(&sink_buffer);
            std::unique_ptr<AnalysisState> w = counted_copy(input, sink);
            std::vector<Sweep> sweeps;
            for (std::size_t t = 0; t < slots.size(); ++t)
                sweeps.push_back({SLOT_ROW(slots[t]), plug_columns[t], &rows[t], nullptr, nullptr});
            prepare_sweeps(*w, sweeps, first, second, input.FS_FHWA, input.FHWA_ALPHA, no_end_section);
            sweep_rows(sweeps, points, psl, dz, threads);
        } catch (...) {
            failed = true;
        }
    }
};

DrivenAhead::DrivenAhead(const AnalysisState& input, const AnalysisState& st, const PreparedProfile& first,
                         const PreparedProfile& second, ThreadAllowance& threads)
    : work_(std::make_unique<Work>()) {
    Work& k = *work_;
    k.no_end_section = without_end_section(input);
    if (!DRIVEN_SWEEP_APPLIES(st, input, k.no_end_section) || st.NOUT < 1) return;
    k.points = printed_points(st);
    k.psl = input.PSL;
    k.dz = input.DZ;
    // The methods whose tables the passes write, with the plug column they
    // give them (checked against the tables when the rows are taken).
    const bool open = st.ID >= TOL_1E10 && st.CLOSED_END != 1;
    for (const MethodRow& row : METHODS()) {
        if (!swept(row) || st.METHOD_ON(row.slot) != 1) continue;
        if (row.group == MethodGroup::CPT && st.CPT_METHODS != 1) continue;
        k.slots.push_back(row.slot);
        k.plug_columns.push_back(st.LOAD_TYPE != 1 && open && row.plug != nullptr && st.PLUG_OPTION == 0);
    }
    if (k.slots.empty()) return;
    for (std::size_t t = 0; t < k.slots.size(); ++t) k.rows.emplace_back(k.points.size(), DrivenRow{});
    // Without a thread to spare the sweeps run here, before the second pass goes on.
    k.beside = std::make_unique<BESIDE>(
        threads, [&k, &input, &first, &second, &threads] { k.sweep(input, first, second, threads); });
}

DrivenAhead::~DrivenAhead() { wait(); }

void DrivenAhead::wait() {
    // The sweep catches its own failures: nothing is rethrown here.
    if (work_->beside) work_->beside->wait();
}

const std::vector<DrivenRow>* DrivenAhead::rows(int slot, bool plug_column, const std::vector<int>& points) {
    wait();
    Work& k = *work_;
    if (k.failed || points != k.points) return nullptr;
    for (std::size_t t = 0; t < k.slots.size(); ++t)
        if (k.slots[t] == slot && k.plug_columns[t] == plug_column) return &k.rows[t];
    return nullptr;
}

void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st) {
    std::unique_ptr<PreparedProfile> none[2];
    ThreadAllowance no_threads;
    DRIVEN_CAPACITY(input, st, none, nullptr, no_threads);
}

void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st, std::unique_ptr<PreparedProfile> (&kept)[2],
                     DrivenAhead* ahead, ThreadAllowance& threads) {
    // The sweeps started early read the input as read: it is left to them
    // until they end.
    if (ahead) ahead->wait();
    Results& r = *st.RESULTS;
    if (r.methods.empty() || st.NOUT < 1) return;

    std::vector<int> points = printed_points(st);

    for (MethodResult& m : r.methods) {
        m.driven.assign(m.rows.size(), DrivenRow{});
        if (!m.driven.empty()) m.driven.front().note = "no embedded pile at penetration 0";
    }

    // API RP-2A, Revised Lambda, USACE and the user method take nothing from
    // the pile's length below a point on a straight pile: their table row is
    // already the driven pile's. Only the other methods, or a taper, need the
    // shortened piles analysed, and only up to the last pass that holds one
    // (the second holds API RP-2A and the CPT-based methods, the first the
    // others).
    unsigned slots = 0;  // bit (1 << slot) of every method a shortened pile is analysed for
    for (const MethodResult& m : r.methods) {
        const bool fixed = m.key == "api" || m.key == "lambda" || m.key == "usace" || m.key == "user";
        if (!fixed || input.TAPER_ANGLE > 0) slots |= 1u << m.slot;
    }
    auto last_pass_of = [&](unsigned analysed) {
        int last = 0;
        for (const MethodResult& m : r.methods) {
            if (!(analysed >> m.slot & 1u)) continue;
            const MethodRow* row = SLOT_ROW(m.slot);
            const bool second = row && (row->group == MethodGroup::SECOND || row->group == MethodGroup::CPT);
            last = std::max(last, second ? 2 : 1);
        }
        return last;
    };
    int last_pass = last_pass_of(slots);
    // On a tapered pile every method is analysed, with the whole of each pass
    // as the run has it; otherwise only the methods that need the shortened
    // pile run (none of them reads what the others leave in the state).
    const bool only = !(input.TAPER_ANGLE > 0);
    // The rows of the methods that need no shortened pile are their tables';
    // a shortened pile analysed anyway gives the same numbers.
    for (MethodResult& m : r.methods)
        for (std::size_t i = 1; i < m.rows.size(); ++i) {
            const CapacityRow& t = m.rows[i];
            m.driven[i] = DrivenRow{true, t.skin_friction, t.end_bearing, t.ultimate, t.plug_state, t.plug_length, ""};
        }
    // The rows swept beside the second pass, for the tables they were swept for.
    if (ahead)
        for (MethodResult& m : r.methods)
            if (slots >> m.slot & 1u)
                if (const std::vector<DrivenRow>* rows = ahead->rows(m.slot, m.plug_column, points)) {
                    for (std::size_t i = 1; i < m.driven.size() && i < rows->size(); ++i) m.driven[i] = (*rows)[i];
                    slots &= ~(1u << m.slot);
                }
    last_pass = last_pass_of(slots);

    NullBuffer sink_buffer;
    std::ostream sink(&sink_buffer);
    std::unique_ptr<AnalysisState> shortened;  // the state every analysed shortened pile reuses
    const bool no_end_section = without_end_section(input);

    std::map<std::string, std::vector<double>> refused;  // reason -> penetrations
    auto no_value = [&](std::size_t i, double penetration, const std::string& reason) {
        for (MethodResult& m : r.methods)
            if (i < m.driven.size()) m.driven[i] = DrivenRow{false, 0, 0, 0, "", 0, reason};
        refused[reason].push_back(penetration);
    };
    // The prepared profile of each pass is the same for every shortened pile:
    // it depends on the soil, the segment grid and the options, not on the
    // pile's length. It is prepared once here, as each pass prepares it, with
    // what the first assemblies of a pass add to it (default bearing factors,
    // the floor of the stress at the segments' bottoms). Where the whole
    // pile's segment count stops, every shortened pile stops there too and is
    // taken through its own run.
    if (last_pass == 0) points.resize(1);  // nothing left to analyse
    std::unique_ptr<PreparedProfile> profile[2];
    if (last_pass > 0 && kept[0] && kept[1]) {
        // As the run prepared them: the same as preparing them here.
        profile[0] = std::move(kept[0]);
        profile[1] = std::move(kept[1]);
    } else if (last_pass > 0) {
        try {
            auto base = std::make_unique<AnalysisState>(input);
            make_quiet(*base, sink);
            SEGMENT_COUNT(*base);
            for (int pass = 1; pass <= 2; ++pass) {
                base->PASS = pass;
                PREPARE_PROFILE(*base);
                for (const MethodRow& row : METHODS())
                    if (row.group == MethodGroup::FIRST) {
                        base->METHOD = row.method;
                        ASSEMBLE_CAPACITY(*base);
                    }
                profile[pass - 1] = PreparedProfile::KEEP(*base);
            }
        } catch (const std::exception&) {
            profile[0].reset();
            profile[1].reset();
        } catch (const RunStop&) {
            profile[0].reset();
            profile[1].reset();
        }
    }

    // FHWA and the CPT-based methods on a straight, vertical pile are swept
    // row by row from what the length changes instead of analysing each
    // shortened pile; any other method that needs one is still analysed.
    // The sweeps start, as every shortened pile does, from the input with its
    // segment count done and a pass's prepared profile.
    auto sweepable = [&](const MethodResult& m) {
        const MethodRow* row = SLOT_ROW(m.slot);
        return row && (slots >> m.slot & 1u) && swept(*row);
    };
    std::unique_ptr<AnalysisState> scratch;
    if (profile[0] && profile[1]) {
        try {
            scratch = counted_copy(input, sink);
        } catch (const RunStop&) {
        }
        if (scratch && !DRIVEN_SWEEP_APPLIES(*scratch, input, no_end_section)) scratch.reset();
    }
    std::vector<Sweep> sweeps;
    if (scratch) {
        for (MethodResult& m : r.methods)
            if (sweepable(m)) sweeps.push_back({SLOT_ROW(m.slot), m.plug_column, &m.driven, nullptr, nullptr});
        prepare_sweeps(*scratch, sweeps, *profile[0], *profile[1], input.FS_FHWA, input.FHWA_ALPHA, no_end_section);
        for (const Sweep& sw : sweeps) slots &= ~(1u << sw.row->slot);
        last_pass = last_pass_of(slots);
    }

    // Every method swept: the segment count of a shortened pile stops only
    // where that of the whole pile (done above) stops: its other checks are
    // on the profile and the increment, and a shorter pile has fewer output
    // points.
    if (last_pass == 0) sweep_rows(sweeps, points, input.PSL, input.DZ, threads);
    for (std::size_t i = 1; i < points.size() && last_pass > 0; ++i) {
        const int k = points[i];
        const double penetration = (k - 1) * input.DZ;  // ZOUT(k) of the output grid
        if (!shortened) shortened = std::make_unique<AnalysisState>();
        AnalysisState& s = *shortened;
        if (i == 1) {
            s = input;
            make_quiet(s, sink);
        } else {
            start_again(s, input);
        }
        s.TL = input.PSL + penetration;
        s.L_EMB = s.TL - s.PSL;
        if (no_end_section) s.ENH_LEN = s.TL - 0.0000001f;

        RowCapture capture{&r, i};
        try {
            SEGMENT_COUNT(s);
            if (only && profile[1]) {
                // The last output point reads the segments down to the bottom
                // of its tip zone, one and a half diameters below the tip;
                // those below are left out, with two to spare.
                const double zone = s.NUNIT < 2 ? 1.5f * s.OD / 12 : 1.5f * s.OD / 1000;
                const double deepest = static_cast<float>(OUTPUT_POINTS(s) - 1) * s.DZV + zone;
                s.SEG_SWEEP = s.DZV > 0 && deepest / s.DZV < MAX_SEG ? static_cast<int>(deepest / s.DZV) + 3 : 0;
            }
            for (Sweep& sw : sweeps) (*sw.out)[i] = sw.at(k, s.L_EMB);
            for (s.PASS = 1; s.PASS <= last_pass; ++s.PASS) {
                if (profile[1]) {
                    PassShortcut how;
                    how.sink = take_last_row;
                    how.context = &capture;
                    how.profile = profile[s.PASS - 1].get();
                    how.only = only;
                    how.slots = slots;
                    RUN_PASS(s, how);
                } else {
                    RUN_PASS(s, take_last_row, &capture);
                }
            }
        } catch (const RunStop& stop) {
            no_value(i, penetration, stop.message);
        } catch (const std::exception& e) {
            no_value(i, penetration, std::string("internal error: ") + e.what());
        }
    }

    for (MethodResult& m : r.methods) {
        double worst = 0;
        for (std::size_t i = 0; i < m.rows.size() && i < m.driven.size(); ++i)
            if (m.driven[i].has_value && m.rows[i].ultimate != 0)
                worst = std::max(worst, std::fabs(m.driven[i].ultimate / m.rows[i].ultimate - 1));
        m.driven_largest_difference = worst;
        m.driven_reason = worst > 0.005f ? parting_reason(m.key, input.TAPER_ANGLE > 0) : std::string();
    }

    for (const auto& [reason, at] : refused) {
        std::string where = length_text(at.front());
        if (at.size() > 1) where += " to " + length_text(at.back());
        r.notes.push_back("driven capacity: no value at penetration " + where + " " + r.units.length +
                          " (" + std::to_string(at.size()) + " row" + (at.size() > 1 ? "s" : "") +
                          "): the shortened pile's input stops: " + reason);
    }
}

}  // namespace torva
