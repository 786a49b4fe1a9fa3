/*
 * Runs the engine over the whole input in blocks and plays the user's and the idle hook's part
 * between them. BuildParams merges and checks the settings, PlanRender turns times into frames,
 * and RenderThroughEngine loops with an EngineRun, which keeps the engine and the settings it was
 * last given. BuildParams has to come first, because the render ignores errors from scheduled
 * assignments.
 */
#include "tools/render/render_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "dsp/natural_phase_latency.h"
#include "tools/render/engine_settings.h"

namespace kestin::tools {

namespace {

// The plug-in core's idle timer runs every 20 ms.
constexpr double kIdleTickSeconds = 0.02;

const char* ModeName(int32_t phaseMode) {
  return phaseMode == kNaturalPhase ? "natural" : "zero";
}

template <class... Args>
void Log(std::FILE* log, const char* format, Args... args) {
  if (log) std::fprintf(log, format, args...);
}

// The engine and what the render has done to it so far.
class EngineRun {
 public:
  // plan, input and sidechain are held by reference or pointer and must outlive the run. A tick is
  // 960 frames at 48000 Hz; the floor of 1 keeps IdleTicksUpTo from looping without end.
  EngineRun(const RenderPlan& plan, const StereoAudio& input, const StereoAudio* sidechain,
            std::FILE* log)
      : plan_(plan),
        input_(input),
        sidechain_(sidechain),
        log_(log),
        params_(plan.params),
        applied_(plan.changes.size(), false),
        tickFrames_(std::max<uint64_t>(
            1, static_cast<uint64_t>(std::lround(kIdleTickSeconds * input.sampleRate)))),
        nextTick_(tickFrames_) {}

  // Prepares the engine with the starting settings, the mode handed over as a reset does.
  int32_t Start() {
    PrepareEngine(*engine_, Rate());
    SetEngineParams(*engine_, params_);
    engine_->requestedPhaseMode.exchange(params_.phaseMode);
    // From here on appliedPhaseMode_ is the mode last handed over and params_.phaseMode the one
    // asked for; IdleTicksUpTo acts when they differ.
    appliedPhaseMode_ = params_.phaseMode;
    const int32_t latency = NaturalPhaseLatency(appliedPhaseMode_, Rate());
    Log(log_, "phase mode %s, latency %d samples\n", ModeName(appliedPhaseMode_), latency);
    return latency;
  }

  // The block starting at p: up to the block size, cut short where the phase switch falls.
  uint64_t BlockEnd(uint64_t p) const {
    uint64_t end = std::min<uint64_t>(input_.Frames(), p + static_cast<uint64_t>(plan_.block));
    // With blocks of 512 and a switch at 1000, the block from 512 ends at 1000 and the next starts
    // there. Scheduled changes cut no block: with no switch, a change at 1000 waits for 1024.
    if (!switched_ && plan_.switchFrame > p && plan_.switchFrame < end) end = plan_.switchFrame;
    return end;
  }

  // The user flips the Phase Mode parameter; the engine fades and waits for the hand-over.
  void SwitchPhaseIfDue(uint64_t p) {
    if (switched_ || p < plan_.switchFrame) return;
    switched_ = true;
    params_.phaseMode = params_.phaseMode == kNaturalPhase ? kZeroLatency : kNaturalPhase;
    // Only the settings change here; the hand-over through requestedPhaseMode is left to
    // IdleTicksUpTo.
    SetEngineParams(*engine_, params_);
    Log(log_, "%.3f s: phase mode set to %s\n", Seconds(p), ModeName(params_.phaseMode));
  }

  void ApplyDueChanges(uint64_t p) {
    bool changed = false;
    for (size_t i = 0; i < plan_.changes.size(); ++i) {
      // A flag per change is needed because the list is in command-line order, not sorted by time.
      // Changes due together apply in that order, so the last one for a field wins.
      if (applied_[i] || p < plan_.changes[i].frame) continue;
      std::string unused;
      ApplySetting(params_, plan_.changes[i].assignment, unused);  // checked before the render
      applied_[i] = true;
      changed = true;
    }
    if (changed) SetEngineParams(*engine_, params_);
  }

  void Process(uint64_t p, uint64_t end, StereoAudio& output) {
    const double* in[2] = {input_.left.data() + p, input_.right.data() + p};
    double* out[2] = {output.left.data() + p, output.right.data() + p};
    const double* sc[2] = {nullptr, nullptr};
    if (sidechain_) {
      sc[0] = sidechain_->left.data() + p;
      sc[1] = sidechain_->right.data() + p;
    }
    ProcessEngineBlock(*engine_, in, out, static_cast<int>(end - p), sidechain_ ? sc : nullptr);
  }

  // The idle hook's part of the hand-over, at each 20 ms tick up to p: never while bypassed, only
  // once the engine is silent and waiting (audio keeps flowing here, so the no-audio fallback
  // never applies).
  void IdleTicksUpTo(uint64_t p) {
    while (p >= nextTick_) {
      // Moved on before the tests, so a skipped tick cannot repeat forever. One block may pass
      // several ticks: at 48000 Hz, a first block ending at 4096 covers those at 960, 1920, 2880
      // and 3840.
      nextTick_ += tickFrames_;
      if (params_.phaseMode == appliedPhaseMode_ || params_.bypass) continue;
      if (!engine_->phaseSwitchReady.load()) continue;
      appliedPhaseMode_ = params_.phaseMode;
      engine_->requestedPhaseMode.exchange(appliedPhaseMode_);
      Log(log_, "%.3f s: hand-over to %s, latency %d samples\n", Seconds(p),
          ModeName(appliedPhaseMode_), NaturalPhaseLatency(appliedPhaseMode_, Rate()));
    }
  }

  int32_t LatencyNow() const { return NaturalPhaseLatency(engine_->activePhaseMode, Rate()); }

 private:
  double Rate() const { return static_cast<double>(input_.sampleRate); }
  double Seconds(uint64_t p) const { return static_cast<double>(p) / Rate(); }

  const RenderPlan& plan_;
  const StereoAudio& input_;
  const StereoAudio* sidechain_;
  std::FILE* log_;
  std::unique_ptr<DspEngine> engine_ = std::make_unique<DspEngine>();
  Params params_;
  std::vector<bool> applied_;  // per scheduled change
  int32_t appliedPhaseMode_ = kZeroLatency;
  bool switched_ = false;
  // Declared before nextTick_, which is initialised from it.
  uint64_t tickFrames_;
  uint64_t nextTick_;
};

}  // namespace

bool BuildParams(const RenderOptions& options, Params& params, std::string& error) {
  Params built;
  std::string why;
  if (!options.settingsPath.empty() && !LoadSettingsFile(built, options.settingsPath, error))
    return false;
  for (const std::string& s : options.sets) {
    if (!ApplySetting(built, s, why)) {
      error = "--set " + s + ": " + why;
      return false;
    }
  }
  for (const Automation& a : options.automations) {
    // Each assignment is tried on a throw-away copy, so the starting settings stay as they are.
    // The outcome depends on the text alone, not on current values, which is why ApplyDueChanges
    // can ignore it.
    Params probe = built;
    if (!ApplySetting(probe, a.assignment, why)) {
      error = "--automate " + a.assignment + ": " + why;
      return false;
    }
  }
  // Last, so --phase overrides a phaseMode from the file or from --set.
  if (options.phaseMode) built.phaseMode = *options.phaseMode;
  params = built;
  return true;
}

RenderPlan PlanRender(const RenderOptions& options, const Params& params, uint32_t sampleRate) {
  RenderPlan plan;
  plan.params = params;
  plan.block = options.block;
  for (const Automation& a : options.automations)
    plan.changes.push_back({FrameAt(a.time, sampleRate), a.assignment});
  if (options.switchPhaseAt) plan.switchFrame = FrameAt(*options.switchPhaseAt, sampleRate);
  return plan;
}

RenderResult RenderThroughEngine(const RenderPlan& plan, const StereoAudio& input,
                                 const StereoAudio* sidechain, std::FILE* log) {
  RenderResult result;
  result.output.sampleRate = input.sampleRate;
  // Process writes through raw pointers, so the output must have its full length before the loop.
  result.output.left.resize(input.Frames());
  result.output.right.resize(input.Frames());

  EngineRun run(plan, input, sidechain, log);
  result.startLatency = run.Start();
  // Taken after Start(), so the time leaves out preparing the engine.
  const auto start = std::chrono::steady_clock::now();
  {
    ScopedAudioFloatControl floatControl;
    for (uint64_t p = 0; p < input.Frames();) {
      run.SwitchPhaseIfDue(p);
      const uint64_t end = run.BlockEnd(p);
      run.ApplyDueChanges(p);
      run.Process(p, end, result.output);
      // The ticks come after p moves to the block's end, as they stand for the time that the block
      // just played.
      p = end;
      run.IdleTicksUpTo(p);
    }
  }
  result.processSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.endLatency = run.LatencyNow();
  return result;
}

}  // namespace kestin::tools
