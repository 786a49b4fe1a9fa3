/*
 * Answers a host's questions about parameters, port layouts and editor size from the wrapper's
 * results and the plug-in object's configuration. Layouts are looked up by position in
 * ChannelIOConfigs, so the count and the per-index answer must come from the same list. Size
 * proposals pass through one static function that snaps width and height separately.
 */
#include "clap/kestin_clap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/snap_editor_size.h"

namespace kestin::clap {

namespace {
constexpr std::uint32_t kLargestProposal =
    0x100000;  // sizes are unsigned; keep the arithmetic in int range

// Channel counts other than 1 and 2 get null, which CLAP reads as an unspecified type.
const char* PortType(int channels) {
  return channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);
}

}  // namespace

bool KestinClap::AnswerParamInfo(std::uint32_t index, clap_param_info_t* info) {
  // The wrapper's answer (ranges, defaults, stepping), with what Kestin EQ adds: every parameter
  // needs the process call to take effect.
  if (!ClapPlugin::AnswerParamInfo(index, info)) return false;
  // Or-ed in after the wrapper has filled the record, so the flags it set stay.
  info->flags |= CLAP_PARAM_REQUIRES_PROCESS;
  return true;
}

std::uint32_t KestinClap::AnswerPortsConfigCount() {
  return static_cast<std::uint32_t>(Base().ChannelIOConfigs().size());
}

bool KestinClap::AnswerPortsConfig(std::uint32_t index, clap_audio_ports_config_t* config) {
  const auto& configs = Base().ChannelIOConfigs();
  if (index >= configs.size()) return false;
  const framework::ChannelIOConfig& io = configs[index];
  const int i = io.inputBuses.empty() ? 0 : io.inputBuses[0].channels;
  const int o = io.outputBuses.empty() ? 0 : io.outputBuses[0].channels;
  std::memset(config, 0, sizeof(*config));
  // The id is the list position, so reordering the layouts changes which one an id selects.
  config->id = index;
  // A stereo main input with a second input bus and a stereo output reads "2 + sidechain-2";
  // without the second bus it is "2-2".
  std::snprintf(config->name, sizeof(config->name), "%d%s-%d", i,
                io.inputBuses.size() >= 2 ? " + sidechain" : "", o);
  config->input_port_count = static_cast<std::uint32_t>(io.inputBuses.size());
  config->output_port_count = static_cast<std::uint32_t>(io.outputBuses.size());
  config->has_main_input = true;
  config->main_input_channel_count = static_cast<std::uint32_t>(i);
  config->main_input_port_type = PortType(i);
  config->has_main_output = true;
  config->main_output_channel_count = static_cast<std::uint32_t>(o);
  config->main_output_port_type = PortType(o);
  return true;
}

void KestinClap::AdjustSize(std::uint32_t& width, std::uint32_t& height, double scale, int minWidth,
                            int minHeight) {
  // Clamped while still unsigned: 4294967295 becomes 1048576, where a plain cast to int would give
  // a negative size.
  const int w = static_cast<int>(std::min(width, kLargestProposal));
  const int h = static_cast<int>(std::min(height, kLargestProposal));
  height = static_cast<std::uint32_t>(SnapEditorSize(h, scale, minHeight));
  width = static_cast<std::uint32_t>(SnapEditorSize(w, scale, minWidth));
}

double KestinClap::ScreenScale() const {
  // The open editor's real scale, so that the sizes offered are ones its window can take.
  return EditorScreenScale();
}

bool KestinClap::AnswerAdjustSize(std::uint32_t* width, std::uint32_t* height) {
  if (!width || !height) return true;
  const auto& config = Base().Config();
  AdjustSize(*width, *height, ScreenScale(), config.minEditorWidth, config.minEditorHeight);
  return true;
}

}  // namespace kestin::clap
