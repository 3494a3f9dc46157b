// The input of one analysis as a typed object: the records of the input data
// file and the CPT table, read from and written back to their text.
//
// Reading keeps the text of every record. Writing gives back the text of each
// record whose values are unchanged, byte for byte (comments after the last
// item, the way numbers were written, CR LF line ends), and writes the records
// whose values changed anew, every number in the shortest form that reads back
// to the same value. The engine's own reader decides what is readable: a text
// it cannot read is refused with its message.
//
// Names are those of the input records (docs/input-format.md). Values are in
// the units of the file (English: psf, in, ft; SI: kPa, mm, m). Counts
// (NSOIL, NTZ, AREA_ROWS, NCPT) follow the lengths of the lists.
//
// Nothing here throws: failures come back as a message.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torva/results.h"

namespace torva {

// One soil data point (records 10a and 10b): its depth and columns 1 to 19
// as written in the file (SOIL[0] is column 1, the soil type).
struct SoilPoint {
    double SOIL_Z = 0;
    std::array<double, 19> SOIL{};
};

// Short names of the 19 soil columns, for tables and for studies (column k is
// SOIL_COLUMN_NAMES[k - 1]).
extern const std::array<const char*, 19> SOIL_COLUMN_NAMES;

struct AreaRow {
    double AREA_DIST = 0;
    double AREA_VAL = 0;
};

struct CptRow {
    double CPT_Z = 0;
    double CPT_QC = 0;
};

// The sounding a CPT table was converted from (a GEF, AGS4 or CSV file),
// kept beside the table so that a run of the input draws the sounding as a
// run of the file does. In the units of the input (ft and psf, or m and kPa);
// NaN marks a void reading; a column not read is empty.
struct CptSounding {
    std::string source;   // "GEF", "AGS4", "CSV"
    std::string test;     // the test read, when the file names one
    std::string summary;  // what the conversion read, dropped, kept and converted
    double area_ratio = 0.8;        // the cone's net area ratio a: qt = qc + (1 - a) u2
    bool area_ratio_read = false;   // given by the file (else assumed)
    std::vector<double> depth, qc, sleeve_friction, pore_pressure_u2, qt;
};

// The CPT data file.
struct CptTable {
    int32_t FIRST_ITEM = 0;  // read and not used by the engine
    std::vector<CptRow> rows;
    std::optional<CptSounding> sounding;  // none: the table was given as a table
};

// The records kept from a read, for writing unchanged records as they were.
struct InputSource {
    struct Record {
        std::vector<double> values;  // the values as read (integers widened)
        std::string text;            // the record's lines, with their line ends
        std::string title;           // a text record's value
    };
    std::map<std::string, Record> records;  // by record key
    std::string tail;                       // whatever follows the last record
    std::string eol = "\n";                 // line end of new records
};

struct Input {
    std::string TITLE, DESIGNER, JOB_NUMBER;
    int32_t NUNIT = 1, NPRINT = 1, CLOSED_END = 0;
    double PERIMETER = 0, TIP_AREA = 0, OD = 0, ID = 0, EPILE = 0, TL = 0, PSL = 0;
    double ENH_LEN = 0, ENH_ID = 0, BATTER = 0;
    double ZFL = 0, DZ = 0;
    int32_t PILE_TYPE = 1;
    double TAPER_ANGLE = 0;
    int32_t LT_METHOD = 1, CPT_METHODS = 0, LRFD_SWITCH = 0;
    std::array<int32_t, 9> METHOD_ON{};
    double PROFILE_DEPTH = 0, CROSS_AREA = 0;
    std::vector<SoilPoint> soil_points;
    int32_t TZ_LISTING_FLAG = 0;  // 1: records 11a and 11b follow
    std::vector<double> TZ_DEPTH;
    int32_t LOAD_TYPE = 0;
    double TENSION_FACTOR = 1;
    int32_t DRAINED = 0, PLUG_OPTION = 0, LONG_PILE = 0;
    int32_t AREA_MODE = 0;
    std::vector<AreaRow> area_rows;
    int32_t CRIT_DEPTH_OPTION = 0;
    double CRIT_DEPTH = 0;

    std::optional<CptTable> cpt;  // none: an empty CPT table

    // The text as read; empty for an input built from JSON or by hand.
    InputSource source, cpt_source;
};

// Reads the text of an input data file and of a CPT data file (nullopt: no
// CPT data file). `input_name` and `cpt_name` name the files in messages.
// Returns false with the engine's message when a text cannot be read. The CPT
// data file may be the engine's table or a GEF, AGS4 or CSV sounding, as a run
// takes it (`cpt_format`, `cpt_test` as in AnalysisFiles): a sounding is
// converted to the table for the input's unit system and kept beside it.
bool read_input(std::string_view input_text, const std::optional<std::string_view>& cpt_text, Input& out,
                std::string& error, std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt",
                const std::string& cpt_format = "", const std::string& cpt_test = "");

// Replaces the CPT table of `in` by the one read from a CPT data file's text
// (any accepted format, as read_input).
bool read_cpt_table(std::string_view cpt_text, Input& in, std::string& error, std::string_view cpt_name = "input.cpt",
                    const std::string& cpt_format = "", const std::string& cpt_test = "");

// Reads the files; the CPT path may be empty (no CPT data file).
bool read_input_files(const std::string& input_path, const std::string& cpt_path, Input& out, std::string& error,
                      const std::string& cpt_format = "", const std::string& cpt_test = "");

// The sounding of the input's CPT table into the results of its run, as a
// run of the sounding file gives it (source, test, readings, friction ratio,
// behaviour type index); nothing when the table was given as a table.
void add_sounding(const Input& in, CptProfile& out);

// The text of the input data file and of the CPT data file (empty when the
// input has no CPT table). False with a message when a value cannot be
// written (a title holding a line end).
bool write_input_text(const Input& in, std::string& text, std::string& error);
bool write_cpt_text(const Input& in, std::string& text, std::string& error);

// The input as JSON: every record's items under their names, the soil points
// as {"SOIL_Z", "SOIL": [19 columns]}, the CPT table under "cpt" (null when
// none; a converted sounding under "cpt": {"sounding": ...}, void readings
// null). Numbers are written so that they read back to the same value.
// A title, designer or job number that is not UTF-8 text has its bad bytes
// replaced by U+FFFD; the form with a message refuses it naming the record.
std::string input_to_json(const Input& in, int indent = 2);
bool input_to_json(const Input& in, std::string& text, std::string& error, int indent = 2);
// Reads the JSON form; false with a message naming the item that is missing,
// of the wrong type, given twice or not known (with the nearest known name),
// or the line holding bytes that are not UTF-8 or text that is not JSON.
bool input_from_json(std::string_view json, Input& out, std::string& error);

// Every scalar item by name ("TL", "METHOD_ON(4)", "SOIL(3, 8)",
// "SOIL_Z(3)", "TZ_DEPTH(2)", "AREA_VAL(1)", "CPT_QC(5)"), for reading and
// setting one value. Integer items take whole numbers only.
bool get_input_value(const Input& in, const std::string& name, double& value, std::string& error);
bool set_input_value(Input& in, const std::string& name, double value, std::string& error);
// The record an item is read from ("record 5", "record 10b of soil point 3",
// "record 1a row 2" of the CPT data file); empty for a name that is no item.
std::string input_item_record(const Input& in, const std::string& name);

}  // namespace torva
