#pragma once
// Builds the unscaled Params record from the 230 plain parameter values (index order).
// Pure, allocates nothing: safe on the audio thread once the parameter table exists (the
// plug-in builds it when it defines its parameters).
// Every value is kept inside its parameter's range and every enumeration inside its list, so a
// non-finite or stray value from a host never reaches a table index or the engine.
#include "dsp/params.h"
#include "plugin/params/param_ids.h"

namespace kestin {

// values points at kNumParams plain values.
Params ReadParams(const double* values);
BandParams ReadBandParams(const double* values, int band);

}  // namespace kestin
