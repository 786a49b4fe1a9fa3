#include "framework/core/param.h"

#include <cmath>
#include <cstdio>

namespace kestin::framework {

void Param::InitBool(const char* name, bool defaultValue, const char* offText, const char* onText) {
  InitEnum(name, defaultValue ? 1 : 0, {offText ? offText : "", onText ? onText : ""});
  type_ = ParamType::kBool;
}

void Param::InitEnum(const char* name, int defaultValue, const std::vector<std::string>& texts) {
  name_ = name ? name : "";
  label_.clear();
  type_ = ParamType::kEnum;
  shape_ = ParamShape::kLinear;
  min_ = 0.0;
  max_ = texts.empty() ? 0.0 : static_cast<double>(texts.size() - 1);
  step_ = 1.0;
  texts_ = texts;
  display_ = nullptr;
  default_ = 0.0;  // Constrain below needs a finite fallback first
  default_ = Constrain(defaultValue);
  value_.store(default_, std::memory_order_relaxed);
}

void Param::InitDouble(const char* name, double defaultValue, double minimum, double maximum,
                       double step, const char* label, ParamShape shape, DisplayFunc display) {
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
  default_ = std::isfinite(minimum) ? minimum : 0.0;
  default_ = Constrain(defaultValue);
  value_.store(default_, std::memory_order_relaxed);
}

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
  if (Stepped() && step_ > 0.0) v = std::round(v / step_) * step_;
  if (v < min_) v = min_;
  if (v > max_) v = max_;
  return v;
}

double Param::ToNormalized(double value) const {
  const double v = Constrain(value);
  if (max_ <= min_) return 0.0;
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
  std::snprintf(buffer, sizeof(buffer), "%.3f", value);
  return buffer;
}

}  // namespace kestin::framework
