#pragma once
// A plug-in for tests of the window layer: one parameter, an editor of the given logical size
// whose controls the test's layout function attaches (once; a relayout leaves them).
// UI thread; allocates.
#include <functional>
#include <utility>

#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"

namespace kestin::test {

inline framework::PluginConfig EditorTestConfig(const char* name, int width, int height) {
  framework::PluginConfig c;
  c.numParams = 1;
  c.channelIO = "2-2";
  c.pluginName = name;
  c.hasEditor = true;
  c.editorWidth = width;
  c.editorHeight = height;
  return c;
}

class EditorTestPlugin : public framework::PluginBase {
 public:
  using Attach = std::function<void(framework::EditorGraphics& g)>;

  EditorTestPlugin(const char* name, int width, int height, Attach attach)
      : PluginBase(EditorTestConfig(name, width, height)) {
    GetParam(0).InitDouble("A", 0.0, 0.0, 1.0, 0.01, "", framework::ParamShape::kLinear);
    SetMakeGraphicsFunc([this, width, height] {
      return new framework::EditorGraphics(this, width, height, 60, 1.0f);
    });
    SetLayoutFunc([attach = std::move(attach)](framework::EditorGraphics* g) {
      if (g->NControls() == 0) attach(*g);
    });
  }
  void ProcessAudioBlock(const double* const*, double* const*, int) override {}
};

}  // namespace kestin::test
