#include "dsp/auto_gain.h"

namespace kestin {

// Until the estimator is in, auto gain applies no correction.
double EstimateAutoGain(AutoGainEstimator&, const BandParams*, double) {
  return 0.0;
}

}  // namespace kestin
