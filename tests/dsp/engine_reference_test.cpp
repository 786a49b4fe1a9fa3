// The engine's outputs on a fixed set of renders against values recorded from an earlier build
// (engine_reference_data.h). Kernel changes that reorder floating-point work (fused
// multiply-adds, other section forms) may move a sample by at most 1e-12 of the render's peak;
// anything larger is a change of the sound. One kind of render gets more, by what was measured
// when the block kernels' SVF sections took their seven-multiply form (2.8e-12 of the peak):
// low-frequency sections at 192 kHz, where the recorded build rounded 1 - 2 a3 (the state
// matrix entry the seven-multiply form no longer needs) and so strayed further from exact
// arithmetic than the build of today (checked against long double: 1.4e-13 against 8e-15 of the
// peak for a 30 Hz section at 192 kHz). The SSE2 and the FMA builds agree within the same
// bounds, and every render stays bit-identical across block sizes.
//
// To record the values again (only when the sound is meant to change): run this suite with
// KESTIN_WRITE_ENGINE_REFERENCE=path/engine_reference_data.h; KESTIN_DUMP_ENGINE_OUTPUTS=dir
// also writes every render in full (raw doubles) for byte comparisons between builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dsp/engine.h"
#include "dsp/kernel_isa.h"
#include "tests/dsp/engine_reference_data.h"
#include "tests/support/signals.h"

namespace kestin {
namespace {

constexpr double kRelativeTolerance = 1e-12;
constexpr double kHighRateTolerance = 1e-11;  // the 192 kHz render, see above
// The values were recorded with glibc's libm. Another C library (MinGW's) rounds log10 and exp
// differently in the last place, which the dynamics' gain computers carry into the gain
// (through logarithms, thresholds and the designs of each band they feed).
#ifdef __GLIBC__
constexpr double kDynamicsTolerance = kRelativeTolerance;
#else
constexpr double kDynamicsTolerance = 1e-9;
#endif
// Between the SSE2 and FMA builds on one machine (one libm).
constexpr double kDynamicsBuildTolerance = kRelativeTolerance;
constexpr int kKept = 256;  // samples kept per channel and render

BandParams Band(int32_t type, double hz, double gainDb, double q, int32_t slope = 12,
                int32_t placement = kPlaceStereo) {
  BandParams b;
  b.active = 1;
  b.type = type;
  b.frequencyHz = hz;
  b.gainDb = gainDb;
  b.q = q;
  b.slopeDbPerOct = slope;
  b.placement = placement;
  return b;
}

Params SettledBells() {
  Params p;
  for (int b = 0; b < kNumBands; ++b)
    p.bands[b] = Band(kTypeBell, DefaultBandFrequency(b), b % 2 ? -5.0 : 4.0, 0.7 + 0.15 * (b % 6));
  return p;
}

Params CutsAndShapes() {
  Params p;
  p.bands[0] = Band(kTypeLowCut, 60.0, 0.0, 0.7, 96);
  p.bands[1] = Band(kTypeHighCut, 12000.0, 0.0, 0.7, 96);
  p.bands[2] = Band(kTypeLowCut, 140.0, 0.0, 1.3, 48, kPlaceSide);
  p.bands[3] = Band(kTypeHighShelf, 6000.0, 3.5, 0.8, 12, kPlaceLeft);
  p.bands[4] = Band(kTypeNotch, 3000.0, 0.0, 4.0, 12, kPlaceMid);
  p.bands[5] = Band(kTypeBandPass, 900.0, 0.0, 0.5, 12, kPlaceRight);
  p.bands[6] = Band(kTypeTilt, 1000.0, -3.0, 0.7);
  p.bands[7] = Band(kTypeLowShelf, 200.0, -4.0, 1.1, 12, kPlaceMid);
  p.bands[8] = Band(kTypeHighCut, 15000.0, 0.0, 0.7, 72, kPlaceLeft);
  p.bands[9] = Band(kTypeBell, 2500.0, 6.0, 8.0, 12, kPlaceSide);
  return p;
}

Params DynamicBells(bool sidechain) {
  Params p = SettledBells();
  for (int b = 0; b < kNumBands; ++b) {
    BandParams& band = p.bands[b];
    band.dynamics = 1;
    band.thresholdDb = -36.0 + b;
    band.rangeDb = b % 2 ? 6.0 : -9.0;
    band.ratio = 2.0 + b % 4;
    band.attackMs = 5.0;
    band.releaseMs = 80.0;
    if (sidechain && b % 5 == 3) band.sidechain = kSourceExternal;
    if (b % 7 == 2) band.placement = kPlaceMid;
  }
  return p;
}

Params NaturalMix() {
  Params p;
  const int32_t types[] = {kTypeLowCut, kTypeLowShelf,  kTypeBell, kTypeBell,
                           kTypeBell,   kTypeHighShelf, kTypeBell, kTypeHighCut};
  for (int b = 0; b < kNumBands; ++b) {
    BandParams& band = p.bands[b];
    band = Band(types[b % 8], DefaultBandFrequency(b), (b % 2 ? -4.0 : 5.0) + 0.25 * b,
                0.7 + 0.2 * (b % 5), 12);
    if (band.type == kTypeLowCut) band.frequencyHz = 30.0 + b, band.slopeDbPerOct = 24;
    if (band.type == kTypeHighCut) band.frequencyHz = 16000.0 - 100.0 * b, band.slopeDbPerOct = 24;
    if (b % 4 == 1) band.placement = kPlaceLeft;
    if (b % 4 == 2) band.placement = kPlaceMid;
  }
  p.phaseMode = kNaturalPhase;
  return p;
}

struct Render {
  const char* name;
  double rate;
  size_t frames;
  int block;
  int otherBlock;  // a second block size that must give the same samples; 0: none
  Params (*start)();
  // Settings at a block starting at frame `frame` (null: they never change). Only called at
  // block starts; renders whose changes fall between blocks of otherBlock set it to 0.
  bool (*change)(Params& p, size_t frame, double rate);
  bool sidechain;
  double tolerance;       // against the recorded values, of the render's peak
  double buildTolerance;  // between the SSE2 and FMA builds, of the render's peak
};

bool SweepBells(Params& p, size_t frame, double rate) {
  const double t = static_cast<double>(frame) / rate;
  for (int b = 0; b < kNumBands; ++b)
    p.bands[b].frequencyHz = DefaultBandFrequency(b) * std::pow(2.0, std::sin(6.0 * t + b));
  return true;
}

bool StepGains(Params& p, size_t frame, double) {
  if (frame != 4096) return false;
  for (int b = 0; b < kNumBands; ++b) p.bands[b].gainDb = -p.bands[b].gainDb + 1.0;
  p.bands[3].type = kTypeLowShelf;
  p.bands[11].q = 3.0;
  return true;
}

bool MoveCuts(Params& p, size_t frame, double) {
  if (frame != 4096) return false;
  p.bands[0].frequencyHz = 90.0;
  p.bands[1].slopeDbPerOct = 48;
  p.bands[3].gainDb = -2.0;
  return true;
}

Params SettledStart() {
  return SettledBells();
}
Params CutsStart() {
  return CutsAndShapes();
}
Params DynamicStart() {
  return DynamicBells(false);
}
Params DynamicSidechainStart() {
  return DynamicBells(true);
}
Params NaturalStart() {
  return NaturalMix();
}

const Render kRenders[] = {
    {"settled_bells", 48000.0, 12000, 512, 37, SettledStart, nullptr, false, kRelativeTolerance,
     kRelativeTolerance},
    {"stepped_bells", 48000.0, 12000, 512, 64, SettledStart, StepGains, false, kRelativeTolerance,
     kRelativeTolerance},
    {"cuts_and_shapes", 48000.0, 12000, 256, 100, CutsStart, nullptr, false, kRelativeTolerance,
     kRelativeTolerance},
    {"moved_cuts", 96000.0, 12000, 256, 128, CutsStart, MoveCuts, false, kRelativeTolerance,
     kRelativeTolerance},
    {"sweeping_bells", 48000.0, 12000, 128, 0, SettledStart, SweepBells, false, kRelativeTolerance,
     kRelativeTolerance},
    {"dynamic_bells", 48000.0, 12000, 512, 77, DynamicStart, nullptr, false, kDynamicsTolerance,
     kDynamicsBuildTolerance},
    {"dynamic_sidechain", 44100.0, 12000, 300, 64, DynamicSidechainStart, nullptr, true,
     kDynamicsTolerance, kDynamicsBuildTolerance},
    {"natural_48k", 48000.0, 12000, 512, 333, NaturalStart, nullptr, false, kRelativeTolerance,
     kRelativeTolerance},
    {"natural_192k", 192000.0, 24000, 1024, 0, NaturalStart, nullptr, false, kHighRateTolerance,
     kHighRateTolerance},
};

struct Output {
  std::vector<double> l, r;
};

Output RenderWith(const Render& render, int block) {
  auto engine = std::make_unique<DspEngine>();
  PrepareEngine(*engine, render.rate);
  Params p = render.start();
  SetEngineParams(*engine, p);
  const auto inL = test::LcgNoise(render.frames, 11, 0.5),
             inR = test::LcgNoise(render.frames, 12, 0.4);
  const auto scL = test::LcgNoise(render.frames, 13, 0.8),
             scR = test::LcgNoise(render.frames, 14, 0.6);
  const double* sc[2] = {scL.data(), scR.data()};
  Output out;
  out.l.assign(render.frames, 0.0);
  out.r.assign(render.frames, 0.0);
  for (size_t f = 0; f < render.frames; f += block) {
    if (render.change && render.change(p, f, render.rate)) SetEngineParams(*engine, p);
    const int n = static_cast<int>(std::min<size_t>(block, render.frames - f));
    const double* in[2] = {inL.data() + f, inR.data() + f};
    double* o[2] = {out.l.data() + f, out.r.data() + f};
    const double* side[2] = {sc[0] + f, sc[1] + f};
    ProcessEngineBlock(*engine, in, o, n, render.sidechain ? side : nullptr);
  }
  return out;
}

// Sample positions kept: evenly spread, the last one near the end.
size_t KeptFrame(const Render& render, int k) {
  return (render.frames - 1) * static_cast<size_t>(k) / (kKept - 1);
}

void WriteReference(const char* path, const std::vector<Output>& outputs) {
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f,
               "#pragma once\n// Recorded by engine_reference_test.cpp (see there): %d samples "
               "per channel of each render,\n// left then right, in the order of its table.\n\n"
               "namespace kestin::reference {\n\ninline constexpr int kRenderCount = %d;\n"
               "inline constexpr double kEngineOutputs[][2][%d] = {\n",
               kKept, static_cast<int>(outputs.size()), kKept);
  for (size_t i = 0; i < outputs.size(); ++i) {
    std::fprintf(f, "    // %s\n    {", kRenders[i].name);
    for (int c = 0; c < 2; ++c) {
      const std::vector<double>& x = c == 0 ? outputs[i].l : outputs[i].r;
      std::fprintf(f, "{");
      for (int k = 0; k < kKept; ++k)
        std::fprintf(f, "%s%a",
                     k == 0       ? ""
                     : k % 4 == 0 ? ",\n      "
                                  : ", ",
                     x[KeptFrame(kRenders[i], k)]);
      std::fprintf(f, "}%s", c == 0 ? ",\n     " : "");
    }
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n\n}  // namespace kestin::reference\n");
  std::fclose(f);
}

void DumpFull(const char* dir, const Render& render, const Output& out) {
  const std::string path = std::string(dir) + "/" + render.name + ".f64";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(out.l.data(), sizeof(double), out.l.size(), f);
  std::fwrite(out.r.data(), sizeof(double), out.r.size(), f);
  std::fclose(f);
}

TEST(EngineReference, RendersStayWithinTheToleranceOfTheRecordedOutputs) {
  constexpr int kCount = static_cast<int>(sizeof(kRenders) / sizeof(kRenders[0]));
  std::vector<Output> outputs;
  for (const Render& render : kRenders) outputs.push_back(RenderWith(render, render.block));
  if (const char* dir = std::getenv("KESTIN_DUMP_ENGINE_OUTPUTS"))
    for (int i = 0; i < kCount; ++i) DumpFull(dir, kRenders[i], outputs[i]);
  if (const char* path = std::getenv("KESTIN_WRITE_ENGINE_REFERENCE")) {
    WriteReference(path, outputs);
    GTEST_SKIP() << "wrote " << path;
  }
  ASSERT_EQ(reference::kRenderCount, kCount);
  for (int i = 0; i < kCount; ++i) {
    for (int c = 0; c < 2; ++c) {
      const double* expected = reference::kEngineOutputs[i][c];
      const std::vector<double>& x = c == 0 ? outputs[i].l : outputs[i].r;
      double peak = 0.0;
      for (int k = 0; k < kKept; ++k) peak = std::max(peak, std::fabs(expected[k]));
      ASSERT_GT(peak, 0.0) << kRenders[i].name;
      for (int k = 0; k < kKept; ++k) {
        const size_t frame = KeptFrame(kRenders[i], k);
        ASSERT_NEAR(x[frame], expected[k], kRenders[i].tolerance * peak)
            << kRenders[i].name << " channel " << c << " frame " << frame;
      }
    }
  }
}

TEST(EngineReference, Sse2AndFmaBuildsAgree) {
  struct Restore {
    ~Restore() { SelectKernelIsa(DefaultKernelIsa()); }
  } restore;
  if (SelectKernelIsa(KernelIsa::kAvx2Fma) != KernelIsa::kAvx2Fma)
    GTEST_SKIP() << "no AVX2 + FMA on this processor";
  for (const Render& render : kRenders) {
    SelectKernelIsa(KernelIsa::kSse2);
    const Output a = RenderWith(render, render.block);
    SelectKernelIsa(KernelIsa::kAvx2Fma);
    const Output b = RenderWith(render, render.block);
    for (int c = 0; c < 2; ++c) {
      const std::vector<double>& x = c == 0 ? a.l : a.r;
      const std::vector<double>& y = c == 0 ? b.l : b.r;
      double peak = 0.0;
      for (double v : x) peak = std::max(peak, std::fabs(v));
      for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(y[i], x[i], render.buildTolerance * peak)
            << render.name << " channel " << c << " frame " << i;
    }
  }
}

TEST(EngineReference, RendersAreBitIdenticalAcrossBlockSizes) {
  for (const Render& render : kRenders) {
    if (render.otherBlock == 0) continue;
    const Output a = RenderWith(render, render.block);
    const Output b = RenderWith(render, render.otherBlock);
    EXPECT_EQ(a.l, b.l) << render.name;
    EXPECT_EQ(a.r, b.r) << render.name;
  }
}

}  // namespace
}  // namespace kestin
