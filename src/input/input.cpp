// The input as a typed object. One walk over the records, in the order the
// engine reads them, serves reading, writing and naming the items, so the
// record layout is written down once; whether a text can be read at all is
// decided by the engine's own reader before the walk.
#include "torva/input.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cpt/source.h"
#include "model/constants.h"
#include "model/freeformat.h"
#include "model/input.h"
#include "model/state.h"
#include "input/json_read.h"
#include "input/number_text.h"

namespace torva {

// One name per column of a soil point's SOIL array, in column order; its 19 entries match the 5
// columns that record 10a reads plus the 14 that record 10b reads.
const std::array<const char*, 19> SOIL_COLUMN_NAMES = {
    "type",   "K",      "unit_weight", "phi",    "Nq",     "f_max",  "q_max",
    "su",     "col9",   "ysr",         "PI",     "qc",     "user_f", "user_q",
    "lrfd_f", "lrfd_q", "col17",       "tz_peak_movement", "residual_ratio"};

namespace {

// Decimal text of an index, used to build item names such as "SOIL(3, 7)" and record keys such as
// "10a:3".
std::string num(std::size_t i) { return std::to_string(i); }

// Counts written in the file: on reading they size the lists, on writing
// they are the lists' lengths.
struct Counts {
    // These counts are not kept in Input. A Reader walk fills them from the file just before the
    // matching resize. For writing and naming they come from counts_of, so they always equal the
    // current list lengths.
    int32_t NSOIL = 0, NTZ = 0, AREA_ROWS = 0, NCPT = 0;
};

// The visitor V must provide text, rec and resize. The order of the calls is the order of the
// records in the file. Each count is visited in its rec before the resize that uses it, so a
// Reader knows the list length before it reads the rows. The second argument of each rec ("4",
// "10a:2", ...) is the key under which a Reader stores the record's text and a Writer looks it up
// again.
template <class V>
void walk_input(Input& in, Counts& c, V& v) {
    v.text("1", in.TITLE);
    v.text("2", in.DESIGNER);
    v.text("3", in.JOB_NUMBER);
    // NSOIL points into the Counts, not the Input: on reading it sets how many soil points follow,
    // and on writing it is the current length of soil_points.
    v.rec("record 4", "4",
          {FI("NUNIT", in.NUNIT), FI("NPRINT", in.NPRINT), FI("NSOIL", c.NSOIL), FI("CLOSED_END", in.CLOSED_END)});
    v.rec("record 5", "5",
          {FR("PERIMETER", in.PERIMETER), FR("TIP_AREA", in.TIP_AREA), FR("OD", in.OD), FR("ID", in.ID),
           FR("EPILE", in.EPILE), FR("TL", in.TL), FR("PSL", in.PSL)});
    v.rec("record 6", "6", {FR("ENH_LEN", in.ENH_LEN), FR("ENH_ID", in.ENH_ID), FR("BATTER", in.BATTER)});
    v.rec("record 7", "7",
          {FR("ZFL", in.ZFL), FR("DZ", in.DZ), FI("PILE_TYPE", in.PILE_TYPE), FR("TAPER_ANGLE", in.TAPER_ANGLE),
           FI("LT_METHOD", in.LT_METHOD), FI("CPT_METHODS", in.CPT_METHODS), FI("LRFD_SWITCH", in.LRFD_SWITCH)});
    // The nine switches are named METHOD_ON(1) to METHOD_ON(9) with a 1-based index, but are
    // stored at METHOD_ON[0] to METHOD_ON[8].
    std::vector<FreeField> sw;
    for (std::size_t m = 1; m <= 9; ++m) sw.push_back(FI("METHOD_ON(" + num(m) + ")", in.METHOD_ON[m - 1]));
    v.rec("record 8", "8", sw);
    v.rec("record 9", "9", {FR("PROFILE_DEPTH", in.PROFILE_DEPTH), FR("CROSS_AREA", in.CROSS_AREA)});
    // Only a Reader changes the list here. A Writer or NameVisitor leaves it alone, so the loop
    // below runs over the points the list holds now.
    v.resize(in.soil_points, c.NSOIL);
    for (std::size_t i = 1; i <= in.soil_points.size(); ++i) {
        SoilPoint& p = in.soil_points[i - 1];
        // Prefix shared by this point's columns: for point 3 it gives "(3, ", so column 7 is named
        // "SOIL(3, 7)".
        const std::string ix = "(" + num(i) + ", ";
        std::vector<FreeField> a{FR("SOIL_Z(" + num(i) + ")", p.SOIL_Z)};
        // Each soil point takes two records: its depth with columns 1 to 5 under key "10a:i", then
        // columns 6 to 19 under key "10b:i". The stored text of each half can therefore be reused
        // on its own.
        for (std::size_t k = 1; k <= 5; ++k) a.push_back(FR("SOIL" + ix + num(k) + ")", p.SOIL[k - 1]));
        v.rec("record 10a of soil point " + num(i), "10a:" + num(i), a);
        std::vector<FreeField> b;
        for (std::size_t k = 6; k <= 19; ++k) b.push_back(FR("SOIL" + ix + num(k) + ")", p.SOIL[k - 1]));
        v.rec("record 10b of soil point " + num(i), "10b:" + num(i), b);
    }
    v.rec("record 11", "11", {FI("TZ_LISTING_FLAG", in.TZ_LISTING_FLAG)});
    // The depth list exists in the file only when the flag just visited is 1. With any other flag
    // neither NTZ nor the rows are read or written, which is why write_input_text refuses depths
    // unless the flag is 1.
    if (in.TZ_LISTING_FLAG == 1) {
        v.rec("record 11a", "11a", {FI("NTZ", c.NTZ)});
        v.resize(in.TZ_DEPTH, c.NTZ);
        for (std::size_t k = 1; k <= in.TZ_DEPTH.size(); ++k)
            v.rec("record 11b row " + num(k), "11b:" + num(k), {FR("TZ_DEPTH(" + num(k) + ")", in.TZ_DEPTH[k - 1])});
    }
    v.rec("record 12", "12", {FI("LOAD_TYPE", in.LOAD_TYPE), FR("TENSION_FACTOR", in.TENSION_FACTOR)});
    v.rec("record 13", "13", {FI("DRAINED", in.DRAINED), FI("PLUG_OPTION", in.PLUG_OPTION), FI("LONG_PILE", in.LONG_PILE)});
    // The row count comes first in record 14, ahead of AREA_MODE, and its rows follow as records
    // "14a:1" onward.
    v.rec("record 14", "14", {FI("AREA_ROWS", c.AREA_ROWS), FI("AREA_MODE", in.AREA_MODE)});
    v.resize(in.area_rows, c.AREA_ROWS);
    for (std::size_t k = 1; k <= in.area_rows.size(); ++k)
        v.rec("record 14a row " + num(k), "14a:" + num(k),
              {FR("AREA_DIST(" + num(k) + ")", in.area_rows[k - 1].AREA_DIST),
               FR("AREA_VAL(" + num(k) + ")", in.area_rows[k - 1].AREA_VAL)});
    v.rec("record 15", "15", {FI("CRIT_DEPTH_OPTION", in.CRIT_DEPTH_OPTION), FR("CRIT_DEPTH", in.CRIT_DEPTH)});
}

// A CPT table is one header record holding FIRST_ITEM and the row count, then one depth and cone
// resistance pair per row. Its keys start again at "1" because they are stored in a separate
// InputSource.
template <class V>
void walk_cpt(CptTable& t, Counts& c, V& v) {
    v.rec("record 1", "1", {FI("FIRST_ITEM", t.FIRST_ITEM), FI("NCPT", c.NCPT)});
    v.resize(t.rows, c.NCPT);
    for (std::size_t k = 1; k <= t.rows.size(); ++k)
        v.rec("record 1a row " + num(k), "1a:" + num(k),
              {FR("CPT_Z(" + num(k) + ")", t.rows[k - 1].CPT_Z), FR("CPT_QC(" + num(k) + ")", t.rows[k - 1].CPT_QC)});
}

// Every field's value as a double: an integer field (ip set) is converted, otherwise the real
// behind dp is read. The Reader stores this snapshot and the Writer compares against it.
std::vector<double> values_of(const std::vector<FreeField>& fields) {
    std::vector<double> out;
    out.reserve(fields.size());
    for (const FreeField& f : fields) out.push_back(f.ip ? static_cast<double>(*f.ip) : *f.dp);
    return out;
}

// The text records hold the first 72 characters of their line; blanks the
// reader pads with are not part of the value.
std::string title_of(const std::string& padded) {
    // Only trailing blanks are cut: "PILE A   " gives "PILE A", and a title of blanks only gives
    // an empty text.
    std::size_t n = padded.size();
    while (n > 0 && padded[n - 1] == ' ') --n;
    return padded.substr(0, n);
}

// Reads the records and keeps the text of each. The engine's reader has
// already accepted the text, so every count here is in its range.
class Reader {
public:
    // text_ is a reference, so the text passed in must outlive the Reader. The members are built
    // in declaration order, so stream_ holds its copy of the text before reader_ is bound to it.
    Reader(const std::string& text, const std::string& label, InputSource& src)
        : text_(text), stream_(text), reader_(stream_, label), src_(src) {
        // The line end is taken from the first line: if the first '\n' follows a '\r', it is
        // "\r\n". With no newline at all, or a CR LF only later in the text, it is "\n". The
        // Writer uses it for every line it writes anew.
        const auto nl = text.find('\n');
        src_.eol = (nl != std::string::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
    }
    // The stream offsets before and after the read mark the exact characters this record took,
    // line end included. They are stored beside the trimmed title so that an unchanged title can
    // be written back byte for byte.
    void text(const std::string& key, std::string& value) {
        const std::size_t at = pos();
        value = title_of(reader_.text_line("record " + key));
        src_.records[key] = InputSource::Record{{}, text_.substr(at, pos() - at), value};
    }
    // The free-format reader stores the values through the fields' pointers. values_of then
    // records them as read, and this is the snapshot the Writer's bit comparison uses.
    void rec(const std::string& label, const std::string& key, const std::vector<FreeField>& fields) {
        const std::size_t at = pos();
        reader_.record(label, fields);
        src_.records[key] = InputSource::Record{values_of(fields), text_.substr(at, pos() - at), {}};
    }
    template <class T>
    void resize(std::vector<T>& list, int32_t count) {
        // A negative count gives an empty list; assign replaces any earlier contents with
        // default-built rows.
        list.assign(static_cast<std::size_t>(count < 0 ? 0 : count), T{});
    }
    // Whatever follows the last record is kept unread, and Writer::finish appends it unchanged.
    void finish() { src_.tail = text_.substr(pos()); }

private:
    // The offset is asked of the buffer directly, so it is found even when the stream's state
    // flags are set, where tellg would give -1. A failed query counts as the end of the text, so
    // substr then takes everything up to the end.
    std::size_t pos() {
        const auto p = stream_.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        return p < 0 ? text_.size() : static_cast<std::size_t>(p);
    }
    const std::string& text_;
    std::istringstream stream_;
    FreeReader reader_;
    InputSource& src_;
};

std::string number_text(double v) {
    std::string s = shortest_text(v, true);
    // For example "3" becomes "3.0". A text with an exponent, or with an 'n' as in nan or inf, is
    // left as it is.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // a real keeps its decimal point
    return s;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    // The comparison is bit for bit, so 0.0 and -0.0 count as changed, while a NaN read and kept
    // unchanged counts as the same. The empty case skips memcmp on a data() that may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Writes each record as it was read when its values are unchanged, else anew.
class Writer {
public:
    Writer(const InputSource& src, std::string& out) : src_(src), out_(out) {}
    // A bad title is recorded through fail and the walk goes on, so only the first problem is
    // reported. An unchanged title reuses the stored text with its padding and line end; a changed
    // or new one is written as a bare line.
    void text(const std::string& key, std::string& value) {
        if (value.find_first_of("\r\n") != std::string::npos) {
            fail("record " + key + " holds a line end; a title is one line");
            return;
        }
        if (value.size() > 72) {
            fail("record " + key + " is " + num(value.size()) + " characters long; the engine reads 72");
            return;
        }
        auto it = src_.records.find(key);
        if (it != src_.records.end() && it->second.title == value) {
            put(it->second.text);
        } else {
            put(value + src_.eol);
        }
    }
    // The label is not needed here because a record cannot fail. A record whose key is missing
    // from the source, such as a soil point added since reading, is always written anew.
    void rec(const std::string&, const std::string& key, const std::vector<FreeField>& fields) {
        const std::vector<double> values = values_of(fields);
        auto it = src_.records.find(key);
        if (it != src_.records.end() && same_bits(it->second.values, values)) {
            put(it->second.text);
            return;
        }
        std::string line;
        for (const FreeField& f : fields) {
            if (!line.empty()) line += ' ';
            // Integers are written as plain whole numbers and reals through number_text. Fields
            // are joined by single spaces, in the order the walk lists them.
            line += f.ip ? std::to_string(*f.ip) : number_text(*f.dp);
        }
        put(line + src_.eol);
    }
    template <class T>
    void resize(std::vector<T>&, int32_t) {}
    // The unread tail of the source follows the last record, so anything beyond the records
    // survives a rewrite.
    void finish() { out_ += src_.tail; }
    std::string error;

private:
    void put(const std::string& s) {
        // A stored text can end without a line end when it was the file's last line. If new rows
        // follow it, the source's line end is added so the next record starts on its own line.
        if (!out_.empty() && out_.back() != '\n') out_ += src_.eol;  // a last line without its end, now followed
        out_ += s;
    }
    void fail(const std::string& why) {
        // Only the first error is kept; later ones are dropped.
        if (error.empty()) error = why;
    }
    const InputSource& src_;
    std::string& out_;
};

// Every count is taken from a list length, so on writing the counts cannot disagree with the rows
// the walk visits. NTZ is counted even when TZ_LISTING_FLAG is not 1, and NCPT is 0 without a CPT
// table.
Counts counts_of(const Input& in) {
    Counts c;
    c.NSOIL = static_cast<int32_t>(in.soil_points.size());
    c.NTZ = static_cast<int32_t>(in.TZ_DEPTH.size());
    c.AREA_ROWS = static_cast<int32_t>(in.area_rows.size());
    if (in.cpt) c.NCPT = static_cast<int32_t>(in.cpt->rows.size());
    return c;
}

// Every scalar item by name, with where it lives.
struct NameVisitor {
    // Each FreeField holds pointers into the Input that was walked, so it is valid only while that
    // Input lives and its lists keep their size. The count items point into the walk's own Counts.
    std::map<std::string, FreeField> items;
    // For example "record 10b of soil point 3" for "SOIL(3, 7)".
    std::map<std::string, std::string> records;  // the record label of each item
    // Text records are not items, so TITLE, DESIGNER and JOB_NUMBER cannot be found by name.
    void text(const std::string&, std::string&) {}
    void rec(const std::string& label, const std::string&, const std::vector<FreeField>& fields) {
        for (const FreeField& f : fields) {
            items[f.name] = f;
            records[f.name] = label;
        }
    }
    template <class T>
    void resize(std::vector<T>&, int32_t) {}
};

// The names of the items, for the hint of a misspelt one.
std::vector<std::string> item_names(const NameVisitor& v) {
    // Names come out in the map's sorted order, and nearest_name chooses from them.
    std::vector<std::string> out;
    for (const auto& [name, field] : v.items) out.push_back(name);
    return out;
}

bool find_item(Input& in, const std::string& name, FreeField& out, std::string& error) {
    // Counts are refused before the walk. In the walk they are fields of a local Counts derived
    // from list lengths, so setting one would change no list.
    if (name == "NSOIL" || name == "NTZ" || name == "AREA_ROWS" || name == "NCPT") {
        error = name + " is the length of its list; add or remove rows instead";
        return false;
    }
    Counts c = counts_of(in);
    NameVisitor v;
    walk_input(in, c, v);
    // CPT items are nameable only while a CPT table is present.
    if (in.cpt) walk_cpt(*in.cpt, c, v);
    auto it = v.items.find(name);
    if (it == v.items.end()) {
        const std::string hint = nearest_name(name, item_names(v));
        error = "no input item named '" + name + "'" + (hint.empty() ? "" : " (did you mean '" + hint + "'?)");
        return false;
    }
    out = it->second;
    return true;
}

bool read_file_text(const std::string& path, const std::string& what, std::string& text, std::string& error) {
    // Binary mode keeps CR LF pairs, which the Reader needs to detect the line end and to store
    // record texts exactly.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = what + " " + path + ": cannot be opened";
        return false;
    }
    std::string s;
    char buf[65536];
    // The loop also runs when read fails on a short last chunk but gcount() is still above 0. The
    // size is checked after each chunk, so up to one chunk beyond MAX_FILE_CHARS is read before
    // the file is refused. An empty file gives an empty text and success.
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        s.append(buf, static_cast<std::size_t>(f.gcount()));
        if (s.size() > MAX_FILE_CHARS) {
            error = what + " " + path + ": the file is longer than " + std::to_string(MAX_FILE_CHARS) + " characters";
            return false;
        }
    }
    text = std::move(s);
    return true;
}

// A CPT data file of any accepted format as the engine's table: a sounding
// is converted for the unit system `nunit`, as a run converts it, and kept.
void cpt_as_table(std::string& text, int nunit, std::string_view cpt_name, const std::string& format,
                  const std::string& test, std::optional<CptSounding>& sounding) {
    // The sounding is cleared first, so an engine table, or a throw, leaves it empty.
    sounding.reset();
    cpt::Format f = cpt::Format::automatic;
    if (!cpt::parse_format(format, f))
        throw RunStop{"the CPT data file format '" + format + "' is not one of auto, table, gef, ags4, csv"};
    cpt::Prepared p = cpt::prepare_table(text, std::string(cpt_name), f, test, nunit);
    if (!p.ok) throw RunStop{p.error};
    // Text that prepare_table did not convert is already an engine table and stays as given, with
    // no sounding.
    if (!p.converted) return;
    CptProfile drawn;
    cpt::capture_sounding(p.sounding, nunit, drawn);
    CptSounding s;
    s.source = drawn.source;
    s.test = drawn.test;
    s.summary = p.note;
    s.area_ratio = p.sounding.area_ratio;
    s.area_ratio_read = p.sounding.area_ratio_read;
    s.depth = std::move(drawn.depth);
    s.qc = std::move(drawn.qc);
    s.sleeve_friction = std::move(drawn.sleeve_friction);
    s.pore_pressure_u2 = std::move(drawn.pore_pressure_u2);
    // In unit system 1, qt is divided by the factor that add_sounding multiplies it by, so that
    // product gives back the value prepare_table held.
    for (double qt : p.sounding.qt) s.qt.push_back(nunit == 1 ? qt / 0.0478802589803f : qt);
    // From here on the caller's text is the engine table, not the sounding file.
    text = std::move(p.table);
    sounding = std::move(s);
}

}  // namespace

void add_sounding(const Input& in, CptProfile& out) {
    if (!in.cpt || !in.cpt->sounding) return;
    const CptSounding& k = *in.cpt->sounding;
    // The readings back in SI for the friction ratio and the behaviour type
    // index, which are worked in m and kPa.
    const bool en = in.NUNIT == 1;
    const double to_m = en ? METRES_PER_FOOT : 1.0, to_kpa = en ? 0.0478802589803f : 1.0;
    cpt::Sounding s;
    // Any source other than "GEF" or "AGS4" is treated as csv.
    s.format = k.source == "GEF" ? cpt::Format::gef : k.source == "AGS4" ? cpt::Format::ags4 : cpt::Format::csv;
    s.test = k.test;
    s.area_ratio = k.area_ratio;
    s.area_ratio_read = k.area_ratio_read;
    s.has_fs = !k.sleeve_friction.empty();
    s.has_u2 = !k.pore_pressure_u2.empty();
    s.has_qt = !k.qt.empty();
    // A column the sounding lacks is filled with NaN for every reading, while qt is left empty
    // when absent.
    constexpr double V = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < k.depth.size(); ++i) {
        s.depth.push_back(k.depth[i] * to_m);
        s.qc.push_back(k.qc[i] * to_kpa);
        s.fs.push_back(s.has_fs ? k.sleeve_friction[i] * to_kpa : V);
        s.u2.push_back(s.has_u2 ? k.pore_pressure_u2[i] * to_kpa : V);
        if (s.has_qt) s.qt.push_back(k.qt[i] * to_kpa);
    }
    // The table columns already in out are set aside and restored after capture_sounding, so out
    // keeps the table it came with whatever capture_sounding does to those fields.
    const std::vector<double> table_depth = std::move(out.table_depth), table_qc = std::move(out.table_qc);
    cpt::capture_sounding(s, in.NUNIT, out);
    // The readings as the input holds them, not converted twice.
    out.depth = k.depth;
    out.qc = k.qc;
    out.sleeve_friction = k.sleeve_friction;
    out.pore_pressure_u2 = k.pore_pressure_u2;
    out.table_depth = table_depth;
    out.table_qc = table_qc;
    // Beside each table row the sleeve friction and u2 of the readings it
    // holds, as a run of the sounding file gives them (the same reduction).
    const cpt::Table t = cpt::to_table(s, in.NUNIT, MAX_CPT);
    // The per-row sleeve friction and u2 are taken only when to_table yields exactly as many rows
    // as out's table; otherwise those fields keep what they held.
    if (t.depth.size() == out.table_depth.size()) {
        out.table_sleeve_friction = t.fs;
        out.table_pore_pressure_u2 = t.u2;
    }
    // -1 marks a cone area ratio that was not read from the file.
    out.cone_area_ratio = k.area_ratio_read ? k.area_ratio : -1;
}

bool read_input(std::string_view input_text, const std::optional<std::string_view>& cpt_text, Input& out,
                std::string& error, std::string_view input_name, std::string_view cpt_name,
                const std::string& cpt_format, const std::string& cpt_test) {
    const std::string label = "input data file " + std::string(input_name);
    const std::string cpt_label = "CPT data file " + std::string(cpt_name);
    const std::string text(input_text);
    // A copy is needed because cpt_as_table replaces a sounding file with its engine table. The
    // Reader below then walks the table, so cpt_source holds table text and a rewrite gives the
    // table form.
    std::string ctext = cpt_text ? std::string(*cpt_text) : std::string();
    try {
        // The engine's reader is the authority on what can be read.
        auto st = std::make_unique<AnalysisState>();
        std::istringstream engine_in(text);
        READ_INPUT_FILE(*st, engine_in, label);
        std::optional<CptSounding> sounding;
        // The sounding is converted with the unit system the engine read from the input file,
        // which is why the input is read first.
        if (cpt_text) cpt_as_table(ctext, st->NUNIT, cpt_name, cpt_format, cpt_test, sounding);
        if (cpt_text) {
            std::istringstream engine_cpt(ctext);
            READ_CPT_FILE(*st, engine_cpt, cpt_label);
        }
        Input in;
        Counts c;
        Reader r(text, label, in.source);
        // The walks run only after the engine accepted both texts, and its state is then thrown
        // away: it serves only as the check. out is assigned only when every step has succeeded.
        walk_input(in, c, r);
        r.finish();
        if (cpt_text) {
            in.cpt.emplace();
            Reader rc(ctext, cpt_label, in.cpt_source);
            walk_cpt(*in.cpt, c, rc);
            rc.finish();
            in.cpt->sounding = std::move(sounding);
        }
        out = std::move(in);
        return true;
    } catch (const RunStop& stop) {
        error = stop.message;
    } catch (const std::exception& e) {
        error = std::string("cannot read the input: ") + e.what();
    }
    return false;
}

bool read_cpt_table(std::string_view cpt_text, Input& in, std::string& error, std::string_view cpt_name,
                    const std::string& cpt_format, const std::string& cpt_test) {
    const std::string cpt_label = "CPT data file " + std::string(cpt_name);
    std::string ctext(cpt_text);
    try {
        std::optional<CptSounding> sounding;
        cpt_as_table(ctext, in.NUNIT, cpt_name, cpt_format, cpt_test, sounding);
        auto st = std::make_unique<AnalysisState>();
        std::istringstream engine_cpt(ctext);
        READ_CPT_FILE(*st, engine_cpt, cpt_label);
        CptTable t;
        InputSource src;
        Counts c;
        Reader rc(ctext, cpt_label, src);
        walk_cpt(t, c, rc);
        rc.finish();
        t.sounding = std::move(sounding);
        in.cpt = std::move(t);
        in.cpt_source = std::move(src);
        return true;
    } catch (const RunStop& stop) {
        error = stop.message;
    } catch (const std::exception& e) {
        error = std::string("cannot read the CPT table: ") + e.what();
    }
    return false;
}

bool read_input_files(const std::string& input_path, const std::string& cpt_path, Input& out, std::string& error,
                      const std::string& cpt_format, const std::string& cpt_test) {
    std::string text, ctext;
    if (!read_file_text(input_path, "input data file", text, error)) return false;
    if (!cpt_path.empty() && !read_file_text(cpt_path, "CPT data file", ctext, error)) return false;
    return read_input(text, cpt_path.empty() ? std::nullopt : std::optional<std::string_view>(ctext), out, error,
                      input_path, cpt_path, cpt_format, cpt_test);
}

bool write_input_text(const Input& in, std::string& text, std::string& error) {
    // Writing such an Input would silently drop the depths, because the walk skips records 11a and
    // 11b unless the flag is 1.
    if (in.TZ_LISTING_FLAG != 1 && !in.TZ_DEPTH.empty()) {
        error = "TZ_DEPTH holds depths but TZ_LISTING_FLAG is not 1: the depths would not be written";
        return false;
    }
    Input& mut = const_cast<Input&>(in);  // the writer reads through the same walk; nothing is changed
    Counts c = counts_of(in);
    std::string out;
    Writer w(in.source, out);
    walk_input(mut, c, w);
    w.finish();
    if (!w.error.empty()) {
        error = w.error;
        return false;
    }
    text = std::move(out);
    return true;
}

// Without a CPT table the text is emptied and the call succeeds. Of the counts, only NCPT is used
// here.
bool write_cpt_text(const Input& in, std::string& text, std::string& error) {
    text.clear();
    if (!in.cpt) return true;
    Input& mut = const_cast<Input&>(in);
    Counts c = counts_of(in);
    std::string out;
    Writer w(in.cpt_source, out);
    walk_cpt(*mut.cpt, c, w);
    w.finish();
    if (!w.error.empty()) {
        error = w.error;
        return false;
    }
    text = std::move(out);
    return true;
}

// An integer item is returned as a double, and the lookup fails with the same messages as
// find_item.
bool get_input_value(const Input& in, const std::string& name, double& value, std::string& error) {
    FreeField f;
    if (!find_item(const_cast<Input&>(in), name, f, error)) return false;
    value = f.ip ? static_cast<double>(*f.ip) : *f.dp;
    return true;
}

// Unlike find_item, this also names the record of a count such as NSOIL. An unknown name gives an
// empty text.
std::string input_item_record(const Input& in, const std::string& name) {
    Counts c = counts_of(in);
    NameVisitor v;
    walk_input(const_cast<Input&>(in), c, v);
    if (in.cpt) walk_cpt(*const_cast<Input&>(in).cpt, c, v);
    auto it = v.records.find(name);
    return it == v.records.end() ? std::string() : it->second;
}

bool set_input_value(Input& in, const std::string& name, double value, std::string& error) {
    FreeField f;
    if (!find_item(in, name, f, error)) return false;
    if (f.ip) {
        // A NaN fails the comparison with its own floor. The range is checked on the double before
        // the cast: 3.5 and 3e9 are both refused, while -2147483648.0 is accepted.
        if (!(value == std::floor(value)) || value < -2147483648.0 || value > 2147483647.0) {
            error = name + " takes a whole number; " + number_text(value) + " is not one";
            return false;
        }
        *f.ip = static_cast<int32_t>(value);
    } else {
        if (!std::isfinite(value)) {
            error = name + " takes a finite number";
            return false;
        }
        *f.dp = value;
    }
    return true;
}

// ---------------------------------------------------------------- JSON form

namespace {

using nlohmann::json;

// A separate type lets the catch in input_from_json tell its own messages from library exceptions.
class JsonError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// where prefixes the message: "cpt: " with the key "rows" gives 'cpt: the item "rows" is missing'.
const json& need(const json& j, const std::string& key, const std::string& where) {
    auto it = j.find(key);
    if (it == j.end()) throw JsonError(where + "the item \"" + key + "\" is missing");
    return *it;
}

// is_number accepts integers too, so 5 reads as 5.0.
double real_of(const json& v, const std::string& what) {
    if (!v.is_number()) throw JsonError("\"" + what + "\" must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) throw JsonError("\"" + what + "\" must be a finite number");
    return d;
}

// A 5.0 in the JSON text is refused even though it is whole; 3000000000 is refused as out of
// range.
int32_t int_of(const json& v, const std::string& what) {
    if (!v.is_number_integer()) throw JsonError("\"" + what + "\" must be a whole number written without a decimal point");
    const auto i = v.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) throw JsonError("\"" + what + "\" is outside the range of a 32-bit integer");
    return static_cast<int32_t>(i);
}

const json& array_of(const json& v, const std::string& what) {
    if (!v.is_array()) throw JsonError("\"" + what + "\" must be a list");
    return v;
}

// The scalar items of the walk, in JSON: records 4 to 15 except the lists.
// The items of the JSON form in the order of the records: 'i' an integer,
// 'r' a real, 'l' a list written on its own.
struct JsonItem {
    // The item's name, the same as in the walk.
    const char* name;
    // 'i' integer, 'r' real, 'l' list written on its own.
    char kind;
};
// The order of this table sets the key order of the JSON written and the order of reading. The
// counts are absent because the lists give them. Every 'i' or 'r' name must be one the walk
// produces, since input_to_json looks it up with at(), which throws if it is missing.
const JsonItem JSON_ITEMS[] = {
    {"NUNIT", 'i'},         {"NPRINT", 'i'},          {"CLOSED_END", 'i'},     {"PERIMETER", 'r'},
    {"TIP_AREA", 'r'},      {"OD", 'r'},              {"ID", 'r'},             {"EPILE", 'r'},
    {"TL", 'r'},            {"PSL", 'r'},             {"ENH_LEN", 'r'},        {"ENH_ID", 'r'},
    {"BATTER", 'r'},        {"ZFL", 'r'},             {"DZ", 'r'},             {"PILE_TYPE", 'i'},
    {"TAPER_ANGLE", 'r'},   {"LT_METHOD", 'i'},       {"CPT_METHODS", 'i'},    {"LRFD_SWITCH", 'i'},
    {"METHOD_ON", 'l'},     {"PROFILE_DEPTH", 'r'},   {"CROSS_AREA", 'r'},     {"soil_points", 'l'},
    {"TZ_LISTING_FLAG", 'i'}, {"TZ_DEPTH", 'l'},      {"LOAD_TYPE", 'i'},      {"TENSION_FACTOR", 'r'},
    {"DRAINED", 'i'},       {"PLUG_OPTION", 'i'},     {"LONG_PILE", 'i'},      {"AREA_MODE", 'i'},
    {"area_rows", 'l'},     {"CRIT_DEPTH_OPTION", 'i'}, {"CRIT_DEPTH", 'r'}};

// A converted sounding as input_to_json writes it: the depth and cone
// resistance of every reading, the other columns as long or absent, a void
// reading null.
CptSounding sounding_from_json(const json& j) {
    if (!j.is_object()) throw JsonError("\"cpt\": \"sounding\" must be a JSON object");
    CptSounding k;
    for (auto [key, text] : {std::pair{"source", &k.source}, std::pair{"test", &k.test}, std::pair{"summary", &k.summary}})
        if (j.contains(key)) {
            if (!j[key].is_string()) throw JsonError(std::string("\"cpt\": \"sounding\": \"") + key + "\" must be a text");
            *text = j[key].get<std::string>();
        }
    // After the optional texts are read, source must hold one of the three names.
    if (k.source != "GEF" && k.source != "AGS4" && k.source != "CSV")
        throw JsonError("\"cpt\": \"sounding\": \"source\" must be \"GEF\", \"AGS4\" or \"CSV\"");
    if (j.contains("area_ratio")) {
        k.area_ratio = real_of(j["area_ratio"], "area_ratio");
        if (!(k.area_ratio > 0 && k.area_ratio <= 1))
            throw JsonError("\"cpt\": \"sounding\": \"area_ratio\" must be above 0 and at most 1");
    }
    if (j.contains("area_ratio_read")) {
        if (!j["area_ratio_read"].is_boolean()) throw JsonError("\"area_ratio_read\" must be true or false");
        k.area_ratio_read = j["area_ratio_read"].get<bool>();
    }
    // The number of depth readings sets the length that every other column present must have.
    // Depth and cone resistance are required, the other three optional.
    const std::size_t n = array_of(need(j, "depth", "cpt: sounding: "), "depth").size();
    struct Column {
        const char* key;
        std::vector<double>* values;
        bool needed;
    } columns[] = {{"depth", &k.depth, true},
                   {"cone_resistance", &k.qc, true},
                   {"sleeve_friction", &k.sleeve_friction, false},
                   {"pore_pressure_u2", &k.pore_pressure_u2, false},
                   {"corrected_cone_resistance", &k.qt, false}};
    for (const Column& c : columns) {
        if (!c.needed && !j.contains(c.key)) continue;
        const json& a = array_of(need(j, c.key, "cpt: sounding: "), c.key);
        if (a.size() != n)
            throw JsonError(std::string("\"cpt\": \"sounding\": \"") + c.key + "\" must hold " + num(n) +
                            " readings, as \"depth\" does");
        for (std::size_t i = 0; i < n; ++i)
            c.values->push_back(a[i].is_null() && !c.needed ? std::numeric_limits<double>::quiet_NaN()
                                                             : real_of(a[i], std::string(c.key) + "[" + num(i) + "]"));
    }
    return k;
}

}  // namespace

std::string input_to_json(const Input& in, int indent) {
    // ordered_json keeps keys in insertion order, so the output follows the records.
    nlohmann::ordered_json j;  // in the order of the records
    j["format"] = "torva-input";
    j["format_version"] = 1;
    j["TITLE"] = in.TITLE;
    j["DESIGNER"] = in.DESIGNER;
    j["JOB_NUMBER"] = in.JOB_NUMBER;
    using ojson = nlohmann::ordered_json;
    Counts c = counts_of(in);
    NameVisitor names;  // one walk names every item
    // The walk is used only to find the scalar fields by name; the NameVisitor changes nothing.
    walk_input(const_cast<Input&>(in), c, names);
    for (const JsonItem& item : JSON_ITEMS) {
        const std::string k = item.name;
        if (item.kind != 'l') {
            // at() throws if a JSON_ITEMS name is not an item of the walk.
            const FreeField& f = names.items.at(k);
            if (item.kind == 'i') {
                j[k] = *f.ip;
            } else {
                j[k] = *f.dp;
            }
        } else if (k == "METHOD_ON") {
            j[k] = in.METHOD_ON;
        } else if (k == "soil_points") {
            ojson soil = ojson::array();
            for (const SoilPoint& p : in.soil_points) soil.push_back({{"SOIL_Z", p.SOIL_Z}, {"SOIL", p.SOIL}});
            j[k] = soil;
        } else if (k == "TZ_DEPTH") {
            j[k] = in.TZ_DEPTH;
        } else {
            ojson area = ojson::array();
            for (const AreaRow& r : in.area_rows) area.push_back({{"AREA_DIST", r.AREA_DIST}, {"AREA_VAL", r.AREA_VAL}});
            j[k] = area;
        }
    }
    if (in.cpt) {
        ojson rows = ojson::array();
        for (const CptRow& r : in.cpt->rows) rows.push_back({{"CPT_Z", r.CPT_Z}, {"CPT_QC", r.CPT_QC}});
        j["cpt"] = {{"FIRST_ITEM", in.cpt->FIRST_ITEM}, {"rows", rows}};
        if (const auto& k = in.cpt->sounding) {
            auto readings = [](const std::vector<double>& v) {
                ojson a = ojson::array();
                for (double x : v) a.push_back(std::isnan(x) ? ojson(nullptr) : ojson(x));  // void: null
                return a;
            };
            ojson snd = {{"source", k->source},
                         {"test", k->test},
                         {"summary", k->summary},
                         {"area_ratio", k->area_ratio},
                         {"area_ratio_read", k->area_ratio_read},
                         {"depth", readings(k->depth)},
                         {"cone_resistance", readings(k->qc)}};
            if (!k->sleeve_friction.empty()) snd["sleeve_friction"] = readings(k->sleeve_friction);
            if (!k->pore_pressure_u2.empty()) snd["pore_pressure_u2"] = readings(k->pore_pressure_u2);
            if (!k->qt.empty()) snd["corrected_cone_resistance"] = readings(k->qt);
            j["cpt"]["sounding"] = snd;
        }
    } else {
        // An explicit null, so the key is present even without a table; input_from_json accepts
        // both null and an absent key.
        j["cpt"] = nullptr;
    }
    // Bytes that are not UTF-8 (a title in Latin-1) become U+FFFD here; the
    // checked form below refuses them instead.
    return j.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool input_to_json(const Input& in, std::string& text, std::string& error, int indent) {
    // Only the three title records are checked. The byte offset is reported 1-based: a bad first
    // byte is "character 1".
    const struct {
        const char* record;
        const char* item;
        const std::string& value;
    } texts[] = {{"1", "TITLE", in.TITLE}, {"2", "DESIGNER", in.DESIGNER}, {"3", "JOB_NUMBER", in.JOB_NUMBER}};
    for (const auto& t : texts)
        if (const std::size_t bad = first_non_utf8(t.value); bad != std::string::npos) {
            error = std::string("record ") + t.record + ", item " + t.item + ": character " + num(bad + 1) +
                    " is not UTF-8 text (written in another encoding?); JSON holds UTF-8 only, so re-save the "
                    "file as UTF-8 or change the text";
            return false;
        }
    text = input_to_json(in, indent);
    return true;
}

// Every key the JSON form reads, object by object; any other is refused, so
// that a misspelt item is never left at its default in silence.
std::vector<std::string> top_level_keys() {
    // The list names from JSON_ITEMS are included through the loop, and "format_version" is
    // accepted though its value is never examined.
    std::vector<std::string> k{"format", "format_version", "TITLE", "DESIGNER", "JOB_NUMBER", "cpt"};
    for (const JsonItem& item : JSON_ITEMS) k.push_back(item.name);
    return k;
}

void refuse_unknown(const json& object, const std::vector<std::string>& known, const std::string& where) {
    // unknown_key returns an empty text when every key of the object is known.
    if (std::string refusal = unknown_key(object, known, where); !refusal.empty()) throw JsonError(refusal);
}

bool input_from_json(std::string_view text, Input& out, std::string& error) {
    try {
        json j;
        if (!parse_json_strict(text, j, error)) return false;
        if (!j.is_object()) throw JsonError("the input must be a JSON object");
        refuse_unknown(j, top_level_keys(), "");
        // "format" may be left out, but if present it must match.
        if (j.contains("format") && j["format"] != "torva-input")
            throw JsonError("\"format\" is not \"torva-input\"");
        Input in;
        for (const char* k : {"TITLE", "DESIGNER", "JOB_NUMBER"}) {
            const json& v = need(j, k, "");
            if (!v.is_string()) throw JsonError(std::string("\"") + k + "\" must be a text");
            std::string s = v.get<std::string>();
            (k[0] == 'T' ? in.TITLE : k[0] == 'D' ? in.DESIGNER : in.JOB_NUMBER) = s;
        }
        std::string err;
        // Scalars go through set_input_value on the fresh Input, so they get the same name lookup
        // and whole-number and finite checks as single edits. An int_of result survives the trip
        // through double exactly.
        for (const JsonItem& item : JSON_ITEMS) {
            const std::string k = item.name;
            if (item.kind == 'l') continue;
            const double v = item.kind == 'i' ? int_of(need(j, k, ""), k) : real_of(need(j, k, ""), k);
            if (!set_input_value(in, k, v, err)) throw JsonError(err);
        }
        const json& sw = array_of(need(j, "METHOD_ON", ""), "METHOD_ON");
        if (sw.size() != 9) throw JsonError("\"METHOD_ON\" must hold 9 switches");
        for (std::size_t m = 0; m < 9; ++m) in.METHOD_ON[m] = int_of(sw[m], "METHOD_ON(" + num(m + 1) + ")");
        // Each soil point must hold only SOIL_Z and SOIL, with exactly 19 columns.
        const json& soil = array_of(need(j, "soil_points", ""), "soil_points");
        for (std::size_t i = 0; i < soil.size(); ++i) {
            const std::string where = "soil_points[" + num(i) + "]: ";
            refuse_unknown(soil[i], {"SOIL_Z", "SOIL"}, where);
            SoilPoint p;
            p.SOIL_Z = real_of(need(soil[i], "SOIL_Z", where), "SOIL_Z(" + num(i + 1) + ")");
            const json& cols = array_of(need(soil[i], "SOIL", where), "SOIL(" + num(i + 1) + ")");
            if (cols.size() != 19) throw JsonError(where + "\"SOIL\" must hold 19 columns");
            for (std::size_t k = 0; k < 19; ++k)
                p.SOIL[k] = real_of(cols[k], "SOIL(" + num(i + 1) + ", " + num(k + 1) + ")");
            in.soil_points.push_back(p);
        }
        const json& tz = array_of(need(j, "TZ_DEPTH", ""), "TZ_DEPTH");
        for (std::size_t k = 0; k < tz.size(); ++k) in.TZ_DEPTH.push_back(real_of(tz[k], "TZ_DEPTH(" + num(k + 1) + ")"));
        const json& area = array_of(need(j, "area_rows", ""), "area_rows");
        for (std::size_t k = 0; k < area.size(); ++k) {
            const std::string where = "area_rows[" + num(k) + "]: ";
            refuse_unknown(area[k], {"AREA_DIST", "AREA_VAL"}, where);
            in.area_rows.push_back({real_of(need(area[k], "AREA_DIST", where), "AREA_DIST(" + num(k + 1) + ")"),
                                    real_of(need(area[k], "AREA_VAL", where), "AREA_VAL(" + num(k + 1) + ")")});
        }
        // A missing or null "cpt" leaves the Input without a table, and a missing FIRST_ITEM reads
        // as 0.
        if (j.contains("cpt") && !j["cpt"].is_null()) {
            const json& c = j["cpt"];
            if (!c.is_object()) throw JsonError("\"cpt\" must be an object holding \"rows\", or null");
            refuse_unknown(c, {"FIRST_ITEM", "rows", "sounding"}, "cpt: ");
            CptTable t;
            t.FIRST_ITEM = c.contains("FIRST_ITEM") ? int_of(c["FIRST_ITEM"], "FIRST_ITEM") : 0;
            const json& rows = array_of(need(c, "rows", "cpt: "), "cpt rows");
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const std::string where = "cpt rows[" + num(k) + "]: ";
                refuse_unknown(rows[k], {"CPT_Z", "CPT_QC"}, where);
                t.rows.push_back({real_of(need(rows[k], "CPT_Z", where), "CPT_Z(" + num(k + 1) + ")"),
                                  real_of(need(rows[k], "CPT_QC", where), "CPT_QC(" + num(k + 1) + ")")});
            }
            if (c.contains("sounding")) t.sounding = sounding_from_json(c["sounding"]);
            in.cpt = std::move(t);
        }
        out = std::move(in);
        return true;
    } catch (const JsonError& e) {
        error = e.what();
    } catch (const std::exception&) {
        // The checks above leave no library exception; should one pass, its
        // wording is the library's, not the user's.
        error = "an item of the JSON input has a value of the wrong type";
    }
    return false;
}

}  // namespace torva
