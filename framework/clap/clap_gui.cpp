#include "framework/clap/clap_gui.h"

#include <cstring>

#include "framework/clap/clap_plugin.h"
#include "framework/editor/editor_graphics.h"
#include "framework/window/win32_window.h"

namespace kestin::framework {

ClapGui::ClapGui(ClapPlugin& plugin) : plugin_(plugin) {}

ClapGui::~ClapGui() {
  Destroy();
}

bool ClapGui::Create(const char* api, bool isFloating) {
#if defined(_WIN32)
  if (created_ || isFloating || api == nullptr || std::strcmp(api, CLAP_WINDOW_API_WIN32) != 0)
    return false;
  if (!plugin_.Base().Config().hasEditor || !plugin_.Base().GetMakeGraphicsFunc()) return false;
  created_ = true;
  return true;
#else
  (void)api, (void)isFloating;
  return false;
#endif
}

void ClapGui::Destroy() {
#if defined(_WIN32)
  window_.reset();
#endif
  created_ = false;
}

bool ClapGui::SetParent(const clap_window_t* window) {
#if defined(_WIN32)
  if (!created_ || window_ || window == nullptr || window->win32 == nullptr) return false;
  auto w = std::make_unique<Win32Window>(plugin_.Base(), static_cast<HWND>(window->win32));
  if (w->Graphics() == nullptr) return false;
  window_ = std::move(w);
  width_ = window_->PixelWidth();
  height_ = window_->PixelHeight();
  return true;
#else
  (void)window;
  return false;
#endif
}

bool ClapGui::Show() {
#if defined(_WIN32)
  if (!window_) return false;
  window_->Show(true);
  return true;
#else
  return false;
#endif
}

bool ClapGui::Hide() {
#if defined(_WIN32)
  if (!window_) return false;
  window_->Show(false);
  return true;
#else
  return false;
#endif
}

bool ClapGui::GetSize(std::uint32_t* width, std::uint32_t* height) {
  if (width == nullptr || height == nullptr || !created_) return false;
#if defined(_WIN32)
  if (window_) {
    width_ = window_->PixelWidth();
    height_ = window_->PixelHeight();
  }
#endif
  if (width_ <= 0 || height_ <= 0) {
    const EditorState& s = plugin_.Base().GetEditorState();
    width_ = s.width > 0 ? s.width : plugin_.Base().Config().editorWidth;
    height_ = s.height > 0 ? s.height : plugin_.Base().Config().editorHeight;
  }
  *width = static_cast<std::uint32_t>(width_);
  *height = static_cast<std::uint32_t>(height_);
  return true;
}

bool ClapGui::SetSize(std::uint32_t width, std::uint32_t height) {
#if defined(_WIN32)
  if (!window_ || width == 0 || height == 0 || width > 0x100000 || height > 0x100000) return false;
  window_->HostResize(static_cast<int>(width), static_cast<int>(height));
  width_ = window_->PixelWidth();
  height_ = window_->PixelHeight();
  return true;
#else
  (void)width, (void)height;
  return false;
#endif
}

bool ClapGui::RequestResize(int width, int height) {
  if (width == width_ && height == height_) return true;
  const auto* hostGui = static_cast<const clap_host_gui_t*>(plugin_.HostExtensionFor(CLAP_EXT_GUI));
  const bool accepted =
      hostGui != nullptr && hostGui->request_resize != nullptr && width > 0 && height > 0 &&
      hostGui->request_resize(plugin_.HostRecord(), static_cast<std::uint32_t>(width),
                              static_cast<std::uint32_t>(height));
  if (accepted) {
    width_ = width;
    height_ = height;
    return true;
  }
#if defined(_WIN32)
  if (window_) window_->RevertToPixelSize(width_, height_);
#endif
  return false;
}

EditorGraphics* ClapGui::Graphics() const {
#if defined(_WIN32)
  return window_ ? window_->Graphics() : nullptr;
#else
  return nullptr;
#endif
}

float ClapGui::ScreenScale() const {
  const EditorGraphics* g = Graphics();
  return g != nullptr ? g->GetScreenScale() : 1.0f;
}

#if defined(_WIN32)
namespace {

ClapPlugin* Self(const clap_plugin_t* p) {
  return static_cast<ClapPlugin*>(p->plugin_data);
}

bool IsEmbeddedWin32(const char* api, bool isFloating) {
  return !isFloating && api != nullptr && std::strcmp(api, CLAP_WINDOW_API_WIN32) == 0;
}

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
  return &kGui;
}
#else
const clap_plugin_gui_t* ClapGuiExtension() {
  return nullptr;
}
#endif

}  // namespace kestin::framework
