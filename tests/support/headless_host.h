#pragma once
// A headless host for tests: owns one plug-in behind the framework base and plays the host's
// part: sets the rate and block size, resets, processes blocks (32 or 64 bits) with connected
// flags and the transport, ticks the idle timer by hand, sends editor messages, saves and loads
// state, and records what the plug-in told it. Header-only; the test's threads decide which
// calls run where (audio calls on one thread, the rest on another).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/plugin_base.h"
#include "tests/support/environment.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace kestin::test {

// Sets (or removes, for null) an environment variable for the scope, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name), old_(GetEnvironment(name)) {
    SetEnvironment(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  ~ScopedEnv() { SetEnvironment(name_.c_str(), old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("kestin-" + tag + "-" + std::to_string(ProcessId()) + "-" +
             std::to_string(std::random_device{}()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string Utf8() const {
    const auto text = path_.generic_u8string();
    return std::string(text.begin(), text.end());
  }

 private:
  // Suites run side by side; the process id keeps their folders apart even where
  // std::random_device repeats itself.
  static long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
  }
  std::filesystem::path path_;
};

// What the plug-in told its host, in order where order matters.
class RecordingHost : public framework::HostNotifier {
 public:
  enum class Event { kBegin, kPerform, kEnd };
  struct Edit {
    Event event;
    int index;
    double normalized;
  };

  void BeginParamEdit(int index) override { edits.push_back({Event::kBegin, index, 0.0}); }
  void PerformParamEdit(int index, double normalized) override {
    edits.push_back({Event::kPerform, index, normalized});
  }
  void EndParamEdit(int index) override { edits.push_back({Event::kEnd, index, 0.0}); }
  void LatencyChanged(int samples) override { latencies.push_back(samples); }
  void TailChanged(int samples) override { tails.push_back(samples); }
  void AllParamValuesChanged() override { ++valuesChanged; }
  void MarkDirty() override { ++dirty; }
  bool LatencyChangeNeedsRestart() const override { return restartHost; }
  void RequestRestart() override { ++restarts; }

  bool restartHost = false;  // behave like a host that changes latency only by a restart
  std::vector<Edit> edits;
  std::vector<int> latencies;
  std::vector<int> tails;
  int valuesChanged = 0;
  int dirty = 0;
  int restarts = 0;
};

class HeadlessHost {
 public:
  explicit HeadlessHost(std::unique_ptr<framework::PluginBase> plugin)
      : plugin_(std::move(plugin)) {
    plugin_->SetHost(&host);
    auto timer = std::make_unique<framework::ManualIdleTimer>();
    timer_ = timer.get();
    plugin_->SetIdleTimer(std::move(timer));
  }
  ~HeadlessHost() { plugin_->StopIdleTimer(); }

  framework::PluginBase& Plugin() { return *plugin_; }
  template <typename T>
  T& As() {
    return static_cast<T&>(*plugin_);
  }

  // Processing set up at a rate and block size, then the reset a host makes there.
  void Setup(double sampleRate, int maxBlock) {
    maxBlock_ = maxBlock;
    plugin_->SetupProcessing(sampleRate, maxBlock);
    plugin_->ResetProcessing();
    Resize(maxBlock);
  }
  void Reset() { plugin_->ResetProcessing(); }

  // Per-block host conditions.
  bool sidechainLeft = false;   // input channel 2 connected
  bool sidechainRight = false;  // input channel 3 connected
  bool playing = false;

  // Input buffers the next Process reads (main left/right, side-chain left/right) and the
  // output it writes; sized to at least the block.
  std::vector<double> in[4];
  std::vector<double> out[2];

  // Sets input channel to value over at least frames frames (the buffer grows to hold them).
  void Fill(int channel, double value, int frames = 0) {
    Resize(frames);
    std::fill(in[channel].begin(), in[channel].end(), value);
  }
  // Grows every buffer to hold n frames (so that a later Process of n allocates nothing).
  void Reserve(int n) { Resize(n); }

  // One block of n frames in 64 bits from in[] into out[].
  void Process(int n) {
    Resize(n);
    Prepare();
    const double* inputs[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    double* outputs[2] = {out[0].data(), out[1].data()};
    plugin_->ProcessBuffers(inputs, 4, outputs, 2, n);
  }
  // The same through 32-bit buffers (converted from and to in[] / out[]).
  void Process32(int n) {
    Resize(n);
    Prepare();
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < n; ++i) in32_[c][i] = static_cast<float>(in[c][i]);
    const float* inputs[4] = {in32_[0].data(), in32_[1].data(), in32_[2].data(), in32_[3].data()};
    float* outputs[2] = {out32_[0].data(), out32_[1].data()};
    plugin_->ProcessBuffers(inputs, 4, outputs, 2, n);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i) out[c][i] = out32_[c][i];
  }
  void ProcessBlocks(int count, int n) {
    for (int b = 0; b < count; ++b) Process(n);
  }

  void TickIdle(int ticks = 1) {
    for (int t = 0; t < ticks; ++t) timer_->Tick();
  }

  // A host automation value (own units) or a normalised one, as a format layer applies it
  // before the next block.
  bool SetParam(int index, double value) { return plugin_->SetParamFromHost(index, value); }
  bool SetParamNormalized(int index, double p) {
    return plugin_->SetParamNormalizedFromHost(index, p);
  }
  double Value(int index) const { return plugin_->GetParam(index).Value(); }

  bool SendEditorMessage(int tag, const void* data, int size) {
    return plugin_->SendArbitraryMsgFromUI(tag, -1, size, data);
  }

  std::vector<uint8_t> SaveState() {
    framework::ByteChunk chunk;
    if (!plugin_->SaveState(chunk)) return {};
    return chunk.Bytes();
  }
  // LoadState from position 0, and the restore notice when it was taken, as hosts do.
  int64_t LoadState(const std::vector<uint8_t>& bytes) {
    framework::ByteChunk chunk;
    chunk.PutBytes(bytes.data(), bytes.size());
    const int64_t used = plugin_->LoadState(chunk, 0);
    if (used >= 0) plugin_->NotifyStateRestored();
    return used;
  }

  RecordingHost host;

 private:
  void Prepare() {
    plugin_->SetInputConnected(0, true);
    plugin_->SetInputConnected(1, true);
    plugin_->SetInputConnected(2, sidechainLeft);
    plugin_->SetInputConnected(3, sidechainRight);
    plugin_->SetTransportPlaying(playing);
  }
  void Resize(int n) {
    const size_t size = static_cast<size_t>(std::max(n, 1));
    for (auto& v : in)
      if (v.size() < size) v.resize(size, 0.0);
    for (auto& v : out)
      if (v.size() < size) v.resize(size, 0.0);
    for (auto& v : in32_)
      if (v.size() < size) v.resize(size, 0.0f);
    for (auto& v : out32_)
      if (v.size() < size) v.resize(size, 0.0f);
  }

  std::unique_ptr<framework::PluginBase> plugin_;
  framework::ManualIdleTimer* timer_ = nullptr;
  int maxBlock_ = 0;
  std::vector<float> in32_[4];
  std::vector<float> out32_[2];
};

}  // namespace kestin::test
