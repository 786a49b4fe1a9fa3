// Our engine beside two open-source peers hosted through LV2, on the same white noise, in one
// process and one time window, timed by the thread's CPU clock: LSP Parametric Equalizer x16 Stereo
// (IIR mode, float) and ZamDynamicEQ (one dynamic band, mono, so two instances make a stereo band),
// together with the floor micro-benchmark's kernels. Every case runs once per round, rounds
// interleave, and each figure is min / median / max over the rounds in ns per stereo frame; each
// ratio is taken per round before its min / median / max. Not a test: run by hand, e.g.
//   kestin_peer_bench --rounds 7 --seconds 1
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_bands.h"
#include "bench/floor/floor_kernels.h"
#include "bench/peers/lv2_peer.h"
#include "dsp/engine.h"
#include "dsp/float_control.h"
#include "tests/support/signals.h"

namespace {

// The calling thread's CPU time in seconds: on a shared, loaded machine the time others take
// from this core is not counted.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
// Frames per Block call, and the maximum block given to the peers. It has to stay a multiple of
// 32, because FloorRig::Block walks it in steps of 32.
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
constexpr double kHighRate = 192000.0;
const char* const kLspUri = "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo";
const char* const kZamUri = "urn:zamaudio:ZamDynamicEQ";

// Uniform white noise in [-0.5, 0.5), the same sequence for every case.
std::vector<double> Noise(int frames, unsigned seed) {
  return kestin::test::LcgNoise(static_cast<std::size_t>(frames), seed, 0.5);
}

// The noise all cases read. The four signals have their own seeds, so left, right and side-chain
// differ from each other. The float copies are made here, ahead of timing, so that the peers are
// not charged for the conversion.
struct Material {
  std::vector<double> left, right, sideLeft, sideRight;
  std::vector<float> leftF, rightF;
  explicit Material(int frames)
      : left(Noise(frames, 1)),
        right(Noise(frames, 2)),
        sideLeft(Noise(frames, 3)),
        sideRight(Noise(frames, 4)) {
    leftF.assign(left.begin(), left.end());
    rightF.assign(right.begin(), right.end());
  }
  int Frames() const { return static_cast<int>(left.size()); }
};

// Output over input power of a block, in dB: shows that a case really filters.
template <typename Out, typename In>
double GainDb(const Out* out, const In* in, int n) {
  // Expects a non-silent input, as a zero input power would divide by zero. The rigs call this at
  // the end of Block, so its time is part of every case and drops out where a ratio subtracts an
  // empty case.
  double po = 0.0, pi = 0.0;
  for (int i = 0; i < n; ++i) {
    po += static_cast<double>(out[i]) * static_cast<double>(out[i]);
    pi += static_cast<double>(in[i]) * static_cast<double>(in[i]);
  }
  return 10.0 * std::log10(po / pi);
}

// Centre frequency of a band, evenly spaced on a log scale inside 40 Hz to 16 kHz: band 0 gives
// about 48 Hz and band 15 about 13.3 kHz.
double Spread(int band) {
  return 40.0 * std::pow(400.0, (band + 0.5) / 16.0);
}
// Even bands run from -3.5 dB at band 0 up to 0 dB at band 14, odd bands from 4.75 dB at band 1 up
// to 8.25 dB at band 15.
double BellGainDb(int band) {
  return (band % 2 ? 4.5 : -3.5) + 0.25 * band;
}
// Cycles through 0.7, 0.9, 1.1, 1.3 and 1.5, so band 5 is back at 0.7.
double BellQ(int band) {
  return 0.7 + 0.2 * (band % 5);
}
// Moves a band up to one octave either side of its Spread frequency, once in 4 pi (about 12.6)
// seconds; band 0 stays between about 24 and 96 Hz. Adding the band number to the phase keeps the
// bands from moving in step.
double SweepHz(int band, double t) {
  return Spread(band) * std::pow(2.0, std::sin(0.5 * t + band));
}
// Keeps the cuts near the ends of the spectrum: even bands are low cuts from 20 to 48 Hz, odd
// bands high cuts from 17.7 kHz down to 13.5 kHz.
double CutHz(int band) {
  return band % 2 ? 18000.0 - 300.0 * band : 20.0 + 2.0 * band;
}

// ---- our engine ----

enum OurCase { kEmpty, kBells, kSweeping, kCuts, kDynamic, kDynamicSidechain, kPhaseZl, kPhaseNp };

// Starts each band as a Bell and lets the case override it. kBells and kSweeping keep the plain
// Bells, and the sweep then moves them in OurRig::Block. cutSlope matters to kCuts alone.
kestin::Params OurParams(int which, int cutSlope) {
  kestin::Params p;
  if (which == kEmpty) return p;
  for (int b = 0; b < 16; ++b) {
    kestin::BandParams& band = p.bands[b];
    band.active = 1;
    band.type = kestin::kTypeBell;
    band.frequencyHz = Spread(b);
    band.gainDb = BellGainDb(b);
    band.q = BellQ(b);
    if (which == kCuts) {
      band.type = b % 2 ? kestin::kTypeHighCut : kestin::kTypeLowCut;
      band.frequencyHz = CutHz(b);
      band.slopeDbPerOct = cutSlope;
      band.gainDb = 0.0;
    }
    if (which == kDynamic || which == kDynamicSidechain)
      kestin::bench::MakeDynamic(band, b, which == kDynamicSidechain);
    if (which == kPhaseZl || which == kPhaseNp) {
      kestin::bench::MakeMixedBand(band, b, true);  // four kernels in the stage
    }
  }
  p.phaseMode = which == kPhaseNp ? kestin::kNaturalPhase : kestin::kZeroLatency;
  return p;
}

// One engine with its settings and output buffers. The engine keeps its state from block to block
// and round to round, so a case goes on from where it last stopped.
struct OurRig {
  int which;
  double rate;
  int cutSlope;
  std::unique_ptr<kestin::DspEngine> engine = std::make_unique<kestin::DspEngine>();
  kestin::Params params;
  std::vector<double> outL = std::vector<double>(kBlock), outR = std::vector<double>(kBlock);
  long long position = 0;

  // The engine is prepared for the rate before it gets its parameters, and the phase mode is
  // requested separately through the atomic.
  OurRig(int w, double fs, int slope = 96)
      : which(w), rate(fs), cutSlope(slope), params(OurParams(w, slope)) {
    kestin::PrepareEngine(*engine, rate);
    kestin::SetEngineParams(*engine, params);
    engine->requestedPhaseMode.exchange(params.phaseMode);
  }
  void Block(const Material& m, int offset) {
    // The new frequencies are computed and handed over once per 256-frame block, inside the timed
    // part, so the sweeping case includes the cost of changing parameters.
    if (which == kSweeping) {
      const double t = static_cast<double>(position) / rate;
      for (int b = 0; b < 16; ++b) params.bands[b].frequencyHz = SweepHz(b, t);
      kestin::SetEngineParams(*engine, params);
    }
    const double* in[2] = {m.left.data() + offset, m.right.data() + offset};
    const double* sc[2] = {m.sideLeft.data() + offset, m.sideRight.data() + offset};
    double* out[2] = {outL.data(), outR.data()};
    kestin::ProcessEngineBlock(*engine, in, out, kBlock, which == kDynamicSidechain ? sc : nullptr);
    // Counts on across rounds, although offset returns to 0, so the sweep has no jump at a round
    // boundary.
    position += kBlock;
    lastGainDb = GainDb(outL.data(), m.left.data() + offset, kBlock);
  }
  double lastGainDb = 0.0;
  // Sums the second-order sections of the active bands, reading the slot each band has in use.
  // Call it after the case has run, so that it counts what was really timed.
  int Sections() const {
    int sections = 0;
    for (const kestin::BandProcessor& s : engine->bandBank.bands)
      if (s.active) sections += s.slots[s.activeSlot].sections;
    return sections;
  }
};

// ---- the peers ----

// LSP's cut slopes x1 to x4 are 12 to 48 dB/oct, one second-order section per 12 dB/oct.
enum PeerCase { kLspOff, kLspBells, kLspSweeping, kLspCuts, kZamBand };
// Sets both the number of LSP cut cases and the steepest slope our matching cut cases go to, 12 *
// 4 = 48 dB/oct.
constexpr int kLspCutSlopes = 4;

// One peer case at 48 kHz: a single stereo LSP instance, or two mono ZamDynamicEQ instances for
// left and right. The constructor ends the program when a plug-in or a port is missing, so a
// result table cannot come from a peer that was only partly set up.
struct PeerRig {
  int which;
  int slopeIndex;  // kLspCuts: 0 to 3 for x1 to x4
  std::vector<std::unique_ptr<kestin::peers::Lv2Peer>> instances;
  std::vector<int> freqPorts;
  std::vector<float> outL = std::vector<float>(kBlock), outR = std::vector<float>(kBlock);
  long long position = 0;

  PeerRig(const kestin::peers::Lv2World& world, int w, int slope = 0)
      : which(w), slopeIndex(slope) {
    const int count = which == kZamBand ? 2 : 1;
    for (int i = 0; i < count; ++i) {
      auto peer = std::make_unique<kestin::peers::Lv2Peer>(
          world, which == kZamBand ? kZamUri : kLspUri, kRate, kBlock);
      if (!peer->Ok()) {
        std::fprintf(stderr, "%s\n", peer->Error().c_str());
        std::exit(1);
      }
      instances.push_back(std::move(peer));
    }
    if (which == kZamBand) {
      for (auto& z : instances) {
        Require(*z, "togglepeak", 1.0f);
        Require(*z, "togglelow", 0.0f);
        Require(*z, "togglehigh", 0.0f);
        Require(*z, "detectfreq", 1000.0f);
        Require(*z, "targetfreq", 1000.0f);
        Require(*z, "thr", -36.0f);
        Require(*z, "rat", 3.0f);
        Require(*z, "att", 5.0f);
        Require(*z, "rel", 80.0f);
        Require(*z, "max", 9.0f);
        Require(*z, "sidech", 0.0f);
      }
      return;
    }
    kestin::peers::Lv2Peer& lsp = *instances[0];
    Require(lsp, "mode", 0.0f);  // IIR
    Require(lsp, "fft", 0.0f);   // analysis off
    for (int b = 0; b < 16; ++b) {
      const std::string n = std::to_string(b);
      float type = 1.0f;  // Bell
      if (which == kLspOff) type = 0.0f;
      const bool cut = which == kLspCuts;
      // Same layout as OurParams: odd bands cut the highs, even bands the lows.
      if (cut) type = b % 2 ? 4.0f : 2.0f;  // lo/hi-pass
      Require(lsp, "ft_" + n, type);
      Require(lsp, "fm_" + n, 0.0f);  // RLC, bilinear transform: the default
      Require(lsp, "s_" + n, cut ? static_cast<float>(slopeIndex) : 0.0f);
      Require(lsp, "f_" + n, static_cast<float>(cut ? CutHz(b) : Spread(b)));
      // This port takes a linear factor, not dB: band 1 at 4.75 dB becomes about 1.73 and band 0
      // at -3.5 dB about 0.67.
      Require(lsp, "g_" + n, cut ? 1.0f : static_cast<float>(std::pow(10.0, BellGainDb(b) / 20.0)));
      Require(lsp, "q_" + n, static_cast<float>(cut ? 0.707 : BellQ(b)));
      // Port numbers are kept because looking up a symbol is slow and the sweep writes 16 of them
      // per block. Require has just succeeded for the same symbol, so -1 cannot end up here.
      freqPorts.push_back(lsp.Port("f_" + n));
    }
  }
  static void Require(kestin::peers::Lv2Peer& p, const std::string& symbol, float value) {
    if (!p.Set(symbol, value)) {
      std::fprintf(stderr, "peer has no port %s\n", symbol.c_str());
      std::exit(1);
    }
  }
  void Block(const Material& m, int offset) {
    // Follows the same SweepHz path as our sweeping case, with the same update once per block, so
    // both sides pay for 16 frequency changes.
    if (which == kLspSweeping) {
      const double t = static_cast<double>(position) / kRate;
      for (int b = 0; b < 16; ++b)
        instances[0]->SetPort(freqPorts[static_cast<size_t>(b)], static_cast<float>(SweepHz(b, t)));
    }
    if (which == kZamBand) {
      // Run expects one pointer per audio input; the second input gets the same channel, so the
      // band is driven by its own signal.
      const float* inL[2] = {m.leftF.data() + offset, m.leftF.data() + offset};  // + side-chain
      const float* inR[2] = {m.rightF.data() + offset, m.rightF.data() + offset};
      float* oL[1] = {outL.data()};
      float* oR[1] = {outR.data()};
      instances[0]->Run(inL, oL, kBlock);
      instances[1]->Run(inR, oR, kBlock);
    } else {
      const float* in[2] = {m.leftF.data() + offset, m.rightF.data() + offset};
      float* out[2] = {outL.data(), outR.data()};
      instances[0]->Run(in, out, kBlock);
    }
    position += kBlock;
    lastGainDb = GainDb(outL.data(), m.leftF.data() + offset, kBlock);
  }
  double lastGainDb = 0.0;
};

// ---- the floor ----

enum FloorCase { kFloorSse2, kFloorFma, kFloorSkewed, kFloorSkewedFma };

// Runs a bare cascade of fixed sections through one of the floor kernels, with no parameters,
// ramps or band logic around it. The histories carry over from block to block.
struct FloorRig {
  int which;
  int sections;
  std::vector<kestin::floorbench::Biquad> c;
  std::vector<kestin::floorbench::History> h;
  std::vector<double> l = std::vector<double>(kBlock), r = std::vector<double>(kBlock);
  FloorRig(int w, int count) : which(w), sections(count), h(static_cast<size_t>(count)) {
    for (int k = 0; k < count; ++k) {
      // A peaking section per band position: stable, never decaying into denormals on noise.
      const double wk = 2.0 * 3.14159265358979 * Spread(k % 16) / kRate;
      // The square root of the linear gain, hence 40 and not 20: the peak of such a section
      // reaches a squared. Band 0 at -3.5 dB gives a of about 0.82, and 0.82 squared is about
      // 0.67.
      const double a = std::pow(10.0, BellGainDb(k % 16) / 40.0);
      const double alpha = std::sin(wk) / (2.0 * BellQ(k % 16));
      const double a0 = 1.0 + alpha / a;
      // Numerator first, then the two feedback terms, all divided by a0. With 19 sections, numbers
      // 16 to 18 reuse the settings of bands 0 to 2.
      c.push_back({(1.0 + alpha * a) / a0, -2.0 * std::cos(wk) / a0, (1.0 - alpha * a) / a0,
                   -2.0 * std::cos(wk) / a0, (1.0 - alpha / a) / a0});
    }
  }
  void Block(const Material& m, int offset) {
    // The kernels work in place, so the shared noise is copied first; otherwise the next case
    // would read filtered input.
    std::memcpy(l.data(), m.left.data() + offset, sizeof(double) * kBlock);
    std::memcpy(r.data(), m.right.data() + offset, sizeof(double) * kBlock);
    using namespace kestin::floorbench;
    // Calls of 32 frames, as the band bank makes them.
    for (int o = 0; o < kBlock; o += 32) {
      double* lo = l.data() + o;
      double* ro = r.data() + o;
      switch (which) {
        case kFloorSse2:
          Sse2Cascade(c.data(), h.data(), sections, lo, ro, 32);
          break;
        case kFloorFma:
          FmaCascade(c.data(), h.data(), sections, lo, ro, 32);
          break;
        case kFloorSkewed:
          SkewedCascade<2>(c.data(), h.data(), sections, lo, ro, 32);
          break;
        default:
          SkewedFmaCascade<2>(c.data(), h.data(), sections, lo, ro, 32);
          break;
      }
    }
    lastGainDb = GainDb(l.data(), m.left.data() + offset, kBlock);
  }
  double lastGainDb = 0.0;
};

// ---- rounds ----

struct Case {
  std::string name;
  std::function<void(int offset)> block;
  int frames;                      // per round
  bool ours = false;               // run under our float-control guard
  std::vector<double> ns;          // per round: ns per stereo frame
  std::function<double()> gainDb;  // output over input power of the last block, left channel
};

// Interpolates linearly between the sorted values: with 7 rounds the median is v[3], with 4 rounds
// it is halfway between v[1] and v[2]. Takes a copy because it sorts. The list must not be empty,
// which holds because main runs at least one round.
double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1.0 - f) + v[i + 1] * f : v[i];
}

// Gives the median first, then minimum and maximum in brackets. The format must take exactly one
// double.
std::string Triple(const std::vector<double>& v, const char* format) {
  char a[32], b[32], c[32];
  std::snprintf(a, sizeof a, format, Percentile(v, 0.0));
  std::snprintf(b, sizeof b, format, Percentile(v, 0.5));
  std::snprintf(c, sizeof c, format, Percentile(v, 1.0));
  return std::string(b) + " (" + a + "-" + c + ")";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  double seconds = 1.0;
  // Options come in pairs of name and value; an unknown pair or a lone last argument is ignored. A
  // value that is not a number reads as 0 and is raised to the minimum.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(0.05, std::atof(argv[i + 1]));
  }
  // Whole blocks only: 1 second gives 48000 / 256 = 187 blocks, or 47872 frames. The minimum of
  // 0.05 s still leaves 9 blocks.
  const int frames48 = static_cast<int>(seconds * kRate) / kBlock * kBlock;
  // A quarter of the time at four times the rate, so the 192 kHz cases process about as many
  // frames per round as the others.
  const int frames192 = static_cast<int>(seconds * kHighRate / 4) / kBlock * kBlock;
  const Material m48(frames48), m192(frames192);

  // Declared before the rigs, so it is destroyed after them: the peers free their instances while
  // the world still exists.
  kestin::peers::Lv2World world;
  std::vector<std::unique_ptr<OurRig>> ours;
  std::vector<std::unique_ptr<PeerRig>> peers;
  std::vector<std::unique_ptr<FloorRig>> floors;
  std::vector<Case> cases;
  auto addOurs = [&](const std::string& name, int which, double fs, int slope = 96) {
    // Rigs sit behind unique_ptr so that their addresses survive the growth of the vector; the
    // lambdas below keep the raw pointer.
    ours.push_back(std::make_unique<OurRig>(which, fs, slope));
    OurRig* rig = ours.back().get();
    const Material* mat = fs == kRate ? &m48 : &m192;
    cases.push_back({name,
                     [rig, mat](int o) { rig->Block(*mat, o); },
                     mat->Frames(),
                     true,
                     {},
                     [rig] { return rig->lastGainDb; }});
  };
  auto addPeer = [&](const std::string& name, int which, int slope = 0) {
    peers.push_back(std::make_unique<PeerRig>(world, which, slope));
    PeerRig* rig = peers.back().get();
    cases.push_back({name,
                     [rig, &m48](int o) { rig->Block(m48, o); },
                     m48.Frames(),
                     false,
                     {},
                     [rig] { return rig->lastGainDb; }});
  };
  // The kernels behind this flag would stop the program with an illegal instruction on a processor
  // without AVX2 or FMA.
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  auto addFloor = [&](const char* name, int which) {
    // The section count of 19 is repeated in the per-section figures at the end of main; change
    // them together.
    floors.push_back(std::make_unique<FloorRig>(which, 19));
    FloorRig* rig = floors.back().get();
    cases.push_back({name,
                     [rig, &m48](int o) { rig->Block(m48, o); },
                     m48.Frames(),
                     false,
                     {},
                     [rig] { return rig->lastGainDb; }});
  };
  // The first four keep their places: ours[1] and ours[3] are read further down for the section
  // counts of the Bells and the 96 dB/oct cuts. The names are looked up by find, so they must
  // match there too.
  addOurs("ours empty", kEmpty, kRate);
  addOurs("ours 16 Bells", kBells, kRate);
  addOurs("ours 16 Bells sweeping", kSweeping, kRate);
  addOurs("ours 16 Cuts 96 dB/oct", kCuts, kRate);
  // Whole cut bands at the slopes LSP has a match for (at or above ours).
  for (int slope = 6; slope <= 12 * kLspCutSlopes; slope += 6)
    addOurs("ours 16 Cuts " + std::to_string(slope) + " dB/oct", kCuts, kRate, slope);
  addOurs("ours 16 dynamic Bells", kDynamic, kRate);
  addOurs("ours 16 dynamic Bells, ext. side-chain", kDynamicSidechain, kRate);
  addOurs("ours 192k 16 bands 4 kernels ZL", kPhaseZl, kHighRate);
  addOurs("ours 192k 16 bands 4 kernels NP", kPhaseNp, kHighRate);
  addPeer("LSP x16 bands off", kLspOff);
  addPeer("LSP x16 16 Bells", kLspBells);
  addPeer("LSP x16 16 Bells sweeping", kLspSweeping);
  for (int x = 0; x < kLspCutSlopes; ++x)
    addPeer("LSP x16 16 cuts x" + std::to_string(x + 1), kLspCuts, x);
  addPeer("ZamDynamicEQ band (2 x mono)", kZamBand);
  addFloor("floor SSE2 19 sections", kFloorSse2);
  if (avx2) {
    addFloor("floor AVX2+FMA 19 sections", kFloorFma);
    addFloor("floor skewed AVX 19 sections", kFloorSkewed);
    addFloor("floor skewed AVX2+FMA 19 sections", kFloorSkewedFma);
  }

  // Settle every case (detectors, ramps, the Natural Phase build) before the first round.
  for (Case& c : cases) {
    kestin::ScopedAudioFloatControl guard;
    for (int o = 0; o + kBlock <= c.frames; o += kBlock) c.block(o);
  }
  // The first chunk after a reset at 192 kHz with the four-kernel Natural Phase set.
  OurRig np(kPhaseNp, kHighRate);  // its own engine, so the running NP case stays settled
  std::vector<double> resetFastest, resetSlowest, prebuiltFastest, prebuiltSlowest;
  for (int r = 0; r < rounds; ++r) {
    for (Case& c : cases) {
      // Behind a pointer so that it can be left out for peers and floor kernels. It ends with this
      // pass of the loop, before the next case starts, and is created before the clock is read.
      std::unique_ptr<kestin::ScopedAudioFloatControl> guard;
      if (c.ours) guard = std::make_unique<kestin::ScopedAudioFloatControl>();
      const double t0 = CpuSeconds();
      for (int o = 0; o + kBlock <= c.frames; o += kBlock) c.block(o);
      const double t = CpuSeconds() - t0;
      // CPU seconds to ns per frame: 4.7872 ms for 47872 frames is 100 ns.
      c.ns.push_back(t * 1e9 / c.frames);
    }
    double fastest = 1e30, slowest = 0.0;
    for (int k = 0; k < 10; ++k) {
      kestin::ScopedAudioFloatControl guard;
      kestin::PrepareEngine(*np.engine, kHighRate);  // what a host's reset does
      np.engine->requestedPhaseMode.exchange(kestin::kNaturalPhase);
      // The clock starts after the reset, so the figure holds the first block alone, including the
      // kernel build that falls into it.
      const double t0 = CpuSeconds();
      np.Block(m192, 0);
      const double t = CpuSeconds() - t0;
      fastest = std::min(fastest, t);
      slowest = std::max(slowest, t);
      // Runs on untimed to at most 16 blocks, or to the end of the noise if that is shorter,
      // before the next reset.
      for (int o = kBlock; o + kBlock <= 16 * kBlock && o + kBlock <= m192.Frames(); o += kBlock)
        np.Block(m192, o);
    }
    resetFastest.push_back(fastest);
    resetSlowest.push_back(slowest);
    // The same reset with the set built beforehand on the preparing thread.
    fastest = 1e30;
    slowest = 0.0;
    for (int k = 0; k < 10; ++k) {
      kestin::ScopedAudioFloatControl guard;
      kestin::PrepareEngine(*np.engine, kHighRate);
      kestin::SetEngineParams(*np.engine, np.params);
      // The build happens before the clock starts, so the timed block is the one that finds the
      // set ready. The parameters are set first because the kernels depend on them.
      kestin::PrebuildNaturalPhase(*np.engine);
      np.engine->requestedPhaseMode.exchange(kestin::kNaturalPhase);
      const double t0 = CpuSeconds();
      np.Block(m192, 0);
      const double t = CpuSeconds() - t0;
      fastest = std::min(fastest, t);
      slowest = std::max(slowest, t);
    }
    prebuiltFastest.push_back(fastest);
    prebuiltSlowest.push_back(slowest);
  }

  std::printf("%d interleaved rounds, %.2f s of noise per case per round, %d-frame blocks\n",
              rounds, seconds, kBlock);
  std::printf(
      "ns per stereo frame, median (min-max); out/in: power of the last block's left "
      "output over its input\n\n| case | ns/frame | out/in dB |\n|---|---|---|\n");
  for (const Case& c : cases)
    std::printf("| %s | %s | %.2f |\n", c.name.c_str(), Triple(c.ns, "%.1f").c_str(), c.gainDb());

  // Exact match by name; a miss ends the program instead of leaving out a ratio. The reference
  // points into cases, so nothing may be added to that vector from here on.
  auto find = [&](const std::string& name) -> const Case& {
    for (const Case& c : cases)
      if (c.name == name) return c;
    std::fprintf(stderr, "no case %s\n", name.c_str());
    std::exit(1);
  };
  // Per-round ratio of f(case values of round r).
  auto ratio = [&](const std::function<double(size_t)>& f) {
    std::vector<double> v;
    for (size_t r = 0; r < static_cast<size_t>(rounds); ++r) v.push_back(f(r));
    return Triple(v, "%.2f");
  };
  const Case& empty = find("ours empty");
  const Case& bells = find("ours 16 Bells");
  const Case& sweep = find("ours 16 Bells sweeping");
  const Case& cuts = find("ours 16 Cuts 96 dB/oct");
  const Case& dyn = find("ours 16 dynamic Bells");
  const Case& dynSc = find("ours 16 dynamic Bells, ext. side-chain");
  const Case& zl = find("ours 192k 16 bands 4 kernels ZL");
  const Case& npc = find("ours 192k 16 bands 4 kernels NP");
  const Case& lspOff = find("LSP x16 bands off");
  const Case& lspBells = find("LSP x16 16 Bells");
  const Case& lspSweep = find("LSP x16 16 Bells sweeping");
  const Case& lspX1 = find("LSP x16 16 cuts x1");
  const Case& lspX4 = find("LSP x16 16 cuts x4");
  const Case& zam = find("ZamDynamicEQ band (2 x mono)");
  // Read after the rounds, when the bands have settled; the counts divide the per-section figures
  // below.
  const int bellSections = ours[1]->Sections(), cutSections = ours[3]->Sections();
  std::printf(
      "\nsections: ours 16 Bells %d, ours 16 Cuts %d; LSP cuts counted as 1 (x1) and 4 (x4) "
      "second-order sections per band\nsections of ours 16 Cuts by slope:",
      bellSections, cutSections);
  for (const auto& rig : ours)
    if (rig->which == kCuts) std::printf(" %d dB/oct %d,", rig->cutSlope, rig->Sections());
  std::printf("\n");
  auto at = [](const Case& c, size_t r) { return c.ns[r]; };
  std::printf("\n| ratio | median (min-max) |\n|---|---|\n");
  std::printf("| empty: ours / LSP bands off | %s |\n",
              ratio([&](size_t r) { return at(empty, r) / at(lspOff, r); }).c_str());
  std::printf("| 16 settled Bells: ours / LSP 16 Bells (earlier goal <= 0.9) | %s |\n",
              ratio([&](size_t r) { return at(bells, r) / at(lspBells, r); }).c_str());
  std::printf("| 16 Bells sweeping, block %d: ours / LSP sweeping (goal <= 1.5) | %s |\n", kBlock,
              ratio([&](size_t r) { return at(sweep, r) / at(lspSweep, r); }).c_str());
  // A whole cut band: its share of the 16-band case over the peer's at the slope that covers
  // ours (x1 for 6 and 12 dB/oct, x2 for 18 and 24, ...), each net of its empty case.
  auto wholeBand = [&](int slope, size_t r) {
    // The integer division rounds up to the next multiple of 12: (18 + 11) / 12 = 2, and (24 + 11)
    // / 12 is also 2.
    const Case& c = find("ours 16 Cuts " + std::to_string(slope) + " dB/oct");
    const Case& l = find("LSP x16 16 cuts x" + std::to_string((slope + 11) / 12));
    return (at(c, r) - at(empty, r)) / (at(l, r) - at(lspOff, r));
  };
  for (int slope = 6; slope <= 12 * kLspCutSlopes; slope += 6) {
    std::printf("| whole cut band %d dB/oct: ours / LSP x%d (goal <= 1.3) | %s |\n", slope,
                (slope + 11) / 12, ratio([&](size_t r) { return wholeBand(slope, r); }).c_str());
  }
  std::printf("| whole cut band, worst slope: ours / LSP (goal <= 1.3) | %s |\n",
              ratio([&](size_t r) {
                // The worst slope is picked within each round, so different rounds may pick
                // different slopes and the median need not equal that of a single row above.
                double worst = 0.0;
                for (int slope = 6; slope <= 12 * kLspCutSlopes; slope += 6)
                  worst = std::max(worst, wholeBand(slope, r));
                return worst;
              }).c_str());
  std::printf("| 16 Cuts per section: ours / LSP x4 per section (earlier goal <= 1.2) | %s |\n",
              ratio([&](size_t r) {
                // 64 is 16 bands of 4 sections each at x4.
                return ((at(cuts, r) - at(empty, r)) / cutSections) /
                       ((at(lspX4, r) - at(lspOff, r)) / 64.0);
              }).c_str());
  std::printf("| 16 Cuts per added section: ours / LSP (x4 - x1) / 48 | %s |\n",
              ratio([&](size_t r) {
                // Going from x1 to x4 adds 16 * 3 = 48 sections. Taking the difference removes the
                // peer's fixed cost per band, which the row above still includes.
                return ((at(cuts, r) - at(empty, r)) / cutSections) /
                       ((at(lspX4, r) - at(lspX1, r)) / 48.0);
              }).c_str());
  std::printf(
      "| dynamic Bell per band: ours / 16 over ZamDynamicEQ band (earlier goal <= 0.1) | %s |\n",
      ratio([&](size_t r) { return at(dyn, r) / 16.0 / at(zam, r); }).c_str());
  std::printf("| dynamic / settled, own side-chain (earlier goal <= 8) | %s |\n",
              ratio([&](size_t r) { return at(dyn, r) / at(bells, r); }).c_str());
  std::printf("| dynamic / settled, external side-chain (earlier goal <= 8) | %s |\n",
              ratio([&](size_t r) { return at(dynSc, r) / at(bells, r); }).c_str());
  std::printf("| 192 kHz four-kernel set: Natural Phase / Zero Latency (goal <= 1.7) | %s |\n",
              ratio([&](size_t r) { return at(npc, r) / at(zl, r); }).c_str());
  // Real time covered by one block in seconds: 256 / 192000 is about 1.33 ms, so a first chunk of
  // 0.4 ms would be 30 %.
  const double budget = kBlock / kHighRate;
  std::printf(
      "| 192 kHz first chunk after reset, fastest of 10 per round, %% of budget (earlier goal < "
      "30) | %s "
      "|\n",
      ratio([&](size_t r) { return resetFastest[r] / budget * 100.0; }).c_str());
  std::printf(
      "| 192 kHz first chunk after reset, slowest of 10 per round (raw), %% of budget | %s |\n",
      ratio([&](size_t r) { return resetSlowest[r] / budget * 100.0; }).c_str());
  // Uses the same budget as the two rows above, so the gap between them is the part of the first
  // chunk that prebuilding takes away.
  std::printf("| the same, set prebuilt off the audio thread, fastest of 10, %% of budget | %s |\n",
              ratio([&](size_t r) { return prebuiltFastest[r] / budget * 100.0; }).c_str());
  std::printf("| the same, prebuilt, slowest of 10 (raw), %% of budget | %s |\n",
              ratio([&](size_t r) { return prebuiltSlowest[r] / budget * 100.0; }).c_str());
  std::printf(
      "\nthis round's other goals are measured elsewhere: each module over the engine alone at "
      "block 512 in bench/modules (goal <= 1.03), the analyzer's FFT over FFTW's estimate plan in "
      "bench/analyzer (goal <= 1.5)\n");
  std::printf(
      "\nsettled kernels, ns per section per channel-sample ((16 Bells - empty) / %d / 2) "
      "against the floor (19 sections, 32-frame calls):\n\n| floor | floor ns | ours / floor "
      "|\n|---|---|---|\n",
      bellSections);
  for (const Case& c : cases) {
    // Matches names that begin with "floor", so the rows follow the floor cases that were added
    // for this processor.
    if (c.name.rfind("floor", 0) != 0) continue;
    std::vector<double> f;
    // 19 sections and two channels: 38 ns per stereo frame is 1 ns per section and channel-sample.
    for (double v : c.ns) f.push_back(v / 19.0 / 2.0);
    std::printf("| %s | %s | %s |\n", c.name.c_str(), Triple(f, "%.3f").c_str(),
                ratio([&](size_t r) {
                  // Our side is net of the empty engine, so just the cost of the Bells is set
                  // against the floor; 38 is 19 sections times 2 channels.
                  return (at(bells, r) - at(empty, r)) / bellSections / 2.0 / (c.ns[r] / 38.0);
                }).c_str());
  }
  return 0;
}
