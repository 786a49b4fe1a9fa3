/*
 * Embeds a plug-in's editor in a parent window and records the traffic between the two sides as
 * text lines. CreateHostedEditor picks an adapter by the plug-in's dynamic type, and constructing
 * it already installs the callbacks in the plug-in's host context, before Attach opens anything.
 * Sizes travel both ways: the host offers one through CheckSize or HostResize, and the plug-in
 * asks for one through a callback that ends in Request and onResizeRequest. The adapters hold the
 * plug-in and the log by reference, so both must outlive the editor.
 */
#include "tools/hosting/hosted_editor.h"

#include <algorithm>
#include <cstdio>

#include "tools/hosting/clap_hosted_plugin.h"
#include "tools/hosting/vst3_plugin.h"

namespace kestin::host {

// ---- EditorLog ----

void EditorLog::Edit(char kind, std::uint32_t id, double value) {
  std::lock_guard<std::mutex> lock(mutex_);
  char line[96];
  // Finds the counter of an id by linear search, or appends one at zero. The reference it returns
  // lasts only until the list grows again, so callers use it at once.
  auto count = [id](std::vector<std::pair<std::uint32_t, int>>& list) -> int& {
    for (auto& e : list)
      if (e.first == id) return e.second;
    list.emplace_back(id, 0);
    return list.back().second;
  };
  if (kind == 'b') {
    std::snprintf(line, sizeof(line), "begin %u", id);
    ++count(open_);
  } else if (kind == 'e') {
    std::snprintf(line, sizeof(line), "end %u", id);
    // An end without a begin leaves -1, which Unbalanced reports too; begin, begin, end leaves 1.
    --count(open_);
  } else {
    // Any kind other than 'b' and 'e' lands here and counts as a perform.
    std::snprintf(line, sizeof(line), "perform %u %.6f", id, value);
    ++count(performs_);
  }
  edits_.emplace_back(line);
}

void EditorLog::Resize(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  resizes_.push_back(line);
}

std::vector<std::string> EditorLog::Edits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return edits_;
}

std::vector<std::string> EditorLog::Resizes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return resizes_;
}

std::vector<std::uint32_t> EditorLog::Unbalanced() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint32_t> ids;
  // A balanced parameter keeps its entry at zero, hence the filter.
  for (const auto& [id, n] : open_)
    if (n != 0) ids.push_back(id);
  return ids;
}

int EditorLog::Performs(std::uint32_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [pid, n] : performs_)
    if (pid == id) return n;
  return 0;
}

namespace {

std::string SizeText(long long w, long long h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

// ---- VST3: the view with the host's plug frame ----

class Vst3Editor;

// Receives the view's resize requests and hands them to the editor that contains it. It is a plain
// member of that editor, so a view must let go of it before the editor is destroyed; Close sees to
// that.
class HostPlugFrame final : public vst3::IPlugFrame {
 public:
  explicit HostPlugFrame(Vst3Editor& owner) : owner_(owner) {}
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override {
    if (obj == nullptr) return vst3::kInvalidArgument;
    *obj = nullptr;
    if (!vst3::SameUid(queriedId, vst3::FUnknown::iid) &&
        !vst3::SameUid(queriedId, vst3::IPlugFrame::iid))
      return vst3::kNoInterface;
    *obj = static_cast<vst3::IPlugFrame*>(this);
    return vst3::kResultOk;
  }
  // Owned by its editor; counts are not used for lifetime.
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  vst3::uint32 KESTIN_VST3_CALL release() override { return 1; }
  vst3::tresult KESTIN_VST3_CALL resizeView(vst3::IPlugView* view, vst3::ViewRect* r) override;

 private:
  Vst3Editor& owner_;
};

class Vst3Editor final : public HostedEditor {
 public:
  Vst3Editor(Vst3Plugin& plugin, EditorLog& log) : plugin_(plugin), log_(log), frame_(*this) {
    HostContext& c = plugin_.Context();
    c.onBeginEdit = [this](vst3::ParamID id) { log_.Edit('b', id); };
    c.onEndEdit = [this](vst3::ParamID id) { log_.Edit('e', id); };
    // A perform callback may already be installed, so it is kept, called after the logging, and
    // put back by the destructor.
    previousPerform_ = c.onPerformEdit;
    c.onPerformEdit = [this](vst3::ParamID id, double v) {
      log_.Edit('p', id, v);
      if (previousPerform_) previousPerform_(id, v);
    };
  }
  ~Vst3Editor() override {
    // The view closes while the callbacks are still in place, so edits it sends during removal are
    // logged. They are then replaced because they capture this editor, which is about to
    // disappear.
    Close();
    HostContext& c = plugin_.Context();
    c.onBeginEdit = nullptr;
    c.onEndEdit = nullptr;
    c.onPerformEdit = previousPerform_;
  }

  bool Attach(void* parent, std::string& error) override {
    vst3::IEditController* controller = plugin_.Controller();
    // The comma expression stores the message and yields false, which makes each refusal a single
    // statement.
    if (controller == nullptr) return error = "no edit controller", false;
    view_ = ComPtr<vst3::IPlugView>(controller->createView("editor"));
    if (!view_) return error = "the plug-in has no editor view", false;
    if (view_->isPlatformTypeSupported(vst3::kPlatformTypeHWND) != vst3::kResultTrue)
      return error = "the editor view does not take an HWND", false;
    // The frame is set before attaching, so a view that asks for a resize while it attaches
    // already has someone to ask.
    view_->setFrame(&frame_);
    if (view_->attached(parent, vst3::kPlatformTypeHWND) != vst3::kResultOk) {
      // The view never attached, so removed() is not called; dropping it here makes a later Close
      // do nothing.
      view_->setFrame(nullptr);
      view_.Reset();
      return error = "the editor view did not attach", false;
    }
    return true;
  }

  bool GetSize(int& width, int& height) override {
    vst3::ViewRect r{};
    if (!view_ || view_->getSize(&r) != vst3::kResultOk) return false;
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
  }

  bool CheckSize(int& width, int& height) override {
    if (!view_) return false;
    // The rectangle starts at the origin, so right and bottom are the offered width and height;
    // the view edits it in place.
    vst3::ViewRect r{0, 0, width, height};
    const vst3::tresult checked = view_->checkSizeConstraint(&r);
    // Written before width and height are overwritten, so one line shows both sizes, such as "host
    // 500x300 checked 480x300".
    log_.Resize("host " + SizeText(width, height) + " checked " +
                SizeText(static_cast<long long>(r.right) - r.left,
                         static_cast<long long>(r.bottom) - r.top) +
                (checked == vst3::kResultOk ? "" : " (check failed)"));
    width = r.right - r.left;
    height = r.bottom - r.top;
    return checked == vst3::kResultOk;
  }

  bool HostResize(int& width, int& height) override {
    if (!view_) return false;
    // The verdict is not used here: whatever size the check leaves is applied, then read back,
    // since the view may settle on another. If reading back fails, the checked size stands.
    CheckSize(width, height);
    vst3::ViewRect r{0, 0, width, height};
    view_->onSize(&r);
    GetSize(width, height);
    log_.Resize("editor " + SizeText(width, height));
    return true;
  }

  void Close() override {
    if (!view_) return;
    // The view is detached from the window first, then loses its frame, then its reference is
    // released. Resetting view_ makes a repeated call harmless and turns the size methods away.
    view_->removed();
    view_->setFrame(nullptr);
    view_.Reset();
  }

  vst3::tresult Request(vst3::IPlugView* view, vst3::ViewRect* r) {
    if (view == nullptr || r == nullptr) return vst3::kInvalidArgument;
    // The 64-bit difference cannot wrap: right 2147483647 with left -1 gives 2147483648, which the
    // range test below refuses.
    const long long w = static_cast<long long>(r->right) - r->left;
    const long long h = static_cast<long long>(r->bottom) - r->top;
    // Accepted sides run from 1 to 1048575, so the casts to int are exact. The tests
    // short-circuit: with no onResizeRequest set, or a size out of range, the request is refused
    // without asking the tool.
    const bool ok = onResizeRequest && w > 0 && h > 0 && w < 0x100000 && h < 0x100000 &&
                    onResizeRequest(static_cast<int>(w), static_cast<int>(h));
    log_.Resize("request " + SizeText(w, h) + (ok ? " accepted" : " refused"));
    // A host that agrees gives the view its new size at once.
    if (ok) view->onSize(r);
    return ok ? vst3::kResultTrue : vst3::kResultFalse;
  }

 private:
  Vst3Plugin& plugin_;
  EditorLog& log_;
  HostPlugFrame frame_;
  ComPtr<vst3::IPlugView> view_;
  std::function<void(vst3::ParamID, double)> previousPerform_;
};

// Defined down here because it needs the complete Vst3Editor.
vst3::tresult HostPlugFrame::resizeView(vst3::IPlugView* view, vst3::ViewRect* r) {
  return owner_.Request(view, r);
}

// ---- CLAP: the gui extension with the host's gui extension ----

class ClapEditor final : public HostedEditor {
 public:
  ClapEditor(ClapHostedPlugin& plugin, EditorLog& log) : plugin_(plugin), log_(log) {
    // The gui callbacks are plain function pointers and their lambdas can capture nothing, so
    // request_resize reaches the editor through this static pointer.
    current_ = this;
    hostGui_.resize_hints_changed = [](const clap_host_t*) {};
    hostGui_.request_resize = [](const clap_host_t*, std::uint32_t w, std::uint32_t h) {
      return current_ != nullptr && current_->Request(w, h);
    };
    hostGui_.request_show = [](const clap_host_t*) { return true; };
    hostGui_.request_hide = [](const clap_host_t*) { return true; };
    hostGui_.closed = [](const clap_host_t*, bool) {};
    // The context now points into this object, so the destructor has to clear it.
    plugin_.HostContext().gui = &hostGui_;
  }
  ~ClapEditor() override {
    // Closing comes first, so the gui record is still installed if the plug-in calls the host
    // during hide or destroy.
    Close();
    plugin_.HostContext().gui = nullptr;
    // A newer editor may have taken the pointer over; then it is left alone.
    if (current_ == this) current_ = nullptr;
  }

  bool Attach(void* parent, std::string& error) override {
    const clap_plugin_t* p = plugin_.Plugin();
    gui_ = static_cast<const clap_plugin_gui_t*>(p->get_extension(p, CLAP_EXT_GUI));
    if (gui_ == nullptr) return error = "the plug-in has no gui extension", false;
    if (!gui_->is_api_supported(p, CLAP_WINDOW_API_WIN32, false))
      return error = "the gui does not embed in a win32 window", false;
    if (!gui_->create(p, CLAP_WINDOW_API_WIN32, false)) return error = "gui create failed", false;
    // Set as soon as create succeeds, so that a failed set_parent can go through Close, which then
    // destroys the gui.
    created_ = true;
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    if (!gui_->set_parent(p, &window)) return Close(), error = "gui set_parent failed", false;
    gui_->show(p);
    return true;
  }

  bool GetSize(int& width, int& height) override {
    std::uint32_t w = 0, h = 0;
    if (!created_ || !gui_->get_size(plugin_.Plugin(), &w, &h)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }

  bool CheckSize(int& width, int& height) override {
    if (!created_) return false;
    std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    const bool adjusted = gui_->adjust_size(plugin_.Plugin(), &w, &h);
    // Logged while width and height still hold the offer and w and h the plug-in's answer.
    log_.Resize("host " + SizeText(width, height) + " checked " + SizeText(w, h) +
                (adjusted ? "" : " (check failed)"));
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return adjusted;
  }

  bool HostResize(int& width, int& height) override {
    if (!created_) return false;
    CheckSize(width, height);
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    // The result is not looked at; GetSize then reports what the gui really has, or leaves the
    // checked size if it fails.
    gui_->set_size(plugin_.Plugin(), w, h);
    GetSize(width, height);
    log_.Resize("editor " + SizeText(width, height));
    return true;
  }

  void Close() override {
    if (!created_) return;
    // Cleared before the calls into the plug-in, so a size query or second Close arriving during
    // them returns early.
    created_ = false;
    gui_->hide(plugin_.Plugin());
    gui_->destroy(plugin_.Plugin());
  }

  bool Request(std::uint32_t w, std::uint32_t h) {
    // The limit is tested on the unsigned values, so 4294967295 is refused before it could become
    // a negative int. Unlike the VST3 path, acceptance applies no size here; the plug-in learns it
    // from the return value.
    const bool ok = onResizeRequest && w > 0 && h > 0 && w < 0x100000 && h < 0x100000 &&
                    onResizeRequest(static_cast<int>(w), static_cast<int>(h));
    log_.Resize("request " + SizeText(w, h) + (ok ? " accepted" : " refused"));
    return ok;
  }

 private:
  static inline ClapEditor* current_ = nullptr;  // the tool hosts one editor at a time
  ClapHostedPlugin& plugin_;
  EditorLog& log_;
  clap_host_gui_t hostGui_{};
  const clap_plugin_gui_t* gui_ = nullptr;
  bool created_ = false;
};

}  // namespace

std::unique_ptr<HostedEditor> CreateHostedEditor(HostedPlugin& plugin, EditorLog& log,
                                                 std::string& error) {
  // The concrete types are needed because the adapters use format-specific accessors that
  // HostedPlugin does not offer. No view is opened yet, so a plug-in without an editor is noticed
  // only in Attach.
  if (auto* v = dynamic_cast<Vst3Plugin*>(&plugin)) return std::make_unique<Vst3Editor>(*v, log);
  if (auto* c = dynamic_cast<ClapHostedPlugin*>(&plugin))
    return std::make_unique<ClapEditor>(*c, log);
  error = "no editor support for this plug-in";
  return nullptr;
}

}  // namespace kestin::host
