#pragma once
// The state chunk: the binary form of one instance's whole state ("KSEQ": PARM, PRST, ABSL,
// VIEW, ANLZ sub-chunks), as hosts keep it in projects and as the body of every preset chunk.
// Pure functions over their arguments; they allocate, so UI threads only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/params/param_value.h"
#include "plugin/presets/preset_records.h"
#include "plugin/settings/analyzer_settings.h"

namespace kestin {

inline constexpr uint32_t kStateChunkVersion = 1;
inline constexpr size_t kChunkHeaderSize = 12;  // tag, version, length

// Editor view settings as the VIEW sub-chunk holds them.
struct ViewRecord {
  uint32_t editorWidth = 0;  // pixels; kept only together with the height
  uint32_t editorHeight = 0;
  double frequencyWarp = 0.0;  // -1..1
  double dbRange = 12.0;       // 6..30
  uint8_t notes = 0;
  uint8_t showAllRanges = 0;
  uint8_t panelTop = 0;
  uint8_t panelMini = 0;
  bool operator==(const ViewRecord&) const = default;
};

// x clamped to [-1, 1]; NaN or infinite gives 0.
double ClampWarp(double x);

// The whole chunk. abSlot may be null (preset chunks carry no A/B slot). Returns an empty vector
// only when the state would not fit the format's 32-bit lengths.
std::vector<uint8_t> WriteStateChunk(const ParamValueList& values, const ViewRecord& view,
                                     const PresetRef& preset, const AnalyzerSettings& analyzer,
                                     const ABSlot* abSlot);

// Reads a chunk from data[0..size). Returns the bytes the chunk occupies (body length + 12) or -1.
// Every output may be null; outputs change only on success.
int64_t ReadStateChunk(const uint8_t* data, size_t size, ParamValueList* values, ViewRecord* view,
                       PresetRef* preset, AnalyzerSettings* analyzer,
                       std::optional<ABSlot>* abSlot);

// Appends a value list (count, then index and value of each entry). A value that is not finite
// is written as its parameter's default (0 for an index of 230 or more).
void WriteValueList(const ParamValueList& list, std::vector<uint8_t>& bytes);

// Reads a value list whose length must be exactly 4 + 12 x count and whose values must all be
// finite. list changes only on success.
bool ReadValueList(const uint8_t* data, size_t length, ParamValueList& list);

}  // namespace kestin
