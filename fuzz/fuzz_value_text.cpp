// Typed text for every value kind: the first byte picks the kind, the rest is the text. A parse
// that succeeds gives a value inside the range whose printed text parses again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "plugin/params/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestin;
  if (size < 1) return 0;
  struct Range {
    double minimum, maximum;
  };
  const Range ranges[kNumValueKinds] = {{0.025, 40}, {-30, 30},   {0, 200},
                                        {15, 30000}, {0.1, 5000}, {1, 100}};
  const auto kind = static_cast<ValueKind>(data[0] % kNumValueKinds);
  const Range range = ranges[kind];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  double out = -1e300;
  if (ParseValueText(text, kind, range.minimum, range.maximum, out)) {
    if (!(out >= range.minimum && out <= range.maximum)) std::abort();
    double again = 0.0;
    if (!ParseValueText(FormatValue(kind, out), kind, range.minimum, range.maximum, again))
      std::abort();
  } else if (out != -1e300) {
    std::abort();  // a failed parse wrote its output
  }

  // Any bit pattern prints within the 31-character limit.
  if (size >= 9) {
    double x;
    std::memcpy(&x, data + 1, sizeof(x));
    for (int k = 0; k < kNumValueKinds; ++k)
      if (FormatValue(static_cast<ValueKind>(k), x).size() > 31) std::abort();
  }
  return 0;
}
