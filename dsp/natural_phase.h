#pragma once
// The Natural Phase correction stage. Prepare/Reset: the thread that prepares processing
// (a CLAP reset arrives on the audio thread); Process: audio thread, no allocation.
// Until the correction FIR is in, the stage passes audio through unchanged.
#include "dsp/params.h"

namespace kestin {

struct NaturalPhaseFir {
  double sampleRate = 0.0;
};

void PrepareNaturalPhase(NaturalPhaseFir& stage, double fs);
void ResetNaturalPhase(NaturalPhaseFir& stage);
void ProcessNaturalPhase(NaturalPhaseFir& stage, const BandParams* bands, double* left,
                         double* right, int frames);

}  // namespace kestin
