#pragma once
// Filter slots of second-order sections and the loops that run them: SVF form (safe to ramp
// every sample) and direct form I (cheaper, batched across bands while settled).
// Audio thread only (and tests); nothing here allocates.
#include <cstdint>
#include <limits>

#include "dsp/design/filter_design.h"

namespace kestin {

inline constexpr int kMaxDirectSections = 4;

// History of one direct-form section, both channels side by side so that they run as one
// two-lane operation: x1 L, x1 R, x2 L, x2 R, y1 L, y1 R, y2 L, y2 R.
struct DirectFormState {
  double x1[2] = {0.0, 0.0};
  double x2[2] = {0.0, 0.0};
  double y1[2] = {0.0, 0.0};
  double y2[2] = {0.0, 0.0};
};

// The SVF section as a two-state linear system, derived once while its coefficients hold:
// y = c0 x + c1 ic1 + c2 ic2, ic1' = s11 ic1 - b1 ic2 + b1 x, ic2' = b1 ic1 + s22 ic2 + b2 x.
// The block kernels fold s22 = 1 - b2 into v = x - ic2 (seven multiplies:
// ic1' = s11 ic1 + b1 v, ic2' = ic2 + b1 ic1 + b2 v); SvfSample keeps the nine-multiply form,
// which the detectors and the solo listener have always used.
struct SvfDerived {
  double c0 = 0.0, c1 = 0.0, c2 = 0.0, s11 = 0.0, b1 = 0.0, b2 = 0.0, s22 = 0.0;
};

// The derived values of a steady section, kept between calls together with the coefficients
// they were derived from; any change of the coefficients (ramp, redesign, reset) misses.
// A NaN key never compares equal, so a fresh entry always misses.
inline constexpr double kSvfNotDerived = std::numeric_limits<double>::quiet_NaN();
struct SvfDerivedCache {
  SvfCoefficients from{kSvfNotDerived, kSvfNotDerived, kSvfNotDerived, kSvfNotDerived,
                       kSvfNotDerived};
  SvfDerived derived;
};

// A first-order section y = b0 x + b1 x1 - a1 y1 (the b2 = a2 = 0 biquad).
struct FirstOrderCoefficients {
  double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

// One band's filter: up to 9 SVF sections, or up to 4 direct-form sections while a
// directCapable slot is settled. In a slot with firstOrderKernels set (cut bands), a section
// whose design is first order runs as a first-order recursion on its last input and output
// (foHistory) while its coefficients hold; while they ramp it runs in SVF form like the others,
// its state handed over at the ramp's ends (same output to rounding).
// The band bank writes the coefficients, targets and steps at its parameter checks; the
// kernels advance the ramps and the states per sample.
struct FilterSlot {
  int32_t sections = 0;                      // sections in use
  uint8_t midSide = 0;                       // the slot works on the M/S form
  uint8_t firstOn = 1;                       // the first channel (L or M) is filtered, else passed
  uint8_t secondOn = 1;                      // the second channel (R or S) is filtered, else passed
  SvfCoefficients svf[kMaxSections];         // current coefficients
  SvfCoefficients svfStep[kMaxSections];     // per-sample step while rampLeft > 0
  SvfCoefficients svfTarget[kMaxSections];   // where the ramp ends
  double svfState[2][kMaxSections][2] = {};  // channel, section, {ic1, ic2}
  int32_t rampLeft = 0;                      // samples left of the coefficient ramp
  uint8_t directCapable = 0;                 // the type may run in direct form while settled
  BiquadCoefficients biquad[kMaxDirectSections];        // current direct-form coefficients
  BiquadCoefficients biquadStep[kMaxDirectSections];    // per-sample step of their ramp
  BiquadCoefficients biquadTarget[kMaxDirectSections];  // where that ramp ends
  DirectFormState dfState[kMaxDirectSections];
  uint8_t svfActive = 0;       // the SVF form runs (always unless directCapable and settled)
  int32_t settledSamples = 0;  // samples since the last ramp ended, capped
  SvfDerivedCache steady[kMaxSections];   // kernel-private
  uint8_t firstOrderKernels = 0;          // first-order sections may run first-order kernels
  uint8_t firstOrder[kMaxSections] = {};  // the section's design (target while ramping) is
                                          // first order
  uint8_t foActive[kMaxSections] = {};    // its state lives in foHistory (never while ramping)
  FirstOrderCoefficients foCoefficients[kMaxSections];  // the first-order form of svfTarget
  double foHistory[2][kMaxSections][2] = {};  // channel, section, {x1, y1}; kept while ramping
};

// Hands the first-order sections of a steady slot over to SVF form before a ramp starts: each
// gets the SVF state that its input and output history imply. The band bank calls this before
// it writes a ramp's steps.
void FirstOrderToSvfForm(FilterSlot& slot);

inline bool IsDirectForm(const FilterSlot& slot) {
  return slot.directCapable && !slot.svfActive;
}

// One settled direct-form section waiting in the band bank's queue.
struct ChainedBiquad {
  const BiquadCoefficients* coefficients = nullptr;
  DirectFormState* state = nullptr;
};

SvfDerived DeriveSvf(const SvfCoefficients& c);

// One sample of one SVF section on one channel; state is {ic1, ic2}.
inline double SvfSample(const SvfDerived& d, double* state, double x) {
  const double y = d.c0 * x + d.c1 * state[0] + d.c2 * state[1];
  const double n1 = d.s11 * state[0] - d.b1 * state[1] + d.b1 * x;
  const double n2 = d.b1 * state[0] + d.s22 * state[1] + d.b2 * x;
  state[0] = n1;
  state[1] = n2;
  return y;
}

// One frame through the slot, with the per-sample coefficient step (band crossfades).
void StepFilterSlotFrame(FilterSlot& slot, double& first, double& second);

// n samples of both channel buffers in place, by the slot's form, channels and ramp.
void ProcessFilterSlot(FilterSlot& slot, double* first, double* second, int n);

// Runs steady stereo slots that are not directCapable (no ramp, both channels on) in order over
// n samples of both channels in place, their sections chained across the slots a few per pass,
// as ProcessFilterSlot would run them one after the other.
void ProcessSteadySlots(FilterSlot* const* slots, int count, double* left, double* right, int n);

// Runs stereo slots in SVF form whose coefficient ramps all have the same samples left, at
// least n, in order over n samples of both channels in place, their sections as one chain, as
// ProcessFilterSlot would run them one after the other.
void ProcessRampingSlots(FilterSlot* const* slots, int count, double* left, double* right, int n);

// Runs the entries in order over n samples of both channels in place, chaining up to four
// sections per pass where each entry's history continues its predecessor's.
void ProcessChainedBiquads(const ChainedBiquad* entries, int count, double* left, double* right,
                           int n);

// The instruction set these run with: dsp/kernel_isa.h.

}  // namespace kestin
