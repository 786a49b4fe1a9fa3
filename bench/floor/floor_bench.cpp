// The floor of a settled equalizer: a stereo direct-form biquad cascade in double precision, in
// ns per section per channel-sample (counter "ns_per_section_sample"), over calls of `block`
// frames as the band bank makes them (32) and whole chunks (256). kind: 0 SSE2 unrolled by four
// sections, 1 AVX2 + FMA (two lanes), 2 skewed four lanes over four sections (bit-identical to
// 0), 3 the same with FMA, 4 and 5 the skewed forms over eight sections.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/floor/floor_kernels.h"

namespace {

using kestin::floorbench::Biquad;
using kestin::floorbench::History;

// Peaking sections spread over the spectrum: stable, and never decaying to denormals on noise.
std::vector<Biquad> Sections(int count) {
  std::vector<Biquad> c;
  for (int k = 0; k < count; ++k) {
    const double w = 2.0 * 3.14159265358979 * 40.0 * std::pow(400.0, (k + 0.5) / count) / 48000.0;
    const double a = std::pow(10.0, ((k % 2 ? 4.0 : -3.0)) / 40.0);
    const double alpha = std::sin(w) / (2.0 * 0.9);
    const double a0 = 1.0 + alpha / a;
    c.push_back({(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0,
                 -2.0 * std::cos(w) / a0, (1.0 - alpha / a) / a0});
  }
  return c;
}

bool Available(int kind) {
  return kind < 1 || (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
}

void Run(int kind, const Biquad* c, History* h, int sections, double* l, double* r, int n) {
  using namespace kestin::floorbench;
  switch (kind) {
    case 0:
      Sse2Cascade(c, h, sections, l, r, n);
      break;
    case 1:
      FmaCascade(c, h, sections, l, r, n);
      break;
    case 2:
      SkewedCascade<2>(c, h, sections, l, r, n);
      break;
    case 3:
      SkewedFmaCascade<2>(c, h, sections, l, r, n);
      break;
    case 4:
      SkewedCascade<4>(c, h, sections, l, r, n);
      break;
    default:
      SkewedFmaCascade<4>(c, h, sections, l, r, n);
      break;
  }
}

void BM_FloorCascade(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int sections = static_cast<int>(state.range(1));
  const int block = static_cast<int>(state.range(2));
  if (!Available(kind)) {
    state.SkipWithError("no AVX2 + FMA on this processor");
    return;
  }
  const std::vector<Biquad> c = Sections(sections);
  std::vector<History> h(static_cast<size_t>(sections));
  std::vector<double> l(256), r(256);
  unsigned seed = 1;
  for (int i = 0; i < 256; ++i) {
    seed = seed * 1664525u + 1013904223u;
    l[static_cast<size_t>(i)] = (seed >> 8) * (1.0 / 16777216.0) - 0.5;
    r[static_cast<size_t>(i)] = -l[static_cast<size_t>(i)];
  }
  long long samples = 0;
  for (auto _ : state) {
    for (int o = 0; o < 256; o += block)
      Run(kind, c.data(), h.data(), sections, l.data() + o, r.data() + o, block);
    benchmark::DoNotOptimize(l.data());
    benchmark::ClobberMemory();
    samples += 256;
  }
  state.counters["ns_per_section_sample"] =
      benchmark::Counter(static_cast<double>(samples) * sections * 2 * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The skewed form must match the plain one bit for bit; checked once per case set.
void BM_FloorSkewedMatches(benchmark::State& state) {
  const std::vector<Biquad> c = Sections(19);
  std::vector<History> h0(19), h1(19);
  std::vector<double> l0(256), r0(256);
  for (int i = 0; i < 256; ++i)
    l0[static_cast<size_t>(i)] = r0[255 - static_cast<size_t>(i)] = std::sin(0.37 * i);
  std::vector<double> l1 = l0, r1 = r0;
  for (int o = 0, len = 1; o < 256; o += len, len = len % 37 + 3) {
    const int n = std::min(len, 256 - o);
    Run(0, c.data(), h0.data(), 19, l0.data() + o, r0.data() + o, n);
    if (Available(2)) Run(o % 2 ? 2 : 4, c.data(), h1.data(), 19, l1.data() + o, r1.data() + o, n);
  }
  if (Available(2) && (l0 != l1 || r0 != r1)) state.SkipWithError("skewed kernel differs");
  for (auto _ : state) benchmark::DoNotOptimize(l0.data());
}

void FloorArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1, 2, 3, 4, 5})
    for (int sections : {4, 8, 19})
      for (int block : {32, 256}) b->Args({kind, sections, block});
  b->ArgNames({"kind", "sections", "block"});
}

BENCHMARK(BM_FloorSkewedMatches)->Iterations(1);
BENCHMARK(BM_FloorCascade)->Apply(FloorArgs);

}  // namespace
