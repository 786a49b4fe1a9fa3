/*
 * Backs the C event lists that a plug-in reads and writes through function pointers. Each
 * constructor stores this in its list record's ctx, and the captureless lambdas cast it back to
 * reach the vector. Input events are kept in time order for the plug-in to read by index, while
 * pushed output events are reduced to small records for reading afterwards.
 */
#include "tools/hosting/clap_event_lists.h"

#include <cstring>

namespace kestin::host {

ClapInputEvents::ClapInputEvents() {
  events.reserve(1024);
  list.ctx = this;
  list.size = [](const clap_input_events_t* l) {
    return static_cast<ClapInputEvents*>(l->ctx)->Size();
  };
  list.get = [](const clap_input_events_t* l, std::uint32_t index) -> const clap_event_header_t* {
    auto* self = static_cast<ClapInputEvents*>(l->ctx);
    // An index past the end yields null. The pointer returned below refers into the vector, so it
    // holds only until the events change.
    if (index >= self->events.size()) return nullptr;
    return reinterpret_cast<const clap_event_header_t*>(self->events[index].bytes);
  };
}

void ClapInputEvents::AddParamValue(clap_id id, double value, std::uint32_t time) {
  clap_event_param_value_t ev{};
  ev.header.size = sizeof(ev);
  ev.header.time = time;
  ev.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
  ev.header.type = CLAP_EVENT_PARAM_VALUE;
  ev.header.flags = 0;
  ev.param_id = id;
  ev.cookie = nullptr;
  // With -1 in these four fields the value applies to the parameter as a whole, not to one note,
  // port, channel or key.
  ev.note_id = -1;
  ev.port_index = -1;
  ev.channel = -1;
  ev.key = -1;
  ev.value = value;
  AddRaw(&ev.header);
}

void ClapInputEvents::AddRaw(const clap_event_header_t* event) {
  Slot slot{};
  std::uint32_t size = event->size;
  if (size > sizeof(slot.bytes)) size = sizeof(slot.bytes);
  std::memcpy(slot.bytes, event, size);
  // Keep the list in time order, later events of the same time after earlier ones.
  auto it = events.end();
  // Walks back past events with a later time: with stored times 0, 5, 5, a new 5 goes last and a
  // new 3 goes to index 1.
  while (it != events.begin()) {
    const auto* prev = reinterpret_cast<const clap_event_header_t*>((it - 1)->bytes);
    if (prev->time <= event->time) break;
    --it;
  }
  events.insert(it, slot);
}

ClapOutputEvents::ClapOutputEvents() {
  records.reserve(1024);
  list.ctx = this;
  list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* event) {
    auto* self = static_cast<ClapOutputEvents*>(l->ctx);
    if (!event || event->size < sizeof(clap_event_header_t)) return false;
    Record r;
    // Type numbers have their meaning only within a space, so events outside the core space are
    // recorded as 0xFFFF and keep the default paramId.
    r.type = event->space_id == CLAP_CORE_EVENT_SPACE_ID ? event->type : 0xFFFF;
    r.time = event->time;
    if (event->space_id == CLAP_CORE_EVENT_SPACE_ID) {
      if (event->type == CLAP_EVENT_PARAM_VALUE &&
          event->size >= sizeof(clap_event_param_value_t)) {
        const auto* pv = reinterpret_cast<const clap_event_param_value_t*>(event);
        r.paramId = pv->param_id;
        r.value = pv->value;
      } else if ((event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                  event->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                 event->size >= sizeof(clap_event_param_gesture_t)) {
        r.paramId = reinterpret_cast<const clap_event_param_gesture_t*>(event)->param_id;
      }
    }
    self->records.push_back(r);
    return true;
  };
}

}  // namespace kestin::host
