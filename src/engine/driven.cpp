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
#include <utility>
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

// The input with its segment count done, as every shortened pile and
// every sweep starts; a segment count that stops throws its RunStop.
std::unique_ptr<AnalysisState> counted_copy(const PileStart& input, std::ostream& sink) {
    auto w = std::make_unique<AnalysisState>();
    input.start(*w, sink);
    SEGMENT_COUNT(*w);
    return w;
}

// The last output point of a shortened pile reads the segments down to the
// bottom of its tip zone, one and a half diameters below the tip; those below
// are left out, with two to spare (0: all).
int segments_to_tip_zone(const AnalysisState& s) {
    const double zone = s.NUNIT < 2 ? 1.5f * s.OD / 12 : 1.5f * s.OD / 1000;
    const double deepest = static_cast<float>(OUTPUT_POINTS(s) - 1) * s.DZV + zone;
    return s.DZV > 0 && deepest / s.DZV < MAX_SEG ? static_cast<int>(deepest / s.DZV) + 3 : 0;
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

// Why the driven pile's capacity is not the table's row, for one method.
std::string parting_reason(const MethodRow* row, bool tapered) {
    std::string why = row && row->parting_reason ? row->parting_reason : "";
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
bool without_end_section(const InputRoom& input) { return input.ENH_LEN == input.TL - 0.0000001f; }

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

// Prepares the sweeps from the input and the grids of `counted`, the input
// with its segment count done: the CPT-based methods on the second pass's
// profile, one after the other in `counted` as their scratch, then FHWA on
// the first's, which takes `counted` over to go on working in it row by row.
// FHWA, the longest, goes first in the list.
void prepare_sweeps(const PileStart& input, std::unique_ptr<AnalysisState> counted, std::vector<Sweep>& sweeps,
                    const PreparedProfile& first, const PreparedProfile& second, bool no_end_section) {
    std::stable_partition(sweeps.begin(), sweeps.end(), [](const Sweep& sw) { return swept_by_fhwa(*sw.row); });
    const GridRoom grid = *counted;
    for (Sweep& sw : sweeps)
        if (!swept_by_fhwa(*sw.row))
            sw.cpt = std::make_unique<CptDrivenSweep>(SweepRooms{input.input, grid, input.carried, second}, *counted,
                                                      *sw.row, no_end_section, sw.plug_column);
    for (Sweep& sw : sweeps)
        if (swept_by_fhwa(*sw.row)) {
            if (!counted) counted = std::make_unique<AnalysisState>();
            sw.fhwa = std::make_unique<FhwaDrivenSweep>(SweepRooms{input.input, grid, input.carried, first},
                                                        std::move(counted), *sw.row, no_end_section, sw.plug_column);
        }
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

    void sweep(const PileStart& input, const PreparedProfile& first, const PreparedProfile& second,
               ThreadAllowance& threads) {
        try {
            NullBuffer sink_buffer;
            std::ostream sink(&sink_buffer);
            std::unique_ptr<AnalysisState> w = counted_copy(input, sink);
            std::vector<Sweep> sweeps;
            for (std::size_t t = 0; t < slots.size(); ++t)
                sweeps.push_back({SLOT_ROW(slots[t]), plug_columns[t], &rows[t], nullptr, nullptr});
            prepare_sweeps(input, std::move(w), sweeps, first, second, no_end_section);
            sweep_rows(sweeps, points, psl, dz, threads);
        } catch (...) {
            failed = true;
        }
    }
};

DrivenAhead::DrivenAhead(const PileStart& input, const AnalysisState& st, const PreparedProfile& first,
                         const PreparedProfile& second, ThreadAllowance& threads)
    : work_(std::make_unique<Work>()) {
    Work& k = *work_;
    k.no_end_section = without_end_section(input.input);
    if (!DRIVEN_SWEEP_APPLIES(input.input, st, k.no_end_section) || st.NOUT < 1) return;
    k.points = printed_points(st);
    k.psl = input.input.PSL;
    k.dz = input.input.DZ;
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

void PileStart::start(AnalysisState& s, std::ostream& text) const {
    static_cast<InputRoom&>(s) = input;
    static_cast<GridRoom&>(s) = grid;
    static_cast<ProfileRoom&>(s) = profile;
    static_cast<CarriedRoom&>(s) = carried;
    static_cast<Sinks&>(s) = Sinks::quiet(text);
}

void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st) {
    std::unique_ptr<PreparedProfile> none[2];
    ThreadAllowance no_threads;
    DRIVEN_CAPACITY(PileStart(input), st, none, nullptr, no_threads);
}

namespace {

// The driven capacity of a finished run, in the order of its steps: the
// table's rows of the methods the length does not change, the rows swept
// beside the second pass, the profiles every shortened pile shares, the
// sweeps of the methods left, the shortened piles analysed for the others,
// then each method compared with its table.
class DrivenSeries {
public:
    DrivenSeries(const PileStart& start, Results& r, std::vector<int> points, ThreadAllowance& threads)
        : start_(start),
          threads_(threads),
          input_(start.input),
          r_(r),
          points_(std::move(points)),
          only_(!(input_.TAPER_ANGLE > 0)),
          no_end_section_(without_end_section(input_)) {}

    void take_table_rows();
    void take_swept_rows(DrivenAhead& ahead);
    // Whether any method still needs its shortened piles.
    bool left() const { return last_pass() > 0; }
    void prepare_profiles(std::unique_ptr<PreparedProfile> (&kept)[2]);
    void start_sweeps();
    void analyse_shortened_piles();
    void compare_with_tables();
    void note_refusals();

private:
    // The last pass that holds a method still to be analysed (the second
    // holds API RP-2A and the CPT-based methods, the first the others); 0: none.
    int last_pass() const;
    void no_value(std::size_t i, double penetration, const std::string& reason);

    const PileStart& start_;
    ThreadAllowance& threads_;  // the threads the sweeps left may run on
    const InputRoom& input_;
    Results& r_;
    std::vector<int> points_;
    unsigned slots_ = 0;  // bit (1 << slot) of every method a shortened pile is analysed for
    // On a tapered pile every method is analysed, with the whole of each pass
    // as the run has it; otherwise only the methods that need the shortened
    // pile run (none of them reads what the others leave in the state).
    const bool only_;
    const bool no_end_section_;
    NullBuffer sink_buffer_;
    std::ostream sink_{&sink_buffer_};
    std::unique_ptr<PreparedProfile> profile_[2];
    std::unique_ptr<AnalysisState> counted_;  // the input with its segment count done, handed to the sweeps
    std::vector<Sweep> sweeps_;
    std::map<std::string, std::vector<double>> refused_;  // reason -> penetrations
};

int DrivenSeries::last_pass() const {
    int last = 0;
    for (const MethodResult& m : r_.methods) {
        if (!(slots_ >> m.slot & 1u)) continue;
        const MethodRow* row = SLOT_ROW(m.slot);
        const bool second = row && (row->group == MethodGroup::SECOND || row->group == MethodGroup::CPT);
        last = std::max(last, second ? 2 : 1);
    }
    return last;
}

void DrivenSeries::no_value(std::size_t i, double penetration, const std::string& reason) {
    for (MethodResult& m : r_.methods)
        if (i < m.driven.size()) m.driven[i] = DrivenRow{false, 0, 0, 0, "", 0, reason};
    refused_[reason].push_back(penetration);
}

// The length-independent methods (API RP-2A, Revised Lambda, USACE, the user
// method) take nothing from the pile's length below a point on a straight
// pile: their table row is already the driven pile's. Only the other methods, or a taper, need the shortened
// piles analysed. The rows of every method start as their table's: a
// shortened pile analysed anyway gives the same numbers.
void DrivenSeries::take_table_rows() {
    for (MethodResult& m : r_.methods) {
        m.driven.assign(m.rows.size(), DrivenRow{});
        if (!m.driven.empty()) m.driven.front().note = "no embedded pile at penetration 0";
    }
    for (const MethodResult& m : r_.methods) {
        const MethodRow* row = SLOT_ROW(m.slot);
        const bool fixed = row && row->length_independent;
        if (!fixed || !only_) slots_ |= 1u << m.slot;
    }
    for (MethodResult& m : r_.methods)
        for (std::size_t i = 1; i < m.rows.size(); ++i) {
            const CapacityRow& t = m.rows[i];
            m.driven[i] = DrivenRow{true, t.skin_friction, t.end_bearing, t.ultimate, t.plug_state, t.plug_length, ""};
        }
}

// The rows swept beside the second pass, for the tables they were swept for.
void DrivenSeries::take_swept_rows(DrivenAhead& ahead) {
    for (MethodResult& m : r_.methods)
        if (slots_ >> m.slot & 1u)
            if (const std::vector<DrivenRow>* rows = ahead.rows(m.slot, m.plug_column, points_)) {
                for (std::size_t i = 1; i < m.driven.size() && i < rows->size(); ++i) m.driven[i] = (*rows)[i];
                slots_ &= ~(1u << m.slot);
            }
}

// The prepared profile of each pass is the same for every shortened pile: it
// depends on the soil, the segment grid and the options, not on the pile's
// length. The run's own are taken over; without them (a run stopped before)
// they are prepared here, as each pass prepares them, with what the first
// assemblies of a pass add. Where the whole pile's segment count stops, every
// shortened pile stops there too and is taken through its own run.
void DrivenSeries::prepare_profiles(std::unique_ptr<PreparedProfile> (&kept)[2]) {
    if (kept[0] && kept[1]) {
        profile_[0] = std::move(kept[0]);
        profile_[1] = std::move(kept[1]);
        return;
    }
    try {
        std::unique_ptr<AnalysisState> base = counted_copy(start_, sink_);
        for (int pass = 1; pass <= 2; ++pass) {
            base->PASS = pass;
            PREPARE_PROFILE(*base);
            for (const MethodRow& row : METHODS())
                if (row.group == MethodGroup::FIRST) {
                    base->METHOD = row.method;
                    ASSEMBLE_CAPACITY(*base);
                }
            profile_[pass - 1] = PreparedProfile::KEEP(*base);
        }
    } catch (const std::exception&) {
        profile_[0].reset();
        profile_[1].reset();
    } catch (const RunStop&) {
        profile_[0].reset();
        profile_[1].reset();
    }
}

// FHWA and the CPT-based methods on a straight, vertical pile are swept row
// by row from what the length changes instead of analysing each shortened
// pile; any other method that needs one is still analysed. The sweeps start,
// as every shortened pile does, from the input with its segment count done
// and a pass's prepared profile.
void DrivenSeries::start_sweeps() {
    if (!profile_[0] || !profile_[1]) return;
    try {
        counted_ = counted_copy(start_, sink_);
    } catch (const RunStop&) {
        return;
    }
    if (!DRIVEN_SWEEP_APPLIES(input_, *counted_, no_end_section_)) return;
    for (MethodResult& m : r_.methods) {
        const MethodRow* row = SLOT_ROW(m.slot);
        if (row && (slots_ >> m.slot & 1u) && swept(*row))
            sweeps_.push_back({row, m.plug_column, &m.driven, nullptr, nullptr});
    }
    prepare_sweeps(start_, std::move(counted_), sweeps_, *profile_[0], *profile_[1], no_end_section_);
    for (const Sweep& sw : sweeps_) slots_ &= ~(1u << sw.row->slot);
}

// Each printed row's pile, cut to its penetration, through the passes that
// hold the methods left, its last output point taken where each table would
// be written; the sweeps' rows beside it. With every method swept, the rows
// are swept side by side: the segment count of a shortened pile stops only
// where that of the whole pile (done for the sweeps) stops, its other checks
// being on the profile and the increment, and a shorter pile has fewer
// output points.
void DrivenSeries::analyse_shortened_piles() {
    const int last = last_pass();
    if (last == 0) {
        sweep_rows(sweeps_, points_, input_.PSL, input_.DZ, threads_);
        return;
    }
    std::unique_ptr<AnalysisState> shortened;  // the state every analysed shortened pile reuses
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const int k = points_[i];
        const double penetration = (k - 1) * input_.DZ;  // ZOUT(k) of the output grid
        if (!shortened) shortened = std::make_unique<AnalysisState>();
        // The rows go down the pile, so each pile has all the output points
        // of the one before: its method and load-settlement arrays are
        // written before they are read and need no reset.
        AnalysisState& s = *shortened;
        start_.start(s, sink_);
        s.TL = input_.PSL + penetration;
        s.L_EMB = s.TL - s.PSL;
        if (no_end_section_) s.ENH_LEN = s.TL - 0.0000001f;

        RowCapture capture{&r_, i};
        try {
            SEGMENT_COUNT(s);
            if (only_ && profile_[1]) s.SEG_SWEEP = segments_to_tip_zone(s);
            for (Sweep& sw : sweeps_) (*sw.out)[i] = sw.at(k, s.L_EMB);
            for (s.PASS = 1; s.PASS <= last; ++s.PASS) {
                if (profile_[1]) {
                    PassShortcut how;
                    how.sink = take_last_row;
                    how.context = &capture;
                    how.profile = profile_[s.PASS - 1].get();
                    how.only = only_;
                    how.slots = slots_;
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
}

// How far each method's driven capacity parts from its table, and why.
void DrivenSeries::compare_with_tables() {
    for (MethodResult& m : r_.methods) {
        double worst = 0;
        for (std::size_t i = 0; i < m.rows.size() && i < m.driven.size(); ++i)
            if (m.driven[i].has_value && m.rows[i].ultimate != 0)
                worst = std::max(worst, std::fabs(m.driven[i].ultimate / m.rows[i].ultimate - 1));
        m.driven_largest_difference = worst;
        m.driven_reason = worst > 0.005f ? parting_reason(SLOT_ROW(m.slot), !only_) : std::string();
    }
}

// One note of the run for each reason a shortened pile's input stopped.
void DrivenSeries::note_refusals() {
    for (const auto& [reason, at] : refused_) {
        std::string where = length_text(at.front());
        if (at.size() > 1) where += " to " + length_text(at.back());
        r_.notes.push_back("driven capacity: no value at penetration " + where + " " + r_.units.length + " (" +
                           std::to_string(at.size()) + " row" + (at.size() > 1 ? "s" : "") +
                           "): the shortened pile's input stops: " + reason);
    }
}

}  // namespace

void DRIVEN_CAPACITY(const PileStart& start, AnalysisState& st, std::unique_ptr<PreparedProfile> (&kept)[2],
                     DrivenAhead* ahead, ThreadAllowance& threads) {
    // The sweeps started early read the input as read: it is left to them
    // until they end.
    if (ahead) ahead->wait();
    Results& r = *st.RESULTS;
    if (r.methods.empty() || st.NOUT < 1) return;

    DrivenSeries series(start, r, printed_points(st), threads);
    series.take_table_rows();
    if (ahead) series.take_swept_rows(*ahead);
    if (series.left()) {
        series.prepare_profiles(kept);
        series.start_sweeps();
        series.analyse_shortened_piles();
    }
    series.compare_with_tables();
    series.note_refusals();
}

}  // namespace torva
