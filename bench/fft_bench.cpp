// The real transform the analyzer runs, in each build the processor has (args n, build: 0 SSE2,
// 1 AVX, 2 AVX2 + FMA, 3 the FMA build with 512-bit vectors). FFTW's figures for the same sizes
// are in bench/analyzer, beside the analyzer's own transform.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "dsp/fft.h"
#include "dsp/kernel_isa.h"

namespace {

void BM_RealFftBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool avx512 = state.range(1) == 3;
  const auto wanted = static_cast<kestin::KernelIsa>(avx512 ? 2 : state.range(1));
  const bool available =
      kestin::SelectKernelIsa(wanted) == wanted && kestin::AllowAvx512Kernels(avx512) == avx512;
  if (available) {
    kestin::RealFft fft;
    fft.Prepare(n);
    std::vector<double> in(static_cast<size_t>(n)), out(in.size()), work(in.size());
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& v : in) v = u(rng);
    for (auto _ : state) {
      fft.Forward(in.data(), out.data(), work.data());
      benchmark::DoNotOptimize(out.data());
      benchmark::ClobberMemory();
    }
  } else {
    state.SkipWithError("not on this processor");
  }
  kestin::AllowAvx512Kernels(true);
  kestin::SelectKernelIsa(kestin::DefaultKernelIsa());
}

BENCHMARK(BM_RealFftBuild)
    ->ArgsProduct({{8192, 16384, 32768}, {0, 1, 2, 3}})
    ->ArgNames({"n", "build"});

}  // namespace
