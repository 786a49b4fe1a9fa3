#pragma once
// Response evaluation of design records. Pure and reentrant: the editor's thread and the audio
// thread call these at the same time on their own records. No allocation.
#include <complex>

#include "dsp/design/filter_design.h"

namespace kestin {

// Product of the digital (SVF) sections at f for sample rate fs.
std::complex<double> EvaluateDigitalResponse(const FilterDesign& design, double f, double fs);

// Product of the analog sections at f (s = j f / referenceHz).
std::complex<double> EvaluateAnalogResponse(const FilterDesign& design, double f);

// Response of one SVF section at f.
std::complex<double> EvaluateSvfSection(const SvfCoefficients& svf, double f, double fs);

// One SVF section that isolates the frequency region of a band (detector, solo, graph shading).
SvfCoefficients DesignBandRegionFilter(int32_t type, double f, double q, double fs);

}  // namespace kestin
