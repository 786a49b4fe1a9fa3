#pragma once
// What a fill or stroke puts down: a solid colour, a linear gradient, an image, or an 8-bit
// alpha image tinted by a colour; with a weight that multiplies the alpha.
// Any thread; a plain record that allocates nothing (it points at images it does not own).

#include "framework/graphics/bitmap.h"
#include "framework/graphics/color.h"
#include "framework/graphics/matrix.h"

namespace kestin::graphics {

enum class Sampling { kNearest, kBilinear };

struct GradientStop {
  double offset = 0.0;  // 0..1 along the gradient line
  Color color;
};

struct Paint {
  enum class Kind { kSolid, kLinearGradient, kImage, kAlphaImage };
  static constexpr int kMaxStops = 16;

  Kind kind = Kind::kSolid;
  Color color;  // the solid colour, and the tint of an alpha image
  // Linear gradient: from (x0, y0) to (x1, y1) in the user coordinates of the draw call,
  // padded with the end colours outside.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GradientStop stops[kMaxStops];
  int stopCount = 0;
  // Images: user coordinates to image pixels; outside the image nothing is drawn.
  const Bitmap* image = nullptr;
  const AlphaBitmap* alphaImage = nullptr;
  Matrix imageFromUser;
  Sampling sampling = Sampling::kNearest;
  double weight = 1.0;  // multiplies the alpha, 0..1

  static Paint Solid(Color c, double weight = 1.0) {
    Paint p;
    p.color = c;
    p.weight = weight;
    return p;
  }
  static Paint Linear(double x0, double y0, double x1, double y1, Color c0, Color c1) {
    Paint p;
    p.kind = Kind::kLinearGradient;
    p.x0 = x0, p.y0 = y0, p.x1 = x1, p.y1 = y1;
    p.stops[0] = {0.0, c0};
    p.stops[1] = {1.0, c1};
    p.stopCount = 2;
    return p;
  }
  // Adds a stop; stops must come in increasing offsets. False when full.
  bool AddStop(double offset, Color c) {
    if (stopCount >= kMaxStops) return false;
    stops[stopCount++] = {offset, c};
    return true;
  }
};

}  // namespace kestin::graphics
