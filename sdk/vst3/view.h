#pragma once
// The editor view and its frame, and Linux's run loop through which a plug-in gets timers and
// file-descriptor callbacks on the host's UI thread. UI thread only; nothing here allocates.
#include "sdk/vst3/base.h"

namespace kestin::vst3 {

struct ViewRect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
};

// Platform type texts for IPlugView::attached.
inline constexpr const char* kPlatformTypeHWND = "HWND";
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugFrame;

// vtable after FUnknown: isPlatformTypeSupported, attached, removed, onWheel, onKeyDown, onKeyUp,
// getSize, onSize, onFocus, setFrame, canResize, checkSizeConstraint.
class IPlugView : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult KESTIN_VST3_CALL attached(void* parent, FIDString type) = 0;
  virtual tresult KESTIN_VST3_CALL removed() = 0;
  virtual tresult KESTIN_VST3_CALL onWheel(float distance) = 0;
  virtual tresult KESTIN_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult KESTIN_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult KESTIN_VST3_CALL getSize(ViewRect* size) = 0;
  virtual tresult KESTIN_VST3_CALL onSize(ViewRect* newSize) = 0;
  virtual tresult KESTIN_VST3_CALL onFocus(TBool state) = 0;
  virtual tresult KESTIN_VST3_CALL setFrame(IPlugFrame* frame) = 0;
  virtual tresult KESTIN_VST3_CALL canResize() = 0;
  virtual tresult KESTIN_VST3_CALL checkSizeConstraint(ViewRect* rect) = 0;
  // Published id of the editor view interface.
  static constexpr Uid iid = MakeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

 protected:
  ~IPlugView() = default;
};

// vtable after FUnknown: resizeView.
class IPlugFrame : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
  // Published id of the view's frame interface.
  static constexpr Uid iid = MakeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

 protected:
  ~IPlugFrame() = default;
};

namespace linux_ui {

using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

// vtable after FUnknown: onFDIsSet.
class IEventHandler : public FUnknown {
 public:
  virtual void KESTIN_VST3_CALL onFDIsSet(FileDescriptor fd) = 0;
  // Published id of Linux's file-descriptor handler interface.
  static constexpr Uid iid = MakeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

 protected:
  ~IEventHandler() = default;
};

// vtable after FUnknown: onTimer.
class ITimerHandler : public FUnknown {
 public:
  virtual void KESTIN_VST3_CALL onTimer() = 0;
  // Published id of Linux's timer handler interface.
  static constexpr Uid iid = MakeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

 protected:
  ~ITimerHandler() = default;
};

// Offered by the host through the view's frame (and by some hosts through the host context).
// vtable after FUnknown: registerEventHandler, unregisterEventHandler, registerTimer,
// unregisterTimer.
class IRunLoop : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL registerEventHandler(IEventHandler* handler,
                                                        FileDescriptor fd) = 0;
  virtual tresult KESTIN_VST3_CALL unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult KESTIN_VST3_CALL registerTimer(ITimerHandler* handler,
                                                 TimerInterval milliseconds) = 0;
  virtual tresult KESTIN_VST3_CALL unregisterTimer(ITimerHandler* handler) = 0;
  // Published id of Linux's run loop interface.
  static constexpr Uid iid = MakeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

 protected:
  ~IRunLoop() = default;
};

}  // namespace linux_ui

static_assert(sizeof(ViewRect) == 16);

}  // namespace kestin::vst3
