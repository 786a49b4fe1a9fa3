/*
 * Opens a plug-in's editor in a real window, plays a timed script of mouse, keyboard and window
 * events against it, and prints what came of it. The script is read first; after the editor has
 * opened, one loop pumps messages, calls the plug-in's idle and fires events as they fall due. A
 * second thread processes audio meanwhile, sharing the plug-in and the edit log with that loop,
 * and is joined before the last flush and the report. Outside Windows a stub prints a message and
 * returns 1.
 */
#include "tools/kestin-host/editor_mode.h"

#include <cstdio>

#if !defined(_WIN32)

namespace kestin::host {

int RunEditor(HostedPlugin&, const EditorOptions&, const std::vector<std::vector<double>>&,
              const std::vector<std::vector<double>>&) {
  std::fprintf(stderr, "kestin-host: --editor needs the Windows build (run it under Wine)\n");
  return 1;
}

}  // namespace kestin::host

#else

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "sdk/clap/clap.h"
#include "tools/hosting/clap_hosted_plugin.h"
#include "tools/hosting/hosted_editor.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace kestin::host {
namespace {

constexpr wchar_t kFrameClass[] = L"KestinHostFrame";
// No sizing border and no maximize box, so the frame's size comes from code, not from a drag.
// WS_CLIPCHILDREN keeps the frame from painting over the editor.
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// The shortest gap between two calls of the plug-in's Idle from the main loop.
constexpr double kIdleMs = 20.0;
constexpr double kPumpSliceMs = 50.0;   // the longest a pump outside the main loop takes
constexpr double kKeyWaitMs = 10000.0;  // how long a key pressed at the X server may take to arrive

std::wstring Widen(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  // The length of -1 makes the count include the terminator: "abc" gives 4, and the resize below
  // takes the last one off. A failed conversion gives 0, hence one character here and an empty
  // result.
  std::wstring w(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
  w.resize(w.size() - 1);
  return w;
}

// The host's own traffic beside the editor's, on the same thread: a message posted to the
// frame every kHostPostMs and a timer of the frame's own. A host whose messages wait behind the
// editor's frames freezes.
constexpr UINT kHostMessage = WM_APP + 1;
// Lets FrameProc tell this timer from others that may arrive at the frame.
constexpr UINT_PTR kHostTimerId = 7;
constexpr UINT kHostTimerMs = 50;
constexpr double kHostPostMs = 50.0;

// Counters for the report at the end. They are plain numbers because the posting loop and
// FrameProc run on the same thread.
struct HostTraffic {
  int posted = 0, handled = 0, timerTicks = 0;
  double longestWaitMs = 0;
  std::chrono::steady_clock::time_point postedAt;
};
HostTraffic gTraffic;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Claims the background is erased, so the frame is not painted under the editor before the
  // editor draws.
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == kHostMessage) {
    ++gTraffic.handled;
    const double waited = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - gTraffic.postedAt)
                              .count();
    gTraffic.longestWaitMs = std::max(gTraffic.longestWaitMs, waited);
    return 0;
  }
  if (msg == WM_TIMER && wParam == kHostTimerId) {
    ++gTraffic.timerTicks;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Takes the size of the client area, which is what an editor asks for, and adds caption and
// borders. The window is created hidden at the screen's top left; RunEditor shows it once the size
// is right.
HWND CreateFrame(int clientWidth, int clientHeight) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &FrameProc;
  wc.hInstance = self;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kFrameClass;
  RegisterClassExW(&wc);
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, kFrameStyle, FALSE, 0);
  // The adjusted rectangle usually starts at negative coordinates, so the outer size is the
  // difference of its edges, not right and bottom.
  HWND hwnd = CreateWindowExW(0, kFrameClass, L"kestin-host", kFrameStyle, 0, 0, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, self, nullptr);
  return hwnd;
}

void SetClientSize(HWND frame, int w, int h) {
  RECT r{0, 0, w, h};
  AdjustWindowRectEx(&r, kFrameStyle, FALSE, 0);
  // SWP_NOMOVE makes the two zeros count for nothing: the frame stays where it is.
  SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The event script ----

struct ScriptEvent {
  // Counted from the clock that RunEditor starts once the editor is open. The line "250 press 40
  // 60 shift" gives ms 250, action "press" and the args 40, 60 and shift.
  double ms = 0;
  std::string action;
  std::vector<std::string> args;
};

// Stops at the first malformed line and names it by number. The returns use the comma operator:
// error is set, then false is returned.
bool ReadScript(const std::string& path, std::vector<ScriptEvent>& events, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = "cannot read " + path, false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The file is read in text mode, but a CRLF script read on a platform that keeps the carriage
    // return would otherwise carry it into the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line);
    ScriptEvent e;
    if (!(words >> e.ms >> e.action))
      return error = path + ":" + std::to_string(number) + ": TIME_MS ACTION ...", false;
    if (e.action == "text") {
      std::string rest;
      std::getline(words, rest);
      // Drops the one space that separates the action from its text. Further spaces belong to the
      // text, so two spaces before "a b" type " a b".
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      e.args.push_back(rest);
    } else {
      for (std::string w; words >> w;) e.args.push_back(w);
    }
    events.push_back(std::move(e));
  }
  // Stable, so events with equal times keep their order in the file; a press and a release at the
  // same time must not swap.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.ms < b.ms; });
  return true;
}

// ---- Real input ----

void Send(INPUT* inputs, UINT n) {
  SendInput(n, inputs, sizeof(INPUT));
}

void KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  Send(&in, 1);
}

// Takes client coordinates of the target and works in screen pixels from there on.
void MoveMouse(HWND target, int x, int y) {
  POINT p{x, y};
  ClientToScreen(target, &p);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute mouse input counts 65536 units across the screen, and half a screen width is added to
  // round: x 960 of 1920 gives 32768. The product is taken in 64 bits because it passes the 32-bit
  // range from x = 32768.
  in.mi.dx = static_cast<LONG>((static_cast<long long>(p.x) * 65536 + sw / 2) / sw);
  in.mi.dy = static_cast<LONG>((static_cast<long long>(p.y) * 65536 + sh / 2) / sh);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  Send(&in, 1);
  POINT now{};
  // The mapping of absolute units to pixels rounds: land exactly on the pixel asked for.
  if (GetCursorPos(&now) && (now.x != p.x || now.y != p.y)) SetCursorPos(p.x, p.y);
}

struct Modifiers {
  bool shift = false, control = false, alt = false;
  // The mouse button, not a key: Button reads it and modifierKeys leaves it alone.
  bool right = false;
};

// Reads from index from onwards, which skips the coordinates before it. Words it does not know are
// passed over without an error.
Modifiers ParseModifiers(const std::vector<std::string>& args, std::size_t from) {
  Modifiers m;
  for (std::size_t i = from; i < args.size(); ++i) {
    if (args[i] == "shift") m.shift = true;
    if (args[i] == "ctrl" || args[i] == "control") m.control = true;
    if (args[i] == "alt") m.alt = true;
    if (args[i] == "right") m.right = true;
  }
  return m;
}

// Under Wine, a window that the press activates takes its modifier state from the X server's
// keyboard, which SendInput never reaches: Shift and Alt sent that way are gone from the press
// on. There the modifiers are pressed at the X server instead, by xdotool (Wine runs Unix
// programs through CreateProcess), and the run waits until the window's key state shows them.
bool UnderWine() {
  // Wine's ntdll exports this function and the Windows one does not, so finding it is the test.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The xdotool to use under Wine (a Unix path; KESTIN_XDOTOOL overrides), or empty when the run
// is not under Wine or has no xdotool.
std::string FindXdotool() {
  if (!UnderWine()) return {};
  const char* given = std::getenv("KESTIN_XDOTOOL");
  std::string path = given != nullptr && *given != 0 ? given : "/usr/bin/xdotool";
  // Wine maps drive Z: to the Unix root by default, which lets a Win32 call test a Unix path. The
  // path is returned without the prefix.
  const DWORD attributes = GetFileAttributesW(Widen("Z:" + path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return {};
  return path;
}

bool RunDetached(const std::string& commandLine) {
  // CreateProcessW may write into its command line, so it needs a buffer of its own rather than a
  // constant string.
  std::wstring cmd = Widen(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  // Closing the handles does not stop the process. Nothing waits for it either, so true means that
  // it started; modifierKeys polls for the effect.
  if (pi.hThread != nullptr) CloseHandle(pi.hThread);
  if (pi.hProcess != nullptr) CloseHandle(pi.hProcess);
  return true;
}

// Carries no position: the button acts where the pointer is, so callers move the mouse first.
void Button(const Modifiers& m, bool up) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = m.right ? (up ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_RIGHTDOWN)
                          : (up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN);
  Send(&in, 1);
}

// Sends UTF-16 units as Unicode key events, which do not depend on the keyboard layout. A
// character beyond the basic plane goes out as its two surrogates, each with a press and a
// release.
void TypeText(const std::string& utf8) {
  const std::wstring w = Widen(utf8);
  for (wchar_t c : w) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wScan = in[1].ki.wScan = static_cast<WORD>(c);
    in[0].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    Send(in, 2);
  }
}

// Tries the names, then a single character, then a number. So "5" is the 5 key, not code 5, and
// "0x70" gives 112. Returns 0 when nothing fits, and the caller then sends no key.
int VirtualKey(const std::string& name) {
  static const struct {
    const char* name;
    int vk;
  } kNames[] = {{"return", VK_RETURN}, {"enter", VK_RETURN}, {"escape", VK_ESCAPE},
                {"tab", VK_TAB},       {"back", VK_BACK},    {"backspace", VK_BACK},
                {"delete", VK_DELETE}, {"left", VK_LEFT},    {"right", VK_RIGHT},
                {"up", VK_UP},         {"down", VK_DOWN},    {"space", VK_SPACE},
                {"home", VK_HOME},     {"end", VK_END}};
  for (const auto& k : kNames)
    if (name == k.name) return k.vk;
  // Virtual key codes of letters and digits equal the ASCII codes of the capitals and digits, so
  // "a" gives 65.
  if (name.size() == 1) return std::toupper(static_cast<unsigned char>(name[0]));
  char* end = nullptr;
  const long v = std::strtol(name.c_str(), &end, 0);
  return (end != name.c_str() && *end == 0 && v > 0 && v < 256) ? static_cast<int>(v) : 0;
}

// A file drop as the shell makes it: DROPFILES with the wide paths, posted to the window.
void DropFiles(HWND target, int x, int y, const std::vector<std::string>& paths) {
  std::wstring all;
  for (const std::string& p : paths) {
    all += Widen(p);
    all += L'\0';
  }
  // The list ends with an empty entry: paths a and b are stored as a, 0, b, 0, 0.
  all += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + all.size() * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GHND, bytes);
  if (mem == nullptr) return;
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  // The offset from the start of the block to the list, which follows the structure directly.
  df->pFiles = sizeof(DROPFILES);
  df->pt = {x, y};
  df->fNC = FALSE;
  df->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), all.data(),
              all.size() * sizeof(wchar_t));
  GlobalUnlock(mem);
  // The memory goes with the message: whoever handles WM_DROPFILES releases it with DragFinish, so
  // it is not freed here.
  PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
}

// ---- Screenshots ----

void AppendBytes(void* context, void* data, int size) {
  // Appends, because the encoder may hand over the image in several pieces.
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* p = static_cast<const unsigned char*>(data);
  out->insert(out->end(), p, p + size);
}

// Copies the client area from the window's device context into a 32-bit bitmap, reorders the
// colours and encodes a PNG. It reads what has been drawn so far, so callers pump messages first.
bool Screenshot(HWND window, const std::string& path, std::string& error) {
  RECT rc{};
  GetClientRect(window, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return error = "the editor window has no area", false;
  HDC src = GetDC(window);
  HDC mem = CreateCompatibleDC(src);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes the first row the top one, which is the order the PNG encoder expects.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(src, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, src, 0, 0, SRCCOPY);
  // GDI may batch its calls; the pixels are read straight from memory next, so the copy has to be
  // finished by then.
  GdiFlush();
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  const auto* bgra = static_cast<const unsigned char*>(bits);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    // The bitmap holds blue, green, red and an unused byte; the PNG wants red first, and a fixed
    // 255 keeps the image opaque.
    rgba[i * 4 + 0] = bgra[i * 4 + 2];
    rgba[i * 4 + 1] = bgra[i * 4 + 1];
    rgba[i * 4 + 2] = bgra[i * 4 + 0];
    rgba[i * 4 + 3] = 255;
  }
  // The bitmap must be deselected before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(window, src);
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(&AppendBytes, &png, w, h, 4, rgba.data(), w * 4))
    return error = "PNG encoding failed", false;
  std::ofstream out(Widen(path).c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) return error = "cannot write " + path, false;
  std::printf("screenshot %dx%d to %s\n", w, h, path.c_str());
  return true;
}

// ---- The run ----

using SetTestScaleFn = void (*)(float);

// Reduces the path to its last component, so "C:/x/Foo.vst3/" is looked up as "Foo.vst3". This
// finds a module that is already loaded and adds no reference; the result is null if there is
// none.
HMODULE FindModule(const std::string& path) {
  std::string name = path;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return GetModuleHandleW(Widen(name).c_str());
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  // 63 leaves room for the terminator; a longer class name is cut.
  GetClassNameW(hwnd, name, 63);
  char out[128] = {};
  WideCharToMultiByte(CP_UTF8, 0, name, -1, out, 127, nullptr, nullptr);
  return out;
}

const char* KeyMessageName(UINT msg) {
  switch (msg) {
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_DEADCHAR:
      return "WM_DEADCHAR";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return "WM_SYSKEYUP";
    case WM_SYSCHAR:
      return "WM_SYSCHAR";
    default:
      return "key message";
  }
}

// The frame's child windows, at any depth.
int CountWindows(HWND frame) {
  int n = 0;
  // The counter travels through the callback's parameter, which is what lets a lambda without
  // captures serve as the Win32 callback. Returning TRUE goes on to the next window.
  EnumChildWindows(
      frame,
      [](HWND, LPARAM count) {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

}  // namespace

// The input, when not empty, must have two channels of equal length; aux with fewer than two
// counts as absent. Trouble before the loop returns 1 at once, while later trouble adds to
// failures and lets the run finish.
int RunEditor(HostedPlugin& plugin, const EditorOptions& o,
              const std::vector<std::vector<double>>& in,
              const std::vector<std::vector<double>>& aux) {
  std::string error;
  std::vector<ScriptEvent> script;
  if (!o.events.empty() && !ReadScript(o.events, script, error))
    return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  // A missing function is an error just when a scale was asked for on the command line. Without
  // it, "scale" events in the script do nothing.
  auto setScale = reinterpret_cast<SetTestScaleFn>(
      reinterpret_cast<void*>(GetProcAddress(FindModule(o.modulePath), "KestinSetTestScale")));
  if (o.scale > 0.0f) {
    if (setScale == nullptr)
      return std::fprintf(stderr, "kestin-host: the module has no KestinSetTestScale\n"), 1;
    setScale(o.scale);
    std::printf("test scale %.3g\n", static_cast<double>(o.scale));
  }

  // The pointer starts outside the window (the frame opens at the screen's top left), so that
  // no hover is shown that the script did not make.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);

  EditorLog log;
  std::unique_ptr<HostedEditor> editor = CreateHostedEditor(plugin, log, error);
  if (!editor) return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  // A provisional size: the frame is fitted to the editor below, before it is shown.
  HWND frame = CreateFrame(640, 360);
  if (frame == nullptr) return std::fprintf(stderr, "kestin-host: no window\n"), 1;
  bool refuseResizes = false;
  // Set before Attach so that a resize requested while attaching finds a handler. It captures
  // refuseResizes by reference, so a script event can change the answer during the run.
  editor->onResizeRequest = [&](int w, int h) {
    if (refuseResizes) return false;
    SetClientSize(frame, w, h);
    return true;
  };
  if (!editor->Attach(frame, error)) {
    DestroyWindow(frame);
    return std::fprintf(stderr, "kestin-host: %s\n", error.c_str()), 1;
  }
  int w = 0, h = 0;
  editor->GetSize(w, h);
  std::printf("editor open %dx%d\n", w, h);
  if (o.width > 0 && o.height > 0) {
    w = o.width;
    h = o.height;
    editor->HostResize(w, h);
  }
  SetClientSize(frame, w, h);
  ShowWindow(frame, SW_SHOWNORMAL);
  SetForegroundWindow(frame);
  UpdateWindow(frame);
  // The frame's first child is taken as the editor's window. Script coordinates and screenshots
  // refer to its client area.
  HWND view = GetWindow(frame, GW_CHILD);
  if (view == nullptr) view = frame;

  // Audio on its own thread, paced to the sample rate, the input looped.
  std::atomic<bool> stop{false};
  // Written by the audio thread and read for the report; atomics let the two threads share them
  // without a lock.
  std::atomic<double> lastPeak{0.0}, lastRms{0.0};
  std::atomic<int> windows{0};
  // Null for other kinds of plug-in, in which case the output events are not read here.
  auto* clap = dynamic_cast<ClapHostedPlugin*>(&plugin);
  std::thread audio([&] {
    // At least one frame, so the buffers are never empty and the pacing interval is above zero.
    const int n = std::max(1, o.blockFrames);
    std::vector<double> l(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n));
    std::vector<double> il(static_cast<std::size_t>(n)), ir(static_cast<std::size_t>(n));
    const double* ip[2] = {il.data(), ir.data()};
    double* op[2] = {l.data(), r.data()};
    std::vector<double> al(static_cast<std::size_t>(n)), ar(static_cast<std::size_t>(n));
    const double* ap[2] = {al.data(), ar.data()};
    const std::size_t auxTotal = aux.size() < 2 || aux[0].empty() ? 0 : aux[0].size();
    std::size_t pos = 0, auxPos = 0;
    const std::size_t total = in.empty() || in[0].empty() ? 0 : in[0].size();
    // The output's level over half-second windows; the last whole one is reported.
    const auto window = static_cast<std::size_t>(o.sampleRate * 0.5);
    std::size_t inWindow = 0;
    double peak = 0, sum = 0;
    const auto block = std::chrono::duration<double>(n / o.sampleRate);
    auto next = std::chrono::steady_clock::now();
    std::string audioError;
    // With audio switched off the body does not run and the thread ends at once; it is still
    // joined like any other.
    while (o.audio && !stop.load()) {
      for (int i = 0; i < n; ++i) {
        il[static_cast<std::size_t>(i)] = total ? in[0][pos] : 0.0;
        ir[static_cast<std::size_t>(i)] = total ? in[1][pos] : 0.0;
        // Wraps per frame, so the loop's seam may fall inside a block and the input need not be a
        // multiple of the block size.
        if (total) pos = (pos + 1) % total;
      }
      for (int i = 0; i < n && auxTotal > 0; ++i) {
        al[static_cast<std::size_t>(i)] = aux[0][auxPos];
        ar[static_cast<std::size_t>(i)] = aux[1][auxPos];
        auxPos = (auxPos + 1) % auxTotal;
      }
      plugin.Process(ip, auxTotal > 0 ? ap : nullptr, op, n, audioError);
      for (int i = 0; i < n; ++i) {
        for (const double s : {l[static_cast<std::size_t>(i)], r[static_cast<std::size_t>(i)]}) {
          peak = std::max(peak, std::fabs(s));
          sum += s * s;
        }
        // Counted per frame because a window can end inside a block; at 48000 Hz it is 24000
        // frames.
        if (++inWindow == window) {
          lastPeak.store(peak);
          // Both channels went into sum, hence the 2: a constant 0.5 in both gives 0.25 * 2 *
          // window, and so an RMS of 0.5.
          lastRms.store(std::sqrt(sum / (2.0 * static_cast<double>(window))));
          windows.fetch_add(1);
          inWindow = 0;
          peak = sum = 0;
        }
      }
      if (clap != nullptr) {
        // Read after every block, since these are the events of the last Process call. The letters
        // mark the begin, the end and the value of an edit.
        for (const auto& e : clap->LastOutputEvents().Records()) {
          if (e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) log.Edit('b', e.paramId);
          if (e.type == CLAP_EVENT_PARAM_GESTURE_END) log.Edit('e', e.paramId);
          if (e.type == CLAP_EVENT_PARAM_VALUE) log.Edit('p', e.paramId, e.value);
        }
      }
      // Counts from the previous deadline, not from now, so a late block does not shift the later
      // ones. 512 frames at 48000 Hz step by about 10.67 ms.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(block);
      std::this_thread::sleep_until(next);
    }
  });

  int failures = 0;
  std::vector<std::string> hostKeys;
  const auto start = std::chrono::steady_clock::now();
  auto elapsedMs = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  // Handles messages until none waits or the time untilMs has come: the clock is read between
  // messages, since an editor that always has a frame to draw would keep the queue from ever
  // running empty.
  auto pumpUntil = [&](double untilMs) {
    MSG msg;
    while (elapsedMs() < untilMs && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Notes keys that reach this loop while addressed to a text field. They are still
      // dispatched, and they are listed in the report without counting as failures.
      if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd != nullptr &&
          _stricmp(ClassOf(msg.hwnd).c_str(), "Edit") == 0) {
        char line[128];
        std::snprintf(line, sizeof(line), "%s %u reached the host from a text entry",
                      KeyMessageName(msg.message), static_cast<unsigned>(msg.wParam));
        hostKeys.emplace_back(line);
      }
      // A bare Alt would open the frame's window menu when it is let go; this host has none.
      if ((msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSKEYUP) && msg.wParam == VK_MENU)
        continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  // Bounded by time, so an editor that keeps redrawing cannot hold the caller here.
  auto pump = [&] { pumpUntil(elapsedMs() + kPumpSliceMs); };
  const std::string xdotool = FindXdotool();
  std::printf("modifiers via %s\n", xdotool.empty() ? "SendInput" : "xdotool");
  auto modifierKeys = [&](const Modifiers& m, bool up) {
    const struct {
      bool held;
      WORD vk;
      const char* name;
    } keys[] = {
        {m.shift, VK_SHIFT, "shift"}, {m.control, VK_CONTROL, "ctrl"}, {m.alt, VK_MENU, "alt"}};
    for (const auto& k : keys) {
      if (!k.held) continue;
      // Without xdotool the key goes through SendInput and there is nothing to wait for.
      if (xdotool.empty()) {
        KeyInput(k.vk, up);
        continue;
      }
      bool arrived = RunDetached(xdotool + (up ? " keyup " : " keydown ") + k.name);
      const double until = elapsedMs() + kKeyWaitMs;
      // The top bit tells whether the key is down. A press is shown once it is set, a release once
      // it is clear, which is what comparing with up expresses.
      auto shown = [&] { return ((GetAsyncKeyState(k.vk) & 0x8000) != 0) != up; };
      while (arrived && !shown() && elapsedMs() < until) {
        // Messages are handled during the wait, because the key has to arrive through this
        // thread's window; blocking here would hold it up.
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
      }
      if (!arrived || !shown()) {
        std::fprintf(stderr, "kestin-host: xdotool %s %s did not reach the window\n",
                     up ? "keyup" : "keydown", k.name);
        ++failures;
      }
    }
  };
  // Open and close cycles with audio running: what the process holds must come back to what it
  // held with one editor open.
  if (o.cycles > 0) {
    auto pumpFor = [&](double ms) {
      const double until = elapsedMs() + ms;
      while (elapsedMs() < until) {
        pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
      }
    };
    // Lets the first opening settle, so the counts below are not taken halfway through it.
    pumpFor(100);
    HANDLE self = GetCurrentProcess();
    DWORD handles0 = 0, handles1 = 0;
    GetProcessHandleCount(self, &handles0);
    const DWORD gdi0 = GetGuiResources(self, GR_GDIOBJECTS);
    const DWORD user0 = GetGuiResources(self, GR_USEROBJECTS);
    // This baseline has one editor open, as the final count does, so equal numbers mean the cycles
    // left nothing behind.
    const int windows0 = CountWindows(frame);
    for (int i = 0; i < o.cycles; ++i) {
      editor->Close();
      // Gives messages left over from the closed editor time to be handled before the next one
      // opens.
      pumpFor(30);
      if (!editor->Attach(frame, error)) {
        std::fprintf(stderr, "kestin-host: reopening: %s\n", error.c_str());
        ++failures;
        break;
      }
      pumpFor(60);
    }
    // Closing destroyed the earlier child window, so the handle has to be looked up again before
    // the script uses it.
    view = GetWindow(frame, GW_CHILD);
    if (view == nullptr) view = frame;
    pumpFor(100);
    GetProcessHandleCount(self, &handles1);
    // For the reader to compare: growth in these numbers does not change the exit code.
    std::printf(
        "cycles %d: windows %d -> %d, gdi %lu -> %lu, user %lu -> %lu, handles %lu -> %lu\n",
        o.cycles, windows0, CountWindows(frame), static_cast<unsigned long>(gdi0),
        static_cast<unsigned long>(GetGuiResources(self, GR_GDIOBJECTS)),
        static_cast<unsigned long>(user0),
        static_cast<unsigned long>(GetGuiResources(self, GR_USEROBJECTS)),
        static_cast<unsigned long>(handles0), static_cast<unsigned long>(handles1));
  }
  double nextIdle = 0, nextPost = 0;
  std::size_t nextEvent = 0;
  // Runs for the time asked for or until 300 ms after the last event, whichever is later: 2
  // seconds with a last event at 2500 ms end at 2800.
  const double endMs = std::max(o.seconds * 1000.0, script.empty() ? 0.0 : script.back().ms + 300);
  const double loopStart = elapsedMs();
  FILETIME created{}, exited{}, kernel0{}, user0{}, kernel1{}, user1{};
  // The processor time used so far, subtracted later so that opening and cycles stay out of the
  // busy figure.
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel0, &user0);
  SetTimer(frame, kHostTimerId, kHostTimerMs, nullptr);
  while (elapsedMs() < endMs) {
    if (elapsedMs() >= nextPost) {
      gTraffic.postedAt = std::chrono::steady_clock::now();
      if (PostMessageW(frame, kHostMessage, 0, 0)) ++gTraffic.posted;
      nextPost = elapsedMs() + kHostPostMs;
    }
    // The earliest thing that needs attention. pumpUntil also returns when the queue is empty, so
    // what is really due is decided again from the clock below.
    double due = std::min({endMs, nextIdle, nextPost});
    if (nextEvent < script.size()) due = std::min(due, script[nextEvent].ms);
    pumpUntil(due);
    const double now = elapsedMs();
    if (now >= nextIdle) {
      plugin.Idle();
      // Set from now, so a late idle is not made up by a burst: after a stall of 90 ms there is
      // one call, not four.
      nextIdle = now + kIdleMs;
    }
    // Takes all events that are due, in order. One that was delayed by a slow predecessor still
    // runs, only later.
    while (nextEvent < script.size() && script[nextEvent].ms <= now) {
      const ScriptEvent& e = script[nextEvent++];
      auto arg = [&](std::size_t i) {
        // A missing argument reads as 0, so "move" alone goes to the editor's top left corner.
        return i < e.args.size() ? std::atoi(e.args[i].c_str()) : 0;
      };
      // Modifier words start at the third argument, after x and y. Actions that do not use them
      // ignore the result.
      const Modifiers mods = ParseModifiers(e.args, 2);
      if (e.action == "move") {
        MoveMouse(view, arg(0), arg(1));
      } else if (e.action == "press" || e.action == "release") {
        MoveMouse(view, arg(0), arg(1));
        // The keys go down before the button and come up after it, so the click sees them held.
        // The keys let go are those named on the release line, so it has to repeat the ones from
        // the press.
        if (e.action == "press") modifierKeys(mods, false);
        Button(mods, e.action == "release");
        if (e.action == "release") modifierKeys(mods, true);
      } else if (e.action == "double-click") {
        MoveMouse(view, arg(0), arg(1));
        // Sent back to back to stay within the system's double-click time. Of the modifiers just
        // "right" matters here, as no keys are sent.
        Button(mods, false);
        Button(mods, true);
        Button(mods, false);
        Button(mods, true);
      } else if (e.action == "wheel") {
        MoveMouse(view, arg(0), arg(1));
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_WHEEL;
        // One notch is 120 units. A negative count scrolls the other way, its sign surviving in
        // the unsigned field as two's complement.
        input.mi.mouseData = static_cast<DWORD>(arg(2) * WHEEL_DELTA);
        Send(&input, 1);
      } else if (e.action == "key") {
        const int vk = e.args.empty() ? 0 : VirtualKey(e.args[0]);
        if (vk != 0) {
          KeyInput(static_cast<WORD>(vk), false);
          KeyInput(static_cast<WORD>(vk), true);
        }
      } else if (e.action == "text") {
        TypeText(e.args.empty() ? std::string() : e.args[0]);
      } else if (e.action == "resize") {
        int rw = arg(0), rh = arg(1);
        editor->HostResize(rw, rh);
        SetClientSize(frame, rw, rh);
      } else if (e.action == "scale") {
        // The test scale changed while the editor is open: it applies at the next display tick.
        if (setScale != nullptr && !e.args.empty())
          setScale(static_cast<float>(std::atof(e.args[0].c_str())));
      } else if (e.action == "size") {
        // Client rectangles start at 0,0, so right and bottom are the width and height. The first
        // argument, if given, labels the printed line.
        RECT rc{}, fc{};
        GetClientRect(view, &rc);
        GetClientRect(frame, &fc);
        std::printf("window %s%s%ldx%ld in frame %ldx%ld\n",
                    e.args.empty() ? "" : e.args[0].c_str(), e.args.empty() ? "" : " ",
                    static_cast<long>(rc.right), static_cast<long>(rc.bottom),
                    static_cast<long>(fc.right), static_cast<long>(fc.bottom));
      } else if (e.action == "check") {
        int cw = arg(0), ch = arg(1);
        editor->CheckSize(cw, ch);
      } else if (e.action == "refuse-resizes") {
        // The word "off" ends the refusal; with another word or none it begins.
        refuseResizes = e.args.empty() || e.args[0] != "off";
      } else if (e.action == "drop") {
        // The files start after x and y; the minimum keeps the start within the list when fewer
        // arguments were given.
        std::vector<std::string> files(e.args.begin() + std::min<std::size_t>(2, e.args.size()),
                                       e.args.end());
        DropFiles(view, arg(0), arg(1), files);
      } else if (e.action == "screenshot") {
        // Lets drawing that is already waiting reach the window before it is copied.
        pump();
        if (!e.args.empty() && !Screenshot(view, e.args[0], error)) {
          std::fprintf(stderr, "kestin-host: %s\n", error.c_str());
          ++failures;
        }
      } else if (e.action == "close") {
        editor->Close();
      } else {
        std::fprintf(stderr, "kestin-host: unknown event %s\n", e.action.c_str());
        ++failures;
      }
    }
    // Sleeps until input arrives or 2 ms pass, so the loop does not spin and yet keeps events
    // close to their times.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  const double loopEnd = elapsedMs();
  // Read before the last screenshot and the closing, so the busy figure covers the loop alone.
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel1, &user1);
  KillTimer(frame, kHostTimerId);
  pump();
  if (!o.screenshot.empty() && !Screenshot(view, o.screenshot, error)) {
    std::fprintf(stderr, "kestin-host: %s\n", error.c_str());
    ++failures;
  }
  if (editor->GetSize(w, h)) std::printf("editor size %dx%d\n", w, h);
  // The editor closes while audio still runs, as it would in a host. Only afterwards is the thread
  // stopped and joined, and from then on this thread alone uses the plug-in and the log.
  editor->Close();
  pump();
  stop.store(true);
  audio.join();
  std::string flushError;
  const double* noIn[2] = {nullptr, nullptr};
  std::vector<double> scratchL(static_cast<std::size_t>(std::max(1, o.blockFrames)));
  std::vector<double> scratchR(scratchL.size());
  double* scratch[2] = {scratchL.data(), scratchR.data()};
  // A block of zero frames lets the plug-in hand over events raised after the last real block,
  // such as the end of an edit made by closing. Without it such an edit would count as unbalanced.
  plugin.Process(noIn, nullptr, scratch, 0, flushError);
  if (clap != nullptr) {
    for (const auto& e : clap->LastOutputEvents().Records()) {
      if (e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) log.Edit('b', e.paramId);
      if (e.type == CLAP_EVENT_PARAM_GESTURE_END) log.Edit('e', e.paramId);
      if (e.type == CLAP_EVENT_PARAM_VALUE) log.Edit('p', e.paramId, e.value);
    }
  }
  // Released before the frame is destroyed, because the editor was attached to it and its resize
  // handler uses it.
  editor.reset();
  DestroyWindow(frame);
  pump();

  const int count = plugin.ParamCount();
  for (int i = 0; i < count; ++i) {
    HostParamInfo info;
    // A parameter that gives no information is left out of the listing.
    if (!plugin.GetParamInfo(i, info)) continue;
    double v = 0;
    std::string text;
    plugin.GetParamValue(info.id, v);
    plugin.GetParamText(info.id, v, text);
    std::printf("param %u \"%s\" = %.6f (%s)\n", info.id, info.name.c_str(), v, text.c_str());
  }
  for (const std::string& e : log.Edits()) std::printf("edit %s\n", e.c_str());
  for (const std::string& r : log.Resizes()) std::printf("resize %s\n", r.c_str());
  for (const std::string& k : hostKeys) std::printf("host key %s\n", k.c_str());
  // A run with less than half a second of audio completed no window and has no level to print.
  if (windows.load() > 0) {
    // The logarithm of 0 is not finite, so silence prints as -999; a peak of 0.5 prints as -6.02.
    auto db = [](double x) { return x > 0 ? 20.0 * std::log10(x) : -999.0; };
    std::printf("output last 0.5 s: peak %.2f dBFS, rms %.2f dBFS\n", db(lastPeak.load()),
                db(lastRms.load()));
  }
  // The loop's own thread: how much of the run it spent busy, and how the host's messages and
  // timer fared beside the editor.
  auto ticks = [](const FILETIME& f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                               f.dwLowDateTime);
  };
  // Thread times count in steps of 100 ns, so kernel plus user time divided by 10000 gives
  // milliseconds.
  const double busyMs = (ticks(kernel1) - ticks(kernel0) + ticks(user1) - ticks(user0)) / 10000.0;
  // At least 1 ms, which keeps the division in the percentage below defined for a run of no
  // length.
  const double loopMs = std::max(1.0, loopEnd - loopStart);
  std::printf("message loop ended %.0f ms after its deadline; ui thread busy %.0f %% of %.1f s\n",
              std::max(0.0, loopEnd - endMs), 100.0 * busyMs / loopMs, loopMs / 1000.0);
  std::printf("host messages: %d posted, %d handled, longest wait %.0f ms; host timer %d ticks\n",
              gTraffic.posted, gTraffic.handled, gTraffic.longestWaitMs, gTraffic.timerTicks);
  std::printf("latency %u samples\n", plugin.LatencySamples());
  const std::vector<std::uint32_t> open = log.Unbalanced();
  for (std::uint32_t id : open) std::printf("unbalanced edit of parameter %u\n", id);
  std::printf("edits %s\n", open.empty() ? "balanced" : "UNBALANCED");
  // An edit left open fails the run even when every step worked.
  return (open.empty() && failures == 0) ? 0 : 1;
}

}  // namespace kestin::host

#endif  // _WIN32
