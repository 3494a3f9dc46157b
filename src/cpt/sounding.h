// Cone penetration soundings as engineers receive them (GEF, AGS4, CSV with a
// header, or the engine's own CPT table), and their conversion to the CPT
// table the analysis reads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torva::cpt {

enum class Format { automatic, table, gef, ags4, csv };

// "GEF", "AGS4", "CSV", "CPT table".
const char* format_name(Format f);
// "auto", "table", "gef", "ags4", "csv" (any case); false for another word.
bool parse_format(std::string_view word, Format& out);
// The format of a text, from its content: GEF from its #GEFID line, AGS4 from
// a "GROUP" row, the CPT table from a first record of numbers, else CSV.
Format detect_format(std::string_view text);

// One sounding as read, in SI: depth below the ground surface in m, cone
// resistance, sleeve friction and pore pressure u2 in kPa. A void reading of
// sleeve friction or u2 is NaN; readings whose depth or cone resistance is
// void are not kept (counted in `void_dropped`).
struct Sounding {
    Format format = Format::table;
    std::string test;           // the test read (AGS4: location / test reference; GEF: #TESTID)
    std::string depth_unit;     // the units of the source, as its header names them
    std::string qc_unit, fs_unit, u2_unit;
    std::string depth_kind;     // "penetration length", "corrected depth", "depth"
    std::vector<double> depth, qc, fs, u2;
    std::vector<double> qt;     // the corrected cone resistance, where read beside qc (kPa)
    std::string qt_unit;
    std::vector<int> line;      // the line of each reading in the file
    bool has_fs = false, has_u2 = false, has_qt = false;
    bool qc_from_qt = false;    // no qc column: the cone resistance is the corrected qt
    // The cone's net area ratio a, for qt = qc + (1 - a) u2 where qt is not
    // read; 0.8 unless the file gives it (GEF #MEASUREMENTVAR 3).
    double area_ratio = 0.8f;
    bool area_ratio_read = false;
    int readings = 0;           // data rows read
    int void_dropped = 0;       // rows without a depth or a cone resistance
};

// A refusal: the file, line and column (1-based; 0 = the whole file or line).
struct ReadError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string why;
    std::string message() const;  // "<file>, line L, column C: <why>"
};

struct ReadResult {
    bool ok = false;
    Sounding sounding;
    ReadError error;
};

// Reads a sounding. `test` picks one test of an AGS4 file holding several
// ("LOCA_ID" or "LOCA_ID/SCPG_TESN"); empty takes the only one. A plain CPT
// table is not read here (it is the analysis' own file).
ReadResult read_sounding(std::string_view text, const std::string& file, Format format, const std::string& test = "");

// The CPT table of an analysis: depth in ft or m, cone resistance in psf or
// kPa, at most `max_rows` rows in increasing depth.
struct Table {
    std::vector<double> depth, qc;
    // Beside each row, in the unit of qc: the mean sleeve friction and pore
    // pressure u2 of the readings the row holds (NaN where none of them has
    // one); empty when the sounding has none.
    std::vector<double> fs, u2;
    int negative_dropped = 0;  // readings with a negative depth or cone resistance
    int kept = 0;              // readings left for the table
    bool reduced = false;      // more than max_rows readings: averaged over bins
    double bin = 0;            // bin width in the analysis' length unit
    double first = 0, last = 0;  // depth of the first and last reading kept
};

// Reduction rule for long soundings: with more than `max_rows` readings the
// depth range from the first to the last reading is cut into `max_rows` equal
// bins; each bin that holds readings gives one row, the mean cone resistance
// of its readings at the bin centre. Equal-depth bins keep the average
// resistance over any depth interval wider than a few bins, which is what the
// end-bearing averages and the segment interpolation of the methods read.
Table to_table(const Sounding& s, int nunit, int max_rows = 1000);

// The table as the CPT data file's text: "0 N" then one "depth qc" row per line.
std::string table_text(const Table& t);

// One line saying what was done: format, test, rows read, dropped, kept,
// depth range and unit conversion.
std::string conversion_summary(const Sounding& s, const Table& t, int nunit, const std::string& file);

// Friction ratio in % (NaN where sleeve friction is void or qc is 0).
std::vector<double> friction_ratio(const Sounding& s);

// Normalised soil behaviour type index Ic (Robertson 2009, with the stress
// exponent n iterated), an aid for describing the soil, never an input of the
// analysis. Stresses are estimated: total unit weight 19 kN/m3 and hydrostatic
// pore pressure from the ground surface (9.81 kN/m3); qt = qc + (1 - 0.8) u2
// where u2 is read, else qt = qc. NaN where sleeve friction is void.
std::vector<double> behaviour_index(const Sounding& s);

}  // namespace torva::cpt
