#pragma once
// Natural Phase kernel construction: the band snapshot, the correction spectra built a step at
// a time, and the windowed kernels made from them. Audio thread (through the stage); works
// only in the stage's presized storage, allocates nothing.
#include <complex>
#include <cstdint>

#include "dsp/natural_phase.h"
#include "dsp/params.h"

namespace kestin {

// Starts a kernel construction from the active bands (static, gain-scaled parameters).
void TakeBandSnapshot(NaturalPhaseFir& stage, const BandParams* bands);

// One step of the construction into the slot nextSlot; true while steps remain.
bool BuildKernelStep(NaturalPhaseFir& stage);

// The construction's tables of the stage's rate (prewarped bins, delay phase, window). Preparing
// thread only: sizes storage.
void FillConstructionTables(NaturalPhaseFir& stage);

// Windowed kernel of taps values (then a 0) from a correction spectrum of fftSize/2 + 1 bins.
void KernelFromSpectrum(NaturalPhaseFir& stage, const std::complex<double>* spectrum,
                        double* kernel);

// Left-multiplies the matrix by one band's response acting at the given placement.
void ApplyBandToMatrix(ChannelMatrix& matrix, std::complex<double> response, int32_t placement);

}  // namespace kestin
