#pragma once
// What the editor side hands the plug-in base: the two editor factories (make the drawing
// context, lay out the controls) and the sink through which the base sends parameter values to
// the open editor's controls. The graphics type belongs to the drawing layer; the core only
// carries pointers to it.
// UI thread only.
#include <functional>

namespace kestin::framework {

class EditorGraphics;  // defined by the drawing layer

// Makes the drawing context of a new editor window; the window layer owns what it returns.
using MakeGraphicsFunc = std::function<EditorGraphics*()>;
// Builds the controls into a fresh drawing context.
using LayoutFunc = std::function<void(EditorGraphics*)>;

class EditorParamSink {
 public:
  // A parameter's normalised value for the controls bound to it.
  virtual void ParamValueFromDelegate(int index, double normalized) = 0;

 protected:
  ~EditorParamSink() = default;
};

}  // namespace kestin::framework
