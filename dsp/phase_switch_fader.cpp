#include "dsp/phase_switch_fader.h"

#include "dsp/engine.h"

namespace kestin {

// Until the fader is in, a phase-mode change takes effect only at a reset.
void RunPhaseSwitchFader(DspEngine&, double*, double*, int) {}

}  // namespace kestin
