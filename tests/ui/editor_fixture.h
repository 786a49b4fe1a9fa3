#pragma once
// A real Kestin EQ instance behind the headless host, with its editor open in the offscreen
// window: presets and settings in a folder of the test's own, the editor installer registered.
#include <memory>
#include <string>
#include <vector>

#include "framework/window/offscreen_window.h"
#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "tests/support/headless_host.h"
#include "ui/editor_build.h"
#include "ui/editor_layout.h"

namespace kestin::ui::test {

using kestin::test::RecordingHost;

struct EditorFixture {
  explicit EditorFixture(float systemScale = 1.0f, bool open = true)
      : folder("editor"), env("KESTIN_PRESET_DIR", folder.Utf8().c_str()) {
    RegisterKestinEditor();
    host = std::make_unique<kestin::test::HeadlessHost>(MakeKestinEQ());
    host->Setup(48000.0, 256);
    if (open) Open(systemScale);
  }
  void Open(float systemScale = 1.0f) {
    window = std::make_unique<framework::OffscreenWindow>(host->Plugin(), systemScale);
  }
  void Close() { window.reset(); }

  KestinEQ& Eq() { return host->As<KestinEQ>(); }
  framework::EditorGraphics& G() { return *window->Graphics(); }
  framework::Control& Tag(int tag) { return *G().GetControlWithTag(tag); }
  graphics::Rect RectOf(int tag) { return Tag(tag).GetRECT(); }
  std::vector<RecordingHost::Edit>& Edits() { return host->host.edits; }
  double Value(int index) { return Eq().GetParam(index).Value(); }

  kestin::test::TempFolder folder;
  kestin::test::ScopedEnv env;
  std::unique_ptr<kestin::test::HeadlessHost> host;
  std::unique_ptr<framework::OffscreenWindow> window;
};

// Every begin has its end, per index, in order; no value is sent outside a gesture.
inline bool Balanced(const std::vector<RecordingHost::Edit>& edits, std::string* why = nullptr) {
  std::vector<int> open;
  for (const auto& e : edits) {
    if (e.event == RecordingHost::Event::kBegin) {
      open.push_back(e.index);
    } else {
      auto it = std::find(open.begin(), open.end(), e.index);
      if (it == open.end()) {
        if (why) *why = "edit of " + std::to_string(e.index) + " outside a gesture";
        return false;
      }
      if (e.event == RecordingHost::Event::kEnd) open.erase(it);
    }
  }
  if (!open.empty() && why) *why = std::to_string(open.size()) + " gestures left open";
  return open.empty();
}

inline int CountEvents(const std::vector<RecordingHost::Edit>& edits, RecordingHost::Event ev,
                       int index) {
  int n = 0;
  for (const auto& e : edits) n += e.event == ev && e.index == index;
  return n;
}

}  // namespace kestin::ui::test
