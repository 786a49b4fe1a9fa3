#include "framework/window/win32_window.h"

#if defined(_WIN32)
#include <shellapi.h>
#include <windowsx.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/plugin_base.h"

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
  wc.style = CS_DBLCLKS | CS_OWNDC;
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

Win32WindowHooks gHooks;  // written once at module load, read on UI threads

}  // namespace

void SetWin32WindowHooks(const Win32WindowHooks& hooks) {
  gHooks = hooks;
}

KeyPress KeyFromVirtualKey(WPARAM vk) {
  KeyPress k;
  k.vk = static_cast<int>(vk);
  k.S = GetKeyState(VK_SHIFT) < 0;
  k.C = GetKeyState(VK_CONTROL) < 0;
  k.A = GetKeyState(VK_MENU) < 0;
  return k;
}

void PresentEditorFrame(EditorGraphics& graphics, HWND hwnd) {
  const graphics::Bitmap& px = graphics.Pixels();
  if (px.width <= 0 || px.height <= 0 || hwnd == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = px.width;
  info.bmiHeader.biHeight = -px.height;  // top-down rows, as the buffer holds them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;  // 0xAARRGGBB words are BGRA bytes
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(hwnd);
  if (dc == nullptr) return;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(px.width), static_cast<DWORD>(px.height), 0, 0, 0,
                    static_cast<UINT>(px.height), px.pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(hwnd, dc);
}

Win32Window::Win32Window(PluginBase& plugin, HWND parent) : plugin_(plugin) {
  if (!plugin.Config().hasEditor || !plugin.GetMakeGraphicsFunc()) return;
  HINSTANCE module = ThisModule();
  if (!RegisterWindowClass(module)) return;
  graphics_.reset(plugin.GetMakeGraphicsFunc()());
  if (!graphics_) return;
  EditorGraphics& g = *graphics_;
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 1, 1, parent,
                          nullptr, module, this);
  if (hwnd_ == nullptr) {
    graphics_.reset();
    return;
  }
  g.SetWindow(this);
  g.SetFramePacing(true);
  if (gHooks.created != nullptr) gHooks.created(g, hwnd_);
  // The window opens at the scale the system gives it; the first size uses its whole part.
  const float scale = g.QueryScale(1.0f);
  const float whole = std::floor(scale) >= 1.0f ? std::floor(scale) : 1.0f;
  g.SetScreenScale(whole);
  SetWindowSize(static_cast<int>(static_cast<int>(g.Width() * g.GetDrawScale()) * whole),
                static_cast<int>(static_cast<int>(g.Height() * g.GetDrawScale()) * whole));
  g.SetLayoutFunc(plugin.GetLayoutFunc());
  g.RunLayout();
  plugin.SetEditorParamSink(&g);
  DragAcceptFiles(hwnd_, TRUE);
  open_ = true;
  plugin.EditorWindowOpened();
  if (gHooks.opened != nullptr) gHooks.opened(g, hwnd_);
  g.SetScreenScale(g.QueryScale(1.0f));
  SetTimer(hwnd_, kFrameTimerId, kFrameTimerMs, nullptr);
  ShowWindow(hwnd_, SW_SHOWNA);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

Win32Window::~Win32Window() {
  Close();
}

void Win32Window::Close() {
  if (hwnd_ != nullptr) KillTimer(hwnd_, kFrameTimerId);
  if (open_) {
    open_ = false;
    if (gHooks.closing != nullptr && graphics_) gHooks.closing(*graphics_, hwnd_);
    plugin_.EditorWindowClosing();
    plugin_.SetEditorParamSink(nullptr);
  }
  if (entry_ != nullptr) {
    DestroyWindow(entry_);
    entry_ = nullptr;
  }
  if (GetCapture() == hwnd_ && hwnd_ != nullptr) ReleaseCapture();
  graphics_.reset();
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
  if (graphics_) plugin_.ResizeEditorWindow(pixelWidth, pixelHeight);
}

void Win32Window::FrameTick() {
  if (!graphics_) return;
  EditorGraphics& g = *graphics_;
  if (entryClosing_) DestroyEntry();
  // A new scale only while no window holds the mouse: a drag keeps the scale it began with.
  if (GetCapture() == nullptr) g.SetScreenScale(g.QueryScale(1.0f), true);
  if (!g.Tick(dirty_)) return;
  const float f = g.TotalScale();
  for (const graphics::Rect& r : dirty_) {
    RECT d{static_cast<LONG>(std::floor(r.L * f)), static_cast<LONG>(std::floor(r.T * f)),
           static_cast<LONG>(std::ceil(r.R * f)), static_cast<LONG>(std::ceil(r.B * f))};
    InvalidateRect(hwnd_, &d, FALSE);
  }
}

void Win32Window::Paint() {
  PAINTSTRUCT ps;
  BeginPaint(hwnd_, &ps);
  if (graphics_) {
    EditorGraphics& g = *graphics_;
    const float f = g.TotalScale();
    graphics::RectList rects;
    rects.Add({std::floor(static_cast<float>(ps.rcPaint.left) / f),
               std::floor(static_cast<float>(ps.rcPaint.top) / f),
               std::ceil(static_cast<float>(ps.rcPaint.right) / f),
               std::ceil(static_cast<float>(ps.rcPaint.bottom) / f)});
    g.Draw(rects);
    PresentEditorFrame(g, hwnd_);
  }
  EndPaint(hwnd_, &ps);
}

void Win32Window::MouseAt(LPARAM lParam, float& x, float& y) const {
  const float f = graphics_ ? graphics_->TotalScale() : 1.0f;
  x = static_cast<float>(GET_X_LPARAM(lParam)) / f;
  y = static_cast<float>(GET_Y_LPARAM(lParam)) / f;
}

void Win32Window::RevertToPixelSize(int pixelWidth, int pixelHeight) {
  if (!graphics_) return;
  const float s = graphics_->GetScreenScale();
  graphics_->Resize(static_cast<int>(static_cast<float>(pixelWidth) / s),
                    static_cast<int>(static_cast<float>(pixelHeight) / s), 1.0f, false);
  plugin_.SetEditorSize(graphics_->Width(), graphics_->Height());
  SetWindowSize(pixelWidth, pixelHeight);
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
}

void Win32Window::DestroyEntry() {
  entryClosing_ = false;
  if (entry_ == nullptr || (graphics_ && graphics_->IsTextEntryOpen())) return;
  HWND e = entry_;
  entry_ = nullptr;
  SetWindowLongPtrW(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entryProc_));
  DestroyWindow(e);
}

LRESULT CALLBACK Win32Window::EntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->entryProc_ == nullptr)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  EditorGraphics* g = self->graphics_.get();
  static wchar_t pendingHigh = 0;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys without a character (return, escape, backspace, arrows) by their code.
      if (g != nullptr) g->OnKeyDown(self->mouseX_, self->mouseY_, KeyFromVirtualKey(wParam));
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (g != nullptr) g->OnKeyUp(self->mouseX_, self->mouseY_, KeyFromVirtualKey(wParam));
      return 0;
    case WM_CHAR: {
      KeyPress k;
      Utf16ToUtf8(static_cast<wchar_t>(wParam), pendingHigh, k.utf8);
      if (g != nullptr && static_cast<unsigned char>(k.utf8[0]) >= 0x20)
        g->OnKeyDown(self->mouseX_, self->mouseY_, k);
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
  EditorGraphics* g = graphics_.get();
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
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      if (g == nullptr) return 0;
      MouseAt(lParam, mouseX_, mouseY_);
      if (buttons_ == 0) SetCapture(hwnd_);
      buttons_ |= (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) ? 1 : 2;
      const MouseMod mod = ModsFrom(wParam);
      if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK)
        g->OnMouseDblClick(mouseX_, mouseY_, mod);
      else
        g->OnMouseDown(mouseX_, mouseY_, mod);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (g == nullptr) return 0;
      MouseAt(lParam, mouseX_, mouseY_);
      MouseMod mod = ModsFrom(wParam);
      if (msg == WM_LBUTTONUP) mod.L = true;
      if (msg == WM_RBUTTONUP) mod.R = true;
      buttons_ &= ~(msg == WM_LBUTTONUP ? 1 : 2);
      g->OnMouseUp(mouseX_, mouseY_, mod);
      if (buttons_ == 0 && GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (g == nullptr) return 0;
      float x, y;
      MouseAt(lParam, x, y);
      const float dx = x - mouseX_, dy = y - mouseY_;
      mouseX_ = x;
      mouseY_ = y;
      if (!tracking_) {
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&tme) != 0;
      }
      if (buttons_ != 0 || g->IsMouseCaptured())
        g->OnMouseDrag(x, y, dx, dy, ModsFrom(wParam));
      else
        g->OnMouseOver(x, y, ModsFrom(wParam));
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      if (g != nullptr && buttons_ == 0) g->OnMouseOut();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse mid-drag: the pressed control gets its release.
      if (reinterpret_cast<HWND>(lParam) != hwnd_) {
        buttons_ = 0;
        if (g != nullptr) g->OnMouseCaptureLost();
      }
      return 0;
    case WM_MOUSEWHEEL: {
      if (g == nullptr) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd_, &p);
      const float f = g->TotalScale();
      const float notches =
          static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA);
      g->OnMouseWheel(static_cast<float>(p.x) / f, static_cast<float>(p.y) / f,
                      ModsFrom(GET_KEYSTATE_WPARAM(wParam)), notches);
      return 0;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (g == nullptr) break;
      const KeyPress k = KeyFromVirtualKey(wParam);
      const bool used =
          msg == WM_KEYDOWN ? g->OnKeyDown(mouseX_, mouseY_, k) : g->OnKeyUp(mouseX_, mouseY_, k);
      if (used) return 0;
      break;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      POINT p{};
      DragQueryPoint(drop, &p);
      // Only the first file; a path that does not fit is refused, never cut.
      const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
      if (g != nullptr && length > 0 && length < 32768) {
        std::vector<wchar_t> path(length + 1);
        if (DragQueryFileW(drop, 0, path.data(), length + 1) == length) {
          const int n =
              WideCharToMultiByte(CP_UTF8, 0, path.data(), -1, nullptr, 0, nullptr, nullptr);
          if (n > 0) {
            std::string utf8(static_cast<std::size_t>(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path.data(), -1, utf8.data(), n, nullptr, nullptr);
            const float f = g->TotalScale();
            g->OnDrop(utf8.c_str(), static_cast<float>(p.x) / f, static_cast<float>(p.y) / f);
          }
        }
      }
      DragFinish(drop);
      return 0;
    }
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
