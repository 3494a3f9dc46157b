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
// 1 when the study or an output file failed, 130 when Ctrl-C stopped it (the
// finished rows are written).
int do_study(const StudyArgs& a);

}  // namespace torva_cli
