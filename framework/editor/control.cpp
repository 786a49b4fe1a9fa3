#include "framework/editor/control.h"

#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"

namespace kestin::framework {

Control::Control(const graphics::Rect& bounds, int paramIdx)
    : rect_(bounds), target_(bounds), paramIdx_(paramIdx) {}

PluginBase* Control::GetDelegate() const {
  return ui_ != nullptr ? ui_->GetDelegate() : nullptr;
}

// Nothing by default: a control that edits its parameter does so through the plug-in's edit
// gestures, so that every edit takes the same way to the host.
void Control::OnMouseDblClick(float /*x*/, float /*y*/, const MouseMod& /*mod*/) {}

void Control::OnMouseOver(float /*x*/, float /*y*/, const MouseMod& /*mod*/) {
  mouseIsOver_ = true;
}

void Control::OnMouseOut() {
  mouseIsOver_ = false;
}

void Control::SetValueFromDelegate(double normalized) {
  if (value_ != normalized) {
    value_ = normalized;
    SetDirty();
  }
}

void Control::Hide(bool hide) {
  if (hidden_ != hide) {
    hidden_ = hide;
    SetDirty();
  }
}

void Control::SetDisabled(bool disabled) {
  if (disabled_ != disabled) {
    disabled_ = disabled;
    SetDirty();
  }
}

}  // namespace kestin::framework
