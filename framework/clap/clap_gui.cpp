/*
 * Carries the host's CLAP gui calls to a HostedEditor. A call enters through the kGui table,
 * reaches the ClapGui behind plugin_data, and from there the editor and its window. Create merely
 * marks the session as begun; the window comes with SetParent, so Show, Hide and SetSize answer
 * false before it, while GetSize needs no more than Create. Resizes travel both ways: SetSize from
 * the host inward, RequestResize from the editor out to the host.
 */
#include "framework/clap/clap_gui.h"

#include <cstring>

#include "framework/clap/clap_plugin.h"
#include "framework/editor/editor_graphics.h"
#include "framework/window/editor_window_factory.h"

namespace kestin::framework {

ClapGui::ClapGui(ClapPlugin& plugin) : plugin_(plugin), editor_(plugin.Base()) {}

ClapGui::~ClapGui() {
  Destroy();
}

bool ClapGui::Create(const char* api, bool isFloating) {
  // A second Create without a Destroy in between is refused, as are floating windows and APIs
  // other than win32.
  if (!HasPlatformEditorWindow() || created_ || isFloating || api == nullptr ||
      std::strcmp(api, CLAP_WINDOW_API_WIN32) != 0)
    return false;
  if (!plugin_.Base().Config().hasEditor || !plugin_.Base().GetMakeGraphicsFunc()) return false;
  created_ = true;
  return true;
}

void ClapGui::Destroy() {
  // The destructor runs this again after a host's own destroy call, so Close has to cope with an
  // editor that is already closed. Clearing created_ lets a later Create succeed.
  editor_.Close();
  created_ = false;
}

bool ClapGui::SetParent(const clap_window_t* window) {
  // Needs Create first, and takes one parent at a time: while a window exists, another call is
  // refused before it reaches the editor.
  if (!created_ || editor_.Window() != nullptr || window == nullptr || window->win32 == nullptr)
    return false;
  return editor_.Open(window->win32);
}

bool ClapGui::Show() {
  EditorWindow* w = editor_.Window();
  if (w == nullptr) return false;
  w->Show(true);
  return true;
}

bool ClapGui::Hide() {
  EditorWindow* w = editor_.Window();
  if (w == nullptr) return false;
  w->Show(false);
  return true;
}

bool ClapGui::GetSize(std::uint32_t* width, std::uint32_t* height) {
  if (width == nullptr || height == nullptr || !created_) return false;
  int w = 0, h = 0;
  editor_.Size(w, h);
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
  return true;
}

bool ClapGui::SetSize(std::uint32_t width, std::uint32_t height) {
  // The bounds are checked while the values are still unsigned: at most 0x100000 (1048576) pixels
  // a side, so the casts to int cannot turn negative.
  if (editor_.Window() == nullptr || width == 0 || height == 0 || width > 0x100000 ||
      height > 0x100000)
    return false;
  return editor_.HostResize(static_cast<int>(width), static_cast<int>(height));
}

bool ClapGui::RequestResize(int width, int height) {
  return editor_.RequestResize(width, height, [this](int w, int h) {
    const auto* hostGui =
        static_cast<const clap_host_gui_t*>(plugin_.HostExtensionFor(CLAP_EXT_GUI));
    // A host without the gui extension or its request_resize counts as a refusal. The sign checks
    // come before the unsigned casts, where -1 would become 4294967295.
    return hostGui != nullptr && hostGui->request_resize != nullptr && w > 0 && h > 0 &&
           hostGui->request_resize(plugin_.HostRecord(), static_cast<std::uint32_t>(w),
                                   static_cast<std::uint32_t>(h));
  });
}

EditorGraphics* ClapGui::Graphics() const {
  return editor_.Graphics();
}

float ClapGui::ScreenScale() const {
  return editor_.ScreenScale();
}

namespace {

ClapPlugin* Self(const clap_plugin_t* p) {
  return static_cast<ClapPlugin*>(p->plugin_data);
}

bool IsEmbeddedWin32(const char* api, bool isFloating) {
  return !isFloating && api != nullptr && std::strcmp(api, CLAP_WINDOW_API_WIN32) == 0;
}

// Entries are positional, so their order must follow clap_plugin_gui_t.
const clap_plugin_gui_t kGui = {
    [](const clap_plugin_t*, const char* api, bool isFloating) {
      return IsEmbeddedWin32(api, isFloating);
    },
    [](const clap_plugin_t*, const char** api, bool* isFloating) {
      if (api == nullptr || isFloating == nullptr) return false;
      *api = CLAP_WINDOW_API_WIN32;
      *isFloating = false;
      return true;
    },
    [](const clap_plugin_t* p, const char* api, bool isFloating) {
      return Self(p)->Gui().Create(api, isFloating);
    },
    [](const clap_plugin_t* p) { Self(p)->Gui().Destroy(); },
    // The window takes its DPI from the system.
    [](const clap_plugin_t*, double) { return false; },
    [](const clap_plugin_t* p, std::uint32_t* w, std::uint32_t* h) {
      return Self(p)->Gui().GetSize(w, h);
    },
    [](const clap_plugin_t*) { return true; },
    [](const clap_plugin_t*, clap_gui_resize_hints_t* hints) {
      if (hints == nullptr) return false;
      *hints = {true, true, false, 0, 0};
      return true;
    },
    [](const clap_plugin_t* p, std::uint32_t* w, std::uint32_t* h) {
      return Self(p)->AnswerAdjustSize(w, h);
    },
    [](const clap_plugin_t* p, std::uint32_t w, std::uint32_t h) {
      return Self(p)->Gui().SetSize(w, h);
    },
    [](const clap_plugin_t* p, const clap_window_t* window) {
      return Self(p)->Gui().SetParent(window);
    },
    [](const clap_plugin_t*, const clap_window_t*) { return false; },  // embedded only
    [](const clap_plugin_t*, const char*) {},  // an embedded window has no title of its own
    [](const clap_plugin_t* p) { return Self(p)->Gui().Show(); },
    [](const clap_plugin_t* p) { return Self(p)->Gui().Hide(); },
};

}  // namespace

const clap_plugin_gui_t* ClapGuiExtension() {
  return HasPlatformEditorWindow() ? &kGui : nullptr;
}

}  // namespace kestin::framework
