// Shared pieces of the sounding readers: lines with their numbers, fields with
// their columns, numbers and units.
#pragma once

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "cpt/sounding.h"

namespace torva::cpt::detail {

struct Line {
    int number = 0;        // 1-based
    std::string_view text; // without the line end (LF or CR LF)
};

// The lines of a text, a leading UTF-8 byte-order mark skipped.
std::vector<Line> split_lines(std::string_view text);

struct Field {
    std::string text;  // unquoted, blanks around trimmed
    int column = 0;    // 1-based character column where the field starts
};

// Splits a line at `sep` (' ' splits at runs of blanks and tabs); double
// quotes enclose a field that may hold the separator, "" inside is one quote.
// False when a quote is not closed (`bad_column` names it).
bool split_fields(std::string_view line, char sep, std::vector<Field>& out, int& bad_column);

std::string lower(std::string_view s);
std::string trim(std::string_view s);

// A whole field as a number; `comma_decimal` accepts a comma as the decimal mark.
bool parse_number(std::string_view text, bool comma_decimal, double& out);

// Factors to m and to kPa; false for a unit not known.
bool length_factor(std::string_view unit, double& to_m);
bool stress_factor(std::string_view unit, double& to_kpa);

// The factor of a depth unit (`length`) or a reading's unit: an empty text
// where the unit is known, else why not, naming the units that are.
std::string unit_factor(const std::string& unit, bool length, double& factor);

// A reading `x` written in `unit` (`text` as written) times its factor to m or
// kPa into `out`: an empty text, else why not (the value would overflow).
std::string convert(double x, double factor, bool length, const std::string& text, const std::string& unit,
                    double& out);

ReadResult refuse(const std::string& file, int line, int column, const std::string& why);

// Keeps a reading: drops it (counted) when depth or qc is void. `qt` is kept
// where the sounding has a qt column beside qc.
void add_reading(Sounding& s, int line, double depth, double qc, double fs, double u2,
                 double qt = std::numeric_limits<double>::quiet_NaN());

}  // namespace torva::cpt::detail
