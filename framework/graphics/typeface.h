#pragma once
// A TrueType font loaded from memory (stb_truetype): glyph ids from code points, unhinted
// advances, vertical metrics and glyph outlines as paths.
// UI thread; loading copies the font data (allocates), the queries allocate only the path.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/path.h"

namespace kestin::graphics {

class Typeface {
 public:
  // Null when the data are no TrueType font.
  static std::shared_ptr<Typeface> FromMemory(const void* data, std::size_t size);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // Unique for the life of the process: never reused, so a stale id never matches a new font.
  uint32_t UniqueId() const { return uniqueId_; }

  uint16_t GlyphForCodepoint(uint32_t codepoint) const;
  // Pixels per font unit for an em size in pixels.
  double ScaleForSize(double size) const;
  double AdvanceUnits(uint16_t glyph) const;
  // Ascent (positive, above the baseline), descent (positive, below) and line gap, in pixels.
  void VerticalMetrics(double size, double& ascent, double& descent, double& lineGap) const;
  // The outline at `size` with the origin on the baseline, y downwards; false (and an empty
  // path) for a glyph without one, like the space.
  bool GlyphOutline(uint16_t glyph, double size, Path& out) const;

 private:
  Typeface() = default;
  struct Info;
  std::vector<unsigned char> data_;
  std::unique_ptr<Info> info_;
  uint32_t uniqueId_ = 0;
};

// Increases whenever any typeface is destroyed; caches keyed by typeface ids watch it.
uint64_t TypefaceEpoch();

// A typeface at a size (em size in pixels of the coordinates it is drawn in).
struct Font {
  std::shared_ptr<const Typeface> typeface;
  double size = 12.0;
};

// Glyph ids for the characters of a UTF-8 string of `length` bytes (malformed bytes become
// U+FFFD). Returns the glyph count.
std::size_t Utf8ToGlyphs(const Typeface& face, const char* text, std::size_t length,
                         std::vector<uint16_t>& glyphs);

}  // namespace kestin::graphics
