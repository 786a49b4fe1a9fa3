#pragma once
// The VST3 editor view over our window: an IPlugView whose attached opens the plug-in's editor
// in the window layer's platform window, a child of the host's ("HWND", where the build has
// that window; no other platform type yet), with the size calls, the keys and wheel a host
// forwards, focus, and the plug frame through which the editor asks the host for a new size. A
// plug-in's own view derives from it (the size check).
// Host's UI thread only.
#include <atomic>

#include "framework/editor/control.h"
#include "framework/window/hosted_editor.h"
#include "sdk/vst3/vst3.h"

namespace kestin::framework::vst3 {

class Vst3Effect;
namespace sdk = kestin::vst3;

class Vst3View : public sdk::IPlugView {
 public:
  // Reference count 1 for the creator; holds a reference on the effect for its whole life.
  explicit Vst3View(Vst3Effect& effect);
  Vst3View(const Vst3View&) = delete;
  Vst3View& operator=(const Vst3View&) = delete;

  sdk::tresult KESTIN_VST3_CALL queryInterface(const sdk::TUID queriedId, void** obj) override;
  sdk::uint32 KESTIN_VST3_CALL addRef() override;
  sdk::uint32 KESTIN_VST3_CALL release() override;

  sdk::tresult KESTIN_VST3_CALL isPlatformTypeSupported(sdk::FIDString type) override;
  sdk::tresult KESTIN_VST3_CALL attached(void* parent, sdk::FIDString type) override;
  sdk::tresult KESTIN_VST3_CALL removed() override;
  sdk::tresult KESTIN_VST3_CALL onWheel(float distance) override;
  sdk::tresult KESTIN_VST3_CALL onKeyDown(sdk::char16 key, sdk::int16 keyCode,
                                          sdk::int16 modifiers) override;
  sdk::tresult KESTIN_VST3_CALL onKeyUp(sdk::char16 key, sdk::int16 keyCode,
                                        sdk::int16 modifiers) override;
  sdk::tresult KESTIN_VST3_CALL getSize(sdk::ViewRect* size) override;
  sdk::tresult KESTIN_VST3_CALL onSize(sdk::ViewRect* newSize) override;
  sdk::tresult KESTIN_VST3_CALL onFocus(sdk::TBool state) override;
  sdk::tresult KESTIN_VST3_CALL setFrame(sdk::IPlugFrame* frame) override;
  sdk::tresult KESTIN_VST3_CALL canResize() override;
  // The framework's check takes any size; a plug-in's view narrows it.
  sdk::tresult KESTIN_VST3_CALL checkSizeConstraint(sdk::ViewRect* rect) override;

  // A resize made inside the editor (its corner resizer), in pixels: the host is asked through
  // the plug frame. True only when the host agreed (or the size is the one it already has); the
  // size is remembered only then, and on refusal the editor goes back to its previous size.
  bool RequestResize(int width, int height);

  // The open editor's graphics object, null while not attached.
  EditorGraphics* Graphics() const;
  // The editor's screen scale, 1 while not attached.
  float ScreenScale() const;
  sdk::IPlugFrame* Frame() const { return frame_; }
  Vst3Effect& Effect() const { return effect_; }
  // The size the view reports (pixels).
  int Width() const;
  int Height() const;

 protected:
  // Tells the effect it no longer has this view, closes the window, gives the effect back.
  virtual ~Vst3View();

 private:
  Vst3Effect& effect_;
  std::atomic<sdk::uint32> refs_{1};
  sdk::IPlugFrame* frame_ = nullptr;  // not owned (the host's)
  HostedEditor editor_;
};

// A VST3 key event as the framework's key: the SDK's virtual key codes become the framework's
// key codes, a printable ASCII character without one is its own code (letters in upper case).
KeyPress KeyFromVst3(sdk::char16 key, sdk::int16 keyCode, sdk::int16 modifiers);

}  // namespace kestin::framework::vst3
