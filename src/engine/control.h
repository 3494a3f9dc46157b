// The control file names.dat and the console fallback for the file names.
#pragma once

#include "model/state.h"

namespace torva {

// Reads VERSION_LABEL and the four file names from names.dat in the current
// directory; when lines 5 to 8 are incomplete, asks for the first three names
// on the console (CPT_FILE keeps its value). Throws RunStop when names.dat is
// missing or short in its first four lines, or the console gives no answer.
void READ_CONTROL_FILE(AnalysisState& st);

}  // namespace torva
