// The compiled part of the Python package: runs one analysis through the
// results API with the interpreter lock released, then hands every result to
// Python as numbers, numpy arrays and text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "loadtest/load_test_json.h"
#include "torva/analysis.h"
#include "torva/driveability.h"
#include "torva/fields.h"
#include "torva/output_files.h"

namespace py = pybind11;

namespace {

// Text from the engine: UTF-8 where it can be, a replacement character for any
// byte sequence that is not (a title cut inside a fixed-width field).
py::str text(const std::string& s) {
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

template <class T, class Row, class Get>
py::array_t<T> column(const std::vector<Row>& rows, Get get) {
    py::array_t<T> a(static_cast<py::ssize_t>(rows.size()));
    auto m = a.template mutable_unchecked<1>();
    for (std::size_t i = 0; i < rows.size(); ++i) m(static_cast<py::ssize_t>(i)) = get(rows[i]);
    return a;
}

// A table's fields as the method dict's columns, each under its Python name:
// numbers as float arrays (NaN where a row has no value), words as a text
// array, notes as a list.
template <class Row>
void add_fields(py::dict& md, std::span<const torva::Field<Row>> fields, const std::vector<Row>& rows) {
    for (const auto& f : fields) {
        if (!f.python) continue;
        if (f.kind == torva::FieldKind::number) {
            md[f.python] = column<double>(rows, [&f](const Row& x) { return torva::field_number(f, x); });
        } else if (f.kind == torva::FieldKind::text) {
            // At least the width of "plugged", as wide as the longest word.
            py::list words;
            std::size_t width = 7;
            for (const auto& x : rows) {
                words.append(text(f.text(x)));
                width = std::max(width, f.text(x).size());
            }
            md[f.python] = py::module_::import("numpy").attr("array")(words, "U" + std::to_string(width));
        } else {
            py::list notes;
            for (const auto& x : rows) notes.append(f.text(x));
            md[f.python] = notes;
        }
    }
}

// One row's fields as single values under their Python names: numbers as
// floats, counts as ints, flags as bools.
template <class Row>
void add_values(py::dict& d, std::span<const torva::Field<Row>> fields, const Row& row) {
    for (const auto& f : fields) {
        if (!f.python) continue;
        if (f.kind == torva::FieldKind::count)
            d[f.python] = static_cast<int>(f.number(row));
        else if (f.kind == torva::FieldKind::flag)
            d[f.python] = f.number(row) != 0;
        else
            d[f.python] = torva::field_number(f, row);
    }
}

// The result fields of every results table: one dict per field with its
// table, JSON key, CSV column, Python name, unit kind and value kind.
template <class Row>
void list_fields(py::list& out, const char* table, std::span<const torva::Field<Row>> fields) {
    static const char* const units[] = {"", "length", "force", "side_friction", "movement", "load_transfer"};
    static const char* const kinds[] = {"number", "text", "note", "count", "flag"};
    for (const auto& f : fields) {
        py::dict d;
        d["table"] = table;
        d["json"] = f.json;
        d["csv"] = f.csv ? py::object(py::str(f.csv)) : py::object(py::none());
        d["python"] = f.python ? py::object(py::str(f.python)) : py::object(py::none());
        d["unit"] = units[static_cast<int>(f.unit)];
        d["kind"] = kinds[static_cast<int>(f.kind)];
        out.append(d);
    }
}

py::list fields() {
    py::list out;
    list_fields(out, "capacity", torva::capacity_fields());
    list_fields(out, "driven", torva::driven_fields());
    list_fields(out, "load_settlement", torva::settlement_fields());
    list_fields(out, "load_distribution", torva::distribution_fields());
    list_fields(out, "segment", torva::segment_fields());
    list_fields(out, "tip_curve", torva::tip_curve_fields());
    list_fields(out, "tz_curve", torva::tz_curve_fields());
    list_fields(out, "tz_point", torva::tz_point_fields());
    return out;
}

// A table's number fields as float arrays under their Python names.
template <class Row>
py::dict columns(std::span<const torva::Field<Row>> fields, const std::vector<Row>& rows) {
    py::dict d;
    add_fields(d, fields, rows);
    return d;
}

py::list tz_curves(const std::vector<torva::TzCurve>& curves) {
    py::list out;
    for (const auto& c : curves) {
        py::dict d = columns(torva::tz_point_fields(), c.points);
        add_values(d, torva::tz_curve_fields(), c);
        out.append(d);
    }
    return out;
}

py::dict to_python(const torva::TextRun& run) {
    const torva::Results& r = run.results;
    py::dict d;
    d["result_code"] = r.result_code;
    d["stop_message"] = text(r.stop_message);
    d["stop_file"] = text(r.stop_file);
    d["stop_record"] = text(r.stop_record);
    d["stop_item"] = text(r.stop_item);
    d["title"] = text(r.title);
    d["designer"] = text(r.designer);
    d["job_number"] = text(r.job_number);
    d["unit_system"] = r.unit_system;
    py::dict units;
    units["length"] = text(r.units.length);
    units["force"] = text(r.units.force);
    units["side_friction"] = text(r.units.side_friction);
    units["movement"] = text(r.units.movement);
    units["load_transfer"] = text(r.units.load_transfer);
    d["units"] = units;
    d["tension"] = r.tension;
    d["load_transfer_method"] = r.load_transfer_method;

    using Row = torva::CapacityRow;
    const Row no_row;  // the capacity row of a driven row past the table's end (Python reads none of it)
    py::list methods;
    for (const auto& m : r.methods) {
        py::dict md;
        md["slot"] = m.slot;
        md["key"] = text(m.key);
        md["name"] = text(m.name);
        md["display_name"] = text(m.display_name);
        md["tension"] = m.tension;
        md["battered"] = m.battered;
        md["plug_column"] = m.plug_column;
        add_fields(md, torva::capacity_fields(), m.rows);
        md["coring"] = column<bool>(m.rows, [](const Row& x) { return x.coring(); });
        md["factored"] = m.factored;
        // The pile driven to each row's penetration; NaN where it has no value.
        std::vector<torva::DrivenView> driven;
        for (std::size_t i = 0; i < m.driven.size(); ++i)
            driven.push_back({i < m.rows.size() ? m.rows[i] : no_row, m.driven[i]});
        add_fields(md, torva::driven_fields(), driven);
        md["driven_largest_difference"] = m.driven_largest_difference;
        md["driven_reason"] = m.driven_reason;
        methods.append(md);
    }
    d["methods"] = methods;

    d["load_settlement"] = columns(torva::settlement_fields(), r.load_settlement);
    py::list dist;
    for (const auto& ld : r.load_distribution) {
        py::dict x;
        add_values(x, torva::distribution_fields(), ld);
        add_fields(x, torva::segment_fields(), ld.segments);
        dist.append(x);
    }
    d["load_distribution"] = dist;
    d["tip_curve"] = columns(torva::tip_curve_fields(), r.tip_curve);
    d["tz_curves"] = tz_curves(r.tz_curves);
    d["tz_listing"] = tz_curves(r.tz_listing);
    py::list notes;
    for (const auto& n : r.notes) notes.append(text(n));
    d["notes"] = notes;
    py::list warnings;
    for (const auto& w : r.warnings) {
        py::dict x;
        x["text"] = text(w.text);
        x["method"] = text(w.method);
        x["depth_from"] = w.depth_from >= 0 ? py::object(py::float_(w.depth_from)) : py::object(py::none());
        x["depth_to"] = w.depth_to >= 0 ? py::object(py::float_(w.depth_to)) : py::object(py::none());
        x["count"] = w.count;
        x["note"] = text(w.note);
        warnings.append(x);
    }
    d["warnings"] = warnings;
    d["report"] = text(run.report);
    d["plot"] = text(run.plot);
    return d;
}

py::array_t<double> values(const std::vector<double>& v) {
    return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
}

// The cone penetration data of a run or of a sounding read: arrays in the
// analysis' units (NaN for void readings).
py::dict cpt_dict(const torva::CptProfile& c) {
    py::dict d;
    d["source"] = text(c.source);
    d["test"] = text(c.test);
    d["depth"] = values(c.depth);
    d["cone_resistance"] = values(c.qc);
    d["sleeve_friction"] = values(c.sleeve_friction);
    d["pore_pressure_u2"] = values(c.pore_pressure_u2);
    d["friction_ratio"] = values(c.friction_ratio);
    d["behaviour_index"] = values(c.behaviour_index);
    d["behaviour_index_correlation"] = text(c.behaviour_index_correlation);
    d["table_depth"] = values(c.table_depth);
    d["table_cone_resistance"] = values(c.table_qc);
    return d;
}

// The request of an analysis of the given texts (the views are the caller's
// strings): a CPT text empty and not a file's reads no CPT rows.
torva::AnalysisRequest text_request(const std::string& input_text, const std::string& cpt_text,
                                    const std::string& input_name, const std::string& cpt_name,
                                    const std::string& cpt_format, const std::string& cpt_test, bool cpt_is_a_file) {
    torva::AnalysisRequest request;
    request.input = input_name;
    request.cpt = cpt_name;
    request.input_text = input_text;
    if (!cpt_text.empty() || cpt_is_a_file) request.cpt_text = cpt_text;
    request.cpt_format = cpt_format;
    request.cpt_test = cpt_test;
    return request;
}

// One analysis of the given texts. The engine runs without the interpreter
// lock, so analyses on several Python threads run at the same time; it never
// throws, a stopped run is told by result_code. `report` makes the report
// and plot text, `driven` the driven capacity, on at most `threads` threads
// besides the calling one.
py::dict run_text(std::string input_text, std::string cpt_text, std::string input_name, std::string cpt_name,
                  std::string cpt_format, std::string cpt_test, bool cpt_is_a_file, bool report, bool driven,
                  unsigned threads) {
    torva::AnalysisRequest request =
        text_request(input_text, cpt_text, input_name, cpt_name, cpt_format, cpt_test, cpt_is_a_file);
    request.report_text = report;
    request.driven_capacity = driven;
    request.threads = threads;
    torva::TextRun run;
    {
        py::gil_scoped_release unlocked;
        run = torva::analyse(request);
    }
    py::dict d = to_python(run);
    d["cpt"] = cpt_dict(run.results.cpt);
    return d;
}

// The soil resistance to driving of the given texts: a results-only run,
// then the resistance at each printed penetration, its fields as arrays.
// Options out of range raise ValueError naming the option.
py::dict srd_text(std::string input_text, std::string cpt_text, std::string input_name, std::string cpt_name,
                  std::string cpt_format, std::string cpt_test, bool cpt_is_a_file, double upper_factor,
                  double inside_factor, double area_ratio) {
    const torva::SrdOptions o{upper_factor, inside_factor, area_ratio};
    if (const std::string why = torva::check_srd_options(o); !why.empty()) throw py::value_error(why);
    torva::AnalysisRequest request =
        text_request(input_text, cpt_text, input_name, cpt_name, cpt_format, cpt_test, cpt_is_a_file);
    request.report_text = false;
    torva::Driveability d;
    {
        py::gil_scoped_release unlocked;
        const torva::TextRun run = torva::analyse(request);
        d = torva::soil_resistance_to_driving(run.results, o);
    }
    py::dict out = columns(torva::srd_fields(), d.rows);
    out["method"] = text(d.method);
    out["upper_factor"] = d.upper_factor;
    out["inside_factor"] = d.inside_factor;
    out["area_ratio"] = d.area_ratio;
    py::list notes;
    for (const auto& n : d.notes) notes.append(text(n));
    out["notes"] = notes;
    return out;
}

// A sounding file read and converted for the unit system `nunit`.
py::dict read_cpt(std::string text_in, std::string name, std::string format, std::string test, int nunit) {
    const torva::CptImport c = torva::import_cpt(text_in, name, format, test, nunit);
    py::dict d = cpt_dict(c.sounding);
    d["ok"] = c.ok;
    d["is_table"] = c.is_table;
    d["error"] = text(c.error);
    d["summary"] = text(c.summary);
    d["table"] = text(c.table);
    return d;
}

// One analysis of the named files, read through the engine's own bounds on
// line and file length (a file that never ends stops with a message), nothing
// written.
py::dict run_files(std::string input_path, std::string cpt_path, std::string cpt_format, std::string cpt_test,
                   std::string load_test, double davisson_offset, int fit_first, int fit_last, double pile_width,
                   int decourt_first, int decourt_last, int hansen_first, int hansen_last) {
    // A static load test is read first: a bad file costs no run.
    torva::LoadTestRead test;
    if (!load_test.empty()) {
        test = torva::read_load_test_file(load_test);
        if (!test.ok) {
            py::dict d;
            d["load_test_error"] = text(test.error);
            return d;
        }
    }
    torva::TextRun run;
    std::string error;
    bool compared = true;
    {
        py::gil_scoped_release unlocked;
        run = torva::run_analysis_read(input_path, cpt_path, cpt_format, cpt_test);
        if (test.ok && run.results.result_code == 0)
            compared = torva::compare_load_test(run.results, test.test,
                                                {davisson_offset, fit_first, fit_last, pile_width, decourt_first, decourt_last,
                                                 hansen_first, hansen_last},
                                                error);
    }
    py::dict d = to_python(run);
    d["cpt"] = cpt_dict(run.results.cpt);
    if (!compared) d["load_test_error"] = text(error);
    if (run.results.load_test.given) {
        // The comparison as the results document holds it, with the units of its fields.
        nlohmann::json doc = {{"units", nlohmann::json::object()}};
        torva::add_load_test_json(run.results, doc);
        doc["load_test"]["units"] = doc["units"];
        d["load_test"] = py::module_::import("json").attr("loads")(
            doc["load_test"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    return d;
}

// Writes (what, path, text) outputs through the engine's output guard and
// writer: refused when one names an input, names.dat or another of them;
// each written whole under a temporary name and put in place. Returns
// ("refused" or "failed", message), or two empty texts when all are written.
std::pair<std::string, std::string> write_outputs(const std::vector<std::string>& inputs,
                          const std::vector<std::tuple<std::string, std::string, std::string>>& outputs) {
    torva::RunFiles run;
    for (std::size_t i = 0; i + 1 < inputs.size(); i += 2) run.add_input(inputs[i], inputs[i + 1]);
    std::vector<torva::OutputText> texts;
    for (const auto& [what, path, text] : outputs) {
        std::string refusal = run.claim_output(what, path);
        if (!refusal.empty()) return {"refused", refusal};
        texts.push_back({what, path, text});
    }
    std::string error;
    if (!torva::write_outputs(texts, error)) return {"failed", error};
    return {};
}

}  // namespace

void register_inputs(py::module_& m);  // input_bindings.cpp

PYBIND11_MODULE(_core, m) {
    m.doc() = "Compiled engine of the torva package";
    m.def("run_text", &run_text, py::arg("input_text"), py::arg("cpt_text"), py::arg("input_name"),
          py::arg("cpt_name"), py::arg("cpt_format") = "", py::arg("cpt_test") = "", py::arg("cpt_is_a_file") = false,
          py::arg("report") = true, py::arg("driven") = true, py::arg("threads") = 0u);
    m.def("srd_text", &srd_text, py::arg("input_text"), py::arg("cpt_text"), py::arg("input_name"),
          py::arg("cpt_name"), py::arg("cpt_format"), py::arg("cpt_test"), py::arg("cpt_is_a_file"),
          py::arg("upper_factor"), py::arg("inside_factor"), py::arg("area_ratio"));
    m.def("read_cpt", &read_cpt, py::arg("text"), py::arg("name"), py::arg("format"), py::arg("test"),
          py::arg("nunit"));
    m.def("run_files", &run_files, py::arg("input_path"), py::arg("cpt_path"), py::arg("cpt_format") = "",
          py::arg("cpt_test") = "", py::arg("load_test") = "", py::arg("davisson_offset") = 0.0,
          py::arg("fit_first") = 0, py::arg("fit_last") = 0, py::arg("pile_width") = 0.0,
          py::arg("decourt_first") = 0, py::arg("decourt_last") = 0, py::arg("hansen_first") = 0,
          py::arg("hansen_last") = 0);
    m.def("resistance_factor", [](double lambda_r, double cov_r, double beta, double gamma_dead, double gamma_live,
                                  double lambda_dead, double lambda_live, double cov_dead, double cov_live,
                                  double dead_to_live) {
        torva::ReliabilityOptions o;
        o.gamma_dead = gamma_dead;
        o.gamma_live = gamma_live;
        o.lambda_dead = lambda_dead;
        o.lambda_live = lambda_live;
        o.cov_dead = cov_dead;
        o.cov_live = cov_live;
        o.dead_to_live = dead_to_live;
        return torva::resistance_factor(lambda_r, cov_r, beta, o);
    });
    m.def("write_outputs", &write_outputs, py::arg("inputs"), py::arg("outputs"));
    m.def("input_read_limit", [] { return torva::input_read_limit(); });
    m.def("fields", &fields);
    m.def("version", [] { return std::string(torva::version()); });
    register_inputs(m);
}
