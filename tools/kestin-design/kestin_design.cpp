// kestin-design: prints a band's digital sections and how far the digital response strays
// from the analog prototype over 20 Hz to min(fs / 2, 20 kHz).
//   kestin-design [--type N] [--freq HZ] [--gain DB] [--q Q] [--slope DB] [--rate HZ]
//                 [--engine] [--csv FILE]
//   kestin-design --sweep [--engine]     worst errors per type at 44.1, 48, 96 and 192 kHz
// --engine designs through ChooseBandDesign (settled, no cache) instead of DesignBandFilter.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dsp/design/band_design.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/filter_design.h"
#include "dsp/design/response.h"

namespace {

using kestin::BandParams;
using kestin::FilterDesign;

constexpr double kPi = 3.14159265358979323846;
// The points are spaced evenly in log frequency, and both ends of the range are included.
constexpr int kPoints = 2000;
// Below this the response is inaudible next to its neighbours and its phase is meaningless.
constexpr double kFloorDb = -80.0;

const char* const kTypeNames[kestin::kNumBandTypes] = {
    "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut", "Notch", "Band Pass", "Tilt"};

// Holds the largest absolute difference in level and in phase, each with the frequency where it
// occurred. The two are tracked apart and often belong to different frequencies.
struct Errors {
  double worstDb = 0.0, worstDbHz = 0.0;
  double worstDeg = 0.0, worstDegHz = 0.0;
};

void Design(FilterDesign& d, const BandParams& band, double fs, bool engine) {
  if (engine) {
    kestin::ChooseBandDesign(d, band, fs, nullptr, true);
  } else {
    kestin::DesignBandFilter(d, band, fs);
  }
}

// The floor also handles a response of exactly zero, whose logarithm is minus infinity, and turns
// it into -80 dB.
double Db(std::complex<double> h) {
  return std::max(kFloorDb, 20.0 * std::log10(std::abs(h)));
}

Errors Measure(const FilterDesign& d, double fs, std::FILE* csv) {
  Errors e;
  // At 44.1 kHz the limit is 20 kHz, and at 32 kHz it is half the rate, 16 kHz.
  const double top = std::min(0.5 * fs, 20000.0);
  if (csv) std::fprintf(csv, "hz,digital_db,analog_db,digital_deg,analog_deg\n");
  for (int i = 0; i < kPoints; ++i) {
    // The exponent runs from 0 to 1, giving 20 Hz at the first point and top at the last. Dividing
    // by kPoints - 1 is what makes the last point land on top.
    const double f = 20.0 * std::pow(top / 20.0, i / double(kPoints - 1));
    const std::complex<double> hd = kestin::EvaluateDigitalResponse(d, f, fs);
    const std::complex<double> ha = kestin::EvaluateAnalogResponse(d, f);
    // Both levels are floored before they are compared, so -95 against -130 dB counts as no error,
    // while -70 against -100 dB counts as 10.
    const double dd = Db(hd), da = Db(ha);
    if (std::fabs(dd - da) > e.worstDb) e.worstDb = std::fabs(dd - da), e.worstDbHz = f;
    if (dd > kFloorDb && da > kFloorDb) {
      // Taking the angle of the quotient gives the phase difference already wrapped to within 180
      // degrees. Phases of 179 and -179 differ by 2 degrees this way, where subtracting them would
      // give 358.
      const double deg = std::fabs(std::arg(hd / ha)) * 180.0 / kPi;
      if (deg > e.worstDeg) e.worstDeg = deg, e.worstDegHz = f;
    }
    if (csv) {
      std::fprintf(csv, "%.6f,%.6f,%.6f,%.4f,%.4f\n", f, dd, da, std::arg(hd) * 180.0 / kPi,
                   std::arg(ha) * 180.0 / kPi);
    }
  }
  return e;
}

// The index i refers to the same section in all three arrays, so each block shows one section as
// analog prototype, biquad and state-variable form.
void PrintDesign(const FilterDesign& d) {
  std::printf("reference %.3f Hz, %d sections\n", d.referenceHz, d.sectionCount);
  for (int i = 0; i < d.sectionCount; ++i) {
    const auto& a = d.analog[i];
    const auto& b = d.biquad[i];
    const auto& s = d.svf[i];
    std::printf("  %d analog b=(%.9g %.9g %.9g) a=(%.9g %.9g %.9g)\n", i, a.b0, a.b1, a.b2, a.a0,
                a.a1, a.a2);
    // The leading 1 is printed as a literal, because the biquad is normalised and keeps only a1
    // and a2.
    std::printf("    biquad b=(%.12g %.12g %.12g) a=(1 %.12g %.12g)\n", b.b0, b.b1, b.b2, b.a1,
                b.a2);
    std::printf("    svf g=%.12g k=%.12g m=(%.12g %.12g %.12g)\n", s.g, s.k, s.m0, s.m1, s.m2);
  }
}

// Frequencies, gains, Qs and slopes of the built-in sweep.
constexpr double kSweepFreq[] = {20, 60, 200, 1000, 3000, 8000, 12000, 16000, 20000};
// With 9 frequencies, 6 gains, 4 Qs and 6 slopes, each type is designed and measured 1296 times
// per rate.
constexpr double kSweepGain[] = {-24, -12, -3, 3, 12, 24};
constexpr double kSweepQ[] = {0.3, 0.707, 2, 8};
constexpr int kSweepSlopes[] = {6, 12, 18, 24, 48, 96};
// The size of this list is repeated as the literal 4 in the array and loops of Sweep, so they must
// change together.
constexpr double kSweepRates[] = {44100, 48000, 96000, 192000};

int Sweep(bool engine) {
  std::printf("worst |error| vs analog prototype, 20 Hz .. min(fs/2, 20 kHz)%s\n",
              engine ? " (engine design)" : "");
  std::printf("%-10s", "type");
  for (double fs : kSweepRates) std::printf(" | %6.1f kHz: dB / deg ", fs / 1000.0);
  std::printf("\n");
  // Zero-filled, so a cell where no case had any error prints as empty text in the second table.
  char where[kestin::kNumBandTypes][4][160] = {};
  for (int type = 0; type < kestin::kNumBandTypes; ++type) {
    std::printf("%-10s", kTypeNames[type]);
    for (int r = 0; r < 4; ++r) {
      const double fs = kSweepRates[r];
      Errors worst;
      BandParams band;
      band.type = type;
      for (double f : kSweepFreq)
        for (double g : kSweepGain)
          for (double q : kSweepQ)
            for (int s : kSweepSlopes) {
              // All four swept fields are set on each pass, since band is shared by the whole
              // group of loops. Types that ignore a field are still run with each of its values.
              band.frequencyHz = f;
              band.gainDb = g;
              band.q = q;
              band.slopeDbPerOct = s;
              FilterDesign d;
              Design(d, band, fs, engine);
              const Errors e = Measure(d, fs, nullptr);
              // The strict comparison keeps the first of several equal cases. The description is
              // written only when the magnitude record is beaten.
              if (e.worstDb > worst.worstDb) {
                worst.worstDb = e.worstDb;
                std::snprintf(where[type][r], sizeof(where[type][r]),
                              "f %.0f gain %.0f Q %.3g slope %d: %.4f dB at %.0f Hz", f, g, q, s,
                              e.worstDb, e.worstDbHz);
              }
              // The phase record is kept independently, so the two figures in a table cell may
              // come from different settings.
              if (e.worstDeg > worst.worstDeg) worst.worstDeg = e.worstDeg;
            }
      std::printf(" | %9.4f / %7.3f   ", worst.worstDb, worst.worstDeg);
    }
    std::printf("\n");
  }
  std::printf("\nworst magnitude cases:\n");
  for (int type = 0; type < kestin::kNumBandTypes; ++type) {
    for (int r = 0; r < 4; ++r) {
      std::printf("  %-10s %6.1f kHz  %s\n", kTypeNames[type], kSweepRates[r] / 1000.0,
                  where[type][r]);
    }
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kestin-design [--type N] [--freq HZ] [--gain DB] [--q Q] [--slope DB]\n"
               "                     [--rate HZ] [--engine] [--csv FILE]\n"
               "       kestin-design --sweep [--engine]\n"
               "types: 0 Bell, 1 Low Shelf, 2 High Shelf, 3 Low Cut, 4 High Cut, 5 Notch,\n"
               "       6 Band Pass, 7 Tilt\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  BandParams band;
  double fs = 48000.0;
  bool sweep = false, engine = false;
  const char* csvPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument as the option's value and moves i past it, or returns null at
    // the end of the line. It runs only once an option's name has matched. With no value left, the
    // remaining comparisons fail as well and the usage text is printed.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--sweep") {
      sweep = true;
    } else if (a == "--engine") {
      engine = true;
    } else if (a == "--csv" && (v = next())) {
      csvPath = v;
    } else if (a == "--type" && (v = next())) {
      band.type = std::atoi(v);
    } else if (a == "--freq" && (v = next())) {
      band.frequencyHz = std::atof(v);
    } else if (a == "--gain" && (v = next())) {
      band.gainDb = std::atof(v);
    } else if (a == "--q" && (v = next())) {
      band.q = std::atof(v);
    } else if (a == "--slope" && (v = next())) {
      band.slopeDbPerOct = std::atoi(v);
    } else if (a == "--rate" && (v = next())) {
      fs = std::atof(v);
    } else {
      return Usage();
    }
  }
  // Comes before the checks on rate and frequency because the sweep supplies its own settings. Of
  // the other options, only --engine affects it.
  if (sweep) return Sweep(engine);
  // Written as negated comparisons so that NaN is refused too. Text that is not a number becomes 0
  // in atof and is also caught here.
  if (!(fs > 0.0) || !(band.frequencyHz > 0.0)) return Usage();

  FilterDesign d;
  Design(d, band, fs, engine);
  // A type outside the table prints as "?" instead of being used as an index. The effective slope
  // is shown beside the requested one because the two can differ.
  std::printf("%s at %.3f Hz, gain %.3f dB, Q %.4g, slope %d (effective %d), fs %.0f Hz\n",
              band.type >= 0 && band.type < kestin::kNumBandTypes ? kTypeNames[band.type] : "?",
              band.frequencyHz, band.gainDb, band.q, band.slopeDbPerOct,
              kestin::ComputeEffectiveSlope(band), fs);
  PrintDesign(d);
  std::FILE* csv = nullptr;
  if (csvPath) {
    csv = std::fopen(csvPath, "w");
    if (!csv) {
      std::fprintf(stderr, "kestin-design: cannot write %s\n", csvPath);
      return 1;
    }
  }
  // A null csv only turns off the table, so the errors are measured in the same way with or
  // without a file.
  const Errors e = Measure(d, fs, csv);
  if (csv) std::fclose(csv);
  std::printf("worst magnitude error %.4f dB at %.1f Hz\n", e.worstDb, e.worstDbHz);
  std::printf("worst phase error %.3f degrees at %.1f Hz\n", e.worstDeg, e.worstDegHz);
  return 0;
}
