#pragma once
// The fixed configuration a plug-in hands to its base at construction, and the channel I/O
// description ("2.2-2": buses separated by '.', inputs before '-', outputs after it, several
// configurations separated by blanks) parsed into buses.
// Plain values; parsing allocates, so construction threads only (never the audio thread).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestin::framework {

inline constexpr int kMaxEditorSize = 16384;

// Four characters packed into 32 bits, the first in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

enum class PluginType : int32_t { kEffect = 0, kInstrument = 1, kMidiEffect = 2 };

struct BusInfo {
  int channels = 0;
  std::string name;  // what hosts show: "Main", "Aux", "Aux 2", ... on inputs; "Output", ...
};

// One channel configuration: bus 0 of each side is the main bus; further input buses are
// auxiliary (here the side-chain). The plug-in sees the channels of all buses of a side one
// after the other, in bus order.
struct ChannelIOConfig {
  std::vector<BusInfo> inputBuses;
  std::vector<BusInfo> outputBuses;
  int NumInputChannels() const;   // summed over the input buses
  int NumOutputChannels() const;  // summed over the output buses
  // The plug-in's index of the first channel of a bus (the channels of the buses before it).
  int FirstInputChannel(int bus) const;
  int FirstOutputChannel(int bus) const;
  bool operator==(const ChannelIOConfig&) const;  // channel counts; names follow from them
};

// Parses a description such as "2.2-2" or "1-1 2-2" and names the buses. Returns no
// configuration when any part is malformed (empty counts, missing '-', characters other than
// digits, '.', '-' and blanks).
std::vector<ChannelIOConfig> ParseChannelIO(std::string_view description);

struct PluginConfig {
  int numParams = 0;
  int numPresets = 0;
  std::string channelIO;  // e.g. "2.2-2"
  std::string pluginName;
  std::string productName;
  std::string makerName;
  uint32_t versionNumber = 0;  // major in the upper 16 bits, then minor and bug-fix bytes
  uint32_t pluginCode = 0;     // FourCharCode
  uint32_t makerCode = 0;      // FourCharCode
  int latency = 0;             // initial latency, samples
  bool midiIn = false;
  bool midiOut = false;
  bool mpe = false;
  bool stateChunks = true;  // state saved whole through SaveState / LoadState
  PluginType type = PluginType::kEffect;
  bool hasEditor = false;
  int editorWidth = 0;  // default editor size, logical pixels
  int editorHeight = 0;
  int minEditorWidth = 0;
  int maxEditorWidth = kMaxEditorSize;
  int minEditorHeight = 0;
  int maxEditorHeight = kMaxEditorSize;
  bool hostResize = false;  // the host may resize the editor
  std::string bundleId;
  std::string appGroupId;
};

// "major.minor.bugfix" of a version number.
std::string VersionText(uint32_t versionNumber);

}  // namespace kestin::framework
