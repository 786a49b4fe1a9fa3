#pragma once
// Host-side event lists for one process or flush call. The input list is filled on the main thread
// before the call and read by the plug-in; the output list copies what the plug-in pushes. Storage
// is reserved up front so pushing during a call does not allocate in the common case.
#include <cstdint>
#include <vector>

#include "sdk/clap/events.h"

namespace kestin::host {

class ClapInputEvents {
 public:
  ClapInputEvents();
  ClapInputEvents(const ClapInputEvents&) = delete;
  ClapInputEvents& operator=(const ClapInputEvents&) = delete;
  void Clear() { events.clear(); }
  // Moves other's events here (other ends empty); the list records stay where they are.
  void TakeFrom(ClapInputEvents& other) {
    events.clear();
    events.swap(other.events);
  }
  void AddParamValue(clap_id id, double value, std::uint32_t time);
  // Any event (copied whole by its header's size, at most 128 bytes).
  void AddRaw(const clap_event_header_t* event);
  const clap_input_events_t* List() const { return &list; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(events.size()); }

 private:
  struct Slot {
    alignas(8) unsigned char bytes[128];
  };
  std::vector<Slot> events;
  clap_input_events_t list{};
};

class ClapOutputEvents {
 public:
  ClapOutputEvents();
  ClapOutputEvents(const ClapOutputEvents&) = delete;
  ClapOutputEvents& operator=(const ClapOutputEvents&) = delete;
  struct Record {
    std::uint16_t type = 0;
    std::uint32_t time = 0;
    clap_id paramId = CLAP_INVALID_ID;
    double value = 0.0;  // parameter value events only
  };
  void Clear() { records.clear(); }
  const std::vector<Record>& Records() const { return records; }
  const clap_output_events_t* List() const { return &list; }

 private:
  std::vector<Record> records;
  clap_output_events_t list{};
};

}  // namespace kestin::host
