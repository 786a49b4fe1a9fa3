#pragma once
// kestin-host --editor: the plug-in's editor in a real top-level window (Windows builds), audio
// running on another thread, the message loop pumped, an event script delivered as real input,
// screenshots from the window's pixels, and at the end a report: every parameter, the host's
// edit log (an unbalanced log fails the run), resize requests and answers, restart and latency
// notices, keyboard messages from a text entry that reached the host's loop, the output's level
// over the last half second, and how the host's own messages fared beside the editor.
// Main thread.
#include <string>
#include <vector>

#include "tools/hosting/hosted_plugin.h"

namespace kestin::host {

struct EditorOptions {
  double seconds = 0.0;       // how long the window stays open
  int width = 0, height = 0;  // --size: the host's size for the editor (0: the editor's own)
  float scale = 0.0f;         // --scale: the module's KestinSetTestScale (0: none)
  std::string screenshot;     // --screenshot FILE.png at the end
  std::string events;         // --events FILE
  std::string modulePath;     // for the module's exports
  int cycles = 0;             // --cycles N: close and reopen the editor N times first
  bool audio = true;          // --no-audio: no audio thread (the editor alone)
  int blockFrames = 256;
  double sampleRate = 48000.0;
};

// Returns the tool's exit code. in: the audio to loop (may be empty: silence); aux: the
// side-chain to loop (empty: none connected; the plug-in was activated with one when not).
int RunEditor(HostedPlugin& plugin, const EditorOptions& options,
              const std::vector<std::vector<double>>& in,
              const std::vector<std::vector<double>>& aux);

}  // namespace kestin::host
