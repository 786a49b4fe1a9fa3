#pragma once
// A hosted plug-in's editor embedded in a window of the host (Windows builds): the VST3 view
// ("editor", platform "HWND", with the host's plug frame) or the CLAP gui ("win32", embedded,
// with the host's gui extension). The host side of every edit gesture and size negotiation is
// written to an EditorLog. Main thread only, except EditorLog::Add, which the audio thread may
// call too (CLAP edits arrive with processed blocks).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/hosting/hosted_plugin.h"

namespace kestin::host {

class EditorLog {
 public:
  void Edit(char kind, std::uint32_t id, double value = 0.0);  // 'b'egin, 'p'erform, 'e'nd
  void Resize(const std::string& line);
  // The lines in order; Unbalanced lists parameters with a begin and no end (or the reverse).
  std::vector<std::string> Edits() const;
  std::vector<std::string> Resizes() const;
  std::vector<std::uint32_t> Unbalanced() const;
  int Performs(std::uint32_t id) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> edits_, resizes_;
  std::vector<std::pair<std::uint32_t, int>> open_;  // id, begins minus ends
  std::vector<std::pair<std::uint32_t, int>> performs_;
};

class HostedEditor {
 public:
  virtual ~HostedEditor() = default;
  // Embeds the editor in parent (an HWND).
  virtual bool Attach(void* parent, std::string& error) = 0;
  virtual bool GetSize(int& width, int& height) = 0;
  // The host offers a size: the plug-in's check (checkSizeConstraint / adjust_size) adjusts it,
  // then the plug-in takes it (onSize / set_size). width and height return what it took.
  virtual bool HostResize(int& width, int& height) = 0;
  // Only the plug-in's check of a size (nothing is applied); logged like a resize.
  virtual bool CheckSize(int& width, int& height) = 0;
  virtual void Close() = 0;

  // The plug-in asks for a new size; the tool resizes its window and answers.
  std::function<bool(int width, int height)> onResizeRequest;
};

// The editor of plugin (a VST3 or CLAP plug-in from this library); null with a message when it
// has none. Edits are logged from now on.
std::unique_ptr<HostedEditor> CreateHostedEditor(HostedPlugin& plugin, EditorLog& log,
                                                 std::string& error);

}  // namespace kestin::host
