#pragma once
// Reading and writing the render tool's audio files through libsndfile. Tool code (any thread,
// allocates, file I/O).
#include <string>

#include "tools/render/stereo_audio.h"

namespace kestin::tools {

// Reads a mono or stereo file (mono fills both channels). A file whose header declares more audio
// than can be read (a WAV file cut short) is read as far as it goes, and warning then says so;
// warning is empty otherwise.
bool ReadWav(const std::string& path, StereoAudio& audio, std::string& warning, std::string& error);

// Writes 32-bit float stereo WAV, samples as they are (no clipping).
bool WriteWav(const std::string& path, const StereoAudio& audio, std::string& error);

}  // namespace kestin::tools
