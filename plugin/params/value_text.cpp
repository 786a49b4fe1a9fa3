/*
 * Converts parameter values to display text and typed text back to values. ValueKindOf maps an
 * index to a kind, FormatValue picks a format for the kind and hands it to FormatNumber, and
 * ParseValueText reads a number, checks its suffix and clamps the result. Nothing is shared
 * between calls, but the suffixes accepted must keep matching the units printed, or displayed text
 * could not be typed back in.
 */
#include "plugin/params/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>

#include "plugin/params/param_ids.h"

namespace kestin {
namespace {

constexpr size_t kMaxTextLength = 31;  // the 32-byte buffer of the hosts' text calls
constexpr int kMaxPrecision = 100;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Conversion {
  bool leftAlign = false, plus = false, space = false, alternate = false, zeroPad = false;
  int width = 0;
  int precision = 6;
  bool upper = false;
};

// One %f conversion, done with std::to_chars so the decimal point is always '.'.
void AppendFixed(std::string& out, const Conversion& conversion, double x) {
  std::string body;
  // The sign bit is read instead of testing x < 0, so -0.0 gets a minus as printf gives it;
  // FormatNumber removes it later if only zeros follow.
  const bool negative = std::signbit(x);
  if (std::isnan(x) || std::isinf(x)) {
    body = std::isnan(x) ? (conversion.upper ? "NAN" : "nan") : (conversion.upper ? "INF" : "inf");
  } else {
    // The largest finite double has 309 digits before the point, so with the point and
    // kMaxPrecision decimals it takes 410 characters and fits.
    char digits[512];
    const auto result = std::to_chars(digits, digits + sizeof(digits), std::fabs(x),
                                      std::chars_format::fixed, conversion.precision);
    if (result.ec != std::errc()) return;
    body.assign(digits, result.ptr);
    // With precision 0 to_chars writes no point, so the # flag has to add it.
    if (conversion.alternate && conversion.precision == 0) body += '.';
  }
  std::string sign;
  if (negative)
    sign = "-";
  else if (conversion.plus)
    sign = "+";
  else if (conversion.space)
    sign = " ";
  const size_t length = sign.size() + body.size();
  const size_t width = static_cast<size_t>(conversion.width);
  if (length >= width) {
    out += sign;
    out += body;
  } else if (conversion.leftAlign) {
    out += sign;
    out += body;
    out.append(width - length, ' ');
  } else if (conversion.zeroPad && std::isfinite(x)) {
    // Zeros go between sign and digits: width 7 and precision 1 turn -3.5 into -0003.5. Infinity
    // and NaN are padded with blanks instead.
    out += sign;
    out.append(width - length, '0');
    out += body;
  } else {
    out.append(width - length, ' ');
    out += sign;
    out += body;
  }
}

// Reads a floating-point number as strtod does in the C locale: optional sign, decimal or
// hexadecimal digits with an optional point and exponent, or inf, infinity, nan. Returns the
// number of characters used (0 when there is no number).
size_t ReadNumber(std::string_view text, double& value) {
  size_t pos = 0;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading plus.
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view rest = text.substr(pos);
  // from_chars would accept a minus of its own, so without this test "+-5" would read as a number.
  if (rest.empty() || rest[0] == '+' || rest[0] == '-') return 0;
  const char* first = rest.data();
  const char* last = rest.data() + rest.size();

  // Hexadecimal: "0x" followed by a hex digit, or by a point and a hex digit.
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    const bool digitNext = IsHexDigit(rest[2]);
    const bool pointDigit = rest[2] == '.' && rest.size() > 3 && IsHexDigit(rest[3]);
    if (digitNext || pointDigit) {
      double v = 0.0;
      // from_chars expects no 0x prefix, so it starts two characters in. The count returned is
      // measured from first and includes the prefix: "0x1F" gives 31 with 4 characters used.
      const auto result = std::from_chars(first + 2, last, v, std::chars_format::hex);
      if (result.ec == std::errc()) {
        value = negative ? -v : v;
        return pos + static_cast<size_t>(result.ptr - first);
      }
      if (result.ec == std::errc::result_out_of_range) {
        // Overflow when the binary exponent is positive, else underflow to zero.
        const std::string_view used(first, static_cast<size_t>(result.ptr - first));
        const size_t p = used.find_first_of("pP");
        const bool big = p == std::string_view::npos || p + 1 >= used.size() || used[p + 1] != '-';
        const double v2 = big ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -v2 : v2;
        return pos + used.size();
      }
      // Fall through: the decimal reader takes the leading "0".
    }
  }

  double v = 0.0;
  const auto result = std::from_chars(first, last, v, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return 0;
  // from_chars leaves v unchanged on a range error, so the result has to be worked out from the
  // text it matched.
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range means overflow or underflow; the decimal magnitude of the leading digit
    // tells which.
    const std::string_view used(first, static_cast<size_t>(result.ptr - first));
    const size_t e = used.find_first_of("eE");
    const std::string_view mantissa = used.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
      std::string_view exp = used.substr(e + 1);
      bool expNegative = false;
      if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        expNegative = exp[0] == '-';
        exp.remove_prefix(1);
      }
      for (char c : exp) {
        // Growth stops once the exponent reaches 100000, so a long run of digits cannot overflow
        // the long.
        if (exponent < 100000) exponent = exponent * 10 + (c - '0');
      }
      if (expNegative) exponent = -exponent;
    }
    // Position of the first non-zero digit relative to the point.
    long magnitude = 0;
    const size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string_view::npos) {
      magnitude = static_cast<long>(whole.size() - firstNonZero) - 1;
    } else if (point != std::string_view::npos) {
      const std::string_view fraction = mantissa.substr(point + 1);
      const size_t nz = fraction.find_first_not_of('0');
      magnitude = nz == std::string_view::npos ? -100000 : -static_cast<long>(nz) - 1;
    }
    // For "123e400" the leading digit has magnitude 2, and 2 + 400 is positive, so the result is
    // infinity. For "0.001e-400" it is -3 - 400, so the result is zero.
    const bool big = magnitude + exponent > 0;
    const double v2 = big ? std::numeric_limits<double>::infinity() : 0.0;
    value = negative ? -v2 : v2;
    return pos + used.size();
  }
  value = negative ? -v : v;
  return pos + static_cast<size_t>(result.ptr - first);
}

// Expects the suffix lower-cased and without blanks, as ParseValueText builds it. An empty suffix
// suits every kind. The multiplier brings the number to the kind's own unit and differs from 1
// only for kilohertz: "2.5 kHz" becomes 2500.
bool SuffixAccepted(ValueKind kind, const std::string& suffix, double& multiplier) {
  multiplier = 1.0;
  if (suffix.empty()) return true;
  switch (kind) {
    case kValuePlain:
      return false;
    case kValueDecibels:
      return suffix == "db";
    case kValuePercent:
      return suffix == "%";
    case kValueHertz:
      if (suffix == "hz") return true;
      if (suffix == "k" || suffix == "khz") {
        multiplier = 1000.0;
        return true;
      }
      return false;
    case kValueMilliseconds:
      return suffix == "ms";
    case kValueRatio:
      return suffix == ":1";
  }
  return false;
}

}  // namespace

ValueKind ValueKindOf(int index) {
  switch (index) {
    case kParamOutputGain:
      return kValueDecibels;
    case kParamWet:
    case kParamGainScale:
      return kValuePercent;
    default:
      break;
  }
  // This must come before the remainder below, which would otherwise give indices outside the band
  // block a band's kind.
  if (index < kFirstBandParam || index >= kFirstBandParam + kNumBands * kParamsPerBand)
    return kValuePlain;
  // The remainder is the offset within a band: index 21 gives (21 - 5) % 14 = 2, the second band's
  // frequency.
  switch ((index - kFirstBandParam) % kParamsPerBand) {
    case kBandFrequency:
      return kValueHertz;
    case kBandGain:
    case kBandThreshold:
    case kBandRange:
      return kValueDecibels;
    case kBandRatio:
      return kValueRatio;
    case kBandAttack:
    case kBandRelease:
      return kValueMilliseconds;
    default:
      return kValuePlain;
  }
}

std::string FormatNumber(std::string_view format, double x) {
  std::string out;
  bool converted = false;
  // Stops as soon as the text passes the limit; the excess is cut off after the loop.
  for (size_t i = 0; i < format.size() && out.size() <= kMaxTextLength;) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    Conversion conversion;
    for (; j < format.size(); ++j) {
      const char c = format[j];
      if (c == '-')
        conversion.leftAlign = true;
      else if (c == '+')
        conversion.plus = true;
      else if (c == ' ')
        conversion.space = true;
      else if (c == '#')
        conversion.alternate = true;
      else if (c == '0')
        conversion.zeroPad = true;
      else
        break;
    }
    int width = 0;
    // The cap keeps the int from overflowing on a long digit run and loses nothing, since 64 is
    // already beyond the text limit.
    for (; j < format.size() && IsDigit(format[j]); ++j)
      width = std::min(width * 10 + (format[j] - '0'), 64);
    conversion.width = width;
    // A point without digits means precision 0, as in printf; without a point the default of 6
    // stays.
    if (j < format.size() && format[j] == '.') {
      int precision = 0;
      for (++j; j < format.size() && IsDigit(format[j]); ++j)
        precision = std::min(precision * 10 + (format[j] - '0'), kMaxPrecision);
      conversion.precision = precision;
    }
    // x is printed once, so a second f conversion fails this test as well. Only the % is copied in
    // that case, and the loop then copies the rest as ordinary characters: "%d" stays "%d".
    if (!converted && j < format.size() && (format[j] == 'f' || format[j] == 'F')) {
      conversion.upper = format[j] == 'F';
      AppendFixed(out, conversion, x);
      converted = true;
      i = j + 1;
    } else {
      // Not a conversion we print: keep it as literal text.
      out += format[i++];
    }
  }
  if (out.size() > kMaxTextLength) out.resize(kMaxTextLength);

  // The check runs on the rounded text because the rounding creates the case: -0.04 dB prints as
  // "-0.0 dB" and becomes "0.0 dB", while "-0.5 dB" keeps its sign. The lead ends at a blank,
  // percent sign or colon, so the unit is not tested.
  if (!out.empty() && out[0] == '-') {
    const std::string_view s = std::string_view(out).substr(1);
    const std::string_view lead = s.substr(0, s.find_first_of(" %:"));
    if (!lead.empty() && lead.find_first_not_of("0.") == std::string_view::npos)
      return std::string(s);
  }
  return out;
}

std::string FormatValue(ValueKind kind, double x) {
  switch (kind) {
    case kValuePlain:
      return FormatNumber("%.2f", x);
    case kValueDecibels:
      return FormatNumber("%.1f dB", x);
    case kValuePercent:
      return FormatNumber("%.0f %%", x);
    case kValueHertz:
      // 99.95 is where one decimal would round up to 100.0: 99.94 prints as "99.9" and 99.95 as
      // "100". No unit is printed for this kind.
      return FormatNumber(x < 99.95 ? "%.1f" : "%.0f", x);
    case kValueMilliseconds:
      return FormatNumber(x < 99.95 ? "%.1f ms" : "%.0f ms", x);
    case kValueRatio:
      if (x < 99.95) return FormatNumber("%.1f:1", x);
      // Ratios from 99.95 up share this text, and ParseValueText reads it back as infinity, which
      // the clamp turns into the parameter's maximum.
      return std::string(kInfinitySign) + ":1";
  }
  return FormatNumber("%.2f", x);
}

bool ParseValueText(std::string_view text, ValueKind kind, double minimum, double maximum,
                    double& out) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const std::string_view rest = text.substr(pos);

  double number = 0.0;
  size_t used = 0;
  const std::string_view infinity(kInfinitySign);
  // ReadNumber does not know the infinity sign, so it is matched here first. substr shortens
  // itself to the text left, so short input is no problem.
  if (kind == kValueRatio && rest.substr(0, infinity.size()) == infinity) {
    number = std::numeric_limits<double>::infinity();
    used = infinity.size();
  } else {
    used = ReadNumber(rest, number);
    if (used == 0 || std::isnan(number)) return false;
  }

  std::string suffix;
  for (char c : rest.substr(used)) {
    // Blanks are dropped wherever they stand, so "3 k Hz" gives the suffix "khz".
    if (!IsBlank(c)) suffix += AsciiLower(c);
    if (suffix.size() > 8) return false;  // longer than any accepted suffix
  }
  double multiplier = 1.0;
  if (!SuffixAccepted(kind, suffix, multiplier)) return false;
  // An overflowing number such as "1e999" arrives here as infinity too: it is refused for
  // decibels, but a ratio takes it and ends at the maximum.
  if (kind != kValueRatio && std::isinf(number)) return false;

  // Scaling comes before clamping because the limits are in the kind's own unit: "30 k" has to be
  // compared as 30000.
  double v = multiplier * number;
  if (v > maximum) v = maximum;
  if (v < minimum) v = minimum;
  out = v;
  return true;
}

}  // namespace kestin
