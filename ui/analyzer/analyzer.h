#pragma once
// The editor's spectrum analyzer: drains the plug-in's analyzer ring, keeps the latest samples
// of the input, side-chain and output channels, takes a Hann-windowed real FFT of each, smooths
// the power spectra over time, holds peaks, widens them by a sliding maximum, averages them onto
// one point per pixel column of the graph, applies the tilt and turns the levels into y
// positions for drawing. Non-finite samples enter as 0 and power is summed in double precision,
// so one hostile sample never blanks a trace for good.
// UI thread only. Preparing a channel and a change of the graph's geometry allocate; a run
// over unchanged geometry does not.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/bitmap.h"
#include "plugin/analyzer_ring.h"
#include "plugin/settings/analyzer_settings.h"
#include "ui/analyzer/analyzer_fft.h"

namespace kestin::ui {

inline constexpr int kAnalyzerChannels = 3;  // 0 input (pre), 1 side-chain, 2 output (post)
inline constexpr int kAnalyzerChunkFrames = 4096;
inline constexpr int kAnalyzerMaxFramesPerRun = 65536;
inline constexpr double kAnalyzerStaleSeconds = 0.5;   // no samples for this long: decay
inline constexpr double kAnalyzerFloorPower = 1e-25;   // smoothed and held power below is 0
inline constexpr double kAnalyzerLevelFloorDb = -200;  // a point with no level
inline constexpr double kPeakFallDbPerSecond = 3.0;

// The smoothing time constant of each speed (seconds), the tilt (dB per octave) and the range
// (dB) of each setting value.
inline constexpr double kAnalyzerSpeedSeconds[4] = {3.0, 1.0, 0.3, 0.1};
inline constexpr double kAnalyzerTiltDbPerOct[5] = {0.0, 1.5, 3.0, 4.5, 6.0};
inline constexpr double kAnalyzerRangeDb[3] = {60.0, 90.0, 120.0};
double AnalyzerTimeConstant(const AnalyzerSettings& s);
double AnalyzerTilt(const AnalyzerSettings& s);
double AnalyzerRange(const AnalyzerSettings& s);

// The FFT size for a sample rate: 8192 up to 50 kHz, 16384 up to 100 kHz, else 32768.
int AnalyzerFftSize(double sampleRate);
// The smoothing width in octaves: none below 1 kHz, growing to 1/48 octave at 10 kHz.
double SmoothingWidth(double hz);

// The graph's frequency axis (Hz at x for a rectangle's left and width and a warp).
using XToFrequencyFn = double (*)(float left, float width, float x, double warp);
// That axis as the graph draws it.
double GraphAxisFrequency(float left, float width, float x, double warp);

struct AnalyzerRect {
  float left = 0, top = 0, width = 0, height = 0;
};

struct AnalyzerChannel {
  double sampleRate = 0;  // 0: not prepared
  int32_t fftSize = 0;    // N
  uint64_t writePos = 0;  // samples ever pushed
  AnalyzerFft fft;
  AlignedDoubles fftIn, fftOut, fftWork;  // N doubles each
  std::vector<float> history;             // 4 N latest samples, written at writePos mod length
  std::vector<double> window;             // periodic Hann
  double timeSinceInput = 0;              // seconds; 0.5 right after preparing
  std::vector<double> power;              // M = N / 2 bins, the last frame
  std::vector<double> smoothed;
  std::vector<double> peak;
  std::vector<double> smoothedMax, peakMax;        // after the sliding maximum
  std::vector<double> smoothedPrefix, peakPrefix;  // M + 1 prefix sums
  std::vector<int32_t> halfWidths;                 // sliding-maximum half width per bin
  std::vector<int32_t> deque;                      // the sliding maximum's index queue
  bool peakWasOn = false;

  bool Prepared() const { return sampleRate > 0; }
  int Bins() const { return fftSize / 2; }
};

// One y position per display point; empty = nothing to draw.
struct AnalyzerTrace {
  std::vector<float> level;
  std::vector<float> peak;
};

// Per display point: the fractional bin range it averages and its distance from 1 kHz.
struct BinRangeTable {
  std::vector<double> lo, hi, tiltOctaves;
};

// The gradient strip one channel's fill was last drawn with, and the device bounds and colour
// it was made for.
struct AnalyzerFillCache {
  std::shared_ptr<graphics::Bitmap> image;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t colour = 0;  // ARGB
};

// Sliding maximum over [i - h, i + h] with h = halfWidths[i], clipped to the array; deque is
// work space of at least `count` entries.
void SlidingMax(const double* values, const int32_t* halfWidths, double* out, int32_t* deque,
                int count);
// out[0] = 0, out[i + 1] = out[i] + values[i].
void PrefixSums(const double* values, double* out, int count);

class SpectrumAnalyzer {
 public:
  explicit SpectrumAnalyzer(AnalyzerRing* ring, XToFrequencyFn xToFrequency = &GraphAxisFrequency);

  // One run at editor-clock time nowNs: drain, prepare on a rate change, rebuild the bin table
  // on a geometry change, ballistics and traces; true when any trace changed.
  bool UpdateAnalyzer(int64_t nowNs, const AnalyzerRect& rect, double warp, double sampleRate,
                      bool sidechainVisible, const AnalyzerSettings& settings);

  void PrepareAnalyzerChannel(AnalyzerChannel& c, double sampleRate);
  // Non-finite samples are taken as 0.
  static void PushSamples(AnalyzerChannel& c, const float* samples, int count);
  static void AnalyzeChannelFrame(AnalyzerChannel& c);
  static void ApplyBallistics(AnalyzerChannel& c, double dt, const AnalyzerSettings& s,
                              bool visible);
  static void ComputeBinRanges(const AnalyzerChannel& c, const std::vector<double>& frequencies,
                               BinRangeTable& table);
  // One level in dB per display point (tilt applied), into out.
  static void ComputeLevels(const AnalyzerChannel& c, const BinRangeTable& table,
                            const AnalyzerSettings& s, bool peak, std::vector<float>& out);
  // y positions of channel i into out (emptied when every point lies at the floor).
  void BuildTrace(const AnalyzerRect& rect, int i, const AnalyzerSettings& s, bool peak,
                  std::vector<float>& out);

  AnalyzerRing* ring;
  XToFrequencyFn xToFrequency;
  AnalyzerChannel channels[kAnalyzerChannels];
  AnalyzerTrace traces[kAnalyzerChannels];
  AnalyzerTrace scratch;
  BinRangeTable binRanges;
  float gridLeft = -1, gridWidth = -1;
  double gridWarp = 0;
  double gridSampleRate = -1;
  std::vector<AnalyzerFrame> frameBuffer;
  std::vector<float> sampleBuffer;
  std::vector<double> pointFrequencies;
  std::vector<float> levels;  // ComputeLevels' output while building a trace
  int64_t lastUpdate = 0;     // editor-clock ns of the last run; 0 = never
  AnalyzerFillCache fillCache[kAnalyzerChannels];
};

}  // namespace kestin::ui
