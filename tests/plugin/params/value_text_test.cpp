/*
 * Checks the text shown for parameter values and the parsing of typed text, in both directions and
 * per value kind. Two tables hold the expected results; they run once in the ordinary locale and
 * again under the CommaLocale fixture, so neither direction may depend on the decimal point of the
 * process. FormatNumber is also compared with the C library's printf, and a round trip checks that
 * formatted text parses back to within its printed precision.
 */
#include "plugin/params/value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>

#include "plugin/params/param_ids.h"

namespace kestin {
namespace {

// Has to stay above kFormatCases: objects in one source file are initialized in order of
// definition, and that table concatenates this string while it is being built.
const std::string kInf = kInfinitySign;

struct FormatCase {
  ValueKind kind;
  double x;
  std::string text;
};

// Several rows sit on the edge where the printed form changes. At 99.94 Hz one decimal still gives
// 99.9, but 99.95 would round up to 100.0, so it is shown as 100. A ratio switches to the infinity
// sign at the same point, before it reaches 100.
const FormatCase kFormatCases[] = {
    {kValueDecibels, -0.04, "0.0 dB"},  // negative zero loses its minus
    {kValueDecibels, -0.5, "-0.5 dB"},   {kValueDecibels, 12.26, "12.3 dB"},
    {kValuePercent, 100, "100 %"},       {kValuePercent, -0.3, "0 %"},
    {kValueHertz, 15, "15.0"},           {kValueHertz, 99.94, "99.9"},
    {kValueHertz, 99.95, "100"},         {kValueHertz, 2500, "2500"},
    {kValueMilliseconds, 0.1, "0.1 ms"}, {kValueMilliseconds, 150, "150 ms"},
    {kValueRatio, 4, "4.0:1"},           {kValueRatio, 99.94, "99.9:1"},
    {kValueRatio, 99.95, kInf + ":1"},   {kValueRatio, 100, kInf + ":1"},
    {kValuePlain, 0.707, "0.71"},        {kValuePlain, -0.001, "0.00"},
};

// A parsed number outside minimum and maximum is clamped, not refused. In rows with ok false,
// value is a filler that is not compared.
struct ParseCase {
  const char* text;
  ValueKind kind;
  double minimum, maximum;
  bool ok;
  double value;
};

// The unit is handled per kind: 2k gives 2 * 1000 = 2000 Hz, 40k gives 40000 and is clamped to
// 30000, and a bare 2 is raised to 15. Overflow also depends on the kind: 1e999 fails for decibels
// but gives the maximum of 100 for a ratio, where infinity has a meaning. A comma is refused as a
// decimal point.
const ParseCase kParseCases[] = {
    {"2k", kValueHertz, 15, 30000, true, 2000},
    {"20 khz", kValueHertz, 15, 30000, true, 20000},
    {"40k", kValueHertz, 15, 30000, true, 30000},  // clamped
    {"1.5 kHz ", kValueHertz, 15, 30000, true, 1500},
    {" \t2.5k", kValueHertz, 15, 30000, true, 2500},
    {"100 Hz", kValueHertz, 15, 30000, true, 100},
    {"0x10", kValueHertz, 15, 30000, true, 16},
    {"1e3", kValueHertz, 15, 30000, true, 1000},
    {"2", kValueHertz, 15, 30000, true, 15},
    {"10 s", kValueHertz, 15, 30000, false, 0},
    {"", kValueHertz, 15, 30000, false, 0},
    {"   ", kValueHertz, 15, 30000, false, 0},
    {"abc", kValueHertz, 15, 30000, false, 0},
    {"1e", kValueHertz, 15, 30000, false, 0},
    {"2,5k", kValueHertz, 15, 30000, false, 0},
    {"-3dB", kValueDecibels, -30, 30, true, -3},
    {"+4.5 DB", kValueDecibels, -30, 30, true, 4.5},
    {"1e-999 dB", kValueDecibels, -30, 30, true, 0},  // underflow is zero, not a failure
    {"1e999 dB", kValueDecibels, -30, 30, false, 0},
    {"-1e999", kValueDecibels, -30, 30, false, 0},
    {"0x1p99999", kValueDecibels, -30, 30, false, 0},
    {"inf", kValueDecibels, -30, 30, false, 0},
    {"nan", kValueDecibels, -30, 30, false, 0},
    {"--3", kValueDecibels, -30, 30, false, 0},
    {"- 3", kValueDecibels, -30, 30, false, 0},
    {"50 %", kValuePercent, 0, 100, true, 50},
    {"50%%", kValuePercent, 0, 100, false, 0},
    {"10 ms", kValueMilliseconds, 0.1, 500, true, 10},
    {"1 m s", kValueMilliseconds, 0.1, 500, true, 1},  // blanks inside the suffix are dropped
    {"10 sec", kValueMilliseconds, 0.1, 500, false, 0},
    {"\xE2\x88\x9E", kValueRatio, 1, 100, true, 100},
    {"\xE2\x88\x9E:1", kValueRatio, 1, 100, true, 100},
    {"inf", kValueRatio, 1, 100, true, 100},
    {"Infinity:1", kValueRatio, 1, 100, true, 100},
    {"1e999", kValueRatio, 1, 100, true, 100},
    {"4:1", kValueRatio, 1, 100, true, 4},
    {"4.0:1", kValueRatio, 1, 100, true, 4},
    {"0.5", kValueRatio, 1, 100, true, 1},
    {"3:2", kValueRatio, 1, 100, false, 0},
    {"-\xE2\x88\x9E", kValueRatio, 1, 100, false, 0},
    {"nan:1", kValueRatio, 1, 100, false, 0},
    {"\xE2\x88\x9E", kValueDecibels, -30, 30, false, 0},  // the sign only means infinity for ratios
    {"0.7", kValuePlain, 0.025, 40, true, 0.7},
    {" 0.7 \t", kValuePlain, 0.025, 40, true, 0.7},
    {"0.7q", kValuePlain, 0.025, 40, false, 0},
    {"0.7 db", kValuePlain, 0.025, 40, false, 0},
};

void CheckFormatTable() {
  for (const FormatCase& c : kFormatCases)
    EXPECT_EQ(FormatValue(c.kind, c.x), c.text) << "kind " << c.kind << " x " << c.x;
}

void CheckParseTable() {
  for (const ParseCase& c : kParseCases) {
    // Lies outside the ranges in the table, so an out that was left alone can be told from one
    // that was written. A failed parse must leave it untouched.
    double out = -12345.0;
    const bool ok = ParseValueText(c.text, c.kind, c.minimum, c.maximum, out);
    EXPECT_EQ(ok, c.ok) << "\"" << c.text << "\" kind " << c.kind;
    EXPECT_EQ(out, c.ok ? c.value : -12345.0) << "\"" << c.text << "\" kind " << c.kind;
  }
}

TEST(ValueText, KindOfEveryParameter) {
  EXPECT_EQ(ValueKindOf(0), kValueDecibels);
  for (int i : {1, 2, 3}) EXPECT_EQ(ValueKindOf(i), kValuePlain) << i;
  EXPECT_EQ(ValueKindOf(4), kValuePercent);
  EXPECT_EQ(ValueKindOf(229), kValuePercent);
  // Indexed by offset within a band. Offsets for switches, choices and Q are plain, as they print
  // without a unit.
  const ValueKind byOffset[kParamsPerBand] = {
      kValuePlain, kValuePlain,        kValueHertz,        kValueDecibels, kValuePlain,
      kValuePlain, kValuePlain,        kValuePlain,        kValueDecibels, kValueDecibels,
      kValueRatio, kValueMilliseconds, kValueMilliseconds, kValuePlain};
  for (int b = 0; b < kNumBands; ++b)
    for (int k = 0; k < kParamsPerBand; ++k)
      EXPECT_EQ(ValueKindOf(kFirstBandParam + kParamsPerBand * b + k), byOffset[k])
          << b << " " << k;
}

TEST(ValueText, FormatsEveryKind) {
  CheckFormatTable();
}

TEST(ValueText, ParsesEveryKind) {
  CheckParseTable();
}

// The C library's printf in the C locale is an independent reference for the conversion itself.
TEST(ValueText, FormatNumberMatchesPrintfInTheCLocale) {
  // Covers sign, width, left-justify, zero-fill and alternate-form flags, plus literal text on
  // either side of the number.
  const char* formats[] = {"%.2f",  "%.1f dB", "%.0f %%", "%.1f:1", "%+.3f",
                           "%8.2f", "%-8.1f|", "%08.2f",  "%#.0f",  "x%.4fy"};
  // 2.5 and 0.125 are exact in binary, so they are true ties at zero and two decimals: the
  // rounding of halves has to agree with printf as well.
  const double values[] = {0.0, 1.0, 2.5, 0.125, 1234.5678, 1e-7, 3.999999, 1e15, 99.95, 0.705};
  for (const char* format : formats) {
    for (double v : values) {
      // Negating 0.0 gives negative zero, so that case is covered too.
      for (double x : {v, -v}) {
        char expected[64];
        std::snprintf(expected, sizeof(expected), format, x);
        std::string reference = expected;
        // Applies FormatNumber's own length limit to the reference before comparing.
        if (reference.size() > 31) reference.resize(31);
        const std::string got = FormatNumber(format, x);
        // Our only departure: a printed negative zero drops its minus.
        if (reference.rfind("-0", 0) == 0 && got == reference.substr(1)) continue;
        EXPECT_EQ(got, reference) << format << " " << x;
      }
    }
  }
}

TEST(ValueText, FormatNumberCutsAt31Characters) {
  // 1e40 has 41 digits before the point, so the cut falls inside the integer part and no decimals
  // are left.
  EXPECT_EQ(FormatNumber("%.1f", 1e40).size(), 31u);
  EXPECT_EQ(FormatNumber("%.1f", 1e40).substr(0, 5), "10000");
  EXPECT_EQ(FormatNumber("-%.1f", 0.0), "0.0");  // literal minus before a zero also goes
  EXPECT_EQ(FormatNumber("%.1f", std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(ValueText, FormatThenParseGivesTheValueBack) {
  struct Case {
    ValueKind kind;
    double minimum, maximum, x, tolerance;
  };
  // Tolerances are half a unit of the last printed digit: 6549.8 Hz prints without decimals, so
  // 0.5. A ratio of 100 prints as infinity and parses back to the maximum, so it must match
  // exactly.
  const Case cases[] = {{kValueDecibels, -30, 30, -7.25, 0.05},
                        {kValuePercent, 0, 200, 37, 0.5},
                        {kValueHertz, 15, 30000, 6549.8, 0.5},
                        {kValueHertz, 15, 30000, 45.4, 0.05},
                        {kValueMilliseconds, 0.1, 500, 2.5, 0.05},
                        {kValueRatio, 1, 100, 4, 0.05},
                        {kValueRatio, 1, 100, 100, 0},
                        {kValuePlain, 0.025, 40, 0.707, 0.005}};
  for (const Case& c : cases) {
    double out = 0;
    ASSERT_TRUE(ParseValueText(FormatValue(c.kind, c.x), c.kind, c.minimum, c.maximum, out))
        << FormatValue(c.kind, c.x);
    EXPECT_NEAR(out, c.x, c.tolerance) << FormatValue(c.kind, c.x);
  }
}

// A host that sets a comma decimal point must not change what we print or parse.
class CommaLocale : public ::testing::Test {
 protected:
  // Changes the decimal point alone; the rest comes from the standard facet.
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };

  void SetUp() override {
    // A null name queries the locale without changing it. The result is copied into a string
    // because a later setlocale call may overwrite the returned buffer.
    savedC_ = std::setlocale(LC_ALL, nullptr);
    savedCpp_ = std::locale();
    // Locale names differ between platforms, so several spellings are tried until one works.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE",
                             "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_ALL, name) == nullptr) continue;
      char probe[16];
      // A locale that loads need not use a comma, so the printed result decides: 2.5 has to come
      // out as 2,5.
      std::snprintf(probe, sizeof(probe), "%.1f", 2.5);
      if (std::string(probe) == "2,5") {
        cLocale_ = name;
        break;
      }
    }
    if (cLocale_.empty()) {
      // No comma locale installed for the C library: at least the C++ global locale gets one.
      std::setlocale(LC_ALL, savedC_.c_str());
      // The new locale takes ownership of the facet and deletes it with the last locale that uses
      // it.
      std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    }
  }

  void TearDown() override {
    // Locales are process-wide and would leak into later tests. The C++ one goes first: making a
    // named locale global also sets the C locale, which would undo the line below if the order
    // were swapped.
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
  }

  std::string savedC_;
  std::locale savedCpp_;
  // Stays empty when no comma locale was found for the C library; the test reads it to report
  // which setup ran.
  std::string cLocale_;
};

TEST_F(CommaLocale, FormatAndParseAreUnchanged) {
  if (cLocale_.empty())
    std::printf("no comma-decimal C locale installed; using a C++ numpunct facet\n");
  else
    std::printf("C locale %s\n", cLocale_.c_str());
  CheckFormatTable();
  CheckParseTable();
  EXPECT_EQ(FormatNumber("%.1f:1", 4.0), "4.0:1");
  double out = 0;
  // A parser that followed the locale would stop at the point, reading 2 and leaving .5k as an
  // unknown suffix.
  EXPECT_TRUE(ParseValueText("2.5k", kValueHertz, 15, 30000, out));
  EXPECT_EQ(out, 2500.0);
}

}  // namespace
}  // namespace kestin
