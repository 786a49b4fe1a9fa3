// The host tool's own WAV reader and writer.
#include "tools/hosting/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using kestin::host::EncodeWav;
using kestin::host::ParseWav;
using kestin::host::WavData;

// Builds a minimal WAV file in memory, independent of the encoder under test. The samples go in as
// raw little-endian bytes, so a test controls the exact bit patterns the parser sees.
std::vector<std::uint8_t> PcmFile(std::uint16_t format, std::uint16_t bits, std::uint16_t channels,
                                  const std::vector<std::uint8_t>& samples,
                                  bool extensible = false) {
  std::vector<std::uint8_t> out;
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  std::uint32_t fmtSize = extensible ? 40 : 16;
  tag("RIFF");
  // The RIFF size counts what follows it: "WAVE", the empty LIST header, the fmt header and body,
  // the data header and the samples. With a 16-byte fmt and 4 sample bytes that is 4 + 8 + 16 + 8
  // + 8 + 4 = 48, in a file of 56 bytes.
  u32(4 + 8 + fmtSize + 8 + 8 + static_cast<std::uint32_t>(samples.size()));
  tag("WAVE");
  tag("LIST");  // a chunk to skip
  u32(0);
  tag("fmt ");
  u32(fmtSize);
  u16(extensible ? 0xFFFE : format);
  u16(channels);
  u32(44100);
  u32(44100u * channels * bits / 8);
  u16(static_cast<std::uint16_t>(channels * bits / 8));
  u16(bits);
  if (extensible) {
    // The 22 counts the extension bytes after it: 2 + 4 + 2 + 14. With the count's own 2 bytes
    // they bring fmt from 16 to 40.
    u16(22);
    u16(bits);
    u32(3);
    u16(format);
    for (int i = 0; i < 14; ++i) out.push_back(0);
  }
  tag("data");
  u32(static_cast<std::uint32_t>(samples.size()));
  for (std::uint8_t b : samples) out.push_back(b);
  return out;
}

TEST(WavFile, FloatRoundTrip) {
  WavData in;
  in.sampleRate = 96000;
  in.channels = {{0.0, 0.5, -1.0, 0.25}, {1.0, -0.5, 0.125, 0.0}};
  WavData out;
  std::string error;
  ASSERT_TRUE(ParseWav(EncodeWav(in), out, error)) << error;
  EXPECT_EQ(out.sampleRate, 96000);
  EXPECT_EQ(out.channels, in.channels);  // all exactly representable in 32-bit float
}

TEST(WavFile, ReadsPcmWidthsAndExtensibleHeader) {
  // 16-bit: 0x4000 is 0.5, 0x8000 is -1.
  WavData w16;
  std::string error;
  ASSERT_TRUE(ParseWav(PcmFile(1, 16, 1, {0x00, 0x40, 0x00, 0x80}), w16, error)) << error;
  EXPECT_EQ(w16.channels[0], (std::vector<double>{0.5, -1.0}));
  // 24-bit stereo in an extensible header: 0x400000 is 0.5, 0xC00000 is -0.5.
  WavData w24;
  // One interleaved frame, three bytes per channel, low byte first. 0xC00000 has its sign bit set,
  // so it reads as -0x400000, and divided by 0x800000 gives -0.5.
  ASSERT_TRUE(ParseWav(PcmFile(1, 24, 2, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, true), w24, error))
      << error;
  EXPECT_EQ(w24.channels[0][0], 0.5);
  EXPECT_EQ(w24.channels[1][0], -0.5);
  EXPECT_EQ(w24.sampleRate, 44100);
}

TEST(WavFile, RejectsMalformedFiles) {
  WavData w;
  std::string error;
  EXPECT_FALSE(ParseWav({}, w, error));
  EXPECT_FALSE(ParseWav(PcmFile(1, 12, 1, {0, 0}), w, error));  // unsupported width
  EXPECT_FALSE(ParseWav(PcmFile(2, 16, 1, {0, 0}), w, error));  // ADPCM
  std::vector<std::uint8_t> noData = PcmFile(1, 16, 1, {});
  // With no samples the last 8 bytes are exactly the data chunk's header, so this leaves a valid
  // fmt chunk and no data chunk.
  noData.resize(noData.size() - 8);
  EXPECT_FALSE(ParseWav(noData, w, error));
}

}  // namespace
