/*
 * Writes a run's results to an xlsx workbook when built with libxlsxwriter, and otherwise reports
 * that workbooks are unsupported. build fills, in order, a Summary sheet, an Input sheet, one
 * sheet per method, a soil-resistance-to-driving sheet when computed, load-settlement,
 * load-distribution and t-z curve sheets, and one sheet per load test table. Sheet is a small row
 * cursor: cells are written into the current row, and next or skip moves down. write_workbook
 * makes the target's directory, builds the workbook in an XlsxWorkbook scratch file, collects its
 * bytes and passes them to torva::write_outputs.
 */
#include "workbook.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "load_test_cli.h"
#include "torva/design.h"
#include "torva/output_files.h"
#include "torva/soil_columns.h"

#ifdef TORVA_HAVE_XLSX
#include <xlsxwriter.h>

#include "xlsx_sheet.h"
#include "torva/fields.h"
#endif

namespace torva_cli {

#ifndef TORVA_HAVE_XLSX

// Lets callers check for workbook support before asking for one.
bool workbook_supported() { return false; }

// Always fails, with a message that names the path; the results are not read.
bool write_workbook(const torva::Results&, const std::string& path, std::string& error) {
    error = "cannot write the workbook " + path + ": this torva was built without libxlsxwriter";
    return false;
}

#else

bool workbook_supported() { return true; }

namespace {

namespace fs = std::filesystem;

// One sheet written row by row: a header row of names with units, then rows.
class Sheet {
public:
    // Adds the worksheet to the workbook at once. Names that come from data go through sheet_name
    // first, and the row cursor starts at row 0.
    Sheet(lxw_workbook* wb, const std::string& name, lxw_format* head) : ws_(workbook_add_worksheet(wb, name.c_str())), head_(head) {}
    // Writes the names in bold wrapped text across the current row, freezes the panes below that
    // row, then moves to the next row.
    void header(const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            worksheet_write_string(ws_, row_, static_cast<lxw_col_t>(c), cells[c].c_str(), head_);
        worksheet_freeze_panes(ws_, row_ + 1, 0);
        ++row_;
    }
    // Writes into the current row without advancing, so a row's cells can come in any order before
    // next().
    void text(std::size_t c, const std::string& s) {
        worksheet_write_string(ws_, row_, static_cast<lxw_col_t>(c), s.c_str(), nullptr);
    }
    // A number; NaN leaves the cell empty.
    void number(std::size_t c, double v) {
        // isfinite also rejects infinities, so those cells stay empty as well.
        if (std::isfinite(v)) worksheet_write_number(ws_, row_, static_cast<lxw_col_t>(c), v, nullptr);
    }
    void next() { ++row_; }
    // Each row already ends with next(), so skip() after it leaves n blank rows.
    void skip(int n = 1) { row_ += n; }
    lxw_worksheet* ws() { return ws_; }

private:
    lxw_worksheet* ws_;
    lxw_format* head_;
    // The row that the next text or number call writes into.
    lxw_row_t row_ = 0;
};

// Appends the unit in brackets, so a name "depth" with unit "m" becomes "depth [m]"; an empty unit
// leaves the name bare.
std::string with(const char* name, const std::string& unit) { return unit.empty() ? name : std::string(name) + " [" + unit + "]"; }

// Sheet names: at most 31 characters, none of []:*?/\ .
std::string sheet_name(std::string s) {
    // Each forbidden character becomes a space, so "a/b:c" becomes "a b c"; the result is then cut
    // to its first 31 bytes.
    for (char& c : s)
        if (std::string("[]:*?/\\").find(c) != std::string::npos) c = ' ';
    return s.substr(0, 31);
}

void build(lxw_workbook* wb, const torva::Results& r) {
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_text_wrap(head);
    const torva::Units& u = r.units;
    // One factored method is enough to label every capacity column in the workbook as factored
    // resistance.
    bool factored = false;
    for (const auto& m : r.methods) factored = factored || m.factored;
    const char* cap = factored ? "factored resistance" : "ultimate capacity";

    // Summary: the run and the design summary at the tip and any depth asked for.
    {
        Sheet s(wb, "Summary", head);
        // A unit_system of 1 is shown as English, and any other value as SI.
        const std::pair<const char*, std::string> facts[] = {
            {"title", r.title}, {"designer", r.designer}, {"job number", r.job_number},
            {"unit system", r.unit_system == 1 ? "English" : "SI"}, {"load type", r.load_type},
            {"capacities", factored ? "factored resistances (LRFD factors applied)" : "ultimate capacities"}};
        for (const auto& [k, v] : facts) {
            s.text(0, k);
            s.text(1, v);
            s.next();
        }
        for (const auto& n : r.notes) {
            s.text(0, "note");
            s.text(1, n);
            s.next();
        }
        // The design inputs beside the check they decide.
        const torva::DesignSummary d = torva::design_summary(r, r.design);
        const torva::DesignOptions& o = r.design;
        // Writes the text when it is given and the number only when the text is empty, so the 0
        // passed with text is never shown.
        auto fact = [&](const std::string& name, double v, const std::string& text) {
            s.text(0, name);
            if (text.empty()) s.number(1, v);
            else s.text(1, text);
            s.next();
        };
        // The design-load rows appear only when the design summary has a basis.
        if (!d.basis.empty()) {
            fact(with("design load", u.force), o.design_load, "");
            if (d.basis == "design") fact("resistance factor", o.resistance_factor, "");
            else if (d.basis == "allowable") fact("safety factor", o.safety_factor > 0 ? o.safety_factor : 1.0, "");
            // Any basis other than "design" or "factored" gets the allowable wording.
            fact("resistance", 0,
                 d.basis == "design"      ? "design: resistance factor x capacity"
                 : d.basis == "factored" ? "the factored resistance (LRFD factors applied)"
                                         : "allowable: capacity / safety factor");
            // Yields, for example, "required ultimate capacity" followed by the force unit in
            // brackets.
            fact(with((std::string("required ") + cap).c_str(), u.force), d.required, "");
        }
        if (!d.load_transfer_method.empty()) fact("load-settlement analysis by", 0, d.load_transfer_method);
        for (const auto& m : d.methods)
            if (!m.warning.empty()) fact("warning", 0, m.warning);
        s.skip();
        // For tension runs the end column holds self weight instead of end bearing.
        const std::string end = r.tension ? "self weight" : "end bearing";
        s.header({"method", "basis", with("penetration", u.length), with("skin friction", u.force),
                  with(end.c_str(), u.force), with(cap, u.force), with("unfactored capacity", u.force), "plug state",
                  with("final pile's distribution", u.force), with("resistance", u.force), "utilisation", "verdict",
                  with("penetration from which every deeper row reaches the required capacity", u.length),
                  with("largest capacity", u.force), with("largest capacity at", u.length)});
        // One row per design point. Columns 12 to 14 hold the method's own values and repeat on
        // each of its rows.
        for (const auto& m : d.methods)
            for (const auto& p : m.points) {
                s.text(0, m.display_name);
                s.text(1, p.driven ? "driven pile" : "final pile's distribution");
                s.number(2, p.penetration);
                s.number(3, p.skin_friction);
                s.number(4, p.end_bearing);
                s.number(5, p.ultimate);
                s.number(6, p.ultimate_unfactored);
                s.text(7, p.plug_state);
                s.number(8, p.final_ultimate);
                s.number(9, p.resistance);
                s.number(10, p.utilisation);
                s.text(11, p.verdict);
                s.number(12, m.required_penetration);
                s.number(13, m.largest);
                s.number(14, m.largest_at);
                s.next();
            }
        s.skip();
        s.header({with("penetration", u.length), "governing (lowest) method", with(cap, u.force), "verdict"});
        // One row per penetration in the spread, naming the method with the lowest capacity there.
        for (const auto& sp : d.spread) {
            s.number(0, sp.penetration);
            s.text(1, sp.min_method);
            s.number(2, sp.min);
            s.text(3, sp.verdict);
            s.next();
        }
        // Column 0 is 22 wide, and columns 1 to 14 are 16 wide.
        worksheet_set_column(s.ws(), 0, 0, 22, nullptr);
        worksheet_set_column(s.ws(), 1, 14, 16, nullptr);
    }
    // Input: the pile and the soil data points as given.
    {
        Sheet s(wb, "Input", head);
        const torva::PileSummary& p = r.pile;
        s.header({"item", "value", "unit"});
        // A negative water table is written as NAN, which leaves its value cell empty.
        const struct {
            const char* name;
            double v;
            std::string unit;
        } rows[] = {{"outside diameter", p.outside_diameter, p.diameter_unit},
                    {"inside diameter", p.inside_diameter, p.diameter_unit},
                    {"perimeter", p.perimeter, p.diameter_unit},
                    {"tip area", p.tip_area, p.area_unit},
                    {"total length", p.total_length, u.length},
                    {"stickup", p.stickup, u.length},
                    {"embedded length", p.embedded_length, u.length},
                    {"batter", p.batter, "deg"},
                    {"water table", r.water_table >= 0 ? r.water_table : NAN, u.length}};
        s.text(0, "pile type");
        s.text(1, p.type_name);
        s.next();
        for (const auto& x : rows) {
            s.text(0, x.name);
            s.number(1, x.v);
            s.text(2, x.unit);
            s.next();
        }
        s.skip();
        std::vector<std::string> h = {with("depth", u.length)};
        // The header names soil columns 1 to 19, with units picked for English or SI. Data rows
        // write however many columns each point has, starting at sheet column 1.
        for (int k = 1; k <= 19; ++k)
            h.push_back(with(torva::SOIL_COLUMN_NAME(k)->name, torva::SOIL_COLUMN_UNIT(k, r.unit_system == 1)));
        s.header(h);
        for (const auto& pt : r.soil_points) {
            s.number(0, pt.depth);
            for (std::size_t k = 0; k < pt.columns.size(); ++k) s.number(k + 1, pt.columns[k]);
            s.next();
        }
    }
    // One sheet per method.
    for (const auto& m : r.methods) {
        // Uses the method's key when its display name is empty.
        Sheet s(wb, sheet_name(m.display_name.empty() ? m.key : m.display_name), head);
        s.header({with("penetration", u.length), with("depth", u.length), with("skin friction", u.force),
                  with(m.tension ? "self weight" : "end bearing", u.force), with(cap, u.force),
                  with("unit side friction", u.side_friction), "plug state", with("plug length", u.length),
                  with("driven ultimate", u.force)});
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            const auto& row = m.rows[i];
            s.number(0, row.penetration);
            s.number(1, row.depth);
            s.number(2, row.skin_friction);
            s.number(3, row.end_bearing);
            s.number(4, row.ultimate);
            s.number(5, row.unit_side_friction);
            s.text(6, row.plug_state);
            s.number(7, row.plug_length);
            // The driven ultimate is written only when a driven entry exists at the same index and
            // has a value; otherwise the cell stays empty.
            if (i < m.driven.size() && m.driven[i].has_value) s.number(8, m.driven[i].ultimate);
            s.next();
        }
    }
    // The soil resistance to driving, when it was asked for: its fields as the
    // CSV names them, then its notes below the rows.
    if (r.srd.computed) {
        Sheet s(wb, "Soil resistance to driving", head);
        std::vector<std::string> names;
        // Fields with no unit keep their bare CSV name.
        for (const auto& f : torva::srd_fields())
            names.push_back(f.unit == torva::UnitKind::none ? std::string(f.csv) : with(f.csv, torva::unit_label(u, f.unit)));
        s.header(names);
        for (const auto& row : r.srd.rows) {
            std::size_t c = 0;
            // Cells follow srd_fields order, so each value sits under its own header.
            for (const auto& f : torva::srd_fields()) {
                if (f.kind == torva::FieldKind::text)
                    s.text(c, f.text(row));
                else
                    s.number(c, f.number(row));
                ++c;
            }
            s.next();
        }
        // Advancing once more after the last row leaves one blank row before the notes.
        s.next();
        for (const auto& note : r.srd.notes) {
            s.text(0, note);
            s.next();
        }
    }
    {
        // Written on every run, with only its header when there are no points.
        Sheet s(wb, "Load-settlement", head);
        s.header({with("top load", u.force), with("top movement", u.movement), with("tip load", u.force),
                  with("tip movement", u.movement)});
        for (const auto& x : r.load_settlement) {
            s.number(0, x.top_load);
            s.number(1, x.top_movement);
            s.number(2, x.tip_load);
            s.number(3, x.tip_movement);
            s.next();
        }
    }
    {
        Sheet s(wb, "Load distribution", head);
        s.header({with("tip movement", u.movement), "segment", with("distance from head", u.length),
                  with("axial load", u.force), with("movement", u.movement)});
        for (const auto& l : r.load_distribution) {
            // Segment numbers restart at 1 for each distribution, and its tip movement is repeated
            // on every segment row.
            int k = 0;
            for (const auto& seg : l.segments) {
                s.number(0, l.tip_movement);
                s.number(1, ++k);
                s.number(2, seg.distance);
                s.number(3, seg.load);
                s.number(4, seg.movement);
                s.next();
            }
        }
    }
    {
        Sheet s(wb, "t-z curves", head);
        s.header({"curve", with("depth", u.length), "point", with("load transfer", u.load_transfer),
                  with("movement", u.movement)});
        for (const auto& c : r.tz_curves) {
            // Point numbers restart at 1 for each curve.
            int k = 0;
            for (const auto& p : c.points) {
                s.number(0, c.number);
                s.number(1, c.depth);
                s.number(2, ++k);
                s.number(3, p.load);
                s.number(4, p.movement);
                s.next();
            }
        }
        s.skip();
        s.header({"tip curve point", with("tip load", u.force), with("tip movement", u.movement)});
        // The tip curve follows a blank row, with its points numbered from 1.
        int k = 0;
        for (const auto& p : r.tip_curve) {
            s.number(0, ++k);
            s.number(1, p.load);
            s.number(2, p.movement);
            s.next();
        }
    }
    // A load test beside the run: its readings, interpretations and comparison.
    for (const LoadTestTable& t : load_test_tables(r)) {
        Sheet s(wb, sheet_name(t.name), head);
        s.header(t.header);
        for (const auto& row : t.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c].is_text) s.text(c, row[c].text);
                else s.number(c, row[c].number);
            }
            s.next();
        }
    }
}

}  // namespace

// Returns false and fills error on any failure. Directory creation, the scratch workbook and
// finishing must all succeed before anything is written.
bool write_workbook(const torva::Results& r, const std::string& path, std::string& error) {
    // Built in the workbook's scratch file; its bytes go through the output
    // writer like every other output.
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A path with no directory part skips creation, so ec stays clear.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        error = "cannot create the directory " + parent.string() + ": " + ec.message();
        return false;
    }
    XlsxWorkbook book;
    // A null raw workbook means no scratch file could be opened, and nothing is built.
    if (!book.raw()) {
        error = "cannot write the workbook " + path + ": no scratch file";
        return false;
    }
    build(book.raw(), r);
    std::string content;
    // finish fills content with the workbook's bytes; on failure the path is put in front of its
    // message.
    if (!book.finish(content, error)) {
        error = path + ": " + error;
        return false;
    }
    // Hands over a single output labelled "workbook", so the final write and its errors go through
    // the common writer.
    return torva::write_outputs({{"workbook", path, content}}, error);
}

#endif

}  // namespace torva_cli
