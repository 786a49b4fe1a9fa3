/*
 * Writes and reads the binary state chunk: a header with tag, version and body length, followed by
 * tagged blocks that each carry their own length. The writer works out every block length first,
 * so that it can refuse an oversized chunk before it allocates, and leaves out optional blocks
 * that hold only defaults. The reader walks the blocks by length, collects the results in local
 * copies and hands them over once the whole body has proved sound. Damage to the framing or to the
 * parameter list fails the chunk, while a bad optional block or field falls back on its own.
 */
#include "plugin/state/state_chunk.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/state/byte_io.h"

namespace kestin {
namespace {

using bytes::GetF64;
using bytes::GetU32;
using bytes::PutBytes;
using bytes::PutF64;
using bytes::PutU32;
using bytes::TagIs;

constexpr size_t kSubHeaderSize = 8;
// A u32 index followed by an f64 value, without padding.
constexpr size_t kValueEntrySize = 12;
// The end of the last field: kViewPanelMiniAt 40 + 4. A field added behind it needs a larger size
// here and its own length test in ReadView.
constexpr size_t kViewPayloadSize = 44;
constexpr size_t kAnalyzerPayloadSize = 16;

// VIEW payload: byte offsets of its fields. Older writers stopped earlier, so a field is read only
// when the payload reaches its end.
constexpr uint32_t kViewWidthAt = 0;
constexpr uint32_t kViewHeightAt = 4;
constexpr uint32_t kViewWarpAt = 8;        // f64
constexpr uint32_t kViewRangeWordAt = 16;  // u32, the range rounded, for the oldest readers
constexpr uint32_t kViewNotesAt = 20;
constexpr uint32_t kViewShowAllRangesAt = 24;
constexpr uint32_t kViewPanelTopAt = 28;
constexpr uint32_t kViewRangeAt = 32;  // f64, the exact range
constexpr uint32_t kViewPanelMiniAt = 40;

// The graph's dB range and what a damaged value falls back to.
constexpr double kMinDbRange = 6.0;
constexpr double kMaxDbRange = 30.0;
constexpr double kDefaultDbRange = 12.0;

// ANLZ payload: choice counts, and the defaults an unknown choice falls back to.
constexpr uint32_t kAnalyzerSpeedCount = 4;
constexpr uint32_t kAnalyzerTiltCount = 5;
constexpr uint32_t kAnalyzerRangeCount = 3;
// Taken from the struct's initialisers, so an unknown choice in a chunk and a fresh
// AnalyzerSettings give the same result.
constexpr uint8_t kAnalyzerDefaultSpeed = AnalyzerSettings{}.speed;
constexpr uint8_t kAnalyzerDefaultTilt = AnalyzerSettings{}.tilt;
constexpr uint8_t kAnalyzerDefaultRange = AnalyzerSettings{}.range;
// ANLZ flag word bits.
constexpr uint32_t kPreBit = 0;
constexpr uint32_t kPostBit = 1;
constexpr uint32_t kSidechainBit = 2;
constexpr uint32_t kPeakHoldBit = 3;

// A value outside the limits is replaced, not clamped: 31 gives 12, not 30. NaN fails both
// comparisons and gives 12 too.
double NormaliseRange(double range) {
  return (range >= kMinDbRange && range <= kMaxDbRange) ? range : kDefaultDbRange;
}

uint8_t Flag(uint8_t byte) {
  return byte != 0 ? 1 : 0;
}

// Makes records comparable: any nonzero flag byte becomes 1 and freeze is cleared, so that freeze
// alone never causes an ANLZ block to be written.
AnalyzerSettings NormalisedFlags(AnalyzerSettings a) {
  a.pre = Flag(a.pre);
  a.post = Flag(a.post);
  a.sidechain = Flag(a.sidechain);
  a.peakHold = Flag(a.peakHold);
  a.freeze = 0;
  return a;
}

// The cast loses nothing, because WriteStateChunk has by then checked that the whole body fits 32
// bits.
void PutSubHeader(std::vector<uint8_t>& out, std::string_view tag, uint64_t length) {
  PutBytes(out, tag);
  PutU32(out, static_cast<uint32_t>(length));
}

// The caller must pass at least 8 bytes, as width and height are read unchecked. Fields beyond the
// payload's end keep the defaults set here; a payload of 32 bytes, for example, ends after
// panelTop.
void ReadView(const uint8_t* p, uint32_t length, ViewRecord& view) {
  view = ViewRecord{};
  view.editorWidth = GetU32(p + kViewWidthAt);
  view.editorHeight = GetU32(p + kViewHeightAt);
  if (length >= kViewWarpAt + 8) view.frequencyWarp = ClampWarp(GetF64(p + kViewWarpAt));
  // One test covers two fields, since the range word at 16..19 lies before notes. The rounded
  // range taken here stands unless the payload also reaches the exact one, which then overwrites
  // it.
  if (length >= kViewNotesAt + 4) {
    view.dbRange = NormaliseRange(static_cast<double>(GetU32(p + kViewRangeWordAt)));
    view.notes = GetU32(p + kViewNotesAt) != 0;
  }
  if (length >= kViewShowAllRangesAt + 4)
    view.showAllRanges = GetU32(p + kViewShowAllRangesAt) != 0;
  if (length >= kViewPanelTopAt + 4) view.panelTop = GetU32(p + kViewPanelTopAt) != 0;
  // NaN fails the range test.
  if (length >= kViewRangeAt + 8) view.dbRange = NormaliseRange(GetF64(p + kViewRangeAt));
  if (length >= kViewPanelMiniAt + 4) view.panelMini = GetU32(p + kViewPanelMiniAt) != 0;
}

// Reads 16 bytes, which the caller has checked. Each choice falls back separately: speed 7 becomes
// 2 while a valid tilt beside it is kept. Flag bits above peakHold are ignored.
void ReadAnalyzer(const uint8_t* p, AnalyzerSettings& a) {
  const uint32_t speed = GetU32(p), tilt = GetU32(p + 4), range = GetU32(p + 8);
  const uint32_t flags = GetU32(p + 12);
  a = AnalyzerSettings{};
  a.speed = speed < kAnalyzerSpeedCount ? static_cast<uint8_t>(speed) : kAnalyzerDefaultSpeed;
  a.tilt = tilt < kAnalyzerTiltCount ? static_cast<uint8_t>(tilt) : kAnalyzerDefaultTilt;
  a.range = range < kAnalyzerRangeCount ? static_cast<uint8_t>(range) : kAnalyzerDefaultRange;
  a.pre = (flags >> kPreBit) & 1;
  a.post = (flags >> kPostBit) & 1;
  a.sidechain = (flags >> kSidechainBit) & 1;
  a.peakHold = (flags >> kPeakHoldBit) & 1;
  a.freeze = 0;
}

// An A/B slot, or nothing when the payload is malformed (which does not fail the chunk).
std::optional<ABSlot> ReadABSlot(const uint8_t* p, uint32_t length) {
  if (length < 12) return std::nullopt;
  const uint32_t kind = GetU32(p + 4);
  const uint32_t nameLength = GetU32(p + 8);
  // The name must fit in what follows the three leading words; without this test the length passed
  // to ReadValueList would wrap.
  if (kind > kPresetUser || nameLength > length - 12) return std::nullopt;
  ABSlot slot;
  // The list must fill the rest of the payload exactly. A 3-byte name and one value make 12 + 3 +
  // 4 + 12 = 31 bytes.
  if (!ReadValueList(p + 12 + nameLength, length - 12 - nameLength, slot.stored.values))
    return std::nullopt;
  slot.bLive = GetU32(p) != 0;
  slot.stored.kind = kind;
  slot.stored.name.assign(reinterpret_cast<const char*>(p + 12), nameLength);
  return slot;
}

}  // namespace

// Infinities become 0, not the nearer limit; only finite values are clamped, so 1.5 gives 1.
double ClampWarp(double x) {
  if (!std::isfinite(x)) return 0.0;
  if (x < -1.0) return -1.0;
  if (x > 1.0) return 1.0;
  return x;
}

namespace {
// The readers refuse a list holding a value that is not finite, so such a value is written as
// its parameter's default (0 for indices no parameter has): a saved chunk always reloads.
double WritableValue(const ParamValue& entry) {
  if (std::isfinite(entry.value)) return entry.value;
  return entry.index < static_cast<uint32_t>(kNumParams) ? ParamDefs()[entry.index].defaultValue
                                                         : 0.0;
}
}  // namespace

// Appends 4 + 12 n bytes, the figure WriteStateChunk computes in advance; a change of layout has
// to be made in both and in ReadValueList.
void WriteValueList(const ParamValueList& list, std::vector<uint8_t>& out) {
  PutU32(out, static_cast<uint32_t>(list.size()));
  for (const ParamValue& entry : list) {
    PutU32(out, entry.index);
    PutF64(out, WritableValue(entry));
  }
}

// The length must match the count exactly: 28 bytes hold 2 entries, and 4 bytes with count 0 are a
// valid empty list. On failure list is left untouched.
bool ReadValueList(const uint8_t* data, size_t length, ParamValueList& list) {
  if (data == nullptr || length < 4) return false;
  const uint64_t count = GetU32(data);
  // Exact arithmetic: in 32 bits "4 + 12 n" also matches a huge n, which would size gigabytes.
  if ((length - 4) % kValueEntrySize != 0 || count != (length - 4) / kValueEntrySize) return false;
  // The count has been matched against the bytes present, so the allocation stays in proportion to
  // the input.
  ParamValueList read(static_cast<size_t>(count));
  const uint8_t* p = data + 4;
  for (ParamValue& entry : read) {
    entry.index = GetU32(p);
    entry.value = GetF64(p + 4);
    if (!std::isfinite(entry.value)) return false;
    p += kValueEntrySize;
  }
  list = std::move(read);
  return true;
}

std::vector<uint8_t> WriteStateChunk(const ParamValueList& values, const ViewRecord& view,
                                     const PresetRef& preset, const AnalyzerSettings& analyzer,
                                     const ABSlot* abSlot) {
  const double warp = ClampWarp(view.frequencyWarp);
  const double range = NormaliseRange(view.dbRange);
  // A size counts only when both sides are nonzero; with one missing, both are written as 0.
  const bool sizeRecorded = view.editorWidth != 0 && view.editorHeight != 0;
  const bool writeView = sizeRecorded || warp != 0.0 || range != kDefaultDbRange ||
                         view.notes != 0 || view.showAllRanges != 0 || view.panelTop != 0 ||
                         view.panelMini != 0;
  const bool writePreset = preset.kind != kPresetNone;
  const AnalyzerSettings flags = NormalisedFlags(analyzer);
  // Compared after the flags are normalised, so a pre of 5 still equals the default 1 and needs no
  // block.
  const bool writeAnalyzer = !(flags == AnalyzerSettings{});

  // The lengths are summed in 64 bits so that an oversized list shows up in the check below
  // instead of wrapping to a small number.
  const uint64_t parmLength = 4 + kValueEntrySize * static_cast<uint64_t>(values.size());
  const uint64_t presetLength = 4 + static_cast<uint64_t>(preset.name.size());
  // The fixed 16 bytes are four words: bLive, kind, name length and the value count that
  // WriteValueList puts first.
  const uint64_t abLength =
      abSlot ? 16 + static_cast<uint64_t>(abSlot->stored.name.size()) +
                   kValueEntrySize * static_cast<uint64_t>(abSlot->stored.values.size())
             : 0;
  uint64_t body = kSubHeaderSize + parmLength;
  if (writePreset) body += kSubHeaderSize + presetLength;
  if (abSlot) body += kSubHeaderSize + abLength;
  if (writeView) body += kSubHeaderSize + kViewPayloadSize;
  if (writeAnalyzer) body += kSubHeaderSize + kAnalyzerPayloadSize;
  // Room is left for the header so that the total, not just the body, fits 32 bits. An empty list
  // with all else at its defaults gives body 8 + 4 = 12 and a chunk of 24 bytes.
  if (body > std::numeric_limits<uint32_t>::max() - kChunkHeaderSize) return {};

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kChunkHeaderSize + body));
  PutBytes(out, "KSEQ");
  PutU32(out, kStateChunkVersion);
  PutU32(out, static_cast<uint32_t>(body));

  PutSubHeader(out, "PARM", parmLength);
  WriteValueList(values, out);
  if (writePreset) {
    PutSubHeader(out, "PRST", presetLength);
    PutU32(out, preset.kind);
    PutBytes(out, preset.name);
  }
  if (abSlot) {
    PutSubHeader(out, "ABSL", abLength);
    PutU32(out, abSlot->bLive ? 1 : 0);
    PutU32(out, abSlot->stored.kind);
    PutU32(out, static_cast<uint32_t>(abSlot->stored.name.size()));
    PutBytes(out, abSlot->stored.name);
    WriteValueList(abSlot->stored.values, out);
  }
  if (writeView) {
    PutSubHeader(out, "VIEW", kViewPayloadSize);
    PutU32(out, sizeRecorded ? view.editorWidth : 0);
    PutU32(out, sizeRecorded ? view.editorHeight : 0);
    PutF64(out, warp);
    // For example 12.5 is stored as 13 here and exactly in the f64 further on. The range is
    // already within 6..30, so the cast cannot go wrong.
    PutU32(out, static_cast<uint32_t>(std::lround(range)));
    PutU32(out, Flag(view.notes));
    PutU32(out, Flag(view.showAllRanges));
    PutU32(out, Flag(view.panelTop));
    PutF64(out, range);
    PutU32(out, Flag(view.panelMini));
  }
  if (writeAnalyzer) {
    PutSubHeader(out, "ANLZ", kAnalyzerPayloadSize);
    PutU32(out, analyzer.speed);
    PutU32(out, analyzer.tilt);
    PutU32(out, analyzer.range);
    PutU32(out, static_cast<uint32_t>(flags.pre << kPreBit | flags.post << kPostBit |
                                      flags.sidechain << kSidechainBit |
                                      flags.peakHold << kPeakHoldBit));
  }
  return out;
}

int64_t ReadStateChunk(const uint8_t* data, size_t size, ParamValueList* values, ViewRecord* view,
                       PresetRef* preset, AnalyzerSettings* analyzer,
                       std::optional<ABSlot>* abSlot) {
  if (data == nullptr || size < kChunkHeaderSize || !TagIs(data, "KSEQ") ||
      GetU32(data + 4) != kStateChunkVersion)
    return -1;
  const uint32_t body = GetU32(data + 8);
  // Only a body longer than the data is refused. Extra bytes behind it are allowed and show in the
  // return value.
  if (body > size - kChunkHeaderSize) return -1;

  ParamValueList workValues;
  ViewRecord workView;
  PresetRef workPreset;
  AnalyzerSettings workAnalyzer;
  std::optional<ABSlot> workSlot;
  bool parmSeen = false;

  const uint8_t* p = data + kChunkHeaderSize;
  size_t remaining = body;
  while (remaining > 0) {
    if (remaining < kSubHeaderSize) return -1;  // stray bytes at the end of the body
    const uint32_t length = GetU32(p + 4);
    // Keeps every payload inside the body and the subtraction at the loop's end from wrapping.
    if (length > remaining - kSubHeaderSize) return -1;
    const uint8_t* payload = p + kSubHeaderSize;
    if (TagIs(p, "PARM")) {
      // A second PARM block fails the chunk even when it is well formed, whereas a repeated
      // optional block simply replaces the earlier one if it is usable.
      if (parmSeen || !ReadValueList(payload, length, workValues)) return -1;
      parmSeen = true;
    } else if (TagIs(p, "VIEW")) {
      if (length >= 8) ReadView(payload, length, workView);
    } else if (TagIs(p, "ABSL")) {
      // A malformed slot is passed over, so a good one read before it stays.
      if (std::optional<ABSlot> slot = ReadABSlot(payload, length)) workSlot = std::move(slot);
    } else if (TagIs(p, "PRST")) {
      if (length >= 4) {
        const uint32_t kind = GetU32(payload);
        // Any other kind leaves the preset reference as it was, name included.
        if (kind == kPresetFactory || kind == kPresetUser) {
          workPreset.kind = kind;
          workPreset.name.assign(reinterpret_cast<const char*>(payload + 4), length - 4);
        }
      }
    } else if (TagIs(p, "ANLZ")) {
      if (length >= kAnalyzerPayloadSize) ReadAnalyzer(payload, workAnalyzer);
    }
    // Blocks with an unknown tag are stepped over by their length, so they do not stop the known
    // ones behind them from being read.
    p += kSubHeaderSize + length;
    remaining -= kSubHeaderSize + length;
  }
  if (!parmSeen) return -1;

  // Nothing has been stored for the caller before this point, so a failed read leaves the outputs
  // unchanged. On success each requested output is replaced, even when its block was absent:
  // abSlot is then emptied and the others get their defaults.
  if (values) *values = std::move(workValues);
  if (view) *view = workView;
  if (preset) *preset = std::move(workPreset);
  if (analyzer) *analyzer = workAnalyzer;
  if (abSlot) *abSlot = std::move(workSlot);
  return static_cast<int64_t>(body) + static_cast<int64_t>(kChunkHeaderSize);
}

}  // namespace kestin
