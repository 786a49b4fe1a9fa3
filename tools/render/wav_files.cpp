/*
 * Moves audio between files and the two sample vectors, by way of an interleaved buffer in each
 * direction. Reading takes the samples from libsndfile, then opens the same path a second time
 * with plain stdio to see what length the RIFF header claims. A shortfall is only a warning, while
 * a file that cannot be opened or has too many channels is an error. Writing counts a partial
 * write as a failure.
 */
#include "tools/render/wav_files.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kestin::tools {

namespace {

// RIFF sizes are little-endian; putting them together byte by byte works on any host byte order
// and at any buffer alignment.
uint32_t Le32(const unsigned char* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The frame count that a RIFF WAVE file's data chunk header declares, or -1 when the file is no
// RIFF WAVE file or its chunks cannot be followed. libsndfile quietly shortens the count to what
// the file holds, so a cut-off file is only seen here.
int64_t DeclaredWavFrames(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return -1;
  unsigned char head[12];
  if (std::fread(head, 1, sizeof head, file.get()) != sizeof head ||
      std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return -1;
  uint32_t blockAlign = 0;
  // Walks from chunk to chunk until the data chunk, or until a read or seek fails.
  for (;;) {
    unsigned char chunk[8];
    if (std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk) return -1;
    const uint32_t size = Le32(chunk + 4);
    // The size is in bytes, so the frame size from the fmt chunk must be known by now: 400 bytes
    // of 16-bit stereo at 4 bytes a frame are 100 frames.
    if (std::memcmp(chunk, "data", 4) == 0)
      return blockAlign > 0 ? static_cast<int64_t>(size / blockAlign) : -1;
    long skip = static_cast<long>(size + (size & 1));  // chunks are padded to even length
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (std::fread(fmt, 1, sizeof fmt, file.get()) != sizeof fmt) return -1;
      // Bytes 12 and 13 hold the size of one frame in bytes, all channels together.
      blockAlign = fmt[12] | (uint32_t{fmt[13]} << 8);
      // These bytes are already behind the file position; only the rest of a longer fmt chunk is
      // still to be skipped.
      skip -= static_cast<long>(sizeof fmt);
    }
    if (std::fseek(file.get(), skip, SEEK_CUR) != 0) return -1;
  }
}

}  // namespace

bool ReadWav(const std::string& path, StereoAudio& audio, std::string& warning,
             std::string& error) {
  // Cleared before anything can fail, so a warning from an earlier call does not survive an error
  // return.
  warning.clear();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    // There is no handle to ask, and a null one makes libsndfile report why the last open failed.
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
  if (info.channels < 1 || info.channels > 2) {
    error = path + ": only mono and stereo files are supported";
    return false;
  }
  std::vector<double> interleaved(static_cast<size_t>(info.frames) * info.channels);
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  // The larger claim counts. For a file that is not RIFF WAVE the first is -1, so libsndfile's own
  // count is used and a decode that stops early is still noticed.
  const int64_t declared = std::max<int64_t>(DeclaredWavFrames(path), info.frames);
  if (declared > got) {
    warning = path + ": the header declares " + std::to_string(declared) +
              " frames but the file holds " + std::to_string(got) +
              " (cut short?); rendering the " + std::to_string(got) + " there are";
  }
  audio.sampleRate = static_cast<uint32_t>(info.samplerate);
  // Sized by the frames actually read, so the unread tail of the buffer does not become audio.
  audio.left.resize(static_cast<size_t>(got));
  audio.right.resize(static_cast<size_t>(got));
  for (sf_count_t i = 0; i < got; ++i) {
    audio.left[i] = interleaved[i * info.channels];
    // The offset channels - 1 is 0 for mono, which repeats the left sample, and 1 for stereo.
    audio.right[i] = interleaved[i * info.channels + info.channels - 1];
  }
  return true;
}

bool WriteWav(const std::string& path, const StereoAudio& audio, std::string& error) {
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = static_cast<int>(audio.sampleRate);
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = path + ": " + sf_strerror(nullptr);
    return false;
  }
  std::vector<double> interleaved(audio.Frames() * 2);
  for (size_t i = 0; i < audio.Frames(); ++i) {
    interleaved[2 * i] = audio.left[i];
    interleaved[2 * i + 1] = audio.right[i];
  }
  // Floats are written as they are: the engine's output level is what the file holds.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
  const sf_count_t wrote =
      sf_writef_double(file, interleaved.data(), static_cast<sf_count_t>(audio.Frames()));
  sf_close(file);
  if (wrote != static_cast<sf_count_t>(audio.Frames())) {
    error = path + ": short write";
    return false;
  }
  return true;
}

}  // namespace kestin::tools
