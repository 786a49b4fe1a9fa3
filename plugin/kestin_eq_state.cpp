// The host state hooks: the whole state saved as one state chunk, a state or bare preset chunk
// loaded and applied whole or not at all.
#include <algorithm>
#include <string>
#include <vector>

#include "plugin/kestin_eq.h"
#include "plugin/params/param_ids.h"
#include "plugin/state/byte_io.h"
#include "plugin/state/preset_chunk.h"
#include "plugin/state/state_chunk.h"

namespace kestin {
namespace {

// Brings a stored editor size into the configured limits. The framework's cap is applied first,
// while the value is still unsigned, so 4294967295 becomes kMaxEditorSize and cannot turn into a
// negative int in the caller. A negative limit counts as 0, and std::clamp needs the minimum to be
// no greater than the maximum.
uint32_t ClampSize(uint32_t size, int minimum, int maximum) {
  size = std::min(size, static_cast<uint32_t>(framework::kMaxEditorSize));
  return std::clamp(size, static_cast<uint32_t>(std::max(minimum, 0)),
                    static_cast<uint32_t>(std::max(maximum, 0)));
}

}  // namespace

bool KestinEQ::SaveState(framework::ByteChunk& chunk) {
  ParamValueList values;
  values.reserve(kNumParams);
  for (int i = 0; i < kNumParams; ++i)
    values.push_back(ParamValue{static_cast<uint32_t>(i), ParamValueForSave(i)});

  const ABSlot abSlot = presetSlots.GetABSlot();  // copied under its own lock
  const AnalyzerSettings analyzer = viewState.GetAnalyzer();
  const PresetRef preset = presetSlots.GetCurrentPreset();  // the other lock, afterwards

  ViewRecord view;
  const framework::EditorState editor = GetEditorState();  // one pair, also from a worker thread
  view.editorWidth = static_cast<uint32_t>(editor.width);
  view.editorHeight = static_cast<uint32_t>(editor.height);
  view.frequencyWarp = viewState.frequencyWarp.load();
  view.dbRange = viewState.dbRange.load();
  // Flags are written as 0 or 1; LoadState takes any nonzero value as true.
  view.notes = viewState.notes.load() ? 1 : 0;
  view.showAllRanges = viewState.showAllRanges.load() ? 1 : 0;
  view.panelTop = viewState.panelTop.load() ? 1 : 0;
  view.panelMini = viewState.panelMini.load() ? 1 : 0;

  const std::vector<uint8_t> state = WriteStateChunk(values, view, preset, analyzer, &abSlot);
  chunk.PutBytes(state.data(), state.size());
  return !chunk.Empty();
}

// Does a dry run of both readers: their outputs are null, and just the number of bytes read is
// compared with the chunk's size. Leftover bytes make it false, so a 96-byte state in a 100-byte
// chunk does not fill it.
bool KestinEQ::StateFillsChunk(const framework::ByteChunk& chunk) const {
  const int64_t size = static_cast<int64_t>(chunk.Size());
  return ReadPresetChunk(chunk.Data(), chunk.Size(), nullptr, nullptr) == size ||
         ReadStateChunk(chunk.Data(), chunk.Size(), nullptr, nullptr, nullptr, nullptr, nullptr) ==
             size;
}

int64_t KestinEQ::LoadState(const framework::ByteChunk& chunk, int64_t start) {
  // A start at the very end is refused as well, so an empty chunk gives -1 for every start. Past
  // this line available is at least 1.
  if (start < 0 || static_cast<uint64_t>(start) >= chunk.Size()) return -1;
  const uint8_t* data = chunk.Data() + start;
  const size_t available = chunk.Size() - static_cast<size_t>(start);

  std::string presetName;
  ParamValueList list;
  const int64_t presetUsed = ReadPresetChunk(data, available, &presetName, &list);
  if (presetUsed > 0) {
    // A bare preset: values and the current preset only.
    const std::vector<double> values = presetSlots.AdoptPresetChunk(presetName, list);
    ApplyParamValues(values.data());
    // The result is the position after the bytes read, not their count: start 8 with 100 bytes
    // read gives 108.
    return start + presetUsed;
  }

  ViewRecord view;
  PresetRef preset;
  AnalyzerSettings analyzer;
  std::optional<ABSlot> abSlot;
  const int64_t used = ReadStateChunk(data, available, &list, &view, &preset, &analyzer, &abSlot);
  // Up to here the data has gone into locals alone, so a failed read leaves parameters, slots and
  // view as they were.
  if (used < 0) return -1;

  // The slots adopt the state first and hand back the values to apply. ApplyParamValues reads
  // kNumParams of them, so the vector must be at least that long.
  const std::vector<double> values = presetSlots.AdoptRestoredState(list, preset, abSlot);
  ApplyParamValues(values.data());

  viewState.frequencyWarp.exchange(view.frequencyWarp);
  viewState.dbRange.exchange(view.dbRange);
  viewState.notes.exchange(view.notes != 0);
  viewState.showAllRanges.exchange(view.showAllRanges != 0);
  viewState.panelTop.exchange(view.panelTop != 0);
  viewState.panelMini.exchange(view.panelMini != 0);
  viewState.SetAnalyzer(analyzer);

  // A zero in either dimension leaves the editor's size alone.
  if (view.editorWidth != 0 && view.editorHeight != 0) {
    const framework::PluginConfig& c = Config();
    const uint32_t width = ClampSize(view.editorWidth, c.minEditorWidth, c.maxEditorWidth);
    const uint32_t height = ClampSize(view.editorHeight, c.minEditorHeight, c.maxEditorHeight);
    // The size is set directly just while the editor is closed; the record below is handed to the
    // framework in both cases.
    if (!EditorIsOpen()) SetEditorSize(static_cast<int>(width), static_cast<int>(height));
    framework::ByteChunk record;
    framework::SerializeEditorState(
        framework::EditorState{static_cast<int32_t>(width), static_cast<int32_t>(height), 1.0f},
        record);
    UnserializeEditorState(record, 0);
  }
  return start + used;
}

// Stores all values before the first notification, so the hooks run with the complete set in
// place. They raise paramChangeCounter, which makes the next ProcessAudioBlock rebuild the
// engine's parameters. The array must hold kNumParams entries.
void KestinEQ::ApplyParamValues(const double* values) {
  for (int i = 0; i < kNumParams; ++i) GetParam(i).Set(values[i]);  // constrained, by exchange
  for (int i = 0; i < NumParams(); ++i) {
    OnParamChange(i, framework::ParamSource::kPresetRecall, -1);
    OnParamChangeUI(i, framework::ParamSource::kPresetRecall);
  }
}

void KestinEQ::NotifyStateRestored() {
  PluginBase::NotifyStateRestored();  // the editor's controls
  if (Host()) Host()->AllParamValuesChanged();
}

}  // namespace kestin
