#pragma once
// A parameter object: kind (boolean, enumerated, continuous), range, step, shape, default, name,
// unit label, display texts or display and parse functions, whether it is the host's bypass
// switch, and the current value as an atomic 64-bit float. Its texts (both directions) are the
// one text path every format wrapper uses.
// Definition (Init*) runs once, on the constructing thread, and allocates. Afterwards any thread
// may read the value (one atomic load) and the definition; the value is written by exchange on
// whichever thread applies a change. Constrain and the normalised mappings allocate nothing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestin::framework {

enum class ParamType : int32_t { kBool = 0, kEnum = 1, kDouble = 2 };

// Linear: value = min + p (max - min). Exponential: value = min (max / min)^p.
enum class ParamShape : int32_t { kLinear = 0, kExponential = 1 };

// Where a change came from, as handed to the change hooks.
enum class ParamSource : int32_t { kHost = 0, kUI = 1, kPresetRecall = 2 };

class Param {
 public:
  // Writes the text for a value. Called on UI threads only.
  using DisplayFunc = std::function<std::string(double value)>;
  // Reads typed text (leading blanks already skipped) into a value in the parameter's own units;
  // false when it does not parse. Called on UI threads only.
  using ParseFunc = std::function<bool(std::string_view text, double& value)>;

  Param() = default;
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  // Stepped 0..1, texts offText (0) and onText (1).
  void InitBool(const char* name, bool defaultValue, const char* offText = "Off",
                const char* onText = "On");
  // Stepped 0..n-1, value i showing texts[i].
  void InitEnum(const char* name, int defaultValue, std::vector<std::string> texts);
  // Continuous; values are not snapped to step (it is the step hosts may show or use for keys).
  void InitDouble(const char* name, double defaultValue, double minimum, double maximum,
                  double step, const char* label, ParamShape shape, DisplayFunc display = {},
                  ParseFunc parse = {});
  // Frees spare capacity of the display texts (a memory measure only).
  void ShrinkDisplayTexts();

  const std::string& Name() const { return name_; }
  const std::string& Label() const { return label_; }
  ParamType Type() const { return type_; }
  ParamShape Shape() const { return shape_; }
  bool Stepped() const { return type_ != ParamType::kDouble; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Step() const { return step_; }
  double Default() const { return default_; }
  // The host's bypass switch (at most one per plug-in; set at definition time).
  void SetIsBypass(bool isBypass) { bypass_ = isBypass; }
  bool IsBypass() const { return bypass_; }
  // Number of steps of a stepped parameter (max - min for step 1), 0 for a continuous one.
  int StepCount() const;

  // The value in the parameter's own units (one atomic load).
  double Value() const { return value_.load(std::memory_order_relaxed); }
  // Stores Constrain(value) by exchange; returns what was stored.
  double Set(double value);
  // Stores FromNormalized(normalized) by exchange; returns what was stored.
  double SetNormalized(double normalized);
  double Normalized() const { return ToNormalized(Value()); }

  // Rounded to the step when stepped, then clamped to [min, max]; a value that is not finite
  // becomes the default, so no NaN or infinity ever reaches the object.
  double Constrain(double value) const;
  // Constrain, then the shape's value-to-position mapping, clipped to [0, 1].
  double ToNormalized(double value) const;
  // The shape's position-to-value mapping, then Constrain (a non-finite position gives the
  // default).
  double FromNormalized(double normalized) const;

  int NumDisplayTexts() const { return static_cast<int>(texts_.size()); }
  // Text i of a stepped parameter; empty when out of range.
  const std::string& DisplayTextAt(int i) const;
  // Text of value i (rounded to the nearest integer) or null when none has it.
  const std::string* DisplayTextFor(double value) const;
  // The display text of a value: the text of a stepped value, the display function's text, or
  // the value printed with "%.3f" when neither exists. UI threads; allocates.
  std::string DisplayText(double value) const;
  // Typed text into a value in the parameter's own units, constrained. Leading ' ' are skipped;
  // a stepped parameter matches one of its display texts in full, ASCII case ignored, first
  // match wins; a continuous one goes through its parse function, or reads a plain number (C
  // locale) without one. False (value untouched) when nothing matches or parses. UI threads.
  bool ParseText(std::string_view text, double& value) const;

 private:
  std::string name_;
  std::string label_;
  ParamType type_ = ParamType::kDouble;
  ParamShape shape_ = ParamShape::kLinear;
  double min_ = 0.0;
  double max_ = 1.0;
  double step_ = 0.001;
  double default_ = 0.0;
  std::vector<std::string> texts_;
  DisplayFunc display_;
  ParseFunc parse_;
  bool bypass_ = false;
  std::atomic<double> value_{0.0};
};

// Equal texts when ASCII letters are compared without case (other bytes as they are).
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace kestin::framework
