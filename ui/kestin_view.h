#pragma once
// Kestin EQ's VST3 editor view: the framework's view with the editor's size check (lengths the
// window can really take at its scale, within the editor's minimum). It remembers its plug-in.
// The VST3 module's build joins it to the module (module_vst3_view.cpp), the Windows build
// only. Host's UI thread only.
#include "framework/vst3/vst3_view.h"
#include "plugin/kestin_eq.h"

namespace kestin {

class KestinEQ::View final : public framework::vst3::Vst3View {
 public:
  static constexpr int kMinWidth = 800;
  static constexpr int kMinHeight = 450;

  View(framework::vst3::Vst3Effect& effect, KestinEQ* plugin);

  // Each length snapped (SnapEditorSize at the editor's scale) in 64 bits; a null rectangle is
  // refused with kInvalidArgument.
  vst3::tresult KESTIN_VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

  KestinEQ* Plugin() const { return plugin_; }

 private:
  ~View() override = default;
  KestinEQ* plugin_;
};

// The factory the module installs: a View over the effect's KestinEQ.
framework::vst3::Vst3View* MakeKestinView(framework::vst3::Vst3Effect& effect);

}  // namespace kestin
