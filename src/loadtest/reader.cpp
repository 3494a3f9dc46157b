// The load-test file: optional "name,<text>" and "date,<text>" lines, a
// header naming load and head movement (and optionally toe movement) with
// units in brackets, then the readings in test order. The separator is the
// first of ';', tab and ',' in the header; with ';' or tab a comma is read as
// the decimal mark. Lines starting with '#' are comments.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cpt/text.h"
#include "loadtest/units.h"
#include "torva/load_test.h"

namespace torva {

namespace loadtest {

// Sets to_kn and returns an empty string only for a known unit; for an unknown one it leaves to_kn
// as it was and returns the message. The unit is trimmed and lowercased first, so " Kips " and
// "KIP" both give KN_PER_KIP.
std::string load_unit_factor(std::string_view unit, double& to_kn) {
    const std::string u = cpt::detail::lower(cpt::detail::trim(unit));
    if (u == "kn") to_kn = 1;
    else if (u == "mn") to_kn = 1000;
    else if (u == "kip" || u == "kips") to_kn = KN_PER_KIP;
    else if (u == "ton" || u == "tons") to_kn = KN_PER_SHORT_TON;
    else if (u == "tf") to_kn = KN_PER_TONNE_FORCE;
    else
        return "the load unit '" + std::string(unit) + "' is not known (kN, MN, kip, ton (2,000 lb) or tf)";
    return {};
}

// Same contract as load_unit_factor: "mm" sets to_mm to 1, "IN" or "inches" sets it from the
// single-precision 25.4f, and anything else leaves to_mm untouched and returns the message naming
// mm and in.
std::string movement_unit_factor(std::string_view unit, double& to_mm) {
    const std::string u = cpt::detail::lower(cpt::detail::trim(unit));
    if (u == "mm") to_mm = 1;
    else if (u == "in" || u == "inch" || u == "inches") to_mm = 25.4f;
    else
        return "the movement unit '" + std::string(unit) + "' is not known (mm or in)";
    return {};
}

// Formats with %.5g, so 1234.567 gives "1234.6" and 0.000012345 gives "1.2345e-05"; the 32-byte
// buffer holds any such text.
std::string figure(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.5g", v);
    return b;
}

}  // namespace loadtest

namespace {

using cpt::detail::Field;
using cpt::detail::Line;

// LOAD, HEAD and TOE index both the column table and a row's values; NQ is their count and sizes
// QUANTITY_NAME, whose order must match.
enum Quantity { LOAD, HEAD, TOE, NQ };
constexpr const char* QUANTITY_NAME[NQ] = {"load", "head movement", "toe movement"};
// A test is refused unless at least this many envelope points lie above a third of the largest
// load with a movement above zero.
constexpr int MIN_FIT_POINTS = 3;

LoadTestRead refuse_test(const std::string& file, int line, int column, const std::string& why) {
    LoadTestRead r;
    r.error = file;
    if (line > 0) r.error += ", line " + std::to_string(line);
    if (column > 0) r.error += ", column " + std::to_string(column);
    r.error += ": " + why;
    return r;
}

// "Head movement (mm)" -> name "head movement", unit "mm".
void name_and_unit(const std::string& header, std::string& name, std::string& unit) {
    // The unit is whatever lies between the first '(' or '[' and the next ')' or ']', trimmed.
    // With no closing bracket it runs to the end; with no opening one it stays empty, which the
    // reader later refuses.
    const std::size_t open = header.find_first_of("([");
    name = cpt::detail::lower(cpt::detail::trim(header.substr(0, open)));
    unit.clear();
    if (open == std::string::npos) return;
    const std::size_t close = header.find_first_of(")]", open);
    unit = cpt::detail::trim(header.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// Classifies a header name by the words it contains, after turning '_' and '-' into spaces. Toe is
// tested first, so "toe movement" is not taken as head movement. Movement words come before load
// words, so a name holding both counts as a movement. Returns -1 for a column the test ignores.
int quantity_of(std::string name) {
    for (char& c : name)
        if (c == '_' || c == '-') c = ' ';
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    if (has("toe") || has("tip")) return TOE;
    if (has("movement") || has("settlement") || has("displacement") || has("head") || name == "s") return HEAD;
    if (has("load") || has("force") || name == "q") return LOAD;
    return -1;
}

// The first field lowercased, or empty for a line with no fields; it picks out the name and date
// lines.
std::string keyword(const std::vector<Field>& f) {
    return f.empty() ? std::string() : cpt::detail::lower(f[0].text);
}

}  // namespace

// Works in three passes: the leading name and date lines up to the header, then the readings, then
// the fit check and the summary note. Each refusal returns at once through refuse_test, so the
// first problem found is the only one reported.
LoadTestRead read_load_test(std::string_view text, const std::string& file) {
    using namespace cpt::detail;
    const std::vector<Line> lines = split_lines(text);
    LoadTest t;
    t.file = file;
    std::size_t k = 0;
    std::vector<Field> f;
    int bad = 0;
    char sep = ',';
    auto blank = [&](const Line& l) {
        const std::string s = trim(l.text);
        return s.empty() || s[0] == '#';
    };
    // The test's name and date, then the header.
    for (; k < lines.size(); ++k) {
        if (blank(lines[k])) continue;
        // The separator is chosen afresh on each line before the header; the one found on the
        // header line stays in sep for every reading.
        sep = ',';
        if (lines[k].text.find(';') != std::string_view::npos) sep = ';';
        else if (lines[k].text.find('\t') != std::string_view::npos) sep = '\t';
        if (!split_fields(lines[k].text, sep, f, bad)) return refuse_test(file, lines[k].number, bad, "a quoted field is not closed");
        const std::string key = keyword(f);
        if (key == "name" || key == "test") t.name = f.size() > 1 ? f[1].text : "";
        else if (key == "date") t.date = f.size() > 1 ? f[1].text : "";
        else break;
    }
    // Reaching the end here means every non-blank line was a name or date line.
    if (k == lines.size()) return refuse_test(file, 0, 0, "no header naming the load and the head movement");
    const Line& head = lines[k];
    // With ';' or tab as the separator, a comma inside a number is a decimal comma, so "1,5" reads
    // as 1.5.
    const bool comma_decimal = sep != ',';
    struct Col {
        int index = -1, column = 0;
        std::string unit;
        double factor = 1;
    } cols[NQ];
    for (std::size_t c = 0; c < f.size(); ++c) {
        std::string name, unit;
        name_and_unit(f[c].text, name, unit);
        const int q = quantity_of(name);
        // The first column of each quantity wins; a later column naming the same quantity is
        // ignored.
        if (q >= 0 && cols[q].index < 0) cols[q] = {static_cast<int>(c), f[c].column, unit, 1};
    }
    if (cols[LOAD].index < 0)
        return refuse_test(file, head.number, 0, "the header names no load column, as in \"Load (kN)\"");
    if (cols[HEAD].index < 0)
        return refuse_test(file, head.number, 0, "the header names no head movement column, as in \"Head movement (mm)\"");
    // The toe column, when present, gets its own movement factor, so toe and head may be given in
    // different units; only the head unit is kept as movement_unit.
    for (int q = LOAD; q < NQ; ++q) {
        Col& c = cols[q];
        if (c.index < 0) continue;
        if (c.unit.empty())
            return refuse_test(file, head.number, c.column,
                          std::string("the header gives no unit for the ") + QUANTITY_NAME[q] +
                              (q == LOAD ? " (kN, MN, kip, ton or tf), as in \"Load (kN)\""
                                         : " (mm or in), as in \"Head movement (mm)\""));
        const std::string unknown =
            q == LOAD ? loadtest::load_unit_factor(c.unit, c.factor) : loadtest::movement_unit_factor(c.unit, c.factor);
        if (!unknown.empty()) return refuse_test(file, head.number, c.column, unknown);
    }
    t.load_unit = cols[LOAD].unit;
    t.movement_unit = cols[HEAD].unit;
    t.kn_per_load_unit = cols[LOAD].factor;
    t.mm_per_movement_unit = cols[HEAD].factor;
    t.has_toe = cols[TOE].index >= 0;

    // The envelope of first loading: a reading above every earlier load
    // extends it; a reading at the largest load so far, before any unloading,
    // is that load held (its last movement counts); anything else belongs to
    // an unload-reload loop.
    bool on_first = true;
    int held = 0;
    for (++k; k < lines.size(); ++k) {
        const Line& ln = lines[k];
        if (blank(ln)) continue;
        if (!split_fields(ln.text, sep, f, bad)) return refuse_test(file, ln.number, bad, "a quoted field is not closed");
        // Toe movement stays NaN when a row leaves it blank; load and head are always filled, or
        // the row is refused.
        double v[NQ] = {0, 0, std::nan("")};
        for (int q = LOAD; q < NQ; ++q) {
            const Col& c = cols[q];
            if (c.index < 0) continue;
            const bool there = c.index < static_cast<int>(f.size()) && !f[c.index].text.empty();
            // A missing field is reported at the last field's column, or at column 1 on a row with
            // no fields.
            const int column = there ? f[c.index].column : (f.empty() ? 1 : f.back().column);
            if (!there) {
                if (q == TOE) continue;  // toe movement is optional row by row
                return refuse_test(file, ln.number, column, std::string("no ") + QUANTITY_NAME[q] + " in this row");
            }
            double x = 0;
            if (!parse_number(f[c.index].text, comma_decimal, x))
                return refuse_test(file, ln.number, column, "the " + std::string(QUANTITY_NAME[q]) + " '" + f[c.index].text +
                                                           "' is not a number");
            if (x < 0)
                return refuse_test(file, ln.number, column,
                              "the " + std::string(QUANTITY_NAME[q]) + " " + f[c.index].text +
                                  " is negative: give loads and movements as magnitudes in the direction of loading");
            v[q] = x * c.factor;
            // A reading that is finite in the file can still overflow once multiplied by its
            // factor; it is refused here rather than carried into the fits.
            if (!std::isfinite(v[q]))
                return refuse_test(file, ln.number, column,
                                   "the " + std::string(QUANTITY_NAME[q]) + " " + f[c.index].text + " is too large");
        }
        LoadTestReading r{ln.number, v[LOAD], v[HEAD], v[TOE], false};
        const int move_col = f[cols[HEAD].index].column;
        auto backwards = [&]() {
            return refuse_test(file, ln.number, move_col,
                          "the head movement goes backwards on first loading: " + f[cols[HEAD].index].text + " " +
                              t.movement_unit + " is less than at line " + std::to_string(t.line.back()));
        };
        // Loads 100, 200, 200, 150, 200, 300 trace as follows. 100 and 200 extend the envelope.
        // The second 200 is that load held and replaces its movement and line. 150 starts a loop.
        // The next 200 stays in the loop because on_first is now false. 300 returns to the
        // envelope.
        if (t.load.empty() || r.load > t.load.back()) {
            // Movement on the envelope may not fall below the last envelope point, even after a
            // loop.
            if (!t.movement.empty() && r.movement < t.movement.back()) return backwards();
            r.first_loading = true;
            t.load.push_back(r.load);
            t.movement.push_back(r.movement);
            t.line.push_back(r.line);
            on_first = true;
        } else if (on_first && r.load == t.load.back()) {
            if (r.movement < t.movement.back()) return backwards();
            // Only the last reading at a held load keeps first_loading true, matching the single
            // envelope point that stands for that load.
            for (LoadTestReading& e : t.readings)
                if (e.line == t.line.back()) e.first_loading = false;
            r.first_loading = true;
            t.movement.back() = r.movement;
            t.line.back() = r.line;
            ++held;
        } else {
            on_first = false;
            ++t.loop_rows;
        }
        t.readings.push_back(r);
    }
    // The first reading always lands on the envelope, so past this check t.load is not empty and
    // qmax below is valid.
    if (t.readings.empty()) return refuse_test(file, head.number, 0, "no readings below the header");

    // The hyperbolic fits take by default the points above a third of the largest load.
    const double qmax = t.load.back();
    int fit = 0;
    // For envelope loads of 100 to 500 in steps of 100 the bound is 166.7, so 200, 300, 400 and
    // 500 count if their movements are above zero.
    for (std::size_t i = 0; i < t.load.size(); ++i)
        if (t.load[i] > qmax / 3 && t.movement[i] > 0) ++fit;
    if (fit < MIN_FIT_POINTS)
        return refuse_test(file, t.line.back(), f.empty() ? 0 : f[cols[LOAD].index].column,
                      "too few points for a fit: " + std::to_string(fit) +
                          " readings of first loading above a third of the largest load (" +
                          loadtest::figure(qmax / t.kn_per_load_unit) + " " + t.load_unit + "); at least " +
                          std::to_string(MIN_FIT_POINTS) + " are needed");

    // The note gives the number of readings, how many stand on the envelope, and how many held or
    // loop readings were merged or left out.
    std::ostringstream note;
    note << "load test " << file;
    if (!t.name.empty()) note << " (" << t.name << (t.date.empty() ? "" : ", " + t.date) << ")";
    note << ": " << t.readings.size() << " readings, " << t.load.size() << " on the envelope of first loading";
    if (held > 0) note << "; " << held << " readings at a held load (the last movement at each load counts)";
    if (t.loop_rows > 0)
        note << "; " << t.loop_rows << " readings of unload-reload loops left out: the envelope of first loading is used";
    t.note = note.str();
    LoadTestRead out;
    out.ok = true;
    out.test = std::move(t);
    return out;
}

LoadTestRead read_load_test_file(const std::string& path) {
    // Reading up to LIMIT + 1 bytes tells a file of exactly LIMIT bytes from a longer one, because
    // only the longer file fills the buffer past LIMIT.
    constexpr std::size_t LIMIT = 4u << 20;  // far beyond any test's readings; a device that never ends stops here
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse_test(path, 0, 0, "cannot be opened");
    std::string text(LIMIT + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end of the file sets eofbit and failbit but not badbit, so only a true read
    // error stops here.
    if (in.bad()) return refuse_test(path, 0, 0, "cannot be read (is it a folder?)");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > LIMIT) return refuse_test(path, 0, 0, "longer than 4 MiB: not a load-test file");
    return read_load_test(text, path);
}

}  // namespace torva
