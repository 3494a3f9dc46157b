#include "text/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace torva;

struct FCase {
    double v;
    int w, d;
    const char* out;
};

TEST(LayoutWriter, FixedPointFields) {
    const double inf = std::numeric_limits<double>::infinity();
    const FCase cases[] = {
        {0.5, 10, 2, "      0.50"},      // leading zero when there is room
        {0.5, 3, 2, ".50"},              // and none when there is not
        {-0.5, 4, 2, "-.50"},
        {-0.5, 5, 2, "-0.50"},
        {-0.001, 6, 2, " -0.00"},        // sign kept on a value that rounds to zero
        {-0.004999, 4, 2, "-.00"},
        {-0.0, 6, 2, "  0.00"},          // but an exact zero has no sign
        {-0.0, 3, 2, ".00"},
        {-0.0, 4, 0, "  0."},
        {0.125, 5, 2, " 0.12"},          // exact binary tie goes to even
        {0.375, 5, 2, " 0.38"},
        {12345.0, 7, 2, "*******"},      // too wide
        {9999.994, 7, 2, "9999.99"},
        {999999.96, 8, 1, "********"},
        {80.0, 10, 2, "     80.00"},
        {59.9999999, 10, 2, "     60.00"},
        {3.0, 4, 0, "  3."},
        {inf, 10, 2, "  Infinity"},
        {-inf, 10, 2, " -Infinity"},
        {-inf, 4, 2, "-Inf"},
        {-inf, 3, 2, "***"},
        {inf, 4, 2, " Inf"},
        {std::nan(""), 10, 2, "       NaN"},
        {std::nan(""), 2, 1, "**"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_F(c.v, c.w, c.d), c.out) << c.v << " F" << c.w << "." << c.d;
}

TEST(LayoutWriter, ExponentFields) {
    const FCase cases[] = {
        {9999999.0, 9, 2, " 0.10E+08"},
        {29000.0, 10, 3, " 0.290E+05"},
        {0.0, 10, 3, " 0.000E+00"},
        {-0.0, 10, 3, " 0.000E+00"},     // an exact zero has no sign
        {-0.00001234, 10, 3, "-0.123E-04"},
        {0.1235, 10, 3, " 0.123E+00"},
        {9.9996e5, 10, 3, " 0.100E+07"},  // rounding carries into the exponent
        {1.2e100, 12, 3, "   0.120+101"},  // three-digit exponent drops the letter
        {1e-100, 10, 3, " 0.100E-99"},
        {1.5, 8, 3, ".150E+01"},
        {-1.5, 8, 3, "********"},
        {-1.5, 9, 3, "-.150E+01"},
        {-2.5e-120, 11, 3, " -0.250-119"},
        {0.00001234567, 16, 4, "      0.1235E-04"},
        {-2.5, 16, 4, "     -0.2500E+01"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_E(c.v, c.w, c.d), c.out) << c.v << " E" << c.w << "." << c.d;
}

TEST(LayoutWriter, IntegerAndTextFields) {
    EXPECT_EQ(format_I(7, 2, 2), "07");
    EXPECT_EQ(format_I(123, 2, 2), "**");
    EXPECT_EQ(format_I(-100, 3), "***");
    EXPECT_EQ(format_I(-12, 4), " -12");
    EXPECT_EQ(format_I(526, 4), " 526");
    EXPECT_EQ(format_A("FT.", 5), "  FT.");
    EXPECT_EQ(format_A("ABCDEFG", 3), "ABC");
}

TEST(LayoutWriter, WholeLayouts) {
    EXPECT_EQ(format_layout("5X, 73(\"=\")", {}), "     " + std::string(73, '=') + "\n");
    // Leading, doubled and trailing slashes give empty lines.
    EXPECT_EQ(format_layout("/, /, 10X, \"A\", /, \"B\", /", {}), "\n\n          A\nB\n\n");
    EXPECT_EQ(format_layout("15X, \"Date:  March \", I2.2, \", \", I4, 5X, \"Time:  \", I2.2, \":\", I2.2, \":\", I2.2",
                            {5, 2019, 9, 4, 7}),
              "               Date:  March 05, 2019     Time:  09:04:07\n");
    EXPECT_EQ(format_layout("E17.4, 3E16.4", {1.0, 2.0, 3.0, 4.0}),
              "       0.1000E+01      0.2000E+01      0.3000E+01      0.4000E+01\n");
    EXPECT_EQ(format_layout("11X, F7.2, 6X, F8.1, 6X, F8.1, A1, 3X, F9.1", {1.5, 0.1, 0.7, "*", 0.8}),
              "              1.50           0.1           0.7*         0.8\n");
    EXPECT_EQ(format_layout("10X, A", {"abc"}), "          abc\n");
    // The write stops at the first field without a value.
    EXPECT_EQ(format_layout("\"X=\", F5.1, \" end\"", {}), "X=\n");
    EXPECT_THROW(format_layout("F5.1", {1.0, 2.0}), std::logic_error);
    // Groups repeat as a whole, a zero count drops the group, a doubled quote is one quote,
    // and the write still stops at the first field without a value inside a repeated group.
    EXPECT_EQ(format_layout("2(I2, 1X), \"e\"", {1, 2}), " 1  2 e\n");
    EXPECT_EQ(format_layout("2(I2, \"|\"), /, \"x\"", {7}), " 7|\n");
    EXPECT_EQ(format_layout("\"a\"\"b\", 0(\"z\"), 2x, 2(\"c\", 2(\"d\"))", {}), "a\"b  cddcdd\n");
    // A layout is compiled once but formats each write's own values; text built at run time
    // gives what the same literal gives.
    EXPECT_EQ(format_layout("I3, F6.2", {1, 2.5}), "  1  2.50\n");
    EXPECT_EQ(format_layout("I3, F6.2", {-4, 0.125}), " -4  0.12\n");
    EXPECT_EQ(format_layout(std::string("I3, ") + "F6.2", {-4, 0.125}), " -4  0.12\n");
    // A layout put together at run time is checked when it is first written.
    EXPECT_THROW(format_layout(std::string("Q5"), {1.0}), std::logic_error);
    EXPECT_THROW(format_layout(std::string("F5"), {1.0}), std::logic_error);
    EXPECT_THROW(format_layout(std::string("2(I3"), {1}), std::logic_error);
}

TEST(LayoutWriter, ListRecordOfIntegers) {
    std::ostringstream os;
    WRITE_LIST(&os, {4, 55, 1, 4});
    EXPECT_EQ(os.str(), "           4          55           1           4\n");
}

// A numeric field too narrow for its value is reported with the value's place
// in the write and the layout's text before it; a text field of asterisks (the
// plug marker) and values that fit are not.
TEST(LayoutWriter, OverflowingFieldIsReported) {
    const struct {
        const char* layout;
        std::vector<double> values;
        std::size_t value;  // 0: none
        const char* label;
    } cases[] = {
        {"10X, \"- TIP AREA =\", F10.2", {1e300}, 1, "          - TIP AREA ="},  // skips join the text
        {"10X, \"- TIP AREA =\", F10.2", {9999999.99}, 0, ""},
        {"F6.1, 2X, F6.1", {1.0, 123456.0}, 2, "  "},
        {"E10.2, A1", {1e8}, 0, ""},
        {"I3", {1000}, 1, ""},
        {"I3", {-99}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::ostringstream out;
        torva::LayoutCache cache;
        const std::string text = c.layout;
        torva::FieldOverflow o;
        if (text == "E10.2, A1") {
            o = torva::WRITE(&out, torva::Layout(text), {c.values[0], std::string("*")}, cache);
        } else if (text[0] == 'I') {
            o = torva::WRITE(&out, torva::Layout(text), {static_cast<int64_t>(c.values[0])}, cache);
        } else if (c.values.size() == 2) {
            o = torva::WRITE(&out, torva::Layout(text), {c.values[0], c.values[1]}, cache);
        } else {
            o = torva::WRITE(&out, torva::Layout(text), {c.values[0]}, cache);
        }
        EXPECT_EQ(o.value, c.value) << out.str();
        if (c.value) {
            EXPECT_EQ(o.number, c.values[c.value - 1]);
            EXPECT_EQ(o.label, c.label);
        }
    }
}

// The quick conversion of the number fields writes what the exact one writes,
// on every width and precision the layouts use. Near a rounding tie the scaled
// value cannot tell the side: every tie (k + 1/2) 10^-d of a fixed field below
// 10^5 in its last digit, every tie of an exponent field's digits in every
// decade from 10^-30 to 10^30, every power of ten, and three doubles either
// side of each. Then values at random: of any magnitude, of any bits, and
// decimals of a few digits more than the field shows; 10^6 of each field kind
// here, and as many as TORVA_LAYOUT_RANDOM_VALUES says by hand.
namespace {

struct NumberField {
    char letter;
    int d;
    std::vector<int> widths;
};

const std::vector<NumberField>& layout_field_kinds() {
    static const std::vector<NumberField> kinds = {
        {'F', 1, {8, 9}},         {'F', 2, {6, 7, 9, 10, 11, 12, 13}}, {'F', 3, {8, 9}},
        {'E', 2, {9}},            {'E', 3, {10}},                      {'E', 4, {16, 17, 18, 19}},
    };
    return kinds;
}

// Checks v and its neighbours, of either sign, each on the next width of the
// kind in turn; counts the mismatches.
long check_around(const NumberField& k, double v, int neighbours, long& checked) {
    long wrong = 0;
    double below = v, above = v;
    for (int n = 0; n <= neighbours; ++n) {
        for (double x : {below, above, -below, -above}) {
            {
                const int w = k.widths[checked % k.widths.size()];
                const std::string quick = k.letter == 'F' ? format_F(x, w, k.d) : format_E(x, w, k.d);
                const std::string exact = k.letter == 'F' ? format_F_exact(x, w, k.d) : format_E_exact(x, w, k.d);
                ++checked;
                if (quick != exact && ++wrong <= 5)
                    ADD_FAILURE() << std::hexfloat << x << std::defaultfloat << " (" << x << ") " << k.letter << w
                                  << "." << k.d << ": quick \"" << quick << "\", exact \"" << exact << "\"";
            }
        }
        below = std::nextafter(below, -1.0);
        above = std::nextafter(above, 2 * above + 1);
    }
    return wrong;
}

}  // namespace

TEST(LayoutWriter, QuickNumberFieldsMatchTheExactConversionNearTiesAndPowersOfTen) {
    long checked = 0, wrong = 0;
    for (const NumberField& k : layout_field_kinds()) {
        SCOPED_TRACE(std::string(1, k.letter) + std::to_string(k.d));
        if (k.letter == 'F') {
            const double scale = std::pow(10.0, k.d);
            for (long j = 0; j < 100000; ++j) wrong += check_around(k, (j + 0.5) / scale, 3, checked);
        } else {
            const long first = static_cast<long>(std::pow(10.0, k.d - 1)), last = first * 10;
            for (int e = -30; e <= 30; ++e) {
                const double unit = std::pow(10.0, e - k.d + 1);
                for (long n = first; n < last; ++n) wrong += check_around(k, (n + 0.5) * unit, 3, checked);
            }
        }
        for (int e = -30; e <= 30; ++e) wrong += check_around(k, std::pow(10.0, e), 3, checked);
        wrong += check_around(k, 0.0, 3, checked);
    }
    EXPECT_EQ(wrong, 0) << "of " << checked;
}

TEST(LayoutWriter, QuickNumberFieldsMatchTheExactConversionAtRandom) {
    long count = 1000000;
    if (const char* n = std::getenv("TORVA_LAYOUT_RANDOM_VALUES")) count = std::atol(n);
    std::mt19937_64 rng(34);
    for (const NumberField& k : layout_field_kinds()) {
        SCOPED_TRACE(std::string(1, k.letter) + std::to_string(k.d));
        long checked = 0, wrong = 0;
        std::uniform_real_distribution<double> exponent(-8, 16), unit(0, 1);
        for (long i = 0; i < count && wrong < 5; ++i) {
            double v = 0;
            switch (i % 3) {
                case 0:  // any magnitude a field may be given
                    v = std::pow(10.0, exponent(rng)) * (1 + unit(rng));
                    break;
                case 1: {  // any bits of a finite double
                    const uint64_t bits = rng();
                    std::memcpy(&v, &bits, sizeof v);
                    if (!std::isfinite(v)) v = 0;
                    break;
                }
                default:  // a decimal with one to three digits more than the field shows
                    v = static_cast<double>(rng() % 100000000) / std::pow(10.0, k.d + 1 + rng() % 3);
            }
            const int w = k.widths[i % k.widths.size()];
            for (double x : {v, -v}) {
                const std::string quick = k.letter == 'F' ? format_F(x, w, k.d) : format_E(x, w, k.d);
                const std::string exact = k.letter == 'F' ? format_F_exact(x, w, k.d) : format_E_exact(x, w, k.d);
                ++checked;
                if (quick != exact) {
                    ++wrong;
                    ADD_FAILURE() << std::hexfloat << x << std::defaultfloat << " " << k.letter << w << "." << k.d
                                  << ": quick \"" << quick << "\", exact \"" << exact << "\"";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << checked;
        if (std::getenv("TORVA_LAYOUT_RANDOM_VALUES"))
            std::printf("%c%d: %ld values (both signs), %ld differ\n", k.letter, k.d, checked, wrong);
    }
}
