#pragma once
// Kestin EQ's own answers on the CLAP interface: parameter information, the audio-ports
// configuration and its name, and the editor size adjustment. Everything else (parameter texts
// too) is the wrapper's and the plug-in object's. Main thread, like the calls they answer.
#include <memory>

#include "framework/clap/clap_plugin.h"

namespace kestin::clap {

class KestinClap final : public framework::ClapPlugin {
 public:
  using framework::ClapPlugin::ClapPlugin;

  bool AnswerParamInfo(std::uint32_t index, clap_param_info_t* info) override;
  std::uint32_t AnswerPortsConfigCount() override;
  bool AnswerPortsConfig(std::uint32_t index, clap_audio_ports_config_t* config) override;
  bool AnswerAdjustSize(std::uint32_t* width, std::uint32_t* height) override;

  // The size adjustment on plain numbers (in: the host's proposal, out: what the editor takes).
  static void AdjustSize(std::uint32_t& width, std::uint32_t& height, double scale, int minWidth,
                         int minHeight);

 private:
  double ScreenScale() const;
};

}  // namespace kestin::clap
