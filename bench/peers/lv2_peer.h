#pragma once
// A minimal LV2 host for one plug-in instance, enough to time a peer equalizer beside ours:
// URID map, options (block lengths, sample rate), every control port at its default until set,
// atom ports given empty sequences. Benchmark code: one thread; allocates at construction only.
#include <lilv/lilv.h>

#include <memory>
#include <string>
#include <vector>

namespace kestin::peers {

class Lv2World {
 public:
  Lv2World();
  ~Lv2World();
  Lv2World(const Lv2World&) = delete;
  Lv2World& operator=(const Lv2World&) = delete;
  LilvWorld* World() const { return world_; }
  const LilvPlugin* Find(const std::string& uri) const;

 private:
  LilvWorld* world_ = nullptr;
};

class Lv2Peer {
 public:
  Lv2Peer(const Lv2World& world, const std::string& uri, double sampleRate, int maxBlock);
  ~Lv2Peer();
  Lv2Peer(const Lv2Peer&) = delete;
  Lv2Peer& operator=(const Lv2Peer&) = delete;

  bool Ok() const { return instance_ != nullptr; }
  const std::string& Error() const { return error_; }
  int AudioInputs() const { return static_cast<int>(audioIn_.size()); }
  int AudioOutputs() const { return static_cast<int>(audioOut_.size()); }

  // Index of the port of that symbol, or -1. Look ports up before timing: Set is slow.
  int Port(const std::string& symbol) const;
  // False when the plug-in has no port of that symbol.
  bool Set(const std::string& symbol, float value);
  void SetPort(int port, float value) { controls_[static_cast<size_t>(port)] = value; }
  float Get(int port) const { return controls_[static_cast<size_t>(port)]; }
  // Audio inputs and outputs (one pointer per port, in port order), frames <= maxBlock.
  void Run(const float* const* in, float* const* out, int frames);

 private:
  struct UridMap;
  std::unique_ptr<UridMap> urids_;
  LilvWorld* world_ = nullptr;
  const LilvPlugin* plugin_ = nullptr;
  uint32_t chunkType_ = 0;
  LilvInstance* instance_ = nullptr;
  std::vector<float> controls_;  // one value per port (audio ports unused)
  std::vector<uint32_t> audioIn_, audioOut_;
  std::vector<uint32_t> atomOut_;
  std::vector<std::vector<uint64_t>> atomBuffers_;  // 8-byte aligned atom storage per port
  std::vector<uint32_t> atomCapacity_;
  std::string error_;
  int32_t maxBlock_ = 0, minBlock_ = 1, nominalBlock_ = 0;
  float sampleRateF_ = 48000.0f;
};

}  // namespace kestin::peers
