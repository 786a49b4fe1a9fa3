#pragma once
// Frequencies that depend on the sample rate alone: the fit's grid, the selection's check
// points and the Bell match's base grid, each computed once per rate and kept in a lock-free
// RateTableCache so that a redesign costs no sin or pow for them.
// Any thread, at the same time; no allocation.
#include <cstdint>

#include "dsp/design/rate_table_cache.h"

namespace kestin {

inline constexpr int kFitGridPoints = 16;

// Fit frequencies of one sample rate: a log grid from 20 Hz to min(fs / 2, 20 kHz), the
// points at or beyond fs / 2 left out.
struct FitGrid {
  double sampleRate = 0.0;                  // Hz, the rate the table was filled for
  int32_t count = 0;                        // points used, at most kFitGridPoints
  double frequencyHz[kFitGridPoints] = {};  // Hz
  double phi[kFitGridPoints] = {};          // sin^2(pi f / fs) of each point
};

using FitGridCache = RateTableCache<FitGrid>;

void FillFitGrid(FitGrid& grid, double fs);
const FitGrid& FindFitGrid(FitGridCache& cache, double fs, FitGrid& scratch);

inline constexpr int kAccuracyPoints = 24;
inline constexpr int kAgreementPoints = 48;
inline constexpr int kBlendCheckPoints = 32;
inline constexpr int kBellGridPoints = 16;

struct DesignPoints {
  double sampleRate = 0.0;                  // Hz, the rate the table was filled for
  double accuracyHz[kAccuracyPoints] = {};  // 1 kHz up to min(0.4999 fs, 20 kHz)
  double accuracyPhi[kAccuracyPoints] = {};
  double agreementPhi[kAgreementPoints] = {};  // 20 Hz up to min(0.4999 fs, 20 kHz)
  double blendPhi[kBlendCheckPoints] = {};     // 20 Hz up to min(fs / 2, 20 kHz)
  // From wtop / 64 to wtop (radians, wtop = min(pi, 2 pi 20 kHz / fs)): the Bell grid of any
  // band whose centre lies at or above wtop / 8.
  double bellW[kBellGridPoints] = {};
  double bellPhi[kBellGridPoints] = {};
};

using DesignPointCache = RateTableCache<DesignPoints>;

// The one point cache every design in the process shares (constant-initialised at load).
DesignPointCache& ProcessDesignPointCache();

void FillDesignPoints(DesignPoints& points, double fs);
const DesignPoints& FindDesignPoints(DesignPointCache& cache, double fs, DesignPoints& scratch);

}  // namespace kestin
