/*
 * Builds a plug-in instance and defines its parameters. The constructor hands the fixed
 * configuration to the base, loads the remembered view settings, fills the parameters from the
 * table, then adds the factory presets and sets up the preset store. Editor functions are
 * installed last, and only if the module supplies an installer. Changes in the preset store travel
 * back through MarkStateDirty to the host.
 */
#include "plugin/kestin_eq.h"

#include <string>
#include <string_view>
#include <vector>

#include "plugin/kestin_eq_editor.h"
#include "plugin/kestin_eq_factory.h"
#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/presets/whole_file.h"
#include "plugin/settings/settings_files.h"
#include "plugin/state/preset_chunk.h"

namespace kestin {

framework::PluginConfig KestinEQConfig() {
  framework::PluginConfig c;
  c.numParams = kNumParams;
  c.numPresets = kNumFactoryPresets;
  c.channelIO = "2.2-2";  // stereo main in, stereo side-chain in, stereo out
  c.pluginName = "Kestin EQ";
  c.productName = "Kestin EQ";
  c.makerName = "Quenlow";
  c.versionNumber = 0x00010000;  // 1.0.0
  c.pluginCode = framework::FourCharCode("KsEQ");
  c.makerCode = framework::FourCharCode("QNLW");
  // Starting value only; the reset hooks report the latency that goes with the adopted Phase Mode.
  c.latency = 0;
  c.stateChunks = true;
  c.type = framework::PluginType::kEffect;
  c.hasEditor = true;
  c.editorWidth = 1280;
  c.editorHeight = 720;
  c.minEditorWidth = 800;
  c.maxEditorWidth = framework::kMaxEditorSize;
  c.minEditorHeight = 450;
  c.maxEditorHeight = framework::kMaxEditorSize;
  c.hostResize = true;
  return c;
}

// The base is constructed first, then members in declaration order, so paramAccess exists before
// presetSlots takes its address. Keep that order in the header.
KestinEQ::KestinEQ()
    : PluginBase(KestinEQConfig()),
      paramAccess(this),
      presetSlots(&paramAccess, [this] { MarkStateDirty(); }) {
  // View state: the settings folder, then the remembered display and analyzer choices.
  const std::string presetRoot = PresetRootFolder();
  viewState.settingsFolder = SettingsFolderOf(presetRoot);
  const DisplaySettings display = ReadDisplaySettings(viewState.settingsFolder);
  viewState.notes.exchange(display.notes != 0);
  viewState.showAllRanges.exchange(display.showAllRanges != 0);
  viewState.panelTop.exchange(display.panelTop != 0);
  viewState.panelMini.exchange(display.panelMini != 0);
  viewState.SetAnalyzer(ReadAnalyzerSettings(viewState.settingsFolder));

  // The parameter table is built here, so nothing is built lazily on the audio thread.
  for (int i = 0; i < kNumParams; ++i) InitParam(i);

  for (const FactoryPreset& preset : FactoryPresets()) {
    // The written bytes become the slot's chunk as they are: creation keeps what it allocates.
    MakePresetFromChunk(
        preset.name,
        framework::ByteChunk(WritePresetChunk(preset.name, preset.values), kPresetChunkGrowth));
  }

  // Needs the parameter loop above to have run, since the store reaches the parameters through
  // paramAccess.
  presetSlots.SetInitialState();
  EnsureFolder(presetRoot);
  // The editor's factories, when the module holds the editor; otherwise no editor window.
  SetMakeGraphicsFunc(nullptr);
  SetLayoutFunc(nullptr);
  // Must follow the two null assignments, which would otherwise wipe what the installer sets.
  if (EditorInstaller install = GetEditorInstaller()) install(*this);
}

// The body runs before members are destroyed, so idle work stops while the state it uses still
// exists.
KestinEQ::~KestinEQ() {
  StopIdleTimer();
}

// The index selects both the table row and the framework parameter and is not checked here;
// callers pass 0 to kNumParams - 1.
void KestinEQ::InitParam(int index) {
  const ParamDef& def = ParamDefs()[index];
  framework::Param& param = GetParam(index);
  switch (def.kind) {
    case ParamKind::kBoolean:
      param.InitBool(def.name, def.defaultValue >= 0.5, def.texts[0], def.texts[1]);
      break;
    case ParamKind::kEnumerated:
      // The table stores defaults as doubles; the cast drops any fraction, so 2.0 selects entry 2.
      param.InitEnum(def.name, static_cast<int>(def.defaultValue),
                     std::vector<std::string>(def.texts, def.texts + def.numTexts));
      break;
    case ParamKind::kContinuous: {
      const ValueKind kind = ValueKindOf(index);
      // Both lambdas outlive this call, so they capture the kind and limits by value rather than
      // referring to locals.
      param.InitDouble(
          def.name, def.defaultValue, def.minimum, def.maximum, kContinuousStep, "",
          def.shape == ParamShape::kExponential ? framework::ParamShape::kExponential
                                                : framework::ParamShape::kLinear,
          [kind](double value) { return FormatValue(kind, value); },
          [kind, minimum = def.minimum, maximum = def.maximum](std::string_view text,
                                                               double& value) {
            return ParseValueText(text, kind, minimum, maximum, value);
          });
      break;
    }
  }
  // Bypass is the host's bypass switch in every format.
  param.SetIsBypass(index == kParamBypass);
  param.ShrinkDisplayTexts();
}

// Without a host the notification is dropped, not queued.
void KestinEQ::MarkStateDirty() {
  if (Host()) Host()->MarkDirty();
}

// The caller owns the instance and may delete it through the base pointer, whose destructor is
// virtual.
std::unique_ptr<framework::PluginBase> MakeKestinEQ() {
  return std::make_unique<KestinEQ>();
}

}  // namespace kestin
