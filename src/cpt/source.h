// A CPT data file of any accepted format turned into the CPT table the
// analysis reads, and the sounding kept for the charts of the results.
#pragma once

#include <istream>
#include <string>

#include "cpt/sounding.h"
#include "model/state.h"
#include "torva/analysis.h"

namespace torva::cpt {

struct Prepared {
    bool ok = false;
    bool converted = false;   // false: the text is the engine's own CPT table
    std::string table;        // the CPT table's text
    std::string note;         // what was done (converted files only)
    std::string error;        // why the file was refused
    Sounding sounding;
    // The sleeve friction and u2 beside each row of the table (cpt::Table).
    std::vector<double> table_fs, table_u2;
};

// Reads a CPT data file's text: the engine's own table is passed on as it is;
// a GEF, AGS4 or CSV sounding is converted for the unit system `nunit`,
// refused when a line or the text is longer than an input file may be.
// `format` and `test` as the command's --cpt-format and --test give them.
Prepared prepare_table(std::string_view text, const std::string& file, Format format, const std::string& test,
                       int nunit);

// Reads a whole stream into `text`; false (with `error`) when a line is
// longer or the stream holds more than an input file may have.
bool read_all(std::istream& in, std::string& text, std::string& error, const std::string& file);

// The sounding for the charts, in the analysis' units, with friction ratio and
// the behaviour type index where sleeve friction was read.
void capture_sounding(const Sounding& s, int nunit, CptProfile& out);

// The sleeve friction and pore pressure beside the rows of a converted
// sounding's table, for the soil resistance to driving.
void capture_table_readings(const Prepared& p, CptProfile& out);

// The CPT table as the analysis read it (NCPT rows).
void capture_table(const AnalysisState& st, CptProfile& out);

}  // namespace torva::cpt
