// KestinEQ's editor hooks: opening and closing, and the host's resize.
#include "plugin/kestin_eq_editor.h"

#include <atomic>
#include <cmath>

#include "plugin/kestin_eq.h"

namespace kestin {
namespace {

std::atomic<EditorInstaller> gInstaller{nullptr};

}  // namespace

void SetEditorInstaller(EditorInstaller installer) {
  gInstaller.store(installer);
}

EditorInstaller GetEditorInstaller() {
  return gInstaller.load();
}

void KestinEQ::EditorOpened() {
  analyzerRing.Open();
  SendParamValuesToEditor();
}

void KestinEQ::EditorClosed() {
  analyzerRing.Close();
  engine.soloRequest.exchange(0);
  AnalyzerSettings settings = viewState.GetAnalyzer();
  settings.freeze = 0;
  viewState.SetAnalyzer(settings);
  if (editorGraphics != nullptr) {
    if (framework::WindowHost* window = editorGraphics->GetWindow()) {
      // A drop after closing must not reach the destroyed preset browser.
      window->RemoveProperty("KestinEQ.dropTarget");
      window->RemoveProperty("KestinEQ.frames");
    }
  }
  editorGraphics = nullptr;
}

int KestinEQ::LogicalLength(int pixels, double scale) {
  if (!(scale > 0.0) || !std::isfinite(scale) || pixels <= 0) return 0;
  int n = static_cast<int>(std::ceil((pixels + 1) / scale));
  while (n > 0 && static_cast<int>(n * scale) > pixels) --n;
  return n;
}

void KestinEQ::ResizeEditorWindow(int width, int height) {
  framework::EditorGraphics* g = editorGraphics;
  if (g == nullptr) return;
  const double s = g->GetScreenScale();
  // A logical length of 0 (a host size of 0 or less) is clamped to the minimum by Resize.
  g->Resize(LogicalLength(width, s), LogicalLength(height, s), 1.0f, false);
  const int cx = static_cast<int>(static_cast<int>(g->Width() * g->GetDrawScale()) * s);
  const int cy = static_cast<int>(static_cast<int>(g->Height() * g->GetDrawScale()) * s);
  if (framework::WindowHost* window = g->GetWindow()) window->SetWindowSize(cx, cy);
  editorPixelWidth = cx;
  editorPixelHeight = cy;
  SetEditorSize(g->Width(), g->Height());
}

}  // namespace kestin
