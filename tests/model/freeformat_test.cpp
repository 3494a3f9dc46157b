/*
 * Tests the free-format reader. A FreeReader fills a list of named integer (FI) and real (FR)
 * items from a stream, one record at a time, and text_line reads one fixed-width text line.
 * Together the tests pin down these rules: blanks and commas both separate items, a record goes on
 * across lines, leftovers on a record's last line are dropped, repeat counts and empty items are
 * allowed, and a slash ends a record early. Each failure is a RunStop whose message names the
 * file, the record and the item. note_misalignment only collects notes and leaves the values read
 * unchanged.
 */
#include "model/freeformat.h"

#include <gtest/gtest.h>

#include <sstream>

#include "model/state.h"

using namespace torva;

namespace {

// Every field starts at -1, so an item that a slash, an empty item or a bare repeat leaves unset
// still shows -1.
struct Rec {
    int32_t a = -1, b = -1;
    double x = -1, y = -1;
};

Rec read_one(const std::string& text, std::string* next_line = nullptr) {
    std::istringstream in(text);
    FreeReader rd(in, "test file");
    Rec r;
    rd.record("record 1", {FI("A", r.a), FR("X", r.x), FI("B", r.b), FR("Y", r.y)});
    if (next_line) *next_line = rd.text_line("record 2", 10);
    return r;
}

}  // namespace

TEST(FreeFormatReader, SeparatorsContinuationAndLeftovers) {
    struct Case {
        const char* text;
        int32_t a;
        double x;
        int32_t b;
        double y;
    } cases[] = {
        {"1 2.5 3 4.5\n", 1, 2.5, 3, 4.5},
        {"1,2.5,3,4.5\n", 1, 2.5, 3, 4.5},
        {"  1 , 2.5 ,3,   4.5\r\n", 1, 2.5, 3, 4.5},   // CR LF read as LF
        {"1 2.5\n\n3\n4.5 99 junk\n", 1, 2.5, 3, 4.5},  // continues over lines
        {"1 1.5E+03 3 1.5e3\n", 1, 1500, 3, 1500},
        {"1 1.5D+03 3 2\n", 1, 1500, 3, 2},
        {"-1 .5 +3 5.\n", -1, 0.5, 3, 5},
        {"2*7\n", 7, 7, -1, -1},  // never reached: see the repeat test
    };
    // Shown by these cases: CR LF counts as a line end, blank lines are skipped while a record
    // goes on, "99 junk" after the fourth item is dropped, and both E and D exponents give 1500
    // from 1.5x10^3.
    for (const auto& c : cases) {
        // This case is skipped here; repeat counts are checked in RepeatsNullsAndSlash.
        if (std::string(c.text) == "2*7\n") continue;
        Rec r = read_one(c.text);
        EXPECT_EQ(r.a, c.a) << c.text;
        EXPECT_DOUBLE_EQ(r.x, c.x) << c.text;
        EXPECT_EQ(r.b, c.b) << c.text;
        EXPECT_DOUBLE_EQ(r.y, c.y) << c.text;
    }
}

TEST(FreeFormatReader, NextRecordStartsOnNewLine) {
    std::string next;
    // The extra "5 6" on the first line is dropped, so record 2 starts at "NEXT LINE". That text
    // is 9 characters long and is padded with one blank to the width of 10.
    Rec r = read_one("1 2 3 4 5 6\nNEXT LINE\n", &next);
    EXPECT_EQ(r.b, 3);
    EXPECT_EQ(next, "NEXT LINE ");
}

TEST(FreeFormatReader, RepeatsNullsAndSlash) {
    // How the stream is read: r1 takes "2*5" as two fives, and "2*" as two empty items that leave
    // c and d unchanged. r2 starts on the next line, "1,,2", where the empty item between the
    // commas is skipped. r3 reads ",3", where the leading comma makes item a empty. In r4, "4 /"
    // fills a, and the slash leaves b and c unchanged.
    std::istringstream in("2*5 2*\n1,,2\n,3\n4 /\n");
    FreeReader rd(in, "test file");
    double v[4] = {-1, -1, -1, -1};
    rd.record("r1", {FR("a", v[0]), FR("b", v[1]), FR("c", v[2]), FR("d", v[3])});
    EXPECT_DOUBLE_EQ(v[0], 5);
    EXPECT_DOUBLE_EQ(v[1], 5);
    EXPECT_DOUBLE_EQ(v[2], -1);  // r* leaves items unchanged
    EXPECT_DOUBLE_EQ(v[3], -1);
    double w[3] = {-1, -1, -1};
    rd.record("r2", {FR("a", w[0]), FR("b", w[1]), FR("c", w[2])});
    EXPECT_DOUBLE_EQ(w[0], 1);
    EXPECT_DOUBLE_EQ(w[1], -1);  // empty item between commas
    EXPECT_DOUBLE_EQ(w[2], 2);
    double u[2] = {-1, -1};
    rd.record("r3", {FR("a", u[0]), FR("b", u[1])});  // leading comma: first item empty
    EXPECT_DOUBLE_EQ(u[0], -1);
    EXPECT_DOUBLE_EQ(u[1], 3);
    double s[3] = {-1, -1, -1};
    rd.record("r4", {FR("a", s[0]), FR("b", s[1]), FR("c", s[2])});
    EXPECT_DOUBLE_EQ(s[0], 4);
    EXPECT_DOUBLE_EQ(s[1], -1);  // slash ends the record
    EXPECT_DOUBLE_EQ(s[2], -1);
}

// Each message has the form "file, record, item: reason". An integer item given "1.5" is rejected
// rather than cut down. When the data ends, the message names the first item left unfilled: Y for
// three values, A for an empty stream. NaN, an exponent that overflows a double, and a value
// beyond the int32 range are also rejected at their item.
TEST(FreeFormatReader, ErrorsNameFileRecordAndItem) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"1 abc 3 4\n", "test file, record 1, item X: cannot read 'abc'"},
        {"1.5 2 3 4\n", "test file, record 1, item A: cannot read '1.5' as an integer"},
        {"1 2 3\n", "test file, record 1, item Y: the file ends"},
        {"", "test file, record 1, item A: the file ends"},
        {"1 nan 3 4\n", "item X"},
        {"1 1e999 3 4\n", "item X"},
        {"1 2 99999999999 4\n", "item B"},
    };
    for (const auto& c : cases) {
        try {
            read_one(c.text);
            // This is reached only if read_one returned without throwing RunStop.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const RunStop& s) {
            EXPECT_NE(s.message.find(c.expect), std::string::npos) << s.message;
        }
    }
}

TEST(FreeFormatReader, TextLinesArePaddedOrCut) {
    // The default width is 72. The 80 x's are cut to 72, and "short" loses its CR and is padded
    // with blanks to 72. A third read at the end of the stream throws RunStop.
    std::istringstream in(std::string(80, 'x') + "\nshort\r\n");
    FreeReader rd(in, "t");
    EXPECT_EQ(rd.text_line("r1"), std::string(72, 'x'));
    EXPECT_EQ(rd.text_line("r2"), "short" + std::string(67, ' '));
    EXPECT_THROW(rd.text_line("r3"), RunStop);
}

// Records out of line with the lines are noted, naming line and record; what
// is read stays as without the notes.
TEST(FreeFormatReader, MisalignedRecordsAreNotedAndReadAsBefore) {
    struct Case {
        const char* text;
        std::vector<std::string> notes;  // "line: start of what is odd"
    } cases[] = {
        {"1 2.5 3 4.5\n2 9\n", {}},
        {"1 2.5 3 4.5   record 1: a comment\n2 9\n", {}},
        {"1 2.5 3 4.5 /\n2 9\n", {}},
        {"1 2.5 /\n2 9\n", {}},                                 // a slash ends the record early
        {"4*7\n2 9\n", {}},
        {"1 2.5 3 4,5\n2 9\n", {"1: the line holds 1 more item than record 1"}},   // a decimal comma
        {"1 2,5 3 4.5\n2 9\n", {"1: the line holds 1 more item than record 1"}},   // a shift
        {"1 2.5\n3 4.5\n2 9\n", {"1: the line holds 2 of the 4 items of record 1"}},
        {"1 2.5\n\n3\n4.5 99 junk\n2 9\n",
         {"1: the line holds 2 of the 4 items of record 1", "4: the line holds 1 more item than record 1"}},
        {"1 2.5 3\n4.5 6 7\n2 9\n",
         {"1: the line holds 3 of the 4 items of record 1", "2: the line holds 2 more items than record 1"}},
    };
    for (const Case& c : cases) {
        Rec quiet, noted;
        {
            std::istringstream in(c.text);
            FreeReader rd(in, "test file");
            rd.record("record 1", {FI("A", quiet.a), FR("X", quiet.x), FI("B", quiet.b), FR("Y", quiet.y)});
        }
        std::vector<ReadNote> notes;
        std::istringstream in(c.text);
        FreeReader rd(in, "test file");
        rd.note_misalignment(&notes);
        rd.record("record 1", {FI("A", noted.a), FR("X", noted.x), FI("B", noted.b), FR("Y", noted.y)});
        int32_t next = 0, last = 0;
        rd.record("record 2", {FI("N", next), FI("M", last)});
        EXPECT_EQ(next, 2) << c.text;
        EXPECT_EQ(std::tie(noted.a, noted.x, noted.b, noted.y), std::tie(quiet.a, quiet.x, quiet.b, quiet.y)) << c.text;
        // On a count mismatch, the first note is printed to help find the cause.
        ASSERT_EQ(notes.size(), c.notes.size()) << c.text << "\n" << (notes.empty() ? "" : notes[0].message);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i].record, "record 1");
            // rfind with position 0 is a prefix test: each note must begin with the file name,
            // then "line N: ".
            EXPECT_EQ(notes[i].message.rfind("test file, line " + c.notes[i], 0), 0u) << notes[i].message;
        }
    }
}
