#pragma once
// What the editor side hands the plug-in base: the two editor factories (make the drawing
// context, lay out the controls), the sink through which the base sends parameter values to
// the open editor's controls, and the open editor's size as the plug-in may change it. The
// graphics type belongs to the drawing layer; the core only carries pointers to it.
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

// The open editor as a plug-in reaches it through its base (the editor delegate): the logical
// size, the two scales and the window's size.
class EditorSurface {
 public:
  virtual int EditorWidth() const = 0;  // logical units
  virtual int EditorHeight() const = 0;
  virtual float EditorDrawScale() const = 0;
  virtual float EditorScreenScale() const = 0;  // device pixels per logical unit and draw scale
  // A new logical size at draw scale 1, as far as the editor takes it (it clamps), without
  // asking the host for it.
  virtual void ResizeEditor(int width, int height) = 0;
  // The window's size in device pixels.
  virtual void SetEditorWindowSize(int pixelWidth, int pixelHeight) = 0;

 protected:
  ~EditorSurface() = default;
};

}  // namespace kestin::framework
