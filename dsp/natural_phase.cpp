#include "dsp/natural_phase.h"

namespace kestin {

void PrepareNaturalPhase(NaturalPhaseFir& stage, double fs) {
  stage.sampleRate = fs;
}
void ResetNaturalPhase(NaturalPhaseFir&) {}
void ProcessNaturalPhase(NaturalPhaseFir&, const BandParams*, double*, double*, int) {}

}  // namespace kestin
