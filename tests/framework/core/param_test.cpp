/*
 * Exercises a single parameter on its own, with no plug-in or host around it. A value reaches it
 * as a plain number, a normalized position or text, and each path ends in the same constraint:
 * stepped kinds round, all are clamped to their range, and non-finite numbers fall back to the
 * default. Each test must first call one of the Init functions, which sets the range, shape and
 * texts that the later calls depend on.
 */
#include "framework/core/param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace kestin::framework {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Param, ConstrainRoundsSteppedAndClamps) {
  Param slope;
  slope.InitEnum("Slope", 1, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  // A half rounds up, so 2.5 gives 3. 8.6 would round to 9, but the last index is 8, so the clamp
  // decides.
  struct Case {
    double in, out;
  } cases[] = {{2.4, 2.0}, {2.5, 3.0}, {-3.0, 0.0}, {8.6, 8.0}, {100.0, 8.0}, {0.49, 0.0}};
  for (const Case& c : cases) EXPECT_EQ(slope.Constrain(c.in), c.out) << c.in;
  // Nine texts take the indices 0 to 8, which makes eight steps between them.
  EXPECT_EQ(slope.StepCount(), 8);
  EXPECT_TRUE(slope.Stepped());
}

TEST(Param, ContinuousValuesAreNotSnappedToTheStep) {
  Param gain;
  gain.InitDouble("Gain", 0.0, -30.0, 30.0, 0.001, "", ParamShape::kLinear);
  // The 0.001 passed at Init does not quantise the value; snapping would have given 1.235.
  EXPECT_EQ(gain.Constrain(1.23456789), 1.23456789);
  EXPECT_EQ(gain.Constrain(-31.0), -30.0);
  EXPECT_EQ(gain.StepCount(), 0);
}

TEST(Param, NonFiniteValuesBecomeTheDefault) {
  Param freq;
  freq.InitDouble("Frequency", 1000.0, 15.0, 30000.0, 0.001, "", ParamShape::kExponential);
  Param flag;
  flag.InitBool("Active", true);
  // Infinities go to the default too, not to the nearer limit as a large finite value would.
  for (double bad : {kNaN, kInf, -kInf}) {
    EXPECT_EQ(freq.Constrain(bad), 1000.0);
    EXPECT_EQ(flag.Constrain(bad), 1.0);
    EXPECT_EQ(freq.FromNormalized(bad), 1000.0);
    EXPECT_EQ(freq.Set(bad), 1000.0);
    EXPECT_TRUE(std::isfinite(freq.Value()));
    EXPECT_TRUE(std::isfinite(freq.ToNormalized(bad)));
  }
}

TEST(Param, ShapesMapPositionsByClosedForms) {
  Param freq;
  freq.InitDouble("Frequency", 1000.0, 15.0, 30000.0, 0.001, "", ParamShape::kExponential);
  // The exponential shape is min * (max / min)^position. Here max / min is 30000 / 15 = 2000, so
  // the middle is 15 * sqrt(2000), about 670.8.
  EXPECT_NEAR(freq.FromNormalized(0.5), 15.0 * std::sqrt(2000.0), 1e-9);
  // A value outside the range is clamped before it is mapped, so the position stays within 0 to 1.
  EXPECT_EQ(freq.ToNormalized(40000.0), 1.0);
  EXPECT_EQ(freq.ToNormalized(1.0), 0.0);
  EXPECT_NEAR(freq.ToNormalized(15.0 * std::sqrt(2000.0)), 0.5, 1e-12);
  Param q;
  q.InitDouble("Q", 1.0, 0.025, 40.0, 0.001, "", ParamShape::kExponential);
  // 40 / 0.025 = 1600 and its root is 40, so the middle is 0.025 * 40 = 1.
  EXPECT_NEAR(q.FromNormalized(0.5), 1.0, 1e-12);
  Param gain;
  gain.InitDouble("Gain", 0.0, -30.0, 30.0, 0.001, "", ParamShape::kLinear);
  EXPECT_EQ(gain.FromNormalized(0.5), 0.0);
  EXPECT_EQ(gain.ToNormalized(-30.0), 0.0);
  EXPECT_EQ(gain.FromNormalized(1.5), 30.0);
}

TEST(Param, DisplayTexts) {
  Param mode;
  mode.InitEnum("Phase Mode", 0, {"Zero Latency", "Natural Phase"});
  EXPECT_EQ(mode.DisplayText(1.0), "Natural Phase");
  EXPECT_EQ(mode.DisplayText(0.6), "Natural Phase");
  // Display lookup rounds but does not clamp: 0.6 finds text 1, while 5.0 finds nothing instead of
  // the last text.
  EXPECT_EQ(mode.DisplayText(5.0), "");
  EXPECT_EQ(mode.DisplayTextFor(-1.0), nullptr);
  EXPECT_EQ(mode.NumDisplayTexts(), 2);
  // Shrinking must leave the texts and their indices as they were.
  mode.ShrinkDisplayTexts();
  EXPECT_EQ(mode.DisplayTextAt(0), "Zero Latency");
  EXPECT_EQ(mode.DisplayTextAt(2), "");

  Param wet;
  wet.InitDouble("Wet", 100.0, 0.0, 100.0, 0.001, "%", ParamShape::kLinear,
                 [](double v) { return std::to_string(static_cast<int>(v)) + " %"; });
  EXPECT_EQ(wet.DisplayText(50.0), "50 %");
  EXPECT_EQ(wet.Label(), "%");
  Param plain;
  plain.InitDouble("Plain", 0.0, 0.0, 1.0, 0.001, "", ParamShape::kLinear);
  // Without a display function the number itself is printed, here with three decimals.
  EXPECT_EQ(plain.DisplayText(0.25), "0.250");
}

TEST(Param, BooleanDefinition) {
  Param b;
  b.InitBool("Bypass", false);
  EXPECT_EQ(b.Type(), ParamType::kBool);
  EXPECT_EQ(b.Min(), 0.0);
  EXPECT_EQ(b.Max(), 1.0);
  EXPECT_EQ(b.Default(), 0.0);
  EXPECT_EQ(b.DisplayText(1.0), "On");
  EXPECT_EQ(b.DisplayText(0.0), "Off");
  // The position 0.7 is rounded to a whole state, and the call returns the value that was stored.
  EXPECT_EQ(b.SetNormalized(0.7), 1.0);
  EXPECT_EQ(b.Normalized(), 1.0);
}

TEST(Param, ParseTextMatchesTextsOrReadsNumbers) {
  Param mode;
  // The last two texts differ only in case, so a match that ignores case has two candidates and
  // the lower index must win.
  mode.InitEnum("Phase Mode", 0, {"Zero Latency", "Natural Phase", "natural phase"});
  Param gain;
  gain.InitDouble("Gain", 0.0, -30.0, 30.0, 0.001, "", ParamShape::kLinear);
  // A parse function that knows one word and answers out of range for another.
  Param shaped;
  // The empty braces leave the display function out, so the lambda lands in the parse function's
  // place.
  shaped.InitDouble("Shaped", 1.0, 1.0, 10.0, 0.001, "", ParamShape::kLinear, {},
                    [](std::string_view text, double& value) {
                      if (text == "five")
                        value = 5.0;
                      else if (text == "huge")
                        value = 1e9;
                      else
                        return false;
                      return true;
                    });
  // Leading blanks are skipped but a trailing one counts, and part of a text is no match. Parsed
  // numbers are clamped, so -40 gives -30 and "huge" gives 10. When a parse function refuses, as
  // for "5", the text is not read as a number instead.
  struct Case {
    const Param* param;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {&mode, "Natural Phase", true, 1.0},
      {&mode, "NATURAL PHASE", true, 1.0},  // first match
      {&mode, "  zero latency", true, 0.0},
      {&mode, "Natural", false, 0.0},
      {&mode, "Natural Phase ", false, 0.0},
      {&mode, "", false, 0.0},
      {&gain, "12.5", true, 12.5},
      {&gain, "  -40", true, -30.0},
      {&gain, "inf", false, 0.0},
      {&gain, "dB", false, 0.0},
      {&shaped, " five", true, 5.0},
      {&shaped, "huge", true, 10.0},
      {&shaped, "5", false, 0.0},
  };
  for (const Case& c : cases) {
    // The marker shows that a failed parse leaves the caller's value untouched.
    double value = -123.0;
    EXPECT_EQ(c.param->ParseText(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -123.0) << c.text;
  }
  Param flag;
  flag.InitBool("Bypass", false);
  double on = 0.0;
  EXPECT_TRUE(flag.ParseText("oN", on));
  EXPECT_EQ(on, 1.0);
  // The name "Bypass" alone does not mark the parameter; the flag has to be set explicitly.
  EXPECT_FALSE(flag.IsBypass());
  flag.SetIsBypass(true);
  EXPECT_TRUE(flag.IsBypass());
}

TEST(Param, AsciiCaseComparison) {
  EXPECT_TRUE(EqualIgnoringAsciiCase("Band Input", "bAND iNPUT"));
  EXPECT_FALSE(EqualIgnoringAsciiCase("Band", "Band "));
  EXPECT_FALSE(EqualIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));  // e and E with acute: not ASCII
  EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
}

}  // namespace
}  // namespace kestin::framework
