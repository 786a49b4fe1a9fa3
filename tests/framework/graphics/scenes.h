#pragma once
// The scenes drawn by both rasterizers: every fill rule, join, cap, dashes, curves, arcs,
// clips, transforms, gradients and images.

#include <functional>
#include <string>
#include <vector>

#include "tests/framework/graphics/scene_target.h"

namespace kestin::graphics::test {

struct Scene {
  std::string name;
  int width;
  int height;
  std::function<void(SceneTarget&)> draw;
};

const std::vector<Scene>& AllScenes();

// A small test image with sharp detail and transparency, for the image scenes.
Bitmap TestImage();

}  // namespace kestin::graphics::test
