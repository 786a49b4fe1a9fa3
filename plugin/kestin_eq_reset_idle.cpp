// Reset, idle tick, the phase-mode hand-over, the tail report and the editor's listen message.
#include <algorithm>

#include "dsp/natural_phase_latency.h"
#include "dsp/tail_length.h"
#include "plugin/kestin_eq.h"
#include "plugin/listen_message.h"
#include "plugin/state/byte_io.h"

namespace kestin {

void KestinEQ::PrepareAndAdopt(bool keepLatency) {
  const double rate = GetSampleRate();
  PrepareEngine(engine, rate);
  paramChangeSeen = 0;                    // the next block rebuilds the snapshot
  int32_t mode = ReadParams().phaseMode;  // truncated and kept inside its list
  // A reset that may not change the latency keeps the applied mode when the new one's
  // latency differs; the idle hook then completes the change the host's way.
  if (keepLatency && NaturalPhaseLatency(mode, rate) != GetLatency())
    mode = appliedPhaseMode.load();
  appliedPhaseMode.store(mode);
  engine.requestedPhaseMode.exchange(mode);
  restartRequested.store(false);
}

void KestinEQ::ResetProcessing() {
  resetReportPending.store(false);
  PrepareAndAdopt(false);
  // Off the audio thread: build the Natural Phase kernels of the current settings here, so the
  // first block after the reset only adopts them instead of building them within its budget.
  SetEngineParams(engine, ReadParams());
  PrebuildNaturalPhase(engine);
  CompleteReset();
}

void KestinEQ::ResetProcessingRealtime() {
  PrepareAndAdopt(true);
  resetReportPending.store(true);
}

void KestinEQ::CompleteReset() {
  resetReportPending.store(false);
  const int32_t latency = NaturalPhaseLatency(appliedPhaseMode.load(), GetSampleRate());
  if (latency != GetLatency()) SetLatency(latency);
  tailParamsValid = false;
  RefreshTailLength();
}

bool KestinEQ::SameTailParams(const Params& a, const Params& b) {
  if (a.phaseMode != b.phaseMode || a.gainScalePercent != b.gainScalePercent) return false;
  for (int i = 0; i < kNumBands; ++i) {
    const BandParams& x = a.bands[i];
    const BandParams& y = b.bands[i];
    if (x.active != y.active) return false;
    if (!x.active) continue;
    if (x.type != y.type || x.frequencyHz != y.frequencyHz || x.gainDb != y.gainDb || x.q != y.q ||
        x.slopeDbPerOct != y.slopeDbPerOct || x.dynamics != y.dynamics || x.rangeDb != y.rangeDb)
      return false;
  }
  return true;
}

void KestinEQ::RefreshTailLength() {
  const Params p = ReadParams();
  if (tailParamsValid && SameTailParams(p, tailParams)) return;
  tailParams = p;
  tailParamsValid = true;
  const int32_t tail = ComputeTailSamples(p, GetSampleRate());
  if (tail != GetTailSize()) SetTailSize(tail);
}

void KestinEQ::IdleTick() {
  if (resetReportPending.load()) CompleteReset();

  const int32_t blocks = blockCounter.load();
  idleTicks = blocks == idleBlockCount ? std::min(idleTicks + 1, kIdleSettleTicks) : 0;
  idleBlockCount = blocks;

  RefreshTailLength();

  const Params p = ReadParams();
  const int32_t mode = p.phaseMode;
  if (mode == appliedPhaseMode.load()) {
    restartRequested.store(false);
    return;
  }
  if (p.bypass) return;  // no hand-over while bypassed
  if (engine.phaseSwitchReady.load(std::memory_order_relaxed) == 0 && idleTicks < kIdleSettleTicks)
    return;  // the engine is still fading out

  if (Host() && Host()->LatencyChangeNeedsRestart()) {
    // The host adopts a new latency only through a restart; the reset then takes the mode.
    if (!restartRequested.exchange(true)) Host()->RequestRestart();
    return;
  }
  appliedPhaseMode.store(mode);
  engine.requestedPhaseMode.exchange(mode);
  SetLatency(NaturalPhaseLatency(mode, GetSampleRate()));
}

bool KestinEQ::HandleEditorMessage(int msgTag, int, int dataSize, const void* data) {
  if (msgTag != kListenMessageTag || dataSize != kListenMessageSize || data == nullptr)
    return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const uint32_t mode = bytes::GetU32(bytes);
  const uint32_t band = bytes::GetU32(bytes + 4);
  if (band > static_cast<uint32_t>(kNumBands - 1)) return false;
  // The mode is the engine's to interpret.
  engine.soloRequest.exchange(static_cast<int32_t>(mode * 16u + band));
  return true;
}

}  // namespace kestin
