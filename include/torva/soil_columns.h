// The nineteen columns of a soil data point (record 10 of the input data
// file), named once for every output that heads them: the input check, the
// workbook's Input sheet and the results document's "soil_columns".
#pragma once

#include <string>

namespace torva {

struct SoilColumnName {
    const char* brief;         // a heading of ten characters at most (the input check)
    const char* name;          // in full (the workbook, the results document)
    const char* unit_english;  // as the input data file holds it; "" for a ratio, a factor or a code
    const char* unit_si;
};

// Column `column` of a soil data point (1 to 19); nullptr outside.
inline const SoilColumnName* SOIL_COLUMN_NAME(int column) {
    static constexpr SoilColumnName COLUMNS[19] = {
        {"type", "soil type (1 sand, 2 clay, 3 silt)", "", ""},
        {"K", "lateral earth pressure coefficient K", "", ""},
        {"unit wt", "effective unit weight", "pcf", "kN/m3"},
        {"phi", "friction angle", "deg", "deg"},
        {"Nq", "bearing capacity factor Nq", "", ""},
        {"f max", "maximum unit side friction", "psf", "kPa"},
        {"q max", "maximum unit end bearing", "psf", "kPa"},
        {"su", "undrained shear strength", "psf", "kPa"},
        // A clay's remolded strength or a sand's blow count share the column.
        {"sur/N", "remolded strength (clay) or SPT blow count (sand)", "psf or blows", "kPa or blows"},
        {"YSR", "yield stress ratio", "", ""},
        {"PI", "plasticity index", "%", "%"},
        {"qc", "cone tip resistance", "psf", "kPa"},
        {"f user", "user unit side friction", "psf", "kPa"},
        {"q user", "user unit end bearing", "psf", "kPa"},
        {"LRFD f", "LRFD factor, side", "", ""},
        {"LRFD q", "LRFD factor, end bearing", "", ""},
        {"tz chart", "adhesion chart or tip movement at failure", "", ""},
        {"tz peak", "movement at peak side resistance", "in", "mm"},
        {"tz resid", "residual side resistance ratio", "", ""},
    };
    return column >= 1 && column <= 19 ? &COLUMNS[column - 1] : nullptr;
}

// The unit of a soil column in the unit system of the input; "" for none.
inline std::string SOIL_COLUMN_UNIT(int column, bool english) {
    const SoilColumnName* c = SOIL_COLUMN_NAME(column);
    return c ? (english ? c->unit_english : c->unit_si) : "";
}

}  // namespace torva
