#pragma once
// A small WAV reader and writer of our own, so that the host tool needs no libsndfile and works in
// the Windows build. Reads PCM 16/24/32-bit and IEEE float 32/64-bit (also in the extensible
// header); writes 32-bit float. Any thread; allocates.
#include <cstdint>
#include <string>
#include <vector>

namespace kestin::host {

struct WavData {
  double sampleRate = 48000.0;
  std::vector<std::vector<double>> channels;  // each the same length
  std::size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool ReadWav(const std::string& path, WavData& wav, std::string& error);
bool WriteWav(const std::string& path, const WavData& wav, std::string& error);

// The same, over bytes in memory (the file functions use these; tests use them directly).
bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData& wav, std::string& error);
std::vector<std::uint8_t> EncodeWav(const WavData& wav);

}  // namespace kestin::host
