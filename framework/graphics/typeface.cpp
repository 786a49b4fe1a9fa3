/*
 * Checks and copies a TrueType font, hands the copy to stb_truetype and answers glyph, metric and
 * outline queries from it. FromMemory is the way in: it validates the table directory, copies the
 * bytes, initialises the parser on that copy and only then assigns an id. The size-dependent
 * queries multiply font units by ScaleForSize, and outlines have y negated for a y-down screen.
 * Two process-wide atomics tie typefaces to caches keyed by them: one hands out ids, the other
 * counts destructions.
 */
#include "framework/graphics/typeface.h"

#include <stb_truetype.h>

#include <cstring>

namespace kestin::graphics {
namespace {

// Starts at 1 because id 0 marks a typeface whose loading never finished; the destructor relies on
// that.
std::atomic<uint32_t> gNextId{1};
std::atomic<uint64_t> gEpoch{0};

uint32_t ReadU32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The table directory must lie inside the data and every table inside the data, so that the
// table reads of stb_truetype stay in bounds for fonts with a sound directory.
bool DirectoryFits(const unsigned char* d, std::size_t size) {
  // Reads the header without a size check, so the caller must have made sure of its 12 bytes.
  const uint32_t version = ReadU32(d);
  if (version != 0x00010000u && version != 0x74727565u /* 'true' */) return false;
  const std::size_t tables = (std::size_t{d[4]} << 8) | d[5];
  if (tables == 0 || 12 + tables * 16 > size) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const unsigned char* rec = d + 12 + i * 16;
    const uint64_t offset = ReadU32(rec + 8), length = ReadU32(rec + 12);
    // Summed in 64 bits, as two 32-bit values could wrap: offset 0xFFFFFFF0 with length 0x20 would
    // come out as 0x10 and pass.
    if (offset + length > size) return false;
  }
  return true;
}

// Needs p < end and consumes at least one byte, so a loop over it ends. E2 82 AC gives 0x2, then
// 0x82, then 0x20AC.
uint32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = 0;
  uint32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed and starts the next character: C3 41 yields U+FFFD and
    // then 'A'.
    if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

}  // namespace

struct Typeface::Info {
  stbtt_fontinfo font;
};

std::shared_ptr<Typeface> Typeface::FromMemory(const void* data, std::size_t size) {
  // TrueType outlines only; stb_truetype trusts the tables' contents, and our fonts are the
  // embedded ones.
  if (data == nullptr || size < 12 + 16) return nullptr;
  if (!DirectoryFits(static_cast<const unsigned char*>(data), size)) return nullptr;
  std::shared_ptr<Typeface> t(new Typeface());
  // stb_truetype keeps a pointer to the bytes it is given, so they must be in data_ before
  // InitFont and must not move afterwards.
  t->data_.assign(static_cast<const unsigned char*>(data),
                  static_cast<const unsigned char*>(data) + size);
  t->info_ = std::make_unique<Info>();
  const int offset = stbtt_GetFontOffsetForIndex(t->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&t->info_->font, t->data_.data(), offset)) return nullptr;
  t->uniqueId_ = gNextId.fetch_add(1);
  return t;
}

Typeface::~Typeface() {
  // A load that failed still has id 0 and was never seen by a cache, so it leaves the epoch alone.
  if (uniqueId_ != 0) gEpoch.fetch_add(1);
}

uint64_t TypefaceEpoch() {
  return gEpoch.load();
}

uint16_t Typeface::GlyphForCodepoint(uint32_t codepoint) const {
  return static_cast<uint16_t>(stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)));
}

double Typeface::ScaleForSize(double size) const {
  // The scale for a one-pixel em, times the size: with 2048 units per em, size 16 gives 16 / 2048
  // = 0.0078125.
  return stbtt_ScaleForMappingEmToPixels(&info_->font, 1.0f) * size;
}

double Typeface::AdvanceUnits(uint16_t glyph) const {
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &lsb);
  return advance;
}

void Typeface::VerticalMetrics(double size, double& ascent, double& descent,
                               double& lineGap) const {
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&info_->font, &a, &d, &g);
  const double s = ScaleForSize(size);
  ascent = a * s;
  // The font stores the descent as a negative number below the baseline; callers get it positive.
  descent = -d * s;
  lineGap = g * s;
}

bool Typeface::GlyphOutline(uint16_t glyph, double size, Path& out) const {
  out.Clear();
  stbtt_vertex* v = nullptr;
  const int n = stbtt_GetGlyphShape(&info_->font, glyph, &v);
  const double s = ScaleForSize(size);
  for (int i = 0; i < n; ++i) {
    const double x = v[i].x * s, y = -v[i].y * s;
    switch (v[i].type) {
      case STBTT_vmove:
        // Each move starts a new contour, so the one before is closed here and the last one after
        // the loop.
        if (i > 0) out.Close();
        out.MoveTo(x, y);
        break;
      case STBTT_vline:
        out.LineTo(x, y);
        break;
      case STBTT_vcurve:
        out.QuadTo(v[i].cx * s, -v[i].cy * s, x, y);
        break;
      case STBTT_vcubic:
        out.CubicTo(v[i].cx * s, -v[i].cy * s, v[i].cx1 * s, -v[i].cy1 * s, x, y);
        break;
      default:
        break;
    }
  }
  if (n > 0) out.Close();
  stbtt_FreeShape(&info_->font, v);
  return !out.Empty();
}

std::size_t Utf8ToGlyphs(const Typeface& face, const char* text, std::size_t length,
                         std::vector<uint16_t>& glyphs) {
  glyphs.clear();
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) glyphs.push_back(face.GlyphForCodepoint(DecodeUtf8(p, end)));
  return glyphs.size();
}

}  // namespace kestin::graphics
