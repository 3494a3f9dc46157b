#include "input_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace torva_cli {

namespace fs = std::filesystem;

namespace {

bool read_whole(const std::string& path, std::string& text, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    text = s.str();
    return true;
}

bool same_file(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code e1, e2, e3;
    if (fs::equivalent(a, b, e3) && !e3) return true;
    const fs::path ca = fs::weakly_canonical(a, e1), cb = fs::weakly_canonical(b, e2);
    return !e1 && !e2 && ca == cb;
}

}  // namespace

bool is_json_input(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".json";
}

bool load_input(const std::string& path, const std::string& cpt_given, torva::Input& out, std::string& error) {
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
            if (!torva::read_cpt_table(cpt_text, out, error, cpt_given)) return false;
        }
        return true;
    }
    std::string cpt = cpt_given;
    if (cpt.empty()) {
        const fs::path beside = fs::path(path).replace_extension(".cpt");
        std::error_code ec;
        if (fs::is_regular_file(beside, ec)) cpt = beside.string();
    }
    return torva::read_input_files(path, cpt, out, error);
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

bool write_file_whole(const std::string& path, const std::string& text, std::initializer_list<std::string> inputs,
                      std::string& error) {
    for (const std::string& in : inputs)
        if (same_file(path, in)) {
            error = path + " is one of the inputs and is not overwritten";
            return false;
        }
    const fs::path target(path);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".tmp-" + std::to_string(getpid()));
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot write " + path;
            return false;
        }
        f << text;
        f.close();
        if (f.fail()) {
            std::error_code ec;
            fs::remove(temp, ec);
            error = "cannot write " + path + " in full";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

int do_convert(const std::string& input, const std::string& cpt, const std::string& to, const std::string& output) {
    torva::Input in;
    std::string error;
    if (!load_input(input, cpt, in, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    if (to == "json") {
        const std::string out = output.empty() ? fs::path(input).replace_extension(".json").string() : output;
        const std::string text = torva::input_to_json(in) + "\n";
        if (out == "-") {
            std::cout << text;
            return 0;
        }
        if (!write_file_whole(out, text, {input, cpt}, error)) {
            std::cerr << "torva: " << error << "\n";
            return 1;
        }
        std::cout << "input " << out << "\n";
        return 0;
    }
    // to == "in": the input data file and, when the input has a CPT table, the CPT data file beside it.
    std::string text;
    std::optional<std::string> cpt_text;
    if (!input_texts(in, text, cpt_text, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    const std::string out = output.empty() ? fs::path(input).replace_extension(".in").string() : output;
    if (out == "-") {
        std::cout << text;
        return 0;
    }
    const std::string cpt_out = fs::path(out).replace_extension(".cpt").string();
    if (!write_file_whole(out, text, {input, cpt}, error) ||
        (cpt_text && !write_file_whole(cpt_out, *cpt_text, {input, cpt, out}, error))) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    std::cout << "input data file " << out;
    if (cpt_text) std::cout << ", CPT data file " << cpt_out;
    std::cout << "\n";
    return 0;
}

}  // namespace torva_cli

namespace torva_cli {

torva::Results run_json_input(const torva::AnalysisFiles& files, std::ostream& errors) {
    torva::Results failed;
    torva::Input in;
    std::string error, text;
    std::optional<std::string> cpt_text;
    if (!load_input(files.input, files.cpt, in, error) || !input_texts(in, text, cpt_text, error)) {
        failed.stop_message = error;
        return failed;
    }
    torva::TextRun run = torva::run_analysis_text(text, cpt_text ? *cpt_text : std::string(), files.input,
                                                  cpt_text ? (files.cpt.empty() ? files.input : files.cpt) : "");
    for (const std::string& note : run.results.notes) errors << "torva: " << note << "\n";
    if (!run.results.stop_message.empty()) errors << "torva: " << run.results.stop_message << "\n";
    if (!write_file_whole(files.report, run.report, {files.input, files.cpt}, error) ||
        !write_file_whole(files.plot, run.plot, {files.input, files.cpt, files.report}, error)) {
        run.results.result_code = 1;
        run.results.stop_message = error;
        errors << "torva: " << error << "\n";
    }
    return run.results;
}

int check_json_input(const std::string& input, const std::string& cpt_given, torva::CheckResult& out) {
    torva::Input in;
    std::string error, text;
    std::optional<std::string> cpt_text;
    if (!load_input(input, cpt_given, in, error) || !input_texts(in, text, cpt_text, error)) {
        out.ok = false;
        out.problems.push_back({input, "", "", error});
        return 1;
    }
    out = torva::check_input_text(text, cpt_text ? std::optional<std::string_view>(*cpt_text) : std::nullopt, input,
                                  cpt_given.empty() ? input : cpt_given);
    return out.ok ? 0 : 1;
}

}  // namespace torva_cli
