#include "framework/window/win32/win32_window.h"

#if defined(_WIN32)
#include <shellapi.h>
#include <windowsx.h>

#include <cmath>
#include <string>

#include "framework/core/plugin_base.h"
#include "framework/window/win32/dpi.h"
#include "framework/window/win32/drop_target.h"
#include "framework/window/win32/text_entry_hook.h"
#include "framework/window/win32/update_region.h"

namespace kestin::framework {
namespace {

constexpr wchar_t kClassName[] = L"KestinEditorWindow";

// The module that holds this code: the window class is registered in it.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

bool RegisterWindowClass(HINSTANCE module) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(module, kClassName, &wc)) return true;
  wc.cbSize = sizeof(wc);
  // No CS_DBLCLKS: the editor session tells double clicks from the presses' times.
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = &Win32Window::WindowProc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  return RegisterClassExW(&wc) != 0;
}

std::wstring Widen(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, w.data(), n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

MouseMod ModsFrom(WPARAM wParam) {
  MouseMod m;
  m.L = (wParam & MK_LBUTTON) != 0;
  m.R = (wParam & MK_RBUTTON) != 0;
  m.S = (wParam & MK_SHIFT) != 0;
  m.C = (wParam & MK_CONTROL) != 0;
  m.A = GetKeyState(VK_MENU) < 0;
  return m;
}

// A UTF-16 unit (or the pair that started earlier) as UTF-8.
void Utf16ToUtf8(wchar_t unit, wchar_t& pendingHigh, char out[8]) {
  out[0] = 0;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pendingHigh = unit;
    return;
  }
  wchar_t pair[2] = {unit, 0};
  int units = 1;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (pendingHigh == 0) return;
    pair[0] = pendingHigh;
    pair[1] = unit;
    units = 2;
  }
  pendingHigh = 0;
  const int n = WideCharToMultiByte(CP_UTF8, 0, pair, units, out, 7, nullptr, nullptr);
  out[n > 0 ? n : 0] = 0;
}

int FrameworkKeyOf(WPARAM vk) {
  switch (vk) {
    case VK_BACK:
      return kKeyBackspace;
    case VK_TAB:
      return kKeyTab;
    case VK_RETURN:
      return kKeyReturn;
    case VK_ESCAPE:
      return kKeyEscape;
    case VK_DELETE:
      return kKeyDelete;
    case VK_INSERT:
      return kKeyInsert;
    case VK_LEFT:
      return kKeyLeft;
    case VK_UP:
      return kKeyUp;
    case VK_RIGHT:
      return kKeyRight;
    case VK_DOWN:
      return kKeyDown;
    case VK_HOME:
      return kKeyHome;
    case VK_END:
      return kKeyEnd;
    case VK_PRIOR:
      return kKeyPageUp;
    case VK_NEXT:
      return kKeyPageDown;
    case VK_CLEAR:
      return kKeyClear;
    case VK_PAUSE:
      return kKeyPause;
    case VK_SELECT:
      return kKeySelect;
    case VK_PRINT:
      return kKeyPrint;
    case VK_SNAPSHOT:
      return kKeySnapshot;
    case VK_HELP:
      return kKeyHelp;
    case VK_SPACE:
      return ' ';
    default:
      break;
  }
  // Letters and digits: the virtual key is the upper-case character.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  return kKeyNone;
}

}  // namespace

KeyPress KeyFromVirtualKey(WPARAM vk) {
  KeyPress k;
  k.code = FrameworkKeyOf(vk);
  k.S = GetKeyState(VK_SHIFT) < 0;
  k.C = GetKeyState(VK_CONTROL) < 0;
  k.A = GetKeyState(VK_MENU) < 0;
  return k;
}

void PresentRects(EditorGraphics& graphics, HWND hwnd, const graphics::RectList& rects) {
  const graphics::Bitmap& px = graphics.Pixels();
  if (px.width <= 0 || px.height <= 0 || hwnd == nullptr || rects.Size() == 0) return;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  const float f = graphics.TotalScale();
  for (const graphics::Rect& r : rects) {
    const graphics::IntRect d = DevicePixels(r, f, px.width, px.height);
    if (d.Empty()) continue;
    // A top-down bitmap of just the rectangle's rows, at the buffer's full stride, so that the
    // source rows need no bottom-up arithmetic.
    const int rows = d.bottom - d.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = px.width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0xAARRGGBB words are BGRA bytes
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, d.left, d.top, static_cast<DWORD>(d.right - d.left),
                      static_cast<DWORD>(rows), d.left, 0, 0, static_cast<UINT>(rows),
                      px.Row(d.top), &info, DIB_RGB_COLORS);
  }
  ReleaseDC(hwnd, dc);
}

Win32Window::Win32Window(PluginBase& plugin) : session_(plugin) {}

bool Win32Window::Open(void* parent) {
  if (hwnd_ != nullptr || parent == nullptr) return false;
  HINSTANCE module = ThisModule();
  if (!RegisterWindowClass(module)) return false;
  if (!session_.MakeGraphics()) return false;
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 1, 1,
                          static_cast<HWND>(parent), nullptr, module, this);
  if (hwnd_ == nullptr) {
    session_.Close();
    return false;
  }
  session_.Attach(*this, nullptr);
  EditorGraphics& g = *session_.Graphics();
  g.SetFramePacing(true);
  // The window opens at the scale the system gives it; the first size uses its whole part.
  const float scale = g.QueryScale(SystemScale());
  DragAcceptFiles(hwnd_, TRUE);
  session_.Open(std::floor(scale) >= 1.0f ? std::floor(scale) : 1.0f);
  g.SetScreenScale(g.QueryScale(SystemScale()));
  SetTimer(hwnd_, kFrameTimerId, kFrameTimerMs, nullptr);
  ShowWindow(hwnd_, SW_SHOWNA);
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

Win32Window::~Win32Window() {
  Close();
}

void Win32Window::Close() {
  if (hwnd_ != nullptr) KillTimer(hwnd_, kFrameTimerId);
  RemoveTextEntryHook(this);
  session_.Close();
  // A drop after closing must reach no control, and the window has its own procedure back.
  if (hwnd_ != nullptr) RestoreDropWindowProc(hwnd_);
  if (entry_ != nullptr) {
    DestroyWindow(entry_);
    entry_ = nullptr;
  }
  if (GetCapture() == hwnd_ && hwnd_ != nullptr) ReleaseCapture();
  if (hwnd_ != nullptr) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
}

void Win32Window::Show(bool show) {
  if (hwnd_ != nullptr) ShowWindow(hwnd_, show ? SW_SHOWNA : SW_HIDE);
}

void Win32Window::HostResize(int pixelWidth, int pixelHeight) {
  session_.HostResize(pixelWidth, pixelHeight);
}

void Win32Window::FrameTick() {
  EditorGraphics* graphics = Graphics();
  if (graphics == nullptr) return;
  EditorGraphics& g = *graphics;
  if (entryClosing_) DestroyEntry();
  // A new scale only while no window holds the mouse: a drag keeps the scale it began with.
  if (GetCapture() == nullptr) g.SetScreenScale(g.QueryScale(SystemScale()), true);
  if (!g.Tick(dirty_)) return;
  const float f = g.TotalScale();
  for (const graphics::Rect& r : dirty_) {
    RECT d{static_cast<LONG>(std::floor(r.L * f)), static_cast<LONG>(std::floor(r.T * f)),
           static_cast<LONG>(std::ceil(r.R * f)), static_cast<LONG>(std::ceil(r.B * f))};
    InvalidateRect(hwnd_, &d, FALSE);
  }
}

void Win32Window::Paint() {
  // No BeginPaint: it would empty the update region before it is read. The region is
  // validated after it was drawn.
  PaintUpdateRegion(hwnd_, *this);
}

float Win32Window::SystemScale() const {
  return WindowDpiScale(hwnd_);
}

void Win32Window::Present(const graphics::RectList& rects) {
  if (EditorGraphics* g = Graphics()) PresentRects(*g, hwnd_, rects);
}

void Win32Window::SetDropTarget(Control* target) {
  if (hwnd_ != nullptr) InstallDropWindowProc(hwnd_, target);
}

DoubleClickRule Win32Window::DoubleClicks() const {
  // The system's double-click time and rectangle (device pixels either way of the press).
  const EditorGraphics* g = Graphics();
  const float f = g != nullptr ? g->TotalScale() : 1.0f;
  DoubleClickRule rule;
  rule.maxGapMs = static_cast<double>(GetDoubleClickTime());
  rule.slop = static_cast<float>(GetSystemMetrics(SM_CXDOUBLECLK) / 2) / f;
  return rule;
}

void Win32Window::MouseAt(LPARAM lParam, float& x, float& y) const {
  const EditorGraphics* g = Graphics();
  const float f = g != nullptr ? g->TotalScale() : 1.0f;
  x = static_cast<float>(GET_X_LPARAM(lParam)) / f;
  y = static_cast<float>(GET_Y_LPARAM(lParam)) / f;
}

void Win32Window::RevertToPixelSize(int pixelWidth, int pixelHeight) {
  session_.RevertToPixelSize(*this, pixelWidth, pixelHeight);
}

void Win32Window::SetWindowSize(int pixelWidth, int pixelHeight) {
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  if (hwnd_ != nullptr) {
    SetWindowPos(hwnd_, nullptr, 0, 0, pixelWidth, pixelHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

bool Win32Window::OpenURL(const char* url) {
  const std::wstring w = Widen(url);
  if (w.empty()) return false;
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(hwnd_, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return r > 32;
}

void Win32Window::SetProperty(const char* name, intptr_t value) {
  if (hwnd_ != nullptr) SetPropA(hwnd_, name, reinterpret_cast<HANDLE>(value));
}

bool Win32Window::GetProperty(const char* name, intptr_t& value) const {
  // A property holding 0 reads as absent, as the system reports it.
  HANDLE h = hwnd_ != nullptr ? GetPropA(hwnd_, name) : nullptr;
  if (h == nullptr) return false;
  value = reinterpret_cast<intptr_t>(h);
  return true;
}

void Win32Window::RemoveProperty(const char* name) {
  if (hwnd_ != nullptr) RemovePropA(hwnd_, name);
}

void Win32Window::TextEntryChanged(bool open, const graphics::Rect& /*bounds*/) {
  if (hwnd_ == nullptr) return;
  if (!open) {
    RemoveTextEntryHook(this);
    // The entry may close inside its own key message: it goes at the next frame.
    if (entry_ != nullptr) {
      entryClosing_ = true;
      if (GetFocus() == entry_) SetFocus(hwnd_);
    }
    return;
  }
  if (entry_ == nullptr) {
    // The framework draws the entry; the EDIT child only holds the keyboard focus, out of
    // sight at the window's corner.
    entry_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, -8, -8, 1, 1,
                             hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextEntryId)),
                             ThisModule(), nullptr);
    if (entry_ == nullptr) return;
    SetWindowLongPtrW(entry_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    entryProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(entry_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EntryProc)));
  }
  entryClosing_ = false;
  SetFocus(entry_);
  InstallTextEntryHook(this, hwnd_);
}

void Win32Window::DestroyEntry() {
  entryClosing_ = false;
  if (entry_ == nullptr || (Graphics() != nullptr && Graphics()->IsTextEntryOpen())) return;
  HWND e = entry_;
  entry_ = nullptr;
  SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entryProc_));
  DestroyWindow(e);
}

LRESULT CALLBACK Win32Window::EntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->entryProc_ == nullptr)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  EditorSession& session = self->session_;
  static wchar_t pendingHigh = 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys without a character (return, escape, backspace, arrows) by their code.
      session.KeyDown(KeyFromVirtualKey(wParam));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      session.KeyUp(KeyFromVirtualKey(wParam));
      return 0;
    case WM_CHAR: {
      KeyPress k;
      Utf16ToUtf8(static_cast<wchar_t>(wParam), pendingHigh, k.utf8);
      if (static_cast<unsigned char>(k.utf8[0]) >= 0x20) session.KeyDown(k);
      return 0;
    }
    default:
      break;
  }
  return CallWindowProcW(self->entryProc_, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Win32Window*>(cs->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self != nullptr) self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->Handle(msg, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorGraphics* g = Graphics();
  switch (msg) {
    case WM_TIMER:
      if (wParam == kFrameTimerId) FrameTick();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_MOUSEACTIVATE:
      SetFocus(hwnd_);
      return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      if (g == nullptr) return 0;
      float x, y;
      MouseAt(lParam, x, y);
      if (!session_.ButtonsHeld()) SetCapture(hwnd_);
      const int button =
          msg == WM_LBUTTONDOWN ? EditorSession::kLeftButton : EditorSession::kRightButton;
      session_.PointerDown(x, y, ModsFrom(wParam), button,
                           static_cast<double>(static_cast<DWORD>(GetMessageTime())),
                           DoubleClicks());
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (g == nullptr) return 0;
      float x, y;
      MouseAt(lParam, x, y);
      MouseMod mod = ModsFrom(wParam);
      if (msg == WM_LBUTTONUP) mod.L = true;
      if (msg == WM_RBUTTONUP) mod.R = true;
      session_.PointerUp(
          x, y, mod,
          msg == WM_LBUTTONUP ? EditorSession::kLeftButton : EditorSession::kRightButton);
      if (!session_.ButtonsHeld() && GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (g == nullptr) return 0;
      float x, y;
      MouseAt(lParam, x, y);
      if (!tracking_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&tme) != 0;
      }
      session_.PointerMove(x, y, ModsFrom(wParam));
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      session_.PointerLeft();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse mid-drag: the pressed control gets its release.
      if (reinterpret_cast<HWND>(lParam) != hwnd_) session_.CaptureLost();
      return 0;
    case WM_MOUSEWHEEL: {
      if (g == nullptr) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd_, &p);
      const float f = g->TotalScale();
      const float notches =
          static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA);
      session_.Wheel(static_cast<float>(p.x) / f, static_cast<float>(p.y) / f,
                     ModsFrom(GET_KEYSTATE_WPARAM(wParam)), notches);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (g == nullptr) break;
      const KeyPress k = KeyFromVirtualKey(wParam);
      const bool used = msg == WM_KEYDOWN ? session_.KeyDown(k) : session_.KeyUp(k);
      if (used) return 0;
      break;
    }
    case WM_DROPFILES:
      // With a drop target the drop procedure in front of this one takes every drop; without
      // one a drop is finished and ignored.
      DragFinish(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd_, kFrameTimerId);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace kestin::framework

#endif  // _WIN32
