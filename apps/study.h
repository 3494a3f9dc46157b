// torva study STUDY.json [--jobs N] [--keep-files] [--output PREFIX]
#pragma once

#include <string>

namespace torva_cli {

struct StudyArgs {
    std::string study;
    int jobs = 0;  // 0: every core
    bool keep_files = false;
    std::string output;
};

// Runs the study; exit status 0 when every case ran (refused cases are rows),
// 1 when the study or an output file failed, 130 when Ctrl-C stopped it, 143
// when SIGTERM did (the finished rows are written either way).
int do_study(const StudyArgs& a);

// True for a JSON file whose top level lists "parameters": a study file.
bool is_study_file(const std::string& path);

// torva check STUDY.json: the study file read and every parameter checked
// against its base input, then the base input checked as `torva check` does;
// returns the exit status.
int check_study(const std::string& path);

}  // namespace torva_cli
