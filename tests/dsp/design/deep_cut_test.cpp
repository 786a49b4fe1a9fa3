// Very deep, narrow Bell cuts at low frequencies and high rates (reachable with Gain Scale and
// dynamics on top of a -30 dB band) must stay deep cuts, not fall back to a pass-through.
// Towards -120 dB with Q 40 the poles sit within 1e-8 of the unit circle and double precision
// bounds the depth (the design stays stable but shallower), so the table stops at -105 dB and
// asks for a deep cut, not the full depth. At 384 kHz with Q 40 even the eased cut would
// misshape the rest of the spectrum, and the band still falls back to a pass-through.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/design/band_design.h"
#include "dsp/design/design_selection.h"
#include "dsp/design/response.h"

namespace kestin {
namespace {

TEST(DeepCut, NarrowLowBellCutsStayStableAndDeep) {
  for (double fs : {96000.0, 192000.0, 384000.0}) {
    for (double f : {15.0, 20.0, 22.0}) {
      for (double q : {7.0, 27.0, 40.0}) {
        if (fs > 200000.0 && q > 30.0) continue;  // beyond double precision there, see below
        for (double gain : {-93.0, -100.0, -105.0}) {
          BandParams band;
          band.type = kTypeBell;
          band.frequencyHz = f;
          band.q = q;
          band.gainDb = gain;
          FilterDesign designs[3];
          DesignBandFilter(designs[0], band, fs);
          ChooseBandDesign(designs[1], band, fs, nullptr, true);
          ChooseBandDesign(designs[2], band, fs, nullptr, false);
          for (const FilterDesign& d : designs) {
            const double db = 20.0 * std::log10(std::abs(EvaluateDigitalResponse(d, f, fs)));
            EXPECT_LT(db, -40.0) << fs << " Hz, " << f << " Hz, Q " << q << ", " << gain << " dB";
            // Far from the band the cut does no harm (the eased depth narrows its skirt a bit).
            const double far = 20.0 * std::log10(std::abs(EvaluateDigitalResponse(d, 100 * f, fs)));
            const double farAnalog =
                20.0 * std::log10(std::abs(EvaluateAnalogResponse(d, 100 * f)));
            EXPECT_NEAR(far, farAnalog, 1.0) << fs << " Hz, " << f << " Hz, Q " << q;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestin
