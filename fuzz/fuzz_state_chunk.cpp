// Feeds arbitrary bytes to the state chunk reader; whatever it accepts must survive a write and
// a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "plugin/state/state_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestin;
  ParamValueList values;
  ViewRecord view;
  PresetRef preset;
  AnalyzerSettings analyzer;
  std::optional<ABSlot> slot;
  const int64_t used = ReadStateChunk(data, size, &values, &view, &preset, &analyzer, &slot);
  if (used < 0) return 0;
  if (static_cast<uint64_t>(used) > size) std::abort();

  const std::vector<uint8_t> again =
      WriteStateChunk(values, view, preset, analyzer, slot ? &*slot : nullptr);
  ParamValueList values2;
  ViewRecord view2;
  PresetRef preset2;
  AnalyzerSettings analyzer2;
  std::optional<ABSlot> slot2;
  const int64_t used2 =
      ReadStateChunk(again.data(), again.size(), &values2, &view2, &preset2, &analyzer2, &slot2);
  if (used2 != static_cast<int64_t>(again.size())) std::abort();
  if (!(values2 == values) || !(preset2 == preset) || !(analyzer2 == analyzer) || !(slot2 == slot))
    std::abort();
  // The view comes back normalised: the size only as a pair.
  const bool pair = view.editorWidth != 0 && view.editorHeight != 0;
  if (view2.editorWidth != (pair ? view.editorWidth : 0u) ||
      view2.frequencyWarp != view.frequencyWarp || view2.dbRange != view.dbRange ||
      view2.notes != view.notes || view2.showAllRanges != view.showAllRanges ||
      view2.panelTop != view.panelTop || view2.panelMini != view.panelMini)
    std::abort();
  return 0;
}
