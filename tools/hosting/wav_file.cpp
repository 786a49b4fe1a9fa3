/*
 * Converts between WAV bytes and one vector of doubles per channel. The parser walks the RIFF
 * chunks, remembers what the format chunk says and uses it to decode the first data chunk it
 * meets. The encoder goes the other way with a fixed 44-byte header followed by interleaved 32-bit
 * float frames. The two file functions wrap these with whole-file reads and writes, take paths as
 * UTF-8, and report failure as false plus a message.
 */
#include "tools/hosting/wav_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestin::host {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Builds the value by shifts, so neither the host's byte order nor the alignment of p matters: 80
// BB 00 00 gives 0xBB80 = 48000.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The char8_t string makes the library read the bytes as UTF-8; a plain std::string would be taken
// in the native narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Expects a format and width that ParseWav has accepted: other float widths would be read as
// 64-bit and other integer widths as 32-bit. p needs bits / 8 readable bytes.
double DecodeSample(const std::uint8_t* p, std::uint16_t format, std::uint16_t bits) {
  if (format == kFormatFloat) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return d;
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128, so 0 gives -1.0 and 255 gives 127/128.
      return (static_cast<double>(p[0]) - 128.0) / 128.0;
    case 16:
      return static_cast<std::int16_t>(Le16(p)) / 32768.0;
    case 24: {
      // The three bytes go into the top of the word so that the sample's sign lands in bit 31; the
      // shift back by 8 then extends it. FF FF FF becomes -256, then -1.
      std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                 static_cast<std::uint32_t>(p[1]) << 16 |
                                                 static_cast<std::uint32_t>(p[2]) << 24);
      return (v >> 8) / 8388608.0;
    }
    default:
      return static_cast<std::int32_t>(Le32(p)) / 2147483648.0;
  }
}

}  // namespace

// Writes to wav after the last check has passed, so a failed parse leaves the caller's data as it
// was.
bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData& wav, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::uint8_t* head = bytes.data() + pos;
    std::uint32_t size = Le32(head + 4);
    std::size_t body = pos + 8;
    std::size_t available = bytes.size() - body;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // Sixteen bytes cover the fields read below, the last being the bit width at offset 14.
      if (size < 16 || size > available) {
        error = "malformed fmt chunk";
        return false;
      }
      const std::uint8_t* f = bytes.data() + body;
      format = Le16(f);
      channels = Le16(f + 2);
      rate = Le32(f + 4);
      blockAlign = Le16(f + 12);
      bits = Le16(f + 14);
      if (format == kFormatExtensible && size >= 26)
        format = Le16(f + 24);  // sub-format's first word
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data chunk before fmt chunk";
        return false;
      }
      bool pcmOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      bool floatOk = format == kFormatFloat && (bits == 32 || bits == 64);
      // Non-zero channels and a width of at least 8 make blockAlign non-zero here, which the
      // division below relies on. Stereo 24-bit must state 2 * 3 = 6.
      if ((!pcmOk && !floatOk) || channels == 0 || rate == 0 ||
          blockAlign != channels * (bits / 8)) {
        error = "unsupported WAV sample format";
        return false;
      }
      std::size_t length = size > available ? available : size;  // tolerate a truncated last chunk
      // Rounds down, so a partial last frame is dropped: 10 bytes at 4 per frame give 2 frames.
      std::size_t frames = length / blockAlign;
      wav.sampleRate = rate;
      wav.channels.assign(channels, std::vector<double>(frames));
      for (std::size_t i = 0; i < frames; ++i)
        for (std::uint16_t c = 0; c < channels; ++c)
          wav.channels[c][i] =
              DecodeSample(bytes.data() + body + i * blockAlign + c * (bits / 8), format, bits);
      return true;
    }
    if (size > available) break;
    // Chunks start at even offsets, so an odd size is followed by a pad byte: size 5 advances 8 +
    // 5 + 1 = 14.
    pos = body + size + (size & 1u);
  }
  error = "no data chunk";
  return false;
}

std::vector<std::uint8_t> EncodeWav(const WavData& wav) {
  const std::uint16_t channels = static_cast<std::uint16_t>(wav.channels.size());
  const std::size_t frames = wav.Frames();
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 4);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatFloat);
  Put16(out, channels);
  Put32(out, static_cast<std::uint32_t>(wav.sampleRate));
  Put32(out, static_cast<std::uint32_t>(wav.sampleRate) * channels * 4);
  Put16(out, static_cast<std::uint16_t>(channels * 4));
  Put16(out, 32);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::size_t i = 0; i < frames; ++i)
    for (std::uint16_t c = 0; c < channels; ++c) {
      float f = static_cast<float>(wav.channels[c][i]);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      Put32(out, u);
    }
  return out;
}

bool ReadWav(const std::string& path, WavData& wav, std::string& error) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (!ParseWav(bytes, wav, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool WriteWav(const std::string& path, const WavData& wav, std::string& error) {
  std::vector<std::uint8_t> bytes = EncodeWav(wav);
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  // A stream that failed to open ignores the write and stays failed, so the one test below reports
  // that case too.
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace kestin::host
