/*
 * Brings a CPT data file into the form the analysis reads and the results show. prepare_table
 * passes a CPT table through as text. For other formats it checks line and file lengths, reads the
 * sounding, reduces it to at most MAX_CPT rows, and renders the table and a summary. import_cpt
 * runs it from a format word and copies the sounding into a CptProfile. capture_table_readings and
 * capture_table fill the profile's table fields, from a Prepared and from the analysis state.
 */
#include "cpt/source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/constants.h"
#include "model/freeformat.h"

namespace torva::cpt {

// A sounding is read with the bounds of every file the engine reads: no line
// longer than MAX_LINE_CHARS, no file longer than MAX_FILE_CHARS. A device
// that never ends (/dev/zero) stops at its first long line.
bool read_all(std::istream& in, std::string& text, std::string& error, const std::string& file) {
    text.clear();
    char buf[1 << 16];
    std::size_t line_chars = 0;
    int line = 1;
    // Reads 64 KiB chunks; the last, shorter chunk fails the read but leaves gcount above 0, which
    // runs the loop body once more.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        const std::size_t n = static_cast<std::size_t>(in.gcount());
        // line_chars counts characters since the last '\n' across chunk boundaries, so a long line
        // is caught even when it spans two chunks.
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                line_chars = 0;
                ++line;
            } else if (++line_chars > MAX_LINE_CHARS) {
                error = "CPT data file " + file + ", line " + std::to_string(line) + ": the line is longer than " +
                        std::to_string(MAX_LINE_CHARS) + " characters";
                return false;
            }
        }
        text.append(buf, n);
        // The total is checked after each chunk is appended, so reading stops within one chunk
        // past the limit.
        if (text.size() > MAX_FILE_CHARS) {
            error = "CPT data file " + file + ": more than 64 MiB; not read";
            return false;
        }
    }
    return true;
}

namespace {

// The same bounds on a text already in memory.
std::string beyond_bounds(std::string_view text, const std::string& file) {
    int line = 1;
    std::size_t start = 0;
    // Using <= also checks the text after the last newline, and lines are checked before the total
    // size, so an over-long line is the one reported.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > MAX_LINE_CHARS)
            return "CPT data file " + file + ", line " + std::to_string(line) + ": the line is longer than " +
                   std::to_string(MAX_LINE_CHARS) + " characters";
        start = end + 1;
        ++line;
    }
    if (text.size() > MAX_FILE_CHARS) return "CPT data file " + file + ": more than 64 MiB; not read";
    return "";
}

}  // namespace

Prepared prepare_table(std::string_view text, const std::string& file, Format format, const std::string& test,
                       int nunit) {
    Prepared p;
    // A CPT table is returned unchanged and unchecked here; only the other formats are bounded,
    // read and converted.
    if (format == Format::automatic) format = detect_format(text);
    if (format == Format::table) {
        p.ok = true;
        p.table = std::string(text);
        return p;
    }
    if (std::string why = beyond_bounds(text, file); !why.empty()) {
        p.error = std::move(why);
        return p;
    }
    // The file name gets the prefix "CPT data file " so ReadError::message starts the same way as
    // the messages built here.
    ReadResult r = read_sounding(text, "CPT data file " + file, format, test);
    if (!r.ok) {
        p.error = r.error.message();
        return p;
    }
    // t.depth is empty only when every reading was negative, since read_sounding already refuses a
    // sounding with no reading.
    const Table t = to_table(r.sounding, nunit, MAX_CPT);
    if (t.depth.empty()) {
        p.error = "CPT data file " + file + ": no reading is left once void and negative readings are dropped";
        return p;
    }
    p.ok = true;
    p.converted = true;
    p.table = table_text(t);
    p.note = conversion_summary(r.sounding, t, nunit, file);
    p.sounding = std::move(r.sounding);
    p.table_fs = t.fs;
    p.table_u2 = t.u2;
    return p;
}

void capture_table_readings(const Prepared& p, CptProfile& out) {
    out.table_sleeve_friction = p.table_fs;
    out.table_pore_pressure_u2 = p.table_u2;
    // -1 marks an area ratio the file did not give.
    out.cone_area_ratio = p.sounding.area_ratio_read ? p.sounding.area_ratio : -1;
    out.cone_is_corrected = p.sounding.qc_from_qt;
}

// Unlike to_table, keeps every reading, negative ones too, converting depth and stresses with the
// same factors when nunit is 1. Sleeve friction, friction ratio and Ic are filled only when fs was
// read, each then with one entry per depth; u2 is filled the same way.
void capture_sounding(const Sounding& s, int nunit, CptProfile& out) {
    const bool en = nunit == 1;
    out.source = format_name(s.format);
    out.test = s.test;
    out.depth.clear();
    out.qc.clear();
    out.sleeve_friction.clear();
    out.friction_ratio.clear();
    out.behaviour_index.clear();
    out.pore_pressure_u2.clear();
    const std::vector<double> rf = friction_ratio(s), ic = behaviour_index(s);
    for (std::size_t i = 0; i < s.depth.size(); ++i) {
        out.depth.push_back(en ? s.depth[i] / METRES_PER_FOOT : s.depth[i]);
        out.qc.push_back(en ? s.qc[i] / 0.0478802589803f : s.qc[i]);
        if (s.has_fs) {
            out.sleeve_friction.push_back(en ? s.fs[i] / 0.0478802589803f : s.fs[i]);
            out.friction_ratio.push_back(rf[i]);
            out.behaviour_index.push_back(ic[i]);
        }
        if (s.has_u2) out.pore_pressure_u2.push_back(en ? s.u2[i] / 0.0478802589803f : s.u2[i]);
    }
    if (s.has_fs) {
        char a[16];
        std::snprintf(a, sizeof a, "%.2f", s.area_ratio);
        out.behaviour_index_correlation =
            "Ic after Robertson (2009), stress exponent iterated; stresses estimated with a total unit weight of "
            "19 kN/m3 and hydrostatic pore pressure from the ground surface; " +
            std::string(s.has_qt ? "qt as read, else " : "") + "qt = qc + (1 - a) u2 where u2 is read, a = " + a +
            (s.area_ratio_read ? " (the cone's net area ratio in the file)" : " (net area ratio assumed)") +
            ". Shown as an aid for writing the soil points; the analysis does not use it.";
    }
}

void capture_table(const AnalysisState& st, CptProfile& out) {
    out.table_depth.clear();
    out.table_qc.clear();
    // An NCPT outside 0..MAX_CPT leaves both vectors empty; rows are read from index 1 to NCPT.
    if (st.NCPT < 0 || st.NCPT > MAX_CPT) return;
    for (int k = 1; k <= st.NCPT; ++k) {
        out.table_depth.push_back(st.CPT_Z(k));
        out.table_qc.push_back(st.CPT_QC(k));
    }
    // A source already set by capture_sounding is kept.
    if (out.source.empty() && st.NCPT > 0) out.source = "CPT table";
}

}  // namespace torva::cpt

namespace torva {

CptImport import_cpt(std::string_view text, const std::string& name, const std::string& format,
                     const std::string& test, int nunit) {
    CptImport out;
    cpt::Format f = cpt::Format::automatic;
    if (!cpt::parse_format(format, f)) {
        out.error = "the CPT data file format '" + format + "' is not one of auto, table, gef, ags4, csv";
        return out;
    }
    cpt::Prepared p = cpt::prepare_table(text, name, f, test, nunit);
    out.ok = p.ok;
    // is_table holds when the text went through as a CPT table rather than being converted; the
    // sounding is captured only after a conversion.
    out.is_table = p.ok && !p.converted;
    out.table = std::move(p.table);
    out.summary = std::move(p.note);
    out.error = std::move(p.error);
    if (p.converted) cpt::capture_sounding(p.sounding, nunit, out.sounding);
    return out;
}

}  // namespace torva
