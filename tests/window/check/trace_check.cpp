// kestin-trace-check SHOT.png: counts the pixels of a screenshot that carry the analyzer's
// side-chain trace, the only purple the editor draws (its line is #C58CFF: red and blue well
// above green; the band colours, curves and the other traces are blue, cyan, cream or gold).
// Prints "side-chain trace: N pixels"; exit 1 only when the image cannot be read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/graphics/png_image.h"

int main(int argc, char** argv) {
  using namespace kestin;
  if (argc < 2) return std::fprintf(stderr, "usage: kestin-trace-check SHOT.png\n"), 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  graphics::Bitmap shot;
  if (bytes.empty() || !graphics::DecodePng(bytes.data(), bytes.size(), shot)) {
    std::fprintf(stderr, "kestin-trace-check: cannot read %s\n", argv[1]);
    return 1;
  }
  int count = 0;
  for (const uint32_t p : shot.pixels) {
    const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
              b = static_cast<int>(p & 0xFF);
    if (r > 60 && r - g > 25 && b - g > 40) ++count;
  }
  std::printf("side-chain trace: %d pixels\n", count);
  return 0;
}
