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
}

int KestinEQ::LogicalLength(int pixels, double scale) {
  if (!(scale > 0.0) || !std::isfinite(scale) || pixels <= 0) return 0;
  int n = static_cast<int>(std::ceil((pixels + 1) / scale));
  while (n > 0 && static_cast<int>(n * scale) > pixels) --n;
  return n;
}

void KestinEQ::ResizeEditorWindow(int width, int height) {
  framework::EditorSurface* e = OpenEditor();
  if (e == nullptr) return;
  const double s = e->EditorScreenScale();
  // A logical length of 0 (a host size of 0 or less) is clamped to the minimum by the editor.
  e->ResizeEditor(LogicalLength(width, s), LogicalLength(height, s));
  const int cx = static_cast<int>(static_cast<int>(e->EditorWidth() * e->EditorDrawScale()) * s);
  const int cy = static_cast<int>(static_cast<int>(e->EditorHeight() * e->EditorDrawScale()) * s);
  e->SetEditorWindowSize(cx, cy);
  editorPixelWidth = cx;
  editorPixelHeight = cy;
  SetEditorSize(e->EditorWidth(), e->EditorHeight());
}

}  // namespace kestin
