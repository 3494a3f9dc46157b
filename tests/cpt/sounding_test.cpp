#include "cpt/sounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "test_util.h"

using namespace torva::cpt;

namespace {

std::string sample(const char* name) {
    return torva_test::read_file(std::filesystem::path(TORVA_CPT_DATA_DIR) / name);
}

// Expected readings in SI; NaN marks a void reading.
struct ReaderCase {
    const char* file;
    const char* test;
    Format format;
    const char* test_read;
    int readings, void_dropped;
    std::vector<double> depth_m, qc_kpa, fs_kpa, u2_kpa;
};

constexpr double V = std::numeric_limits<double>::quiet_NaN();

void expect_values(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " [" << i << "] = " << got[i];
        else
            EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << what << " [" << i << "]";
    }
}

}  // namespace

// Each sample holds the awkward parts of its format: GEF with a record mark,
// a ';' separator, void values per column, corrected depth beside penetration
// length and CR LF lines; AGS4 with two tests, quoted commas and doubled
// quotes, an empty (void) field and CR LF; CSV with ';' and comma decimals; CSV
// with its units in a row under the header, in English units.
TEST(SoundingReaders, EachSampleGivesItsReadingsInSI) {
    const ReaderCase cases[] = {
        {"sounding.gef", "", Format::gef, "CPT-A1", 5, 1,
         // corrected depth (quantity 11) preferred; MPa to kPa
         {0.02, 0.059, 0.079, 0.099}, {1250, 1500, 2000, -10}, {10, V, 20, 20}, {2, 4, V, 4}},
        {"two_tests.ags", "CPT02", Format::ags4, "CPT02/1", 2, 0, {0.5, 1.0}, {5000, 6000}, {40, 45}, {10, 12}},
        {"two_tests.ags", "CPT01/1", Format::ags4, "CPT01/1", 3, 1, {0.5, 1.5}, {2100, 3400}, {15, V}, {20, 30}},
        {"semicolon_comma.csv", "", Format::csv, "", 3, 1, {0.02, 0.06}, {1234, 2500}, {12.5, V}, {3, 5}},
        // 3.28084 ft = 1 m; 10 tsf = 20 000 psf = 957.605 kPa
        {"english_units_row.csv", "", Format::csv, "", 2, 0, {1.0, 2.0}, {957.6052, 1915.2104}, {9.576052, 19.152104},
         {}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = sample(c.file);
        EXPECT_EQ(detect_format(text), c.format);
        const ReadResult r = read_sounding(text, c.file, Format::automatic, c.test);
        ASSERT_TRUE(r.ok) << r.error.message();
        const Sounding& s = r.sounding;
        EXPECT_EQ(s.test, c.test_read);
        EXPECT_EQ(s.readings, c.readings);
        EXPECT_EQ(s.void_dropped, c.void_dropped);
        expect_values(s.depth, c.depth_m, "depth");
        expect_values(s.qc, c.qc_kpa, "qc");
        expect_values(s.fs, c.fs_kpa, "fs");
        EXPECT_EQ(s.has_u2, !c.u2_kpa.empty());
        if (s.has_u2) expect_values(s.u2, c.u2_kpa, "u2");
    }
}

// A file that cannot be read names the file, the line and the column.
TEST(SoundingReaders, RefusalsNameFileLineAndColumn) {
    const std::string gef_head =
        "#GEFID= 1, 1, 0\n#COLUMNINFO= 1, m, penetration length, 1\n#COLUMNINFO= 2, MPa, cone resistance, 2\n";
    const std::string ags_head =
        "\"GROUP\",\"SCPT\"\n\"HEADING\",\"LOCA_ID\",\"SCPT_DPTH\",\"SCPT_RES\"\n\"UNIT\",\"\",\"m\",\"MPa\"\n";
    struct Case {
        std::string text;
        const char* where;  // expected in the message
        const char* why;
    } cases[] = {
        {gef_head, "f.gef, line 3:", "no #EOH"},
        {gef_head + "#EOH=\n0.02 1.2x\n", "f.gef, line 5, column 6:", "'1.2x' is not a number"},
        {gef_head + "#EOH=\n0.02\n", "f.gef, line 5, column 5:", "column 2 is missing"},
        {"#GEFID= 1, 1, 0\n#COLUMNINFO= 1, furlong, penetration length, 1\n#COLUMNINFO= 2, MPa, cone resistance, 2\n"
         "#EOH=\n",
         "f.gef, line 2:", "'furlong' is not known"},
        {ags_head + "\"DATA\",\"A\",\"0.5\",\"abc\"\n", "f.gef, line 4, column 18:", "SCPT_RES: 'abc' is not a number"},
        {ags_head + "\"DATA\",\"A\",\"0.5\n", "f.gef, line 4, column 12:", "not closed"},
        {ags_head + "\"DATA\",\"A\",\"0.5\"\n", "f.gef, line 4:", "the HEADING row (line 2) has 4"},
        {"Depth,qc\n1,2\n", "f.gef, line 1, column 1:", "no unit for the depth"},
        {"Depth (m),qc (MPa)\n1.0,x\n", "f.gef, line 2, column 5:", "'x' is not a number"},
        {"Depth (m),qc (MPa)\n1.0,2\n0.5,2\n", "f.gef, line 3:", "the depth goes up"},
        {"Depth (m),fs (kPa)\n1.0,2\n", "f.gef, line 1:", "no cone resistance column"},
        // Decimal commas in a comma-separated file: 1.01 MPa at 0.02 m would
        // be 1 MPa at 0 m; every row holds as many fields as the header.
        {"Depth (m),qc (MPa)\n0,02,1,01\n", "f.gef, line 2:",
         "the row has 4 fields; the header (line 1) has 2. Numbers with decimal commas need ';' between the fields"},
        {"Depth (m);qc (MPa)\n0,02;1,01\n0,04\n", "f.gef, line 3:", "the row has 1 field; the header (line 1) has 2"},
        {std::string("\xFF\xFE" "D\0e\0p\0t\0h\0", 12), "f.gef, line 1:", "written in UTF-16"},
        {std::string("1.0,2\nD\0e\0p\0", 12), "f.gef, line 2:", "NUL characters"},
        // Readings that would overflow once converted, in SI or in English units.
        {"Depth (m),qc (MPa)\n1.0,1e307\n", "f.gef, line 2, column 5:",
         "'1e307' MPa is too large a number to convert to kPa and psf"},
        {"Depth (m),qc (kPa)\n1.0,1e308\n", "f.gef, line 2, column 5:", "'1e308' kPa is too large"},
        {gef_head + "#EOH=\n1e308 1\n", "f.gef, line 5, column 1:", "'1e308' m is too large a number to convert to m and ft"},
        {ags_head + "\"DATA\",\"A\",\"0.5\",\"1e306\"\n", "f.gef, line 4, column 18:",
         "SCPT_RES: '1e306' MPa is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReadResult r = read_sounding(c.text, "f.gef", Format::automatic);
        ASSERT_FALSE(r.ok);
        const std::string m = r.error.message();
        EXPECT_NE(m.find(c.where), std::string::npos) << m;
        EXPECT_NE(m.find(c.why), std::string::npos) << m;
    }
}

TEST(SoundingReaders, SeveralTestsWithoutAChoiceAreNamed) {
    const ReadResult r = read_sounding(sample("two_tests.ags"), "two_tests.ags", Format::automatic);
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.message().find("2 tests (CPT01/1, CPT02/1); choose one with --test"), std::string::npos)
        << r.error.message();
    EXPECT_NE(r.error.message().find("e.g. --test CPT01/1"), std::string::npos) << r.error.message();
    const ReadResult none = read_sounding(sample("two_tests.ags"), "two_tests.ags", Format::automatic, "CPT09");
    EXPECT_NE(none.error.message().find("no test CPT09"), std::string::npos) << none.error.message();
}

// A quoted AGS4 field keeps its commas and its doubled quotes, and the fields
// after it stay in their columns.
TEST(SoundingReaders, QuotedAgsFieldsKeepCommasAndQuotes) {
    const std::string text =
        "\"GROUP\",\"SCPT\"\r\n\"HEADING\",\"LOCA_ID\",\"SCPG_TESN\",\"SCPT_DPTH\",\"SCPT_RES\"\r\n"
        "\"UNIT\",\"\",\"\",\"m\",\"MPa\"\r\n"
        "\"DATA\",\"Pier \"\"A\"\", east, 2\",\"1\",\"0.50\",\"4.5\"\r\n";
    const ReadResult r = read_sounding(text, "q.ags", Format::automatic);
    ASSERT_TRUE(r.ok) << r.error.message();
    EXPECT_EQ(r.sounding.test, "Pier \"A\", east, 2/1");
    expect_values(r.sounding.qc, {4500}, "qc");
}

TEST(SoundingReaders, FormatIsRecognisedFromContentAndCanBeForced) {
    EXPECT_EQ(detect_format("1 10\n1.0 800.0\n"), Format::table);
    EXPECT_EQ(detect_format("\xEF\xBB\xBF#GEFID= 1, 1, 0\n"), Format::gef);
    EXPECT_EQ(detect_format("\r\n\"GROUP\",\"PROJ\"\r\n"), Format::ags4);
    EXPECT_EQ(detect_format("Depth (m),qc (MPa)\n"), Format::csv);
    // Forced: a header-less numeric file read as CSV names its missing header.
    const ReadResult r = read_sounding("1 10\n", "x", Format::csv);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.message().find("no depth column"), std::string::npos) << r.error.message();
}

// The table in the analysis' units: negative readings dropped and counted;
// English tables in ft and psf.
TEST(CptTable, UnitsAndDroppedReadings) {
    const ReadResult r = read_sounding(sample("sounding.gef"), "sounding.gef", Format::automatic);
    ASSERT_TRUE(r.ok);
    const Table si = to_table(r.sounding, 2);
    EXPECT_EQ(si.negative_dropped, 1);
    EXPECT_EQ(si.kept, 3);
    EXPECT_FALSE(si.reduced);
    expect_values(si.depth, {0.02, 0.059, 0.079}, "depth m");
    expect_values(si.qc, {1250, 1500, 2000}, "qc kPa");
    const Table en = to_table(r.sounding, 1);
    // 0.079 m = 0.259186 ft; 2000 kPa = 41 770.9 psf
    expect_values(en.depth, {0.0656168, 0.1935696, 0.2591864}, "depth ft");
    EXPECT_NEAR(en.qc[2], 41770.86, 0.05);
    EXPECT_EQ(table_text(si), "0 3\n0.02 1250\n0.059 1500\n0.079 2000\n");
}

// The reduction rule on a worked case: 10 readings 0.1 m apart into 4 bins of
// 0.225 m from 0.1 m: bins hold readings {1,2,3}, {4,5}, {6,7}, {8,9,10}, the
// last bin closed at the last reading.
TEST(CptTable, ReductionAveragesEqualDepthBinsAtTheirCentres) {
    Sounding s;
    for (int i = 1; i <= 10; ++i) {
        s.depth.push_back(0.1 * i);
        s.qc.push_back(100.0 * i);
        s.fs.push_back(V);
        s.u2.push_back(V);
    }
    const Table t = to_table(s, 2, 4);
    ASSERT_TRUE(t.reduced);
    EXPECT_NEAR(t.bin, 0.225, 1e-12);
    expect_values(t.depth, {0.2125, 0.4375, 0.6625, 0.8875}, "bin centres");
    expect_values(t.qc, {200, 450, 650, 900}, "bin means");
    // Not more rows than readings: nothing changes.
    EXPECT_FALSE(to_table(s, 2, 10).reduced);
}

// Ic on worked values: qc 1 MPa, fs 50 kPa at 10 m (sigma_v 190, sigma'v 91.9
// kPa): a clay, Ic 3.23 with n = 1; qc 15 MPa, fs 75 kPa: a clean sand, Ic 1.58
// with n settling near 0.5.
TEST(CptTable, BehaviourIndexSeparatesClayFromSand) {
    Sounding s;
    s.depth = {10, 10};
    s.qc = {1000, 15000};
    s.fs = {50, 75};
    s.u2 = {V, V};
    const std::vector<double> ic = behaviour_index(s);
    EXPECT_NEAR(ic[0], 3.227, 0.005);
    EXPECT_NEAR(ic[1], 1.580, 0.005);
    const std::vector<double> rf = friction_ratio(s);
    EXPECT_NEAR(rf[0], 5.0, 1e-12);
    EXPECT_NEAR(rf[1], 0.5, 1e-12);
}

// A CSV sounding with the corrected cone resistance qt: beside qc, qc is the
// cone resistance and qt is kept (the behaviour type index reads it instead
// of qc + (1 - a) u2); alone, qt is the cone resistance and the note says so.
TEST(SoundingReaders, CorrectedConeResistanceColumn) {
    struct Case {
        const char* text;
        std::vector<double> qc, qt;
        bool from_qt;
        const char* note;
    } cases[] = {
        {"Depth (m),qc (MPa),qt (MPa),fs (kPa),u2 (kPa)\n10,2.0,2.4,50,100\n", {2000}, {2400}, false,
         "qc used, qt kept"},
        {"Depth (m);Corrected cone resistance (MPa);fs (kPa)\n10;2,4;50\n", {2400}, {}, true,
         "no qc column: qt (the cone resistance corrected for pore pressure) is used as the cone resistance"},
        {"Depth (m),qc (MPa),fs (kPa)\n10,2.4,50\n", {2400}, {}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReadResult r = read_sounding(c.text, "q.csv", Format::automatic);
        ASSERT_TRUE(r.ok) << r.error.message();
        expect_values(r.sounding.qc, c.qc, "qc");
        EXPECT_EQ(r.sounding.has_qt, !c.qt.empty());
        expect_values(r.sounding.qt, c.qt, "qt");
        EXPECT_EQ(r.sounding.qc_from_qt, c.from_qt);
        const std::string note = conversion_summary(r.sounding, to_table(r.sounding, 2), 2, "q.csv");
        for (const char* other : {"qc used, qt kept", "no qc column"})
            EXPECT_EQ(note.find(other) != std::string::npos, c.note && std::string(c.note).find(other) == 0) << note;
    }
    // The index reads the measured qt: 2.4 MPa with u2 read gives the index of
    // a reading of qc 2.4 MPa without u2, not that of 2.0 + 0.2 x 0.1 MPa.
    const Sounding with_qt = read_sounding(cases[0].text, "q.csv", Format::automatic).sounding;
    const Sounding plain = read_sounding(cases[2].text, "q.csv", Format::automatic).sounding;
    EXPECT_DOUBLE_EQ(behaviour_index(with_qt)[0], behaviour_index(plain)[0]);
}

// The cone's net area ratio from a GEF file takes the place of the 0.8
// assumed: qt = qc + (1 - a) u2, so a = 0.6 with u2 = 500 kPa reads as qc +
// 200 kPa.
TEST(SoundingReaders, GefAreaRatioEntersTheBehaviourIndex) {
    const std::string head = "#GEFID= 1, 1, 0\n#COLUMNINFO= 1, m, penetration length, 1\n"
                             "#COLUMNINFO= 2, MPa, cone resistance, 2\n#COLUMNINFO= 3, kPa, local friction, 3\n";
    const ReadResult a = read_sounding(head + "#COLUMNINFO= 4, kPa, pore pressure u2, 6\n"
                                              "#MEASUREMENTVAR= 3, 0.6, -, net area ratio\n#EOH=\n10 2.0 50 500\n",
                                       "a.gef", Format::automatic);
    const ReadResult b = read_sounding(head + "#EOH=\n10 2.2 50\n", "b.gef", Format::automatic);
    ASSERT_TRUE(a.ok && b.ok) << a.error.message() << b.error.message();
    EXPECT_TRUE(a.sounding.area_ratio_read);
    EXPECT_DOUBLE_EQ(a.sounding.area_ratio, 0.6);
    EXPECT_NEAR(behaviour_index(a.sounding)[0], behaviour_index(b.sounding)[0], 1e-12);
}
