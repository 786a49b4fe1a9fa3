#pragma once
// Test helper: a ParamAccess over the parameter table with live values of its own, recording
// every gesture call in order. Values are atomics and the log is locked, so two threads may use
// one instance (the store's threading tests).
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/params/param_access.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"

namespace kestin::test {

class RecordingParamAccess final : public ui::ParamAccess {
 public:
  struct Call {
    char what;  // 'b' BeginEdit, 's' SetFromUI, 'e' EndEdit
    int32_t index;
    double position;  // SetFromUI only
    bool operator==(const Call&) const = default;
  };

  RecordingParamAccess() {
    for (int i = 0; i < kNumParams; ++i) live_[i].store(ParamDefs()[i].defaultValue);
  }

  double GetValue(int32_t index) const override { return live_[index].load(); }
  double GetDefault(int32_t index) const override { return ParamDefs()[index].defaultValue; }
  double Constrain(int32_t index, double value) const override {
    const ParamDef& def = ParamDefs()[index];
    if (def.kind != ParamKind::kContinuous) value = std::round(value);
    return value < def.minimum ? def.minimum : (value > def.maximum ? def.maximum : value);
  }
  double ToNormalized(int32_t index, double value) const override {
    const double p = NormalizedFromValue(ParamDefs()[index], Constrain(index, value));
    return p < 0.0 ? 0.0 : (p > 1.0 ? 1.0 : p);
  }
  double FromNormalized(int32_t index, double position) const override {
    return Constrain(index, ValueFromNormalized(ParamDefs()[index], position));
  }
  void BeginEdit(int32_t index) override { Record({'b', index, 0.0}); }
  void SetFromUI(int32_t index, double position) override {
    Record({'s', index, position});
    live_[index].store(FromNormalized(index, position));
  }
  void EndEdit(int32_t index) override { Record({'e', index, 0.0}); }

  void SetLive(int32_t index, double value) { live_[index].store(value); }
  std::vector<Call> Calls() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  void Record(const Call& call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }

  std::array<std::atomic<double>, kNumParams> live_;
  std::mutex mutex_;
  std::vector<Call> calls_;
};

}  // namespace kestin::test
