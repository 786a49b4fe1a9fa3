// kestin-editor-check SHOT.png WIDTH HEIGHT SCALE [DIFF.png [RENDER.png]]: renders a fresh Kestin
// EQ editor offscreen at WIDTH x HEIGHT logical units and display scale SCALE, every parameter at
// its default and the meter silent (the state kestin-host --editor shows when it only opens the
// editor), and compares it with a screenshot of the real window pixel for pixel. Exit 0 when
// equal; 1 with a report (and a diff image when asked) otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/png_image.h"
#include "framework/window/offscreen_window.h"
#include "plugin/kestin_eq_factory.h"
#include "tests/framework/graphics/test_images.h"
#include "tests/support/headless_host.h"
#include "ui/editor_build.h"

int main(int argc, char** argv) {
  using namespace kestin;
  if (argc < 5) {
    std::fprintf(
        stderr, "usage: kestin-editor-check SHOT.png WIDTH HEIGHT SCALE [DIFF.png [RENDER.png]]\n");
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const float scale = static_cast<float>(std::atof(argv[4]));
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  graphics::Bitmap shot;
  if (bytes.empty() || !graphics::DecodePng(bytes.data(), bytes.size(), shot)) {
    std::fprintf(stderr, "kestin-editor-check: cannot read %s\n", argv[1]);
    return 1;
  }
  ui::RegisterKestinEditor();
  test::HeadlessHost host(MakeKestinEQ());
  host.Setup(48000.0, 256);
  framework::OffscreenWindow window(host.Plugin(), scale);
  if (window.Graphics() == nullptr) return std::fprintf(stderr, "no editor\n"), 1;
  if (window.Graphics()->Width() != width || window.Graphics()->Height() != height)
    window.HostResize(static_cast<int>(width * scale), static_cast<int>(height * scale));
  const graphics::Bitmap& render = window.FullFrame();
  if (render.width != shot.width || render.height != shot.height) {
    std::printf("size differs: window %dx%d, offscreen %dx%d\n", shot.width, shot.height,
                render.width, render.height);
    return 1;
  }
  // The window has no alpha of its own: compare colours, every pixel opaque.
  graphics::Bitmap opaque = render;
  for (auto& p : opaque.pixels) p |= 0xFF000000u;
  const graphics::test::Difference d = graphics::test::Compare(shot, opaque, 0);
  if (d.pixelsAbove == 0) {
    std::printf("equal: %dx%d pixels\n", shot.width, shot.height);
    return 0;
  }
  std::printf("%d pixels differ (largest %d at %d,%d)\n", d.pixelsAbove, d.largest, d.worstX,
              d.worstY);
  if (argc > 5) graphics::test::WritePng(argv[5], graphics::test::DiffImage(shot, opaque));
  if (argc > 6) graphics::test::WritePng(argv[6], opaque);
  return 1;
}
