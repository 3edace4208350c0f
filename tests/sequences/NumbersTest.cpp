/*
 * Checks the path a number takes from the text of a box to the text of a result: reading it,
 * cutting or rounding it to a whole number, and writing it out in decimal, hex or as a dump entry.
 * The reading rules sit in one table test fed by several groups of rows, each compared on the
 * value and on the out-of-range flag. Separate tests cover correct rounding of very long texts,
 * agreement with std::from_chars and texts with odd bytes. The padding helpers change the string
 * they are given, so their tests look at the caller's copy as well as the result.
 */
#include "sequences/Numbers.h"

#include <gtest/gtest.h>

#include "support/DecimalCommaRun.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace vantorel::sequences {
namespace {

using namespace std::string_literals;

struct ParseCase {
    std::string text;
    // Not compared when outOfRange is set, so the 0 in those rows is only a filler.
    double value;
    bool outOfRange = false;
    // A short name for a text too long to read in a test's name; other rows go by number.
    const char* name = nullptr;
};

// Some texts run to 200000 characters, so a named row prints its name and length in place of the
// text.
void PrintTo(const ParseCase& c, std::ostream* os) {
    if (c.name)
        *os << c.name << " (" << c.text.size() << " characters)";
    else
        *os << "'" << c.text << "'";
}

std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) {
    return info.param.name ? std::string(info.param.name) : std::to_string(info.index);
}

class ParseNumberTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTable, ReadsTheNumberAtTheFront) {
    const auto& c = GetParam();
    const ParsedNumber r = ParseNumber(c.text);
    EXPECT_EQ(r.outOfRange, c.outOfRange);
    if (!c.outOfRange) {
        // The comparison is exact, so a result one rounding step away from the nearest double
        // fails.
        EXPECT_EQ(r.value, c.value);
    }
}

// Blanks, tabs and line feeds are skipped even inside a number, so "1 e 3" is 1000. An exponent
// without digits is dropped, which leaves "2E+" as 2, and a comma or second point ends the number.
INSTANTIATE_TEST_SUITE_P(
    Decimal, ParseNumberTable,
    ::testing::Values(
        ParseCase{" 160", 160}, ParseCase{"12abc", 12}, ParseCase{"1.5.2", 1.5},
        ParseCase{"2.5E2", 250}, ParseCase{"2.5e+2", 250}, ParseCase{"25e-1", 2.5},
        ParseCase{"1,5", 1}, ParseCase{"-3", -3}, ParseCase{"+5", 5}, ParseCase{"255.9", 255.9},
        ParseCase{"-0.5", -0.5}, ParseCase{"1e10", 1e10}, ParseCase{"1 2", 12},
        ParseCase{"  12", 12}, ParseCase{"\t1\n2 ", 12}, ParseCase{"- 5", -5},
        ParseCase{".5", 0.5}, ParseCase{"5.", 5}, ParseCase{"2E", 2}, ParseCase{"2E+", 2},
        ParseCase{"2E-x", 2}, ParseCase{"1 e 3", 1000}, ParseCase{"0.1", 0.1},
        ParseCase{"007", 7}, ParseCase{"0.000", 0},
        // "D" is no exponent.
        ParseCase{"2D3", 2}, ParseCase{"2d3", 2},
        // CR is not ignored: it ends the number.
        ParseCase{"1\r2", 1}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    NoNumber, ParseNumberTable,
    ::testing::Values(ParseCase{"", 0}, ParseCase{"Constans", 0}, ParseCase{"Stop ", 0},
                      ParseCase{"x101", 0}, ParseCase{"$5", 0}, ParseCase{"A0", 0},
                      ParseCase{"1F", 1}, ParseCase{"&H", 0}, ParseCase{"&h", 0},
                      ParseCase{"&O", 0}, ParseCase{"&", 0}, ParseCase{"&X1", 0},
                      ParseCase{"-", 0}, ParseCase{"+", 0}, ParseCase{".", 0},
                      ParseCase{"-.", 0}, ParseCase{"--5", 0}, ParseCase{"+-5", 0},
                      ParseCase{"E5", 0}, ParseCase{".E5", 0}, ParseCase{"   ", 0},
                      // A sign in front of a prefix gives no number.
                      ParseCase{"-&HFF", 0}, ParseCase{"+&O7", 0}),
    CaseName);

// Values that fit 16 bits are read as signed 16-bit numbers, larger ones as signed 32-bit:
// "&HFFFF" is -1 but "&H10000" is 65536. What counts is the value, not the number of digits, so
// leading zeros do no harm. Anything above 32 bits is out of range.
INSTANTIATE_TEST_SUITE_P(
    HexAndOctal, ParseNumberTable,
    ::testing::Values(ParseCase{"&hA0", 160}, ParseCase{"&HA0", 160}, ParseCase{"&h A0", 160},
                      ParseCase{"&hff", 255}, ParseCase{"&HFFFF", -1}, ParseCase{"&H8000", -32768},
                      ParseCase{"&H7FFF", 32767}, ParseCase{"&H10000", 65536},
                      ParseCase{"&H7FFFFFFF", 2147483647}, ParseCase{"&H80000000", -2147483648.0},
                      ParseCase{"&HFFFFFFFF", -1}, ParseCase{"&H100", 256}, ParseCase{"&HA0G5", 160},
                      ParseCase{"&H00000000000000FF", 255}, ParseCase{"&O377", 255},
                      ParseCase{"&o377", 255}, ParseCase{"&O177777", -1}, ParseCase{"&O78", 7},
                      ParseCase{"&O37777777777", -1},
                      ParseCase{"&H100000000", 0, true}, ParseCase{"&O40000000000", 0, true},
                      ParseCase{"&H" + std::string(1000, 'F'), 0, true, "Hex_1000_Fs"}),
    CaseName);

// Too large a value is flagged, too small a one simply becomes 0. 300 ones with e-299 is 1.11...,
// or 10/9, although the digits alone are near 1e299. Exponents of twenty digits must not overflow
// the counter that collects them.
INSTANTIATE_TEST_SUITE_P(
    Range, ParseNumberTable,
    ::testing::Values(ParseCase{"1e400", 0, true}, ParseCase{"-1e400", 0, true},
                      ParseCase{"1e308", 1e308}, ParseCase{"1.7976931348623157e308", 1.7976931348623157e308},
                      ParseCase{"1.8e308", 0, true}, ParseCase{"1e-400", 0},
                      ParseCase{"1e99999999999999999999", 0, true}, ParseCase{"1e-99999999999999999999", 0},
                      ParseCase{std::string(1000, '9'), 0, true, "Nines_1000"},
                      ParseCase{"0." + std::string(1000, '0') + "1", 0, false, "Point_1000_zeros_1"},
                      ParseCase{std::string(300, '1') + "e-299", 10.0 / 9.0, false, "Ones_300_e_minus299"},
                      // The point's position and the exponent of a long text, summed whole:
                      // 1e-200001 * 1e150000 is tiny, 1.1e199999 * 1e-150000 is huge.
                      ParseCase{"0." + std::string(200000, '0') + "1e150000", 0, false,
                                "Point_200000_zeros_1_e150000"},
                      ParseCase{std::string(200000, '1') + "e-150000", 0, true, "Ones_200000_e_minus150000"}),
    CaseName);

TEST(ParseNumber, ManyDigitsAreStillCorrectlyRounded) {
    // 9007199254740993 = 2^53 + 1 lies exactly halfway between two doubles: ties to even.
    EXPECT_EQ(ParseNumber("9007199254740993").value, 9007199254740992.0);
    // A non-zero digit far behind decides the tie upwards.
    EXPECT_EQ(ParseNumber("9007199254740993." + std::string(900, '0') + "1").value, 9007199254740994.0);
    // 1000 digits of a whole number with a point in the middle.
    const std::string big = std::string(200, '1') + "." + std::string(800, '1');
    // 200 digits stand before the point, so the value is about 1.11e199. This check allows a few
    // rounding steps, unlike the exact ones above.
    EXPECT_DOUBLE_EQ(ParseNumber(big).value, 1.1111111111111111e199);
    EXPECT_EQ(ParseNumber("4.9406564584124654e-324").value, std::numeric_limits<double>::denorm_min());
}

TEST(ParseNumber, AgreesWithACorrectlyRoundedReader) {
    // Short and long forms, exponents near the exact-power limits, many digits.
    const std::vector<std::string> texts = {
        "0.1",  "0.3",   "255.9",  "123456789012345",  "1234567890123456", "12345678901234567890",
        "1e22", "1e23",  "3e-22",  "3e-23",            "9007199254740993", "0.000001234567",
        "4.35", "1e-5",  "2.2250738585072014e-308",    "123.456e-10",      "98765432109876.5e7",
        "7e300", "5e-324", "8.988465674311579e307"};
    for (const auto& t : texts) {
        double expected = 0;
        // std::from_chars gives the double nearest to the text and does not depend on the locale,
        // which makes it a fit yardstick.
        std::from_chars(t.data(), t.data() + t.size(), expected);
        EXPECT_EQ(ParseNumber(t).value, expected) << t;
        EXPECT_EQ(ParseNumber("-" + t).value, -expected) << t;
    }
}

TEST(ParseNumber, HostileTextsGiveAFiniteOrFlaggedValue) {
    // The s suffix keeps the zero bytes, where a plain literal would end at the first one. "1\0"
    // and "5" are written apart because "\05" would be read as a single octal escape.
    const std::vector<std::string> texts = {
        "\0"s,          "1\0" "5"s,   "&H\0FF"s,        std::string(100000, '0'),
        std::string(100000, '.'), std::string(100000, ' ') + "7", "\xff\xfe\x80"s,
        "-" + std::string(5000, '9') + "e-5000", "1e" + std::string(5000, '9'),
        "&O" + std::string(5000, '7'), "9" + std::string(400, '0') + "e-50",
    };
    for (const auto& t : texts) {
        const ParsedNumber r = ParseNumber(t);
        EXPECT_FALSE(std::isnan(r.value)) << t.size();
        if (!r.outOfRange) {
            EXPECT_TRUE(std::isfinite(r.value)) << t.size();
        } else {
            // A flagged value is an infinity, never some leftover finite number.
            EXPECT_TRUE(std::isinf(r.value));
        }
    }
    // A zero byte is not skipped like a blank: it ends the number, so the 5 behind it is ignored.
    EXPECT_EQ(ParseNumber("1\0" "5"s).value, 1);
    EXPECT_EQ(ParseNumber("\0" "5"s).value, 0);
    EXPECT_EQ(ParseNumber(std::string(100000, ' ') + "7").value, 7);
    // 5000 nines with e-5000 is 0.999..., closer to 1 than to any other double.
    EXPECT_EQ(ParseNumber("-" + std::string(5000, '9') + "e-5000").value, -1.0);
    // 9 followed by 400 zeros is 9e400. With e-50 that is 9e350, beyond the largest double; with
    // e-100 it is 9e300, which fits.
    EXPECT_TRUE(ParseNumber("9" + std::string(400, '0') + "e-50").outOfRange);
    EXPECT_EQ(ParseNumber("9" + std::string(400, '0') + "e-100").value, 9e300);
    EXPECT_DOUBLE_EQ(ParseNumber(std::string(200000, '1') + "e-199800").value, 1.1111111111111111e199);
}

// Because the infinity carries the sign, a caller that only tests for 0 to 255 rejects these
// values without looking at the flag.
TEST(ParseNumber, OutOfRangeValueFailsEveryRangeCheck) {
    EXPECT_GT(ParseNumber("1e400").value, 255.0);
    EXPECT_LT(ParseNumber("-1e400").value, 0.0);
    EXPECT_GT(ParseNumber("&H1FFFFFFFF").value, 255.0);
}

TEST(WholeNumbers, WholePartIsTheFloor) {
    EXPECT_EQ(WholePart(255.9), 255);
    // The floor goes down, not towards zero. That is why the constant "-0.5" counts as -1 and is
    // refused instead of being sent as 0.
    EXPECT_EQ(WholePart(-0.5), -1);
    EXPECT_EQ(WholePart(3.0), 3);
    EXPECT_EQ(WholePart(-3.0), -3);
    // 1e300 fits no integer type, so the whole part has to stay a double throughout.
    EXPECT_EQ(WholePart(1e300), 1e300);
}

// Halves go to the even side: 2.5 gives 2 and 3.5 gives 4. 4503599627370497 is 2^52 + 1, where
// neighbouring doubles are 1 apart, so a method that adds 0.5 and cuts would end up on the wrong
// whole number.
TEST(WholeNumbers, RoundHalfEvenSendsHalvesToTheEvenNeighbour) {
    const std::vector<std::pair<double, double>> cases = {
        {2.5, 2},   {3.5, 4},   {250.5, 250}, {251.5, 252}, {0.5, 0},   {1.5, 2},
        {-0.5, -0}, {-1.5, -2}, {-2.5, -2},   {2.4, 2},     {2.6, 3},   {-2.6, -3},
        {1e300, 1e300}, {4503599627370497.0, 4503599627370497.0}};
    for (const auto& [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
    EXPECT_TRUE(std::isinf(RoundHalfEven(std::numeric_limits<double>::infinity())));
}

TEST(Texts, NumberTextOfIntegers) {
    EXPECT_EQ(NumberText(5), " 5");
    EXPECT_EQ(NumberText(-3), "-3");
    EXPECT_EQ(NumberText(0), " 0");
    // A byte has to come out as a number, not as the character with that code.
    EXPECT_EQ(NumberText(std::uint8_t{255}), " 255");
    // The smallest 64-bit value is written as a subtraction because 9223372036854775808 fits no
    // signed literal. It also has no positive counterpart, so it cannot be negated to get at its
    // digits.
    EXPECT_EQ(NumberText(std::int64_t{-9223372036854775807LL - 1}), "-9223372036854775808");
    EXPECT_EQ(NumberText(std::uint32_t{4294967295u}), " 4294967295");
}

TEST(Texts, NumberTextOfDoubles) {
    const std::vector<std::pair<double, std::string>> cases = {
        {128.0, " 128"},       {0.0, " 0"},         {-0.0, " 0"},        {-3.0, "-3"},
        {2.5, " 2.5"},         {-2.5, "-2.5"},      {0.5, " .5"},        {0.0001, " .0001"},
        {0.00001, " 1E-05"},   {1e14, " 100000000000000"},               {1e15, " 1E+15"},
        {1.5e20, " 1.5E+20"},  {-1e100, "-1E+100"}, {1.0 / 3.0, " .333333333333333"},
        {123.456, " 123.456"}, {999999999999999.9, " 1E+15"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NumberText(in), out) << in;
    EXPECT_EQ(NumberText(static_cast<double>(128.0f)), " 128");
}

TEST(Texts, HexText) {
    EXPECT_EQ(HexText(0), "0");
    EXPECT_EQ(HexText(10), "A");
    EXPECT_EQ(HexText(0xA0), "A0");
    EXPECT_EQ(HexText(0xFFFFFFFFu), "FFFFFFFF");
}

TEST(Texts, PaddingChangesTheCallersText) {
    std::string a = "A";
    EXPECT_EQ(&PadHex2(a), &a);
    EXPECT_EQ(a, "0A");
    std::string ff = "FF";
    EXPECT_EQ(PadHex2(ff), "FF");
    std::string empty;
    // At most one zero is put in front, so an empty text becomes "0" and not "00".
    EXPECT_EQ(PadHex2(empty), "0");

    // The first character goes, normally the blank that NumberText leaves for the sign, and what
    // remains is filled up to three digits: " 5" becomes "005". The rule is blind to what it
    // drops, so "12345" gives "2345", and a text with nothing left stays empty.
    const std::vector<std::pair<std::string, std::string>> dec = {
        {" 5", "005"}, {" 10", "010"}, {" 200", "200"}, {" 0", "000"}, {"", ""}, {"x", ""},
        {"12345", "2345"}};
    for (auto [in, out] : dec) {
        std::string t = in;
        EXPECT_EQ(&PadDec3(t), &t);
        EXPECT_EQ(t, out) << "'" << in << "'";
    }
}

// Each entry ends in a blank, so entries can be appended one after another and still be told
// apart, as in "0A 00 ".
TEST(Texts, DumpEntries) {
    EXPECT_EQ(HexDumpEntry(10), "0A ");
    EXPECT_EQ(HexDumpEntry(255), "FF ");
    EXPECT_EQ(HexDumpEntry(0), "00 ");
    EXPECT_EQ(DecDumpEntry(10), "010 ");
    EXPECT_EQ(DecDumpEntry(255), "255 ");
    EXPECT_EQ(DecDumpEntry(0), "000 ");
    EXPECT_EQ(DecDumpEntry(7), "007 ");
}

}  // namespace
}  // namespace vantorel::sequences
