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

#include "torva/output_files.h"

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

bool write_file_whole(const std::string& what, const std::string& path, const std::string& text,
                      std::initializer_list<std::string> inputs, std::string& error) {
    torva::RunFiles run;
    for (const std::string& in : inputs) run.add_input("an input of the run", in);
    if (std::string refusal = run.claim_output(what, path); !refusal.empty()) {
        error = refusal;
        return false;
    }
    return torva::write_outputs({{what, path, text}}, error);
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
        std::string text;
        if (!torva::input_to_json(in, text, error)) {
            std::cerr << "torva: input data file " << input << ", " << error << "\n";
            return 1;
        }
        text += "\n";
        if (out == "-") {
            std::cout << text;
            return 0;
        }
        if (!write_file_whole("JSON input", out, text, {input, cpt}, error)) {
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
    torva::RunFiles run;
    run.add_input("the input", input);
    run.add_input("the CPT data file", cpt);
    std::vector<torva::OutputText> outputs{{"input data file", out, text}};
    if (cpt_text) outputs.push_back({"CPT data file", cpt_out, *cpt_text});
    for (const auto& o : outputs)
        if (std::string refusal = run.claim_output(o.what, o.path); !refusal.empty()) {
            std::cerr << "torva: " << refusal << "\n";
            return 1;
        }
    if (!torva::write_outputs(outputs, error)) {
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

torva::TextRun run_json_input(const torva::AnalysisFiles& files, std::ostream& errors) {
    torva::TextRun failed;
    torva::Input in;
    std::string error, text;
    std::optional<std::string> cpt_text;
    if (!load_input(files.input, files.cpt, in, error) || !input_texts(in, text, cpt_text, error)) {
        failed.results.stop_message = error;
        return failed;
    }
    torva::TextRun run = torva::run_analysis_text(text, cpt_text ? *cpt_text : std::string(), files.input,
                                                  cpt_text ? (files.cpt.empty() ? files.input : files.cpt) : "");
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
