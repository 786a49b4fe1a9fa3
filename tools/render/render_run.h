#pragma once
// One render: the engine prepared at the input's rate and run over it block by block, with the
// settings changes and the phase-mode switch at their sample positions, and the plug-in core's
// idle hook played every 20 ms of audio to hand a new phase mode over. Tool code: the caller's
// thread, allocates.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/params.h"
#include "tools/render/render_options.h"
#include "tools/render/stereo_audio.h"

namespace kestin::tools {

struct ScheduledChange {
  uint64_t frame;          // applied at the first block starting at or after this sample
  std::string assignment;  // field=value, already checked
};

struct RenderPlan {
  Params params;    // as a reset applies them
  int block = 512;  // frames per engine call
  std::vector<ScheduledChange> changes;
  uint64_t switchFrame = UINT64_MAX;  // the phase mode flips at this sample (a block starts)
};

struct RenderResult {
  StereoAudio output;           // the input's length and rate
  int32_t startLatency = 0;     // samples, in the mode the render started in
  int32_t endLatency = 0;       // samples, in the mode the engine ran last
  double processSeconds = 0.0;  // wall time of the engine calls
};

// Builds the starting settings: the settings file, then each --set, then --phase; also checks
// every --automate assignment. False with error naming the culprit.
bool BuildParams(const RenderOptions& options, Params& params, std::string& error);

// The options' times as sample positions at the input's rate.
RenderPlan PlanRender(const RenderOptions& options, const Params& params, uint32_t sampleRate);

// sidechain is null or as long as input, at its rate. Events go to log (null: none).
RenderResult RenderThroughEngine(const RenderPlan& plan, const StereoAudio& input,
                                 const StereoAudio* sidechain, std::FILE* log);

}  // namespace kestin::tools
