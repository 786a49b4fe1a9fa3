#pragma once
// Kestin EQ's own overrides of the VST3 interfaces, on top of the format wrapper: initialize
// (Bypass becomes the host's bypass switch) and the parameter texts in both directions. setState
// is the wrapper's: it refuses a stream without its bypass word before anything is applied.
// UI thread, as the format calls these; they allocate.
#include <memory>

#include "framework/vst3/vst3_effect.h"

namespace kestin {

class KestinVst3Effect final : public framework::vst3::Vst3Effect {
 public:
  explicit KestinVst3Effect(std::unique_ptr<framework::PluginBase> plugin);

  kestin::vst3::tresult KESTIN_VST3_CALL initialize(kestin::vst3::FUnknown* context) override;
  kestin::vst3::tresult KESTIN_VST3_CALL
  getParamStringByValue(kestin::vst3::ParamID id, kestin::vst3::ParamValue valueNormalized,
                        kestin::vst3::String128 string) override;
  kestin::vst3::tresult KESTIN_VST3_CALL
  getParamValueByString(kestin::vst3::ParamID id, kestin::vst3::TChar* string,
                        kestin::vst3::ParamValue& valueNormalized) override;
};

}  // namespace kestin
