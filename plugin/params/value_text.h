#pragma once
// Text of parameter values for hosts, knobs and typed entry: the display kind of each parameter,
// number printing and the parser for typed text. Numbers are converted in the C locale whatever
// locale the host has set. Pure functions, any thread; the formatters return std::string
// (they allocate only for texts longer than the small-string buffer, which none of ours are).
#include <cstdint>
#include <string>
#include <string_view>

namespace kestin {

enum ValueKind : int32_t {
  kValuePlain = 0,
  kValueDecibels = 1,
  kValuePercent = 2,
  kValueHertz = 3,
  kValueMilliseconds = 4,
  kValueRatio = 5,
};
inline constexpr int kNumValueKinds = 6;

// The three UTF-8 bytes of the infinity sign that the ratio's text uses.
inline constexpr const char* kInfinitySign = "\xE2\x88\x9E";

// Display kind of parameter index (0 to 229); indices outside that range are plain.
ValueKind ValueKindOf(int index);

// Prints x with a printf-style format holding at most one conversion of the form
// %[flags][width][.precision]f (plus literal text and %%), at most 31 characters. A negative
// zero such as "-0.0 dB" loses its minus sign. Other conversions are copied as literal text.
std::string FormatNumber(std::string_view format, double x);

// The host-facing text of value x for a kind.
std::string FormatValue(ValueKind kind, double x);

// Parses typed text for a kind and clamps the value to [minimum, maximum]. Writes out only on
// success. Fails for no number, NaN, a suffix the kind does not accept, or an infinite number for
// any kind but the ratio.
bool ParseValueText(std::string_view text, ValueKind kind, double minimum, double maximum,
                    double& out);

}  // namespace kestin
