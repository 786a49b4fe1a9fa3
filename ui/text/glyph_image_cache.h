#pragma once
// The per-thread cache of glyph images: one anti-aliased 8-bit image per typeface, device
// size (to 1/64 pixel) and glyph, so that text at an unrotated scale is one blit per glyph.
// UI thread: each thread has its own cache and takes no lock to use it; a miss allocates.
//
// Lifetime: the cache is created on the thread's first lookup. It is not a thread_local object
// with a destructor (that would run at thread exit, possibly after the module is unloaded);
// instead the thread's cache is freed when the last editor of the module closes, and every
// cache still alive is freed when the module unloads. Entries hold their own pixels, and the
// entries of a destroyed typeface are dropped before the cache is used again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "framework/graphics/bitmap.h"
#include "framework/graphics/rasterizer.h"
#include "framework/graphics/typeface.h"

namespace kestin::ui {

struct GlyphImage {
  std::shared_ptr<const graphics::AlphaBitmap> image;  // null for a glyph without an outline
  int left = 0;  // offsets of the image from the glyph origin, device pixels
  int top = 0;
};

class GlyphImageCache {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // The calling thread's cache, created on first use.
  static GlyphImageCache& ForThisThread();
  // The calling thread's cache, or null when it has none.
  static GlyphImageCache* PeekThisThread();
  // Frees the calling thread's cache (its images stay valid while a draw still holds them).
  static void ReleaseThisThread();

  // The entry of a glyph of a font at the font's size, rendered and inserted on a miss.
  const GlyphImage& Get(const graphics::Font& font, uint16_t glyph);
  std::size_t Size();
  void Clear() { map_.clear(); }

  // The map's key: all of the size is kept, so large sizes never share an entry.
  struct Key {
    uint32_t glyph;
    uint32_t typefaceId;
    int64_t size64;  // int(size in device pixels x 64)
    bool operator==(const Key&) const = default;
  };
  // 64-bit FNV-1a over the key's 16 bytes in little-endian order.
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  static Key MakeKey(const graphics::Font& font, uint16_t glyph);

 private:
  GlyphImageCache() = default;
  void DropIfFontsChanged();

  std::unordered_map<Key, GlyphImage, KeyHash> map_;
  uint64_t epoch_ = graphics::TypefaceEpoch();
  graphics::Rasterizer rasterizer_;
};

// The calling thread's cache entry for a glyph (GetGlyphImage of the text drawing).
const GlyphImage& GetGlyphImage(const graphics::Font& font, uint16_t glyph);

// Called by the editor when it opens and closes; the last close frees the calling thread's
// cache.
void GlyphCacheEditorOpened();
void GlyphCacheEditorClosed();

}  // namespace kestin::ui
