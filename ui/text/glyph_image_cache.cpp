/*
 * Renders glyphs once and hands the images out again by typeface, size and glyph. GetGlyphImage
 * reaches the calling thread's cache through a thread-local pointer, creating and registering it
 * if needed; Get then finds the key or rasterises the outline. The registry is shared by all
 * threads and deletes whatever is still listed at unload, while a count of open editors decides
 * when a cache is released earlier.
 */
#include "ui/text/glyph_image_cache.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "framework/graphics/alpha_fill.h"
#include "framework/graphics/path.h"

namespace kestin::ui {
namespace {

// Every live cache, so that unloading the module frees the ones still alive. Locked only when
// a cache is created or freed, never on a lookup.
struct Registry {
  std::mutex mutex;
  std::vector<GlyphImageCache*> caches;
  ~Registry() {
    for (GlyphImageCache* c : caches) delete c;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// A plain pointer: trivially destructible, so no destructor of ours is registered for thread
// exit.
thread_local GlyphImageCache* tCache = nullptr;

std::atomic<int> gOpenEditors{0};

}  // namespace

std::size_t GlyphImageCache::KeyHash::operator()(const Key& k) const {
  unsigned char bytes[16];
  // The glyph fills the low 32 bits and the typeface id the high 32, so the two never overlap.
  const uint64_t a = static_cast<uint64_t>(k.glyph) | (static_cast<uint64_t>(k.typefaceId) << 32);
  const uint64_t b = static_cast<uint64_t>(k.size64);
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(a >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(b >> (8 * i));
  }
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

GlyphImageCache::Key GlyphImageCache::MakeKey(const graphics::Font& font, uint16_t glyph) {
  // Clamped because converting a double beyond the int64_t range is undefined. The cast truncates:
  // size 12.34 gives 789.76 and so 789, and sizes that truncate alike share one image.
  const double s = std::clamp(font.size * 64.0, -9.0e18, 9.0e18);
  return {glyph, font.typeface ? font.typeface->UniqueId() : 0u, static_cast<int64_t>(s)};
}

GlyphImageCache& GlyphImageCache::ForThisThread() {
  if (tCache == nullptr) {
    auto* c = new GlyphImageCache();
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.caches.push_back(c);
    tCache = c;
  }
  return *tCache;
}

GlyphImageCache* GlyphImageCache::PeekThisThread() {
  return tCache;
}

void GlyphImageCache::ReleaseThisThread() {
  GlyphImageCache* c = tCache;
  if (c == nullptr) return;
  tCache = nullptr;
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Taken off the list before the delete, or the registry's destructor would free it a second
    // time.
    r.caches.erase(std::remove(r.caches.begin(), r.caches.end(), c), r.caches.end());
  }
  delete c;
}

void GlyphImageCache::DropIfFontsChanged() {
  const uint64_t now = graphics::TypefaceEpoch();
  if (now != epoch_) {
    // A typeface was destroyed somewhere; its id is never reused, but its entries go now.
    map_.clear();
    epoch_ = now;
  }
}

std::size_t GlyphImageCache::Size() {
  DropIfFontsChanged();
  return map_.size();
}

const GlyphImage& GlyphImageCache::Get(const graphics::Font& font, uint16_t glyph) {
  DropIfFontsChanged();
  const Key key = MakeKey(font, glyph);
  const auto hit = map_.find(key);
  if (hit != map_.end()) return hit->second;
  // A full cache is emptied whole, which also invalidates the references Get returned before; a
  // caller that needs an entry across lookups must copy it.
  if (map_.size() >= kCapacity) map_.clear();

  GlyphImage entry;
  graphics::Path outline;
  if (font.typeface && font.typeface->GlyphOutline(glyph, font.size, outline)) {
    double x0, y0, x1, y1;
    outline.Bounds({}, x0, y0, x1, y1);
    // Rounded outwards to keep partly covered edge pixels: x from 0.3 to 6.2 becomes 0 to 7, an
    // image 7 wide.
    const int left = static_cast<int>(std::floor(x0)), top = static_cast<int>(std::floor(y0));
    const int right = static_cast<int>(std::ceil(x1)), bottom = static_cast<int>(std::ceil(y1));
    if (right > left && bottom > top) {
      auto image = std::make_shared<graphics::AlphaBitmap>(right - left, bottom - top);
      graphics::FillPathToAlpha(rasterizer_, outline, graphics::Matrix::Translation(-left, -top),
                                graphics::FillRule::kNonZero, *image);
      entry.image = std::move(image);
      entry.left = left;
      entry.top = top;
    }
  }
  // An entry with a null image is stored too, so a glyph without an outline is not tried again on
  // each lookup.
  return map_.emplace(key, std::move(entry)).first->second;
}

const GlyphImage& GetGlyphImage(const graphics::Font& font, uint16_t glyph) {
  return GlyphImageCache::ForThisThread().Get(font, glyph);
}

void GlyphCacheEditorOpened() {
  gOpenEditors.fetch_add(1);
}

void GlyphCacheEditorClosed() {
  // fetch_sub returns the count before the subtraction, so 1 means the last editor has just
  // closed.
  if (gOpenEditors.fetch_sub(1) == 1) GlyphImageCache::ReleaseThisThread();
}

}  // namespace kestin::ui
