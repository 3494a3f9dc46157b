#include "input_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "torva/analysis.h"
#include "torva/output_files.h"

namespace torva_cli {

namespace fs = std::filesystem;

namespace {

// No more than the engine reads of a file: a file that never ends
// (/dev/zero) is refused, not read until memory runs out.
bool read_whole(const std::string& path, std::string& text, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be opened";
        return false;
    }
    text.clear();
    char buf[1 << 16];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(f.gcount()));
        if (text.size() > torva::input_read_limit()) {
            error = path + ": more than " + std::to_string(torva::input_read_limit()) + " bytes; not read";
            return false;
        }
    }
    return true;
}


}  // namespace

bool is_json_input(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".json";
}

bool load_input(const std::string& path, const std::string& cpt_given, torva::Input& out, std::string& error,
                const std::string& cpt_format, const std::string& cpt_test, std::string* cpt_read) {
    if (cpt_read) *cpt_read = cpt_given;
    std::string cpt_text;
    if (!cpt_given.empty() && !read_whole(cpt_given, cpt_text, error)) {
        error = "CPT data file " + error;
        return false;
    }
    if (is_json_input(path)) {
        std::string text;
        if (!read_whole(path, text, error)) {
            error = "input file " + error;
            return false;
        }
        if (!torva::input_from_json(text, out, error)) {
            error = "input file " + path + ": " + error;
            return false;
        }
        if (!cpt_given.empty()) {
            // The CPT table of the JSON is replaced by the file given.
            if (!torva::read_cpt_table(cpt_text, out, error, cpt_given, cpt_format, cpt_test)) return false;
        }
        return true;
    }
    std::string cpt = cpt_given;
    if (cpt.empty()) {
        const fs::path beside = fs::path(path).replace_extension(".cpt");
        std::error_code ec;
        if (fs::is_regular_file(beside, ec)) cpt = beside.string();
    }
    if (cpt_read) *cpt_read = cpt;
    return torva::read_input_files(path, cpt, out, error, cpt_format, cpt_test);
}

bool input_texts(const torva::Input& in, std::string& input_text, std::optional<std::string>& cpt_text,
                 std::string& error) {
    if (!torva::write_input_text(in, input_text, error)) return false;
    cpt_text.reset();
    if (in.cpt) {
        std::string c;
        if (!torva::write_cpt_text(in, c, error)) return false;
        cpt_text = std::move(c);
    }
    return true;
}

namespace {

// Whether `path` holds a JSON input (an object whose "format" is
// "torva-input"), which convert may replace with a newer one. A results
// document of `torva run --json`, or any other file, is not.
bool holds_json_input(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::string text;
    text.resize(torva::input_read_limit() + 1);
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(f.gcount()));
    if (text.size() > torva::input_read_limit()) return false;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() && j.contains("format") && j["format"] == "torva-input";
}

int refuse(const std::string& message) {
    std::cerr << "torva: " << message << "\n";
    return 1;
}

}  // namespace

int do_convert(const std::string& input, const std::string& cpt, const std::string& to, const std::string& output,
               const std::string& cpt_format, const std::string& cpt_test) {
    torva::Input in;
    std::string error, cpt_read;
    if (!load_input(input, cpt, in, error, cpt_format, cpt_test, &cpt_read)) return refuse(error);
    // Every file convert read is an input of the run: JOB.cpt read beside
    // JOB.in counts as much as a --cpt given.
    torva::RunFiles run;
    run.add_input(is_json_input(input) ? "the JSON input" : "the input data file", input);
    run.add_input("the CPT data file", cpt_read);
    std::vector<torva::OutputText> outputs;
    std::string text;
    std::optional<std::string> cpt_text;
    std::string out;
    if (to == "json") {
        // JOB.input.json by default: JOB.json is where `torva run --json`
        // puts the results, which a conversion must never replace.
        out = output.empty() ? fs::path(input).replace_extension(".input.json").string() : output;
        text = torva::input_to_json(in) + "\n";
        if (out == "-") {
            std::cout << text;
            return 0;
        }
        outputs.push_back({"JSON input", out, text});
    } else {
        // The input data file and, when the input has a CPT table, the CPT data file beside it.
        if (!input_texts(in, text, cpt_text, error)) return refuse(error);
        out = output.empty() ? fs::path(input).replace_extension(".in").string() : output;
        if (out == "-") {
            std::cout << text;
            return 0;
        }
        outputs.push_back({"input data file", out, text});
        if (cpt_text) outputs.push_back({"CPT data file", fs::path(out).replace_extension(".cpt").string(), *cpt_text});
    }
    for (const auto& o : outputs)
        if (std::string refusal = run.claim_output(o.what, o.path); !refusal.empty()) return refuse(refusal);
    std::error_code ec;
    if (to == "json" && fs::is_regular_file(out, ec) && !holds_json_input(out))
        return refuse("'" + out + "' exists and is not a JSON input (torva run --json writes results under such names); "
                      "convert replaces only a JSON input: choose another name with -o NAME.json (without -o it is " +
                      fs::path(input).replace_extension(".input.json").string() + ")");
    if (!torva::write_outputs(outputs, error)) return refuse(error);
    std::cerr << "torva: " << (to == "json" ? "input " : "input data file ") << out;
    if (cpt_text) std::cerr << ", CPT data file " << outputs.back().path;
    std::cerr << "\n";
    return 0;
}

}  // namespace torva_cli

namespace torva_cli {

torva::TextRun run_json_input(const torva::AnalysisFiles& files, std::ostream& errors) {
    torva::TextRun failed;
    torva::Input in;
    std::string error, text;
    std::optional<std::string> cpt_text;
    if (!load_input(files.input, files.cpt, in, error, files.cpt_format, files.cpt_test) ||
        !input_texts(in, text, cpt_text, error)) {
        failed.results.stop_message = error;
        return failed;
    }
    // What the command asks of the run (driven capacity, threads), from the text.
    torva::AnalysisRequest request = files;
    request.input_text = text;
    request.cpt = cpt_text ? (files.cpt.empty() ? files.input : files.cpt) : "";
    if (cpt_text && !cpt_text->empty()) request.cpt_text = *cpt_text;
    request.cpt_format.clear();
    request.cpt_test.clear();
    torva::TextRun run = torva::analyse(request);
    // A table converted from a sounding draws the sounding, as a run of the file does.
    torva::add_sounding(in, run.results.cpt);
    for (const std::string& note : run.results.notes) errors << "torva: " << note << "\n";
    if (!run.results.stop_message.empty()) errors << "torva: " << run.results.stop_message << "\n";
    // The names were claimed by the command's guard before the run.
    if (!torva::write_outputs({{"report file", files.report, run.report, true}, {"plot data file", files.plot, run.plot, true}},
                              error)) {
        run.results.result_code = 1;
        run.results.stop_message = error;
        errors << "torva: " << error << "\n";
    }
    return run;
}

int check_json_input(const std::string& input, const std::string& cpt_given, torva::CheckResult& out,
                     const std::string& cpt_format, const std::string& cpt_test) {
    torva::Input in;
    std::string error, text;
    std::optional<std::string> cpt_text;
    if (!load_input(input, cpt_given, in, error, cpt_format, cpt_test) || !input_texts(in, text, cpt_text, error)) {
        out.ok = false;
        out.problems.push_back({input, "", "", error});
        return 1;
    }
    out = torva::check_input_text(text, cpt_text ? std::optional<std::string_view>(*cpt_text) : std::nullopt, input,
                                  cpt_given.empty() ? input : cpt_given);
    return out.ok ? 0 : 1;
}

}  // namespace torva_cli
