/*
 * Turns the samples drained from the ring into y positions for each channel's traces.
 * UpdateAnalyzer fixes the order: prepare on a new sample rate, drain into the histories, rebuild
 * the bin table if geometry or rate changed, then run ApplyBallistics and BuildTrace channel by
 * channel. ApplyBallistics leaves its result in the smoothed, peak and prefix-sum arrays, which
 * ComputeLevels reads through the shared bin table. The channels also share the levels buffer and
 * the scratch trace, so they have to be handled one after another.
 */
#include "ui/analyzer/analyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/graph/frequency_axis.h"

namespace kestin::ui {

// A setting past the end of its table takes the last entry, so a speed of 7 gives 0.1 s; tilt and
// range are capped the same way.
double AnalyzerTimeConstant(const AnalyzerSettings& s) {
  return kAnalyzerSpeedSeconds[std::min<int>(s.speed, 3)];
}
double AnalyzerTilt(const AnalyzerSettings& s) {
  return kAnalyzerTiltDbPerOct[std::min<int>(s.tilt, 4)];
}
double AnalyzerRange(const AnalyzerSettings& s) {
  return kAnalyzerRangeDb[std::min<int>(s.range, 2)];
}

double GraphAxisFrequency(float left, float width, float x, double warp) {
  return XToFrequency(AxisRect{left, width}, x, warp);
}

// The size doubles with the rate so that a bin stays about as wide in hertz: 48000 / 8192, 96000 /
// 16384 and 192000 / 32768 all give 5.86 Hz.
int AnalyzerFftSize(double sampleRate) {
  if (sampleRate <= 50000.0) return 8192;
  if (sampleRate <= 100000.0) return 16384;
  return 32768;
}

double SmoothingWidth(double hz) {
  return std::clamp(std::log10(hz / 1000.0), 0.0, 1.0) / 48.0;
}

// The queue holds rising indices whose values strictly fall, so its head is the window's maximum.
// While the windows move forward, an index enters once and leaves at most once, which keeps the
// cost from growing with the window width.
void SlidingMax(const double* values, const int32_t* halfWidths, double* out, int32_t* deque,
                int count) {
  int head = 0, tail = 0;  // the queue is deque[head .. tail)
  int added = 0;           // next index to enter the queue
  int lastStart = 0, lastEnd = 0;
  bool fresh = true;  // the queue must be built again for the next window
  for (int i = 0; i < count; ++i) {
    const int h = halfWidths[i];
    if (h == 0) {
      // A window of one bin (below 1 kHz, from 32 kHz up): no queue needed.
      out[i] = values[i];
      fresh = true;
      continue;
    }
    const int start = std::max(i - h, 0);
    const int end = std::min(i + 1 + h, count);
    // The queue only works forward. A half width that grows by more than one bin pulls the start
    // back, and one that shrinks by more than one pulls the end back, so the queue is then rebuilt
    // from the new start.
    if (fresh || start < lastStart || end < lastEnd) {
      fresh = false;
      head = tail = 0;
      added = start;
    }
    for (; added < end; ++added) {
      while (tail > head && values[deque[tail - 1]] <= values[added]) --tail;
      deque[tail++] = added;
    }
    while (deque[head] < start) ++head;
    out[i] = values[deque[head]];
    lastStart = start;
    lastEnd = end;
  }
}

void PrefixSums(const double* values, double* out, int count) {
  out[0] = 0.0;
  for (int i = 0; i < count; ++i) out[i + 1] = out[i] + values[i];
}

SpectrumAnalyzer::SpectrumAnalyzer(AnalyzerRing* r, XToFrequencyFn axis)
    : ring(r), xToFrequency(axis) {}

void SpectrumAnalyzer::PrepareAnalyzerChannel(AnalyzerChannel& c, double rate) {
  // The setup: transform, aligned buffers, history and window.
  c.fft.Release();
  c.sampleRate = rate;
  const int n = AnalyzerFftSize(rate);
  c.fftSize = n;
  c.fft.Prepare(n);
  c.fftIn = MakeAlignedDoubles(static_cast<std::size_t>(n));
  c.fftOut = MakeAlignedDoubles(static_cast<std::size_t>(n));
  c.fftWork = MakeAlignedDoubles(static_cast<std::size_t>(n));
  c.history.assign(static_cast<std::size_t>(4 * n), 0.0f);
  c.window.resize(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) c.window[j] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / n);
  c.writePos = 0;

  const auto m = static_cast<std::size_t>(n / 2);
  for (auto* v : {&c.power, &c.smoothed, &c.peak, &c.smoothedMax, &c.peakMax}) v->assign(m, 0.0);
  c.smoothedPrefix.assign(m + 1, 0.0);
  c.peakPrefix.assign(m + 1, 0.0);
  c.peakWasOn = false;
  c.halfWidths.assign(m, 0);
  c.deque.assign(m, 0);
  for (std::size_t i = 1; i < m; ++i) {
    const double f = static_cast<double>(i) * rate / n;
    // The half width covers the smoothing width above the bin plus one spare bin: at 48 kHz, bin
    // 1707 (10 kHz) has a spread of 24.8, which gives 26.
    const double spread = (std::exp2(SmoothingWidth(f)) - 1.0) * static_cast<double>(i);
    if (spread > 0.5 && f < 32000.0) c.halfWidths[i] = static_cast<int32_t>(std::ceil(spread)) + 1;
  }
  // Starting out stale keeps ApplyBallistics from transforming the zeroed history before any
  // samples have arrived.
  c.timeSinceInput = kAnalyzerStaleSeconds;
}

void SpectrumAnalyzer::PushSamples(AnalyzerChannel& c, const float* samples, int count) {
  if (!c.fft.Prepared() || count <= 0) return;
  const auto length = static_cast<uint64_t>(c.history.size());
  const auto take = std::min<uint64_t>(static_cast<uint64_t>(count), length);
  // Of more samples than the history holds, only the newest are stored, yet writePos advances by
  // the full count. A history of 32768 given 40000 samples skips the first 7232.
  const uint64_t skip = static_cast<uint64_t>(count) - take;
  std::size_t at = static_cast<std::size_t>((c.writePos + skip) % length);
  for (uint64_t k = skip; k < static_cast<uint64_t>(count); ++k) {
    const float x = samples[k];
    c.history[at] = std::isfinite(x) ? x : 0.0f;
    if (++at == length) at = 0;
  }
  c.writePos += static_cast<uint64_t>(count);
}

void SpectrumAnalyzer::AnalyzeChannelFrame(AnalyzerChannel& c) {
  const int n = c.fftSize;
  const int m = n / 2;
  const auto length = static_cast<uint64_t>(c.history.size());
  // Adding the length first keeps the unsigned subtraction from wrapping below zero: with n =
  // 8192, a length of 32768 and writePos at 1000, the frame starts at 25576 and runs on over the
  // end of the buffer.
  const uint64_t start = (length + c.writePos % length - static_cast<uint64_t>(n)) % length;
  double sum = 0.0;
  double* in = c.fftIn.get();
  std::size_t at = static_cast<std::size_t>(start);
  for (int j = 0; j < n; ++j) {
    const double x = c.history[at];
    if (++at == length) at = 0;
    in[j] = x * c.window[j];
    sum += x * x;
  }
  c.power.resize(static_cast<std::size_t>(m));
  if (sum == 0.0) {
    std::fill(c.power.begin(), c.power.end(), 0.0);
    return;
  }
  c.fft.Forward(in, c.fftOut.get(), c.fftWork.get());
  const double* out = c.fftOut.get();
  // A sine of amplitude 1 centred on a bin has magnitude n / 4 there, since half goes to the
  // negative frequency and the window halves the rest. That squared, times this scale, is 1.
  const double scale = 16.0 / (static_cast<double>(n) * n);  // a full-scale sine reads 1
  c.power[0] = 0.0;
  for (int i = 1; i < m; ++i) {
    const double re = out[2 * i], im = out[2 * i + 1];
    c.power[i] = scale * (re * re + im * im);
  }
}

// Freezing returns before the timer or any power changes, so the spectrum stands still while
// PushSamples goes on filling the history.
void SpectrumAnalyzer::ApplyBallistics(AnalyzerChannel& c, double dt, const AnalyzerSettings& s,
                                       bool visible) {
  if (!c.Prepared() || s.freeze) return;
  const double before = c.timeSinceInput;
  c.timeSinceInput = before + dt;
  // This tests the time before dt was added: a channel that received samples in this run stands at
  // 0 and is analysed even when dt is a full second.
  const bool stale = before >= kAnalyzerStaleSeconds;
  if (!stale) AnalyzeChannelFrame(c);

  // Both factors follow from dt, so the motion doesn't depend on how often runs happen. With a
  // time constant of 0.3 s, a dt of 0.3 closes 63 % of the gap; over one second d halves a held
  // peak's power, which is 3 dB.
  const double a = 1.0 - std::exp(-dt / AnalyzerTimeConstant(s));
  const double d = std::pow(10.0, -kPeakFallDbPerSecond * dt / 10.0);
  const int m = c.Bins();
  for (int i = 0; i < m; ++i) {
    const double target = stale ? 0.0 : c.power[i];
    double v = c.smoothed[i] + (target - c.smoothed[i]) * a;
    if (v < kAnalyzerFloorPower) v = 0.0;
    c.smoothed[i] = v;
    double p = s.peakHold ? std::max(d * c.peak[i], v) : 0.0;
    if (p < kAnalyzerFloorPower) p = 0.0;
    c.peak[i] = p;
  }
  // A hidden channel keeps its smoothed and held power current and skips only the arrays that
  // BuildTrace needs.
  if (!visible) return;

  SlidingMax(c.smoothed.data(), c.halfWidths.data(), c.smoothedMax.data(), c.deque.data(), m);
  PrefixSums(c.smoothedMax.data(), c.smoothedPrefix.data(), m);
  // The first visible pass after peak hold goes off clears the widened peaks; later ones skip this
  // work.
  if (s.peakHold || c.peakWasOn) {
    if (s.peakHold)
      SlidingMax(c.peak.data(), c.halfWidths.data(), c.peakMax.data(), c.deque.data(), m);
    else
      std::fill(c.peakMax.begin(), c.peakMax.end(), 0.0);
    PrefixSums(c.peakMax.data(), c.peakPrefix.data(), m);
  }
  c.peakWasOn = s.peakHold != 0;
}

void SpectrumAnalyzer::ComputeBinRanges(const AnalyzerChannel& c,
                                        const std::vector<double>& frequencies,
                                        BinRangeTable& table) {
  const double b = c.sampleRate > 0 ? c.fftSize / c.sampleRate : 0.0;
  const std::size_t n = frequencies.size();
  table.lo.assign(n, -1.0);
  table.hi.assign(n, -1.0);
  table.tiltOctaves.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double f = frequencies[i];
    // Written so that NaN fails too. Skipped points keep -1, which ComputeLevels leaves at the
    // floor level.
    if (!(f > 0.0 && f < 0.5 * c.sampleRate)) continue;
    const double w = SmoothingWidth(f);
    const double up = std::exp2(w), down = std::exp2(-w);
    // A point averages its smoothing width, or one bin if that is narrower. At 48 kHz, 10 kHz
    // covers 1682.2 to 1731.5 and 1 kHz covers 170.17 to 171.17. Either way hi - lo is at least
    // about 1, so ComputeLevels can divide by it.
    if ((up - down) * f * b >= 1.0) {
      table.lo[i] = down * f * b;
      table.hi[i] = up * f * b;
    } else {
      table.lo[i] = f * b - 0.5;
      table.hi[i] = f * b + 0.5;
    }
    table.tiltOctaves[i] = std::log2(f / 1000.0);
  }
}

void SpectrumAnalyzer::ComputeLevels(const AnalyzerChannel& c, const BinRangeTable& table,
                                     const AnalyzerSettings& s, bool peak,
                                     std::vector<float>& out) {
  const std::vector<double>& spectrum = peak ? c.peakMax : c.smoothedMax;
  const std::vector<double>& prefix = peak ? c.peakPrefix : c.smoothedPrefix;
  const std::size_t points = table.lo.size();
  out.assign(points, static_cast<float>(kAnalyzerLevelFloorDb));
  const int m = static_cast<int>(spectrum.size());
  if (m == 0) return;
  // Bin k covers [k - 0.5, k + 0.5): the integral of the spectrum up to x.
  const auto integral = [&](double x) {
    // The clamp keeps ranges that reach past either end inside the array. For 170.17 to 171.17 the
    // difference of two integrals is a third of bin 170 plus two thirds of bin 171.
    const double pos = std::clamp(x + 0.5, 0.0, static_cast<double>(m));
    const int k = std::min(static_cast<int>(std::floor(pos)), m - 1);
    return prefix[k] + (pos - k) * spectrum[k];
  };
  const double tilt = AnalyzerTilt(s);
  for (std::size_t i = 0; i < points; ++i) {
    const double lo = table.lo[i], hi = table.hi[i];
    if (hi < 0.0) continue;
    const double p = (integral(hi) - integral(lo)) / (hi - lo);
    // The test keeps log10 away from zero. A tilt of 4.5 adds 4.5 dB at 2 kHz and takes off 4.5 dB
    // at 500 Hz.
    if (p > 1e-20) out[i] = static_cast<float>(tilt * table.tiltOctaves[i] + 10.0 * std::log10(p));
  }
}

void SpectrumAnalyzer::BuildTrace(const AnalyzerRect& rect, int i, const AnalyzerSettings& s,
                                  bool peak, std::vector<float>& out) {
  ComputeLevels(channels[i], binRanges, s, peak, levels);
  const double range = AnalyzerRange(s);
  out.resize(levels.size());
  bool any = false;
  for (std::size_t j = 0; j < levels.size(); ++j) {
    const double d = std::clamp(-static_cast<double>(levels[j]) / range, 0.0, 1.0);
    any = any || d < 1.0;
    // Quarter-pixel steps let tiny level changes compare equal in UpdateAnalyzer, which then
    // reports no change. With a range of 90 dB and a height of 300, -45 dB gives 600 steps, 150 px
    // below the top.
    const float steps = std::round(static_cast<float>(d) * rect.height * 4.0f);
    out[j] = steps * 0.25f + rect.top;
  }
  if (!any) out.clear();
}

bool SpectrumAnalyzer::UpdateAnalyzer(int64_t nowNs, const AnalyzerRect& rect, double warp,
                                      double sampleRate, bool sidechainVisible,
                                      const AnalyzerSettings& settings) {
  const double dt =
      lastUpdate == 0 ? 0.0 : std::min(static_cast<double>(nowNs - lastUpdate) / 1e9, 1.0);
  lastUpdate = nowNs;

  AnalyzerChannel& output = channels[2];
  // The output channel stands for all three, which are prepared together. While frozen, a new rate
  // waits, because preparing would wipe the spectrum on show.
  if (sampleRate > 0 && sampleRate != output.sampleRate &&
      (!settings.freeze || !output.Prepared())) {
    for (AnalyzerChannel& c : channels) PrepareAnalyzerChannel(c, sampleRate);
  }

  // Drain even while frozen, so that nothing piles up in the ring.
  frameBuffer.resize(kAnalyzerChunkFrames);
  sampleBuffer.resize(kAnalyzerChunkFrames);
  for (int taken = 0; ring != nullptr && taken < kAnalyzerMaxFramesPerRun;) {
    const int count = static_cast<int>(ring->Drain(frameBuffer.data(), kAnalyzerChunkFrames));
    if (count == 0) break;
    taken += count;
    for (int ch = 0; ch < kAnalyzerChannels; ++ch) {
      for (int k = 0; k < count; ++k) {
        const AnalyzerFrame& f = frameBuffer[k];
        sampleBuffer[k] = ch == 0 ? f.pre : ch == 1 ? f.sidechain : f.post;
      }
      if (channels[ch].Prepared()) {
        PushSamples(channels[ch], sampleBuffer.data(), count);
        channels[ch].timeSinceInput = 0.0;
      }
    }
  }

  // This has to follow the preparation, as the table depends on the rate and FFT size.
  // gridSampleRate starts at -1, so the first run builds it.
  if (rect.left != gridLeft || rect.width != gridWidth || warp != gridWarp ||
      output.sampleRate != gridSampleRate) {
    gridLeft = rect.left;
    gridWidth = rect.width;
    gridWarp = warp;
    gridSampleRate = output.sampleRate;
    const int n = static_cast<int>(std::max(rect.width, 2.0f));
    pointFrequencies.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      pointFrequencies[i] = xToFrequency(rect.left, rect.width, rect.left + i, warp);
    ComputeBinRanges(output, pointFrequencies, binRanges);
  }

  const bool visible[kAnalyzerChannels] = {
      settings.pre != 0, settings.sidechain != 0 && sidechainVisible, settings.post != 0};
  bool changed = false;
  for (int i = 0; i < kAnalyzerChannels; ++i) {
    ApplyBallistics(channels[i], dt, settings, visible[i]);
    // Scratch may hold an older trace after a swap. Clearing it also leaves a hidden channel with
    // empty traces, so hiding one counts as a change.
    scratch.level.clear();
    scratch.peak.clear();
    if (visible[i]) {
      BuildTrace(rect, i, settings, false, scratch.level);
      if (settings.peakHold) BuildTrace(rect, i, settings, true, scratch.peak);
    }
    if (scratch.level != traces[i].level || scratch.peak != traces[i].peak) {
      // A swap keeps both vectors' storage for the next runs.
      std::swap(scratch, traces[i]);
      changed = true;
    }
  }
  return changed;
}

}  // namespace kestin::ui
