/*
 * Turns one parameter's values between its own units, a 0..1 position and display text, and keeps
 * the current value in an atomic. An Init* call comes first, because the conversions read the
 * type, range, step and shape it sets. Constrain is the common gate: defaults, Set, SetNormalized
 * and typed text pass through it, so snapping, clamping and the fallback for non-finite input live
 * in one place.
 */
#include "framework/core/param.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kestin::framework {

void Param::InitBool(const char* name, bool defaultValue, const char* offText, const char* onText) {
  InitEnum(name, defaultValue ? 1 : 0, {offText ? offText : "", onText ? onText : ""});
  type_ = ParamType::kBool;
}

void Param::InitEnum(const char* name, int defaultValue, std::vector<std::string> texts) {
  name_ = name ? name : "";
  label_.clear();
  // Set after InitEnum, which writes kEnum; both types count as stepped, so the default was
  // already constrained correctly.
  type_ = ParamType::kEnum;
  shape_ = ParamShape::kLinear;
  min_ = 0.0;
  // Must be read before texts is moved from below. Four texts give the range 0..3; an empty list
  // gives 0..0.
  max_ = texts.empty() ? 0.0 : static_cast<double>(texts.size() - 1);
  step_ = 1.0;
  texts_ = std::move(texts);  // a temporary list is taken over, not copied
  display_ = nullptr;
  parse_ = nullptr;
  default_ = 0.0;  // Constrain below needs a finite fallback first
  // Constrain reads type_, min_, max_ and step_, so they are set by now. With three texts a
  // default of 7 becomes 2.
  default_ = Constrain(defaultValue);
  value_.store(default_, std::memory_order_relaxed);
}

void Param::InitDouble(const char* name, double defaultValue, double minimum, double maximum,
                       double step, const char* label, ParamShape shape, DisplayFunc display,
                       ParseFunc parse) {
  name_ = name ? name : "";
  label_ = label ? label : "";
  type_ = ParamType::kDouble;
  // An exponential shape needs a positive range; anything else falls back to linear.
  shape_ = (shape == ParamShape::kExponential && minimum > 0.0 && maximum > minimum)
               ? ParamShape::kExponential
               : ParamShape::kLinear;
  min_ = minimum;
  max_ = maximum;
  step_ = step;
  texts_.clear();
  display_ = std::move(display);
  parse_ = std::move(parse);
  // Constrain returns default_ for non-finite input, so this seed decides what a NaN defaultValue
  // turns into: the minimum when that is finite.
  default_ = std::isfinite(minimum) ? minimum : 0.0;
  default_ = Constrain(defaultValue);
  value_.store(default_, std::memory_order_relaxed);
}

// May reallocate the list, so references from DisplayTextAt and pointers from DisplayTextFor must
// not be held across this call.
void Param::ShrinkDisplayTexts() {
  texts_.shrink_to_fit();
}

int Param::StepCount() const {
  if (!Stepped() || step_ <= 0.0) return 0;
  return static_cast<int>(std::lround((max_ - min_) / step_));
}

double Param::Set(double value) {
  const double v = Constrain(value);
  value_.exchange(v);
  // Returns the local copy; reading value_ again could give what another thread stored in between.
  return v;
}

double Param::SetNormalized(double normalized) {
  const double v = FromNormalized(normalized);
  value_.exchange(v);
  return v;
}

double Param::Constrain(double value) const {
  if (!std::isfinite(value)) return default_;
  double v = value;
  // Snaps to multiples of step_ counted from zero, halves away from zero (2.5 becomes 3). Clamping
  // follows, so rounding cannot push the result out of the range.
  if (Stepped() && step_ > 0.0) v = std::round(v / step_) * step_;
  if (v < min_) v = min_;
  if (v > max_) v = max_;
  return v;
}

double Param::ToNormalized(double value) const {
  const double v = Constrain(value);
  // A range without width, such as an enum with a single text, would divide by zero below.
  if (max_ <= min_) return 0.0;
  // For an exponential range 20..20000 the value 200 gives log(10) / log(1000), a third;
  // FromNormalized maps a third back to 200.
  double p = shape_ == ParamShape::kExponential ? std::log(v / min_) / std::log(max_ / min_)
                                                : (v - min_) / (max_ - min_);
  if (!(p >= 0.0)) p = 0.0;  // NaN too
  if (p > 1.0) p = 1.0;
  return p;
}

double Param::FromNormalized(double normalized) const {
  if (!std::isfinite(normalized)) return default_;
  const double v = shape_ == ParamShape::kExponential ? min_ * std::pow(max_ / min_, normalized)
                                                      : min_ + normalized * (max_ - min_);
  return Constrain(v);
}

const std::string& Param::DisplayTextAt(int i) const {
  static const std::string kEmpty;
  if (i < 0 || i >= NumDisplayTexts()) return kEmpty;
  return texts_[static_cast<size_t>(i)];
}

const std::string* Param::DisplayTextFor(double value) const {
  if (!std::isfinite(value) || texts_.empty()) return nullptr;
  const double r = std::round(value);
  // Checked while still a double, since casting a negative or too large one to size_t is
  // undefined. With three texts 2.4 finds index 2, while 2.5 rounds to 3 and finds none.
  if (r < 0.0 || r >= static_cast<double>(texts_.size())) return nullptr;
  return &texts_[static_cast<size_t>(r)];
}

std::string Param::DisplayText(double value) const {
  if (Stepped()) {
    const std::string* text = DisplayTextFor(value);
    return text ? *text : std::string();
  }
  if (display_) return display_(value);
  char buffer[64];
  // snprintf cuts a very long number to the buffer and still terminates it.
  std::snprintf(buffer, sizeof(buffer), "%.3f", value);
  return buffer;
}

bool Param::ParseText(std::string_view text, double& value) const {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  const std::string_view rest = text.substr(start);
  if (Stepped()) {
    for (int i = 0; i < NumDisplayTexts(); ++i)
      if (EqualIgnoringAsciiCase(rest, DisplayTextAt(i))) {
        value = min_ + i;
        return true;
      }
    return false;
  }
  double parsed = 0.0;
  if (parse_) {
    if (!parse_(rest, parsed)) return false;
  } else {
    // Only the start of the text has to be a number: "12 dB" reads as 12, because end is not
    // compared with the end of rest.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed);
    if (error != std::errc() || end == rest.data() || !std::isfinite(parsed)) return false;
  }
  value = Constrain(parsed);
  return true;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace kestin::framework
