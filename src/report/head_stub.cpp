// Placeholder until the report head is written.
#include "report/head.h"

namespace torva {
SplitName SPLIT_FILE_NAME(const std::string&) { return {}; }
void WRITE_REPORT_HEADER(AnalysisState&) {}
}  // namespace torva
