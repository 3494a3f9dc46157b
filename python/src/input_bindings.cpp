// Input objects and studies for Python: the C++ input model (read, write,
// JSON, items by name) and the study's cases and rows.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "torva/analysis.h"
#include "torva/input.h"
#include "torva/study.h"

namespace py = pybind11;

namespace {

// Exposes the C++ input model and studies to Python, turning each engine failure into a Python
// exception: ValueError through `refuse`, KeyError from `get`, IndexError from `case`. An Input
// crosses process boundaries pickled as the text of its files and is read back by the engine's own
// reader. A study case goes out through `Study.case` as plain values (its varied values, input,
// error and naming texts). `run_study_case` rebuilds the StudyCase from those values and runs it
// without the interpreter lock. Its row comes back as a dict of plain values, which `cells` turns
// back into a StudyRow to lay out the study's columns.
[[noreturn]] void refuse(const std::string& message) { throw py::value_error(message); }

// A CPT of None passes std::nullopt, so the reader gets no CPT text at all rather than an empty
// one; the reader's message becomes a ValueError.
torva::Input read_input(const std::string& text, std::optional<std::string> cpt, const std::string& name,
                        const std::string& cpt_name) {
    torva::Input in;
    std::string err;
    if (!torva::read_input(text, cpt ? std::optional<std::string_view>(*cpt) : std::nullopt, in, err, name, cpt_name))
        refuse(err);
    return in;
}

torva::Input from_json(const std::string& text) {
    torva::Input in;
    std::string err;
    if (!torva::input_from_json(text, in, err)) refuse(err);
    return in;
}

// Both writers share one error string, so the message raised is that of the first writer that
// fails. The texts come back as bytes, and the CPT half is None when the input has no CPT table,
// even though its text was still written.
py::tuple texts(const torva::Input& in) {
    std::string t, c, err;
    if (!torva::write_input_text(in, t, err) || !torva::write_cpt_text(in, c, err)) refuse(err);
    return py::make_tuple(py::bytes(t), in.cpt ? py::object(py::bytes(c)) : py::object(py::none()));
}

// Checks the text the input would be written as, not the object itself, so the check sees exactly
// what a saved file would hold.
py::dict check(const torva::Input& in, const std::string& name, const std::string& cpt_name) {
    std::string t, c, err;
    if (!torva::write_input_text(in, t, err) || !torva::write_cpt_text(in, c, err)) refuse(err);
    torva::CheckResult r;
    {
        // Only the check runs unlocked; the texts are written first because the input is a
        // Python-owned object.
        py::gil_scoped_release unlocked;
        r = torva::check_input_text(t, in.cpt ? std::optional<std::string_view>(c) : std::nullopt, name, cpt_name);
    }
    py::dict d;
    d["ok"] = r.ok;
    d["summary"] = r.summary;
    py::list problems, warnings;
    for (const auto& p : r.problems) problems.append(p.message);
    for (const auto& w : r.warnings) warnings.append(w.message);
    d["problems"] = problems;
    d["warnings"] = warnings;
    return d;
}

// A study row as plain values: what a worker sends back.
py::dict row_dict(const torva::StudyRow& r) {
    py::dict d;
    d["index"] = r.index;
    d["values"] = r.values;
    d["result_code"] = r.result_code;
    d["message"] = r.message;
    py::list curves;
    // Curves go as positional tuples in the order slot, penetration, ultimate, driven, which is
    // the order row_of reads them back in.
    for (const auto& c : r.curves) curves.append(py::make_tuple(c.slot, c.penetration, c.ultimate, c.driven));
    d["curves"] = curves;
    d["srd_at_tip"] = r.srd_at_tip;
    return d;
}

torva::StudyRow row_of(const py::dict& d) {
    torva::StudyRow r;
    r.index = d["index"].cast<int64_t>();
    r.values = d["values"].cast<std::vector<double>>();
    r.result_code = d["result_code"].cast<int>();
    r.message = d["message"].cast<std::string>();
    // A dict without this key leaves the default NaN, so rows from senders that omit it still
    // load.
    if (d.contains("srd_at_tip")) r.srd_at_tip = d["srd_at_tip"].cast<double>();
    for (const auto& c : d["curves"]) {
        auto t = c.cast<py::tuple>();
        // Brace order follows CapacityCurve's members: slot, penetration, ultimate, driven.
        r.curves.push_back({t[0].cast<int>(), t[1].cast<std::vector<double>>(), t[2].cast<std::vector<double>>(),
                            t[3].cast<std::vector<double>>()});
    }
    return r;
}

// Takes the parts that `Study.case` hands out, plus the study's driven and srd flags. A non-empty
// `error` marks a case that could not be made; per the study header, such a case carries its
// message and runs no analysis.
py::dict run_study_case(const torva::Input& in, int64_t index, std::vector<double> values, std::string error,
                        bool driven, const py::tuple& names, bool srd) {
    torva::StudyCase c;
    c.driven = driven;
    c.srd = srd;
    // How messages name the case: its label, the base input and CPT data file.
    if (names.size() == 3) {
        c.label = names[0].cast<std::string>();
        c.base_name = names[1].cast<std::string>();
        c.cpt_name = names[2].cast<std::string>();
    }
    c.index = index;
    c.values = std::move(values);
    // The input is copied into the case while the lock is still held; after the release, only C++
    // data is touched.
    c.input = in;
    c.error = std::move(error);
    torva::StudyRow r;
    {
        // Releasing the lock lets study cases on several Python threads run at the same time.
        py::gil_scoped_release unlocked;
        r = torva::run_case(c);
    }
    return row_dict(r);
}

}  // namespace

void register_inputs(py::module_& m) {
    py::class_<torva::Input>(m, "Input")
        .def(py::init<>())
        .def_static("read", &read_input, py::arg("input_text"), py::arg("cpt_text"), py::arg("input_name"),
                    py::arg("cpt_name"))
        .def_static("from_json", &from_json)
        .def("to_json",
             [](const torva::Input& in) {
                 std::string text, err;
                 if (!torva::input_to_json(in, text, err)) refuse(err);
                 return text;
             })
        .def("clone", [](const torva::Input& in) { return in; })
        .def("texts", &texts)
        .def("check", &check)
        // The sounding a CPT table was converted from, as a run of the file
        // draws it; None when the table was given as a table.
        .def("sounding",
             [](const torva::Input& in) -> py::object {
                 // Returns None both when there is no CPT and when the CPT was given as a table,
                 // with no sounding to draw.
                 if (!in.cpt || !in.cpt->sounding) return py::none();
                 torva::CptProfile p;
                 torva::add_sounding(in, p);
                 auto values = [](const std::vector<double>& v) {
                     return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
                 };
                 py::dict d;
                 d["source"] = p.source;
                 d["test"] = p.test;
                 d["depth"] = values(p.depth);
                 d["cone_resistance"] = values(p.qc);
                 d["sleeve_friction"] = values(p.sleeve_friction);
                 d["pore_pressure_u2"] = values(p.pore_pressure_u2);
                 d["friction_ratio"] = values(p.friction_ratio);
                 d["behaviour_index"] = values(p.behaviour_index);
                 d["behaviour_index_correlation"] = p.behaviour_index_correlation;
                 return d;
             })
        .def("get",
             [](const torva::Input& in, const std::string& name) {
                 double v = 0;
                 std::string err;
                 // Raises KeyError rather than ValueError, so an unknown item name behaves like a
                 // missing mapping key.
                 if (!torva::get_input_value(in, name, v, err)) throw py::key_error(err);
                 return v;
             })
        .def("set",
             [](torva::Input& in, const std::string& name, double v) {
                 std::string err;
                 if (!torva::set_input_value(in, name, v, err)) refuse(err);
             })
        .def_readwrite("TITLE", &torva::Input::TITLE)
        .def_readwrite("DESIGNER", &torva::Input::DESIGNER)
        .def_readwrite("JOB_NUMBER", &torva::Input::JOB_NUMBER)
        .def_property(
            "soil_table",
            [](const torva::Input& in) {
                std::vector<std::vector<double>> rows;
                for (const auto& p : in.soil_points) {
                    // Each row is the depth followed by that point's soil columns; with 19 columns
                    // that makes 20 numbers.
                    std::vector<double> r{p.SOIL_Z};
                    r.insert(r.end(), p.SOIL.begin(), p.SOIL.end());
                    rows.push_back(r);
                }
                return rows;
            },
            [](torva::Input& in, const std::vector<std::vector<double>>& rows) {
                std::vector<torva::SoilPoint> pts;
                for (const auto& r : rows) {
                    // Every row must hold exactly 20 numbers: the depth, then the 19 columns.
                    if (r.size() != 20) refuse("a soil point has its depth and 19 columns");
                    torva::SoilPoint p;
                    p.SOIL_Z = r[0];
                    std::copy(r.begin() + 1, r.end(), p.SOIL.begin());
                    pts.push_back(p);
                }
                // Points are gathered into a separate list and assigned only at the end, so one
                // bad row leaves the old soil table unchanged.
                in.soil_points = pts;
            })
        .def_readwrite("TZ_DEPTH", &torva::Input::TZ_DEPTH)
        .def_property(
            "area_table",
            [](const torva::Input& in) {
                std::vector<std::pair<double, double>> out;
                for (const auto& r : in.area_rows) out.emplace_back(r.AREA_DIST, r.AREA_VAL);
                return out;
            },
            [](torva::Input& in, const std::vector<std::pair<double, double>>& rows) {
                // pybind converts the argument before this runs, so a value that is not a list of
                // pairs fails before the old rows are cleared.
                in.area_rows.clear();
                for (const auto& [d, v] : rows) in.area_rows.push_back({d, v});
            })
        .def_property(
            "cpt_table",
            [](const torva::Input& in) -> py::object {
                if (!in.cpt) return py::none();
                std::vector<std::pair<double, double>> out;
                for (const auto& r : in.cpt->rows) out.emplace_back(r.CPT_Z, r.CPT_QC);
                return py::cast(out);
            },
            [](torva::Input& in, const py::object& rows) {
                // Assigning None removes the CPT table entirely.
                if (rows.is_none()) {
                    in.cpt.reset();
                    return;
                }
                torva::CptTable t;
                // Only FIRST_ITEM carries over from the old table. Every other field, the sounding
                // among them, starts from a fresh CptTable, so the property no longer draws a
                // sounding.
                if (in.cpt) t.FIRST_ITEM = in.cpt->FIRST_ITEM;
                for (const auto& [z, q] : rows.cast<std::vector<std::pair<double, double>>>()) t.rows.push_back({z, q});
                in.cpt = t;
            })
        // Pickled as the text of its files: read back by the engine's reader,
        // with every record's text kept (cases travel to other processes so).
        .def(py::pickle(
            [](const torva::Input& in) {
                py::tuple t = texts(in);
                // The pickled state is (input bytes, CPT bytes or None), the same pair that
                // `texts` returns.
                return py::make_tuple(t[0], t[1]);
            },
            [](const py::tuple& t) {
                const std::string text = t[0].cast<std::string>();
                std::optional<std::string> cpt;
                if (!t[1].is_none()) cpt = t[1].cast<std::string>();
                // An unpickled input is read under the fixed names "input.in" and "input.cpt".
                // Messages therefore name the real files only through a case's base_name and
                // cpt_name.
                return read_input(text, cpt, "input.in", "input.cpt");
            }));
    m.attr("SOIL_COLUMN_NAMES") = std::vector<std::string>(torva::SOIL_COLUMN_NAMES.begin(), torva::SOIL_COLUMN_NAMES.end());

    py::class_<torva::Study>(m, "Study")
        .def_static("read_file",
                    [](const std::string& path) {
                        torva::Study s;
                        std::string err;
                        if (!torva::read_study_file(path, s, err)) refuse(err);
                        return s;
                    })
        .def_static("read",
                    [](const std::string& json, const std::string& dir, const std::string& name) {
                        torva::Study s;
                        std::string err;
                        if (!torva::read_study(json, dir, name, s, err)) refuse(err);
                        return s;
                    })
        .def("case_count", &torva::case_count)
        .def("case",
             [](const torva::Study& s, int64_t i) {
                 // Valid indices run from 0 to case_count - 1; with 4 cases, an index of 4 or -1
                 // raises IndexError.
                 if (i < 0 || i >= torva::case_count(s)) throw py::index_error("no such case");
                 torva::StudyCase c = torva::make_case(s, i);
                 // The tuple lines up with run_study_case's values, input, error and names
                 // arguments; driven and srd are read from the study's attributes.
                 return py::make_tuple(c.values, c.input, c.error, py::make_tuple(c.label, c.base_name, c.cpt_name));
             })
        .def("columns", &torva::study_columns)
        .def("cells",
             [](const torva::Study& s, const py::dict& row) {
                 py::list out;
                 // The row dict is rebuilt with row_of, so any dict of row_dict's shape works
                 // here, including one sent back by a worker.
                 for (const torva::Cell& c : torva::study_cells(s, row_of(row))) {
                     if (c.is_text) {
                         out.append(c.text);
                     } else {
                         out.append(c.number);
                     }
                 }
                 return out;
             })
        .def_readonly("monte_carlo", &torva::Study::monte_carlo)
        .def_readonly("driven", &torva::Study::driven)
        .def_readonly("srd", &torva::Study::srd)
        .def_readonly("output", &torva::Study::output);
    // With the defaults, the case computes neither the driven capacity nor the soil resistance to
    // driving, and its messages carry no label.
    m.def("run_study_case", &run_study_case, py::arg("input"), py::arg("index"), py::arg("values"), py::arg("error"),
          py::arg("driven") = false, py::arg("names") = py::tuple(), py::arg("srd") = false);
}
