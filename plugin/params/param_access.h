#pragma once
// How the editor and the preset and A/B store read and change parameters: every change goes
// through an edit gesture so the host, the parameter object and the change counter all see it.
// UI thread only. The interface itself allocates nothing; implementations may.
#include <cstdint>

namespace kestin::ui {

// Abstract, no data. The destructor is protected and not virtual: owners hold the concrete type
// (the plug-in's DelegateAccess, a test's fake) and never delete through this interface.
class ParamAccess {
 public:
  virtual double GetValue(int32_t index) const = 0;    // current value, in its own units
  virtual double GetDefault(int32_t index) const = 0;  // default value, in its own units
  // Rounded to the step for stepped parameters (booleans and enumerations: to an integer),
  // then clamped to [minimum, maximum].
  virtual double Constrain(int32_t index, double value) const = 0;
  // Constrain, then the parameter shape's value-to-position mapping, clipped to [0, 1].
  virtual double ToNormalized(int32_t index, double value) const = 0;
  // The shape's position-to-value mapping, then Constrain.
  virtual double FromNormalized(int32_t index, double position) const = 0;
  virtual void BeginEdit(int32_t index) = 0;                   // opens the host's gesture
  virtual void SetFromUI(int32_t index, double position) = 0;  // sends a normalised value
  virtual void EndEdit(int32_t index) = 0;                     // closes the host's gesture

 protected:
  ParamAccess() = default;
  ParamAccess(const ParamAccess&) = default;
  ParamAccess& operator=(const ParamAccess&) = default;
  ~ParamAccess() = default;
};

}  // namespace kestin::ui
