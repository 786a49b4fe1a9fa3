/*
 * Passes a host's IPlugView calls on to the hosted editor. attached opens the editor and removed
 * closes it; in between, keys and wheel go to its graphics object at the window's own mouse
 * position, because these calls carry none. Sizes travel both ways: onSize hands the host's size
 * to the editor, while RequestResize asks the host through the frame that setFrame stored. The
 * view keeps the effect referenced, and the effect is told to forget the view when it is
 * destroyed.
 */
#include "framework/vst3/vst3_view.h"

#include <cstring>

#include "framework/core/plugin_base.h"
#include "framework/editor/editor_graphics.h"
#include "framework/vst3/vst3_effect.h"
#include "framework/window/editor_window_factory.h"

namespace kestin::framework::vst3 {

using namespace kestin::vst3;

namespace {

// The SDK's virtual key codes (KEY_BACK = 1 onwards) as the framework's key codes.
int FrameworkKeyOf(int16 keyCode) {
  // Indexed directly by the SDK's code, so the order of the entries is the mapping: keyCode 4
  // picks kKeyReturn. Inserting or removing a line shifts every key after it.
  static constexpr int kKeys[] = {
      kKeyNone,       // none
      kKeyBackspace,  // back
      kKeyTab,        // tab
      kKeyClear,      // clear
      kKeyReturn,     // return
      kKeyPause,      // pause
      kKeyEscape,     // escape
      ' ',            // space
      kKeyNone,       // next
      kKeyEnd,        // end
      kKeyHome,       // home
      kKeyLeft,       // left
      kKeyUp,         // up
      kKeyRight,      // right
      kKeyDown,       // down
      kKeyPageUp,     // page up
      kKeyPageDown,   // page down
      kKeySelect,     // select
      kKeyPrint,      // print
      kKeyReturn,     // enter
      kKeySnapshot,   // snapshot
      kKeyInsert,     // insert
      kKeyDelete,     // delete
      kKeyHelp,       // help
  };
  // Negative codes and codes past the end of the table give kKeyNone, which lets KeyFromVst3 take
  // the code from the character instead.
  if (keyCode > 0 && keyCode < static_cast<int16>(std::size(kKeys))) return kKeys[keyCode];
  return kKeyNone;
}

// Modifier bits of the SDK's key calls.
constexpr int16 kShiftKey = 1 << 0;
constexpr int16 kAlternateKey = 1 << 1;
constexpr int16 kCommandKey = 1 << 2;  // Control on Windows

}  // namespace

// Derives the key code and the typed text separately, then fills a missing code from the text. Key
// 'a' with keyCode 0 gives the text "a" and the code 65, the upper-case letter; with a keyCode
// found in the table, that code stays.
KeyPress KeyFromVst3(char16 key, int16 keyCode, int16 modifiers) {
  KeyPress k;
  k.code = FrameworkKeyOf(keyCode);
  k.S = (modifiers & kShiftKey) != 0;
  k.A = (modifiers & kAlternateKey) != 0;
  k.C = (modifiers & kCommandKey) != 0;
  const auto c = static_cast<unsigned>(key);
  // Control characters, DEL and surrogate halves produce no text; half a surrogate pair has no
  // valid UTF-8 form by itself.
  if (c >= 0x20 && c != 0x7F && (c < 0xD800 || c > 0xDFFF)) {
    if (c < 0x80) {
      k.utf8[0] = static_cast<char>(c);
    } else if (c < 0x800) {
      k.utf8[0] = static_cast<char>(0xC0 | (c >> 6));
      k.utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes cover the rest of the 16-bit range: 20AC becomes E2 82 AC.
      k.utf8[0] = static_cast<char>(0xE0 | (c >> 12));
      k.utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      k.utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // A printable ASCII character is its own code (letters in upper case).
    if (k.code == kKeyNone && c < 0x80)
      k.code = (c >= 'a' && c <= 'z') ? static_cast<int>(c - 32) : static_cast<int>(c);
  }
  return k;
}

Vst3View::Vst3View(Vst3Effect& effect) : effect_(effect), editor_(effect.Plugin()) {
  effect_.addRef();
}

Vst3View::~Vst3View() {
  // The effect must never reach a view that is gone (a later resize request would).
  effect_.ForgetView(this);
  // Covers a host that gives up the view without calling removed. Inside a destructor the call
  // resolves to this class's version, even if a derived view overrides removed.
  removed();
  effect_.release();
}

tresult Vst3View::queryInterface(const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (!SameUid(queriedId, FUnknown::iid) && !SameUid(queriedId, IPlugView::iid))
    return kNoInterface;
  *obj = static_cast<IPlugView*>(this);
  addRef();
  return kResultOk;
}

uint32 Vst3View::addRef() {
  return ++refs_;
}

uint32 Vst3View::release() {
  const uint32 left = --refs_;
  if (left == 0) delete this;
  return left;
}

tresult Vst3View::isPlatformTypeSupported(FIDString type) {
  // attached relies on this same test, so a build without a platform window refuses every type
  // there too.
  return HasPlatformEditorWindow() && type != nullptr && std::strcmp(type, kPlatformTypeHWND) == 0
             ? kResultTrue
             : kResultFalse;
}

tresult Vst3View::attached(void* parent, FIDString type) {
  if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  return editor_.Open(parent) ? kResultOk : kResultFalse;
}

tresult Vst3View::removed() {
  editor_.Close();
  return kResultOk;
}

EditorGraphics* Vst3View::Graphics() const {
  return editor_.Graphics();
}

float Vst3View::ScreenScale() const {
  return editor_.ScreenScale();
}

int Vst3View::Width() const {
  int w = 0, h = 0;
  editor_.Size(w, h);
  return w;
}

int Vst3View::Height() const {
  int w = 0, h = 0;
  editor_.Size(w, h);
  return h;
}

tresult Vst3View::onWheel(float distance) {
  EditorWindow* w = editor_.Window();
  // Before attached and after removed there is nothing to receive the event, and kResultFalse
  // tells the host it wasn't taken.
  if (w == nullptr || w->Graphics() == nullptr) return kResultFalse;
  w->Graphics()->OnMouseWheel(w->MouseX(), w->MouseY(), MouseMod{}, distance);
  return kResultTrue;
}

tresult Vst3View::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  EditorWindow* w = editor_.Window();
  if (w == nullptr || w->Graphics() == nullptr) return kResultFalse;
  const KeyPress k = KeyFromVst3(key, keyCode, modifiers);
  // The editor's own answer goes back to the host, which can use a key the editor didn't want for
  // its own shortcuts.
  return w->Graphics()->OnKeyDown(w->MouseX(), w->MouseY(), k) ? kResultTrue : kResultFalse;
}

tresult Vst3View::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
  EditorWindow* w = editor_.Window();
  if (w == nullptr || w->Graphics() == nullptr) return kResultFalse;
  const KeyPress k = KeyFromVst3(key, keyCode, modifiers);
  return w->Graphics()->OnKeyUp(w->MouseX(), w->MouseY(), k) ? kResultTrue : kResultFalse;
}

tresult Vst3View::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  int w = 0, h = 0;
  editor_.Size(w, h);
  *size = {0, 0, w, h};
  return kResultOk;
}

tresult Vst3View::onSize(ViewRect* newSize) {
  if (newSize == nullptr) return kInvalidArgument;
  const int64_t w = static_cast<int64_t>(newSize->right) - newSize->left;
  const int64_t h = static_cast<int64_t>(newSize->bottom) - newSize->top;
  // A rectangle from left 100 to right 700 is 600 wide; an empty or inverted one is refused before
  // the editor sees it.
  if (w <= 0 || h <= 0) return kResultFalse;
  editor_.HostResize(static_cast<int>(w), static_cast<int>(h));
  return kResultOk;
}

tresult Vst3View::onFocus(TBool) {
  return kResultOk;
}

tresult Vst3View::setFrame(IPlugFrame* frame) {
  // A null frame is accepted; resize requests that reach the host callback are then refused.
  frame_ = frame;
  return kResultOk;
}

tresult Vst3View::canResize() {
  return kResultTrue;
}

tresult Vst3View::checkSizeConstraint(ViewRect* rect) {
  return rect != nullptr ? kResultOk : kInvalidArgument;
}

bool Vst3View::RequestResize(int width, int height) {
  // Only kResultTrue counts as consent, so a missing frame or any other answer reads as a refusal.
  // A host may call onSize from within resizeView, so HostResize can run before the callback
  // returns.
  return editor_.RequestResize(width, height, [this](int w, int h) {
    ViewRect r{0, 0, w, h};
    return frame_ != nullptr && frame_->resizeView(this, &r) == kResultTrue;
  });
}

}  // namespace kestin::framework::vst3
