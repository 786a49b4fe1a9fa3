/*
 * Turns a channel description into bus lists and formats version numbers. ParseChannelIO cuts the
 * text at blanks, splits each item at its dash and gives both halves to ParseBuses; when both
 * succeed, NameBuses labels the buses by position. The first malformed item discards the
 * configurations already parsed, so a caller gets either all of them or none. The channel queries
 * of ChannelIOConfig are sums over the parsed counts.
 */
#include "framework/core/plugin_config.h"

#include <cstdio>

namespace kestin::framework {
namespace {

// "2.2" -> buses {2, 2}; false when a count is missing or not a number.
bool ParseBuses(std::string_view text, std::vector<BusInfo>& buses) {
  buses.clear();
  size_t pos = 0;
  while (true) {
    const size_t dot = text.find('.', pos);
    const std::string_view part = text.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
    // At most four digits keep count at 9999 or below, so the arithmetic cannot overflow. The
    // empty test rejects "", ".2" and "2.", where pos ends up at the end of the text and substr
    // yields an empty part.
    if (part.empty() || part.size() > 4) return false;
    int count = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      count = count * 10 + (c - '0');
    }
    // A count of 0 is accepted: "0-2" gives one input bus without channels, not an empty input
    // list.
    buses.push_back(BusInfo{count, {}});
    if (dot == std::string_view::npos) return true;
    pos = dot + 1;
  }
}

// Inputs: "Main", "Aux", "Aux 2", ...; outputs: "Output", "Output 2", ...
void NameBuses(std::vector<BusInfo>& inputs, std::vector<BusInfo>& outputs) {
  for (size_t i = 0; i < inputs.size(); ++i)
    inputs[i].name = i == 0 ? "Main" : i == 1 ? "Aux" : "Aux " + std::to_string(i);
  for (size_t i = 0; i < outputs.size(); ++i)
    outputs[i].name = i == 0 ? "Output" : "Output " + std::to_string(i + 1);
}

// With buses {2, 2}, bus 1 starts at channel 2. An index past the end gives the total, a negative
// one gives 0.
int FirstChannel(const std::vector<BusInfo>& buses, int bus) {
  int n = 0;
  for (int i = 0; i < bus && i < static_cast<int>(buses.size()); ++i) n += buses[i].channels;
  return n;
}

}  // namespace

int ChannelIOConfig::FirstInputChannel(int bus) const {
  return FirstChannel(inputBuses, bus);
}

int ChannelIOConfig::FirstOutputChannel(int bus) const {
  return FirstChannel(outputBuses, bus);
}

int ChannelIOConfig::NumInputChannels() const {
  int n = 0;
  for (const BusInfo& bus : inputBuses) n += bus.channels;
  return n;
}

int ChannelIOConfig::NumOutputChannels() const {
  int n = 0;
  for (const BusInfo& bus : outputBuses) n += bus.channels;
  return n;
}

bool ChannelIOConfig::operator==(const ChannelIOConfig& other) const {
  auto same = [](const std::vector<BusInfo>& a, const std::vector<BusInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].channels != b[i].channels) return false;
    return true;
  };
  return same(inputBuses, other.inputBuses) && same(outputBuses, other.outputBuses);
}

std::vector<ChannelIOConfig> ParseChannelIO(std::string_view description) {
  std::vector<ChannelIOConfig> configs;
  size_t pos = 0;
  while (pos < description.size()) {
    if (description[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = description.find(' ', pos);
    if (end == std::string_view::npos) end = description.size();
    const std::string_view item = description.substr(pos, end - pos);
    const size_t dash = item.find('-');
    // Exactly one dash is required, so both "2" and "1-1-1" fail.
    if (dash == std::string_view::npos || item.find('-', dash + 1) != std::string_view::npos)
      return {};
    ChannelIOConfig config;
    if (!ParseBuses(item.substr(0, dash), config.inputBuses) ||
        !ParseBuses(item.substr(dash + 1), config.outputBuses))
      return {};
    NameBuses(config.inputBuses, config.outputBuses);
    configs.push_back(std::move(config));
    // Stops on the blank itself; the top of the loop skips it, so runs of blanks do no harm.
    pos = end;
  }
  return configs;
}

std::string VersionText(uint32_t versionNumber) {
  char text[32];
  // 0x00010203 becomes "1.2.3"; the longest text, "65535.255.255", fits the buffer.
  std::snprintf(text, sizeof(text), "%u.%u.%u", versionNumber >> 16, (versionNumber >> 8) & 0xFFu,
                versionNumber & 0xFFu);
  return text;
}

}  // namespace kestin::framework
