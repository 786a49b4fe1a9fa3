#pragma once
// The chrome of the main screen: the Background (the editor's ground, header bar and right
// column; owner of the editor's shared working objects), the Logo, the HelpButton that opens
// the manual, and the SizeGrip corner resizer.
// UI thread only; allocates on construction and when the logo is first loaded.
#include <cstdint>
#include <functional>

#include "dsp/params.h"
#include "framework/editor/control.h"
#include "framework/editor/corner_resizer.h"
#include "plugin/analyzer_ring.h"
#include "plugin/params/delegate_access.h"
#include "plugin/params/param_gestures.h"
#include "plugin/settings/view_state.h"
#include "ui/analyzer/analyzer.h"
#include "ui/editor_layout.h"
#include "ui/graph/band_edit_model.h"

namespace kestin::ui {

// The manual's address; the host part is a build setting.
const char* ManualUrl();

// Tag 0. Ignores the mouse. Owns the parameter access and the gestures every control shares.
class Background final : public framework::Control {
 public:
  Background(const graphics::Rect& bounds, framework::PluginBase* delegate, SnapshotFunc snapshot,
             ViewState* viewState, AnalyzerRing* ring);
  ~Background() override;
  void Draw(graphics::Graphics& g) override;
  graphics::IntRect CoveredPixels() override;

  DelegateAccess access;
  ParamGestures gestures;
  BandEditModel model;   // the band model every band control works from
  EditorLayout layout;   // written by BuildEditor, read by the band panel
  uint64_t frames = 0;   // times drawn (once per drawn rectangle, however many parts)
  uint64_t drawnIn = 0;  // the graphics object's rectangle count at the last draw
  SnapshotFunc snapshot;
  ViewState* viewState;
  AnalyzerRing* analyzerRing;
  SpectrumAnalyzer analyzer;  // over analyzerRing; the graph draws it, the display tick runs it
};

framework::Control* CreateLogo(const graphics::Rect& bounds);
framework::Control* CreateHelpButton(const graphics::Rect& bounds);
// The corner resizer of size 14 whose double click brings back 1280 x 720 at draw scale 1.
framework::CornerResizer* CreateSizeGrip(const graphics::Rect& editorBounds);

}  // namespace kestin::ui
