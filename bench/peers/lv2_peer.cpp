/*
 * Loads the installed LV2 plug-ins through lilv, then creates one plug-in instance and runs it on
 * float blocks. Lv2World finds the plug-in description that the Lv2Peer constructor instantiates,
 * connects and activates. Control and atom ports are connected once to buffers the peer owns, so
 * setting a control is a plain write that the next Run picks up, while audio ports are reconnected
 * on each Run. The description belongs to the world, so the world has to outlive its peers, and
 * Ok() has to hold before Run is called.
 */
#include "bench/peers/lv2_peer.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace kestin::peers {

Lv2World::Lv2World() : world_(lilv_world_new()) {
  lilv_world_load_all(world_);
}

Lv2World::~Lv2World() {
  lilv_world_free(world_);
}

// The URI node is just the search key and is freed here; the returned plug-in stays owned by the
// world and is null when it is not installed.
const LilvPlugin* Lv2World::Find(const std::string& uri) const {
  LilvNode* node = lilv_new_uri(world_, uri.c_str());
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
  lilv_node_free(node);
  return plugin;
}

// Everything the instance's features point at; it lives as long as the instance.
struct Lv2Peer::UridMap {
  // An id is the position in this list plus one, because LV2 reserves 0: the first URI mapped gets
  // 1, the second 2. Entries are not removed, so an id keeps its meaning for the peer's life.
  std::vector<std::string> uris;
  // The members from here on point at this object and at each other, so it must not be copied or
  // moved; Lv2Peer keeps it on the heap.
  LV2_URID_Map map{this, &UridMap::Map};
  LV2_Feature mapFeature{LV2_URID__map, &map};
  LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
  LV2_Options_Option options[5] = {};
  LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
  const LV2_Feature* features[4] = {&mapFeature, &boundedFeature, &optionsFeature, nullptr};

  LV2_URID Id(const char* uri) {
    for (size_t i = 0; i < uris.size(); ++i)
      if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
  }
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<UridMap*>(handle)->Id(uri);
  }
};

// Failure does not throw: it leaves instance_ null and the reason in error_.
Lv2Peer::Lv2Peer(const Lv2World& world, const std::string& uri, double sampleRate, int maxBlock)
    : urids_(std::make_unique<UridMap>()) {
  plugin_ = world.Find(uri);
  if (plugin_ == nullptr) {
    error_ = "plug-in not installed: " + uri;
    return;
  }
  maxBlock_ = maxBlock;
  nominalBlock_ = maxBlock;
  sampleRateF_ = static_cast<float>(sampleRate);
  world_ = world.World();
  UridMap& u = *urids_;
  chunkType_ = u.Id(LV2_ATOM__Chunk);
  const LV2_URID intType = u.Id(LV2_ATOM__Int);
  const LV2_URID floatType = u.Id(LV2_ATOM__Float);
  // Options carry addresses of this object's members, not their values, so the members are set
  // above, before instantiation.
  u.options[0] = {LV2_OPTIONS_INSTANCE, 0,       u.Id(LV2_BUF_SIZE__maxBlockLength),
                  sizeof(int32_t),      intType, &maxBlock_};
  u.options[1] = {LV2_OPTIONS_INSTANCE, 0,       u.Id(LV2_BUF_SIZE__minBlockLength),
                  sizeof(int32_t),      intType, &minBlock_};
  u.options[2] = {LV2_OPTIONS_INSTANCE, 0,       u.Id(LV2_BUF_SIZE__nominalBlockLength),
                  sizeof(int32_t),      intType, &nominalBlock_};
  u.options[3] = {LV2_OPTIONS_INSTANCE, 0,         u.Id(LV2_PARAMETERS__sampleRate),
                  sizeof(float),        floatType, &sampleRateF_};
  u.options[4] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};

  LilvWorld* w = world.World();
  LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
  LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
  LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
  LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
  const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
  // Sized once, before connecting: the plug-in keeps addresses of the elements, so a later resize
  // would leave it with dangling pointers.
  controls_.assign(ports, 0.0f);
  std::vector<float> defaults(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
  atomBuffers_.resize(ports);
  atomCapacity_.assign(ports, 0);

  instance_ = lilv_plugin_instantiate(plugin_, sampleRate, u.features);
  if (instance_ == nullptr) {
    error_ = "instantiation failed: " + uri;
  } else {
    for (uint32_t p = 0; p < ports; ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
      const bool isInput = lilv_port_is_a(plugin_, port, input);
      if (lilv_port_is_a(plugin_, port, audio)) {
        (isInput ? audioIn_ : audioOut_).push_back(p);
      } else if (lilv_port_is_a(plugin_, port, control)) {
        // lilv reports a port without a default as NaN, which is unequal to itself; such a control
        // starts at 0.
        controls_[p] = defaults[p] == defaults[p] ? defaults[p] : 0.0f;
        lilv_instance_connect_port(instance_, p, &controls_[p]);
      } else if (lilv_port_is_a(plugin_, port, atom)) {
        atomCapacity_[p] = 8192;
        atomBuffers_[p].assign(atomCapacity_[p] / sizeof(uint64_t), 0);
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers_[p].data());
        // An empty input sequence counts just its 8-byte body. An output announces the room behind
        // the 8-byte atom header, 8192 - 8 = 8184 bytes.
        seq->atom.type = u.Id(isInput ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
        seq->atom.size = isInput ? sizeof(LV2_Atom_Sequence_Body)
                                 : atomCapacity_[p] - static_cast<uint32_t>(sizeof(LV2_Atom));
        if (!isInput) atomOut_.push_back(p);
        lilv_instance_connect_port(instance_, p, seq);
      } else {
        lilv_instance_connect_port(instance_, p, nullptr);
      }
    }
    lilv_instance_activate(instance_);
  }
  lilv_node_free(audio);
  lilv_node_free(control);
  lilv_node_free(atom);
  lilv_node_free(input);
}

Lv2Peer::~Lv2Peer() {
  // Must run before the members are destroyed, since the instance still points into urids_,
  // controls_ and atomBuffers_.
  if (instance_ != nullptr) {
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
  }
}

int Lv2Peer::Port(const std::string& symbol) const {
  if (plugin_ == nullptr) return -1;
  LilvNode* node = lilv_new_string(world_, symbol.c_str());
  const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
  lilv_node_free(node);
  return port == nullptr ? -1 : static_cast<int>(lilv_port_get_index(plugin_, port));
}

bool Lv2Peer::Set(const std::string& symbol, float value) {
  const int port = Port(symbol);
  if (port < 0) return false;
  SetPort(port, value);
  return true;
}

void Lv2Peer::Run(const float* const* in, float* const* out, int frames) {
  for (size_t i = 0; i < audioIn_.size(); ++i)
    lilv_instance_connect_port(instance_, audioIn_[i], const_cast<float*>(in[i]));
  for (size_t i = 0; i < audioOut_.size(); ++i)
    lilv_instance_connect_port(instance_, audioOut_[i], out[i]);
  // The plug-in replaces type and size with those of what it wrote, so the full capacity is
  // announced again before each run.
  for (uint32_t p : atomOut_) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(atomBuffers_[p].data());
    seq->atom.type = chunkType_;
    seq->atom.size = atomCapacity_[p] - static_cast<uint32_t>(sizeof(LV2_Atom));
  }
  lilv_instance_run(instance_, static_cast<uint32_t>(frames));
}

}  // namespace kestin::peers
