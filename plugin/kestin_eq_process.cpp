// The per-block glue between the framework's block adapter and the engine.
#include <algorithm>

#include "dsp/float_control.h"
#include "plugin/kestin_eq.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/read_params.h"

namespace kestin {
namespace {

// The capture loops run over contiguous records (the ring is split at its end by the caller),
// so that they stay simple loops the compiler can keep tight.
void CaptureInput(AnalyzerFrame* f, const double* l, const double* r, const double* const* sc,
                  uint32_t n) {
  if (sc) {
    const double* s0 = sc[0];
    const double* s1 = sc[1];
    for (uint32_t i = 0; i < n; ++i)
      f[i] = {static_cast<float>((l[i] + r[i]) * 0.5), 0.0f,
              static_cast<float>((s0[i] + s1[i]) * 0.5)};
  } else {
    for (uint32_t i = 0; i < n; ++i) f[i] = {static_cast<float>((l[i] + r[i]) * 0.5), 0.0f, 0.0f};
  }
}

void CaptureOutput(AnalyzerFrame* f, const double* l, const double* r, bool keepSidechain,
                   uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) f[i].post = static_cast<float>((l[i] + r[i]) * 0.5);
  if (!keepSidechain)
    for (uint32_t i = 0; i < n; ++i) f[i].sidechain = 0.0f;
}

}  // namespace

Params KestinEQ::ReadParams() const {
  double values[kNumParams];
  for (int i = 0; i < kNumParams; ++i) values[i] = GetParam(i).Value();
  return kestin::ReadParams(values);
}

std::function<Params(double&)> KestinEQ::SnapshotParamsForEditor() {
  return [this](double& sampleRate) {
    sampleRate = GetSampleRate();
    return ReadParams();
  };
}

void KestinEQ::OnParamChange(int, framework::ParamSource, int) {
  paramChangeCounter.fetch_add(1);
}

void KestinEQ::OnParamChangeUI(int, framework::ParamSource) {
  paramChangeCounter.fetch_add(1);
}

void KestinEQ::ProcessAudioBlock(const double* const* in, double* const* out, int n) {
  const ScopedAudioFloatControl floatControl;

  // Snapshot: on a change, and at least every kParamsRefreshBlocks blocks.
  const int32_t counter = paramChangeCounter.load();
  bool rebuild = counter != paramChangeSeen;
  if (!rebuild) rebuild = ++blocksSinceRebuild >= kParamsRefreshBlocks;
  if (rebuild) {
    paramChangeSeen = counter;
    blocksSinceRebuild = 0;
    SetEngineParams(engine, ReadParams());
  }

  // Side-chain: channel 2 connected; channel 3 too, or channel 2 feeds both sides.
  const bool connected = NumInputChannels() >= 3 && IsInputConnected(2);
  sidechainConnected.store(connected ? 1 : 0, std::memory_order_relaxed);
  const double* sidechainPair[2] = {nullptr, nullptr};
  if (connected) {
    sidechainPair[0] = in[2];
    sidechainPair[1] = (NumInputChannels() >= 4 && IsInputConnected(3)) ? in[3] : in[2];
  }
  const double* const* sidechain = connected ? sidechainPair : nullptr;

  // Analyzer, first half: input and side-chain, as far as the ring has room.
  uint32_t m = 0;
  uint32_t start = 0;
  uint64_t written = 0;
  if (analyzerRing.active.load(std::memory_order_acquire)) {
    written = analyzerRing.writeCount.load(std::memory_order_relaxed);
    const uint64_t pending = written - analyzerRing.readCount.load(std::memory_order_acquire);
    const uint64_t room = kAnalyzerRingSize - std::min<uint64_t>(pending, kAnalyzerRingSize);
    m = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(std::max(n, 0)), room));
    start = static_cast<uint32_t>(written & kAnalyzerRingMask);
  }
  // The m records run from start to the ring's end, then on from its beginning.
  const uint32_t head = std::min(m, kAnalyzerRingSize - start);
  if (m > 0) {
    AnalyzerFrame* frames = analyzerRing.frames.data();
    const double* sc2[2] = {};
    CaptureInput(frames + start, in[0], in[1], sidechain, head);
    if (sidechain) {
      sc2[0] = sidechain[0] + head;
      sc2[1] = sidechain[1] + head;
    }
    CaptureInput(frames, in[0] + head, in[1] + head, sidechain ? sc2 : nullptr, m - head);
  }

  // Transport edge: a start of play clears the band peak meters once.
  const bool playing = TransportIsPlaying();
  if (playing && !engine.transportWasPlaying)
    for (auto& peak : engine.bandGainPeakDb) peak.store(0.0f, std::memory_order_relaxed);
  engine.transportWasPlaying = playing ? 1 : 0;

  ProcessEngineBlock(engine, in, out, n, sidechain);

  if (m > 0) {
    const bool keep = engine.sidechainPresent.load(std::memory_order_relaxed) != 0;
    AnalyzerFrame* frames = analyzerRing.frames.data();
    CaptureOutput(frames + start, out[0], out[1], keep, head);
    CaptureOutput(frames, out[0] + head, out[1] + head, keep, m - head);
    analyzerRing.writeCount.store(written + m, std::memory_order_release);
    analyzerFramesTotal.fetch_add(m);
  }

  blockCounter.fetch_add(1);
}

}  // namespace kestin
