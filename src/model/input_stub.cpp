// Placeholder until the input readers are written.
#include "model/input.h"

namespace torva {
void READ_INPUT_FILE(AnalysisState&, std::istream&, const std::string&) {}
void SET_LABELS(AnalysisState&) {}
void READ_CPT_FILE(AnalysisState&, std::istream&, const std::string&) {}
}  // namespace torva
