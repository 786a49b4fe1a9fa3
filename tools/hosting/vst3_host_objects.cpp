/*
 * Implements the host's side of the VST 3 interfaces: the objects a plug-in asks for or is handed,
 * with the text and id conversions around them. HostContext holds the shared state, such as edit
 * counters, callbacks, timers and the call lock, and HostHandler passes its calls on to it. When
 * lockCalls is set, PluginCall marks the thread that is inside the plug-in, and EnterHostCall uses
 * the mark to refuse calls back from that thread and to make other threads wait. Streams, messages
 * and attribute lists delete themselves on the last release.
 */
#include "tools/hosting/vst3_host_objects.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace kestin::host {

using namespace kestin::vst3;

// Builds each code point from the lead byte's low bits and six bits from each following byte, then
// writes one unit or a surrogate pair. The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9.
std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask drops the length marks of the lead byte: 0x1F for one extra byte, 0x0F for two,
    // 0x07 for three.
    if (extra > 0) cp = c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    if (cp >= 0x10000) {
      // Splits the 20 bits above 0x10000 in two halves: U+1F600 leaves 0xF600, whose upper part
      // 0x3D gives D83D and whose lower part 0x200 gives DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Stops at a zero unit or after maxUnits, whichever comes first, so a full fixed-size array
// without a terminator is not read past its end.
std::string Utf16ToUtf8(const char16_t* text, std::size_t maxUnits) {
  std::string out;
  for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
    char32_t cp = text[i];
    // A pair is joined when its second unit is also within maxUnits: D83D DE00 gives 0x10000 +
    // 0xF400 + 0x200 = 0x1F600. The extra ++i skips the unit just used.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Writes 16 bytes as 32 hex digits without separators. On Windows the order turns the leading
// bytes 78 56 34 12 into 12345678, so one id reads the same on both platforms.
std::string FormatUid(const char* bytes16) {
  static const char* kHex = "0123456789ABCDEF";
  // Reading order of the bytes for the text: on Windows the first three groups of COM's GUID
  // are little-endian.
#if defined(_WIN32)
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
  static constexpr int kOrder[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
  std::string out;
  for (int i : kOrder) {
    unsigned char b = static_cast<unsigned char>(bytes16[i]);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

namespace {

// The shared queryInterface: tries the listed interfaces in turn and adds a reference for the
// caller on a match. The cast to each interface matters, because with several bases their
// addresses inside one object differ.
template <class Self, class... Interfaces>
tresult Answer(Self* self, const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  bool found = false;
  auto tryOne = [&](auto* asInterface) {
    using I = std::remove_pointer_t<decltype(asInterface)>;
    if (!found && SameUid(queriedId, I::iid)) {
      *obj = asInterface;
      found = true;
    }
  };
  (tryOne(static_cast<Interfaces*>(self)), ...);
  // FUnknown is reached through the first listed interface, since a direct cast would be ambiguous
  // with several bases. It also gives the same address each time, by which COM tells whether two
  // pointers mean one object.
  if (!found && SameUid(queriedId, FUnknown::iid)) {
    *obj = static_cast<FUnknown*>(
        static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(self));
    found = true;
  }
  if (!found) return kNoInterface;
  self->addRef();
  return kResultOk;
}

}  // namespace

// ---- HostAttributeList

tresult HostAttributeList::queryInterface(const TUID queriedId, void** obj) {
  return Answer<HostAttributeList, IAttributeList>(this, queriedId, obj);
}
// The count goes through a local because refs is gone once the object has deleted itself.
uint32 HostAttributeList::release() {
  uint32 left = --refs;
  if (left == 0) delete this;
  return left;
}
// Each value type has its own map, so one id can hold an integer and a string side by side;
// setting an id again replaces the value of that type.
tresult HostAttributeList::setInt(AttrID id, int64 value) {
  if (id == nullptr) return kInvalidArgument;
  ints[id] = value;
  return kResultOk;
}
tresult HostAttributeList::getInt(AttrID id, int64& value) {
  // A null id is sent to end(), so it is reported like an unknown one and value stays untouched.
  auto it = id ? ints.find(id) : ints.end();
  if (it == ints.end()) return kResultFalse;
  value = it->second;
  return kResultOk;
}
tresult HostAttributeList::setFloat(AttrID id, double value) {
  if (id == nullptr) return kInvalidArgument;
  floats[id] = value;
  return kResultOk;
}
tresult HostAttributeList::getFloat(AttrID id, double& value) {
  auto it = id ? floats.find(id) : floats.end();
  if (it == floats.end()) return kResultFalse;
  value = it->second;
  return kResultOk;
}
tresult HostAttributeList::setString(AttrID id, const TChar* string) {
  if (id == nullptr || string == nullptr) return kInvalidArgument;
  strings[id] = std::u16string(string);
  return kResultOk;
}
// Cuts a long string to fit and still terminates it. The size is in bytes: 16 bytes are 8 units,
// so at most 7 characters and the zero. Sizes below 2 are refused first, or the subtraction would
// wrap round.
tresult HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
  auto it = id ? strings.find(id) : strings.end();
  if (it == strings.end() || string == nullptr || sizeInBytes < 2) return kResultFalse;
  std::size_t units = std::min<std::size_t>(it->second.size(), sizeInBytes / 2 - 1);
  std::copy_n(it->second.data(), units, string);
  string[units] = 0;
  return kResultOk;
}
// Copies the bytes, so the caller's buffer is free afterwards. A null pointer is accepted with
// size 0 and stores an empty entry.
tresult HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  if (id == nullptr || (data == nullptr && sizeInBytes > 0)) return kInvalidArgument;
  const auto* p = static_cast<const std::uint8_t*>(data);
  binaries[id] = std::vector<std::uint8_t>(p, p + sizeInBytes);
  return kResultOk;
}
// Hands out a pointer into the list's own storage, not a copy: it is valid until the same id is
// set again or the list is deleted.
tresult HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  auto it = id ? binaries.find(id) : binaries.end();
  if (it == binaries.end()) return kResultFalse;
  data = it->second.data();
  sizeInBytes = static_cast<uint32>(it->second.size());
  return kResultOk;
}

// ---- HostMessage

HostMessage::HostMessage() : attributes(new HostAttributeList) {}
tresult HostMessage::queryInterface(const TUID queriedId, void** obj) {
  return Answer<HostMessage, IMessage>(this, queriedId, obj);
}
uint32 HostMessage::release() {
  uint32 left = --refs;
  if (left == 0) delete this;
  return left;
}

// ---- MemoryStream

tresult MemoryStream::queryInterface(const TUID queriedId, void** obj) {
  return Answer<MemoryStream, IBStream>(this, queriedId, obj);
}
uint32 MemoryStream::release() {
  uint32 left = --refs;
  if (left == 0) delete this;
  return left;
}
// At the end of the data this still returns kResultOk, with 0 bytes read, so callers must look at
// the count.
tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  ++readCalls;
  if (numBytesRead) *numBytesRead = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
  std::size_t want = static_cast<std::size_t>(numBytes);
  // A positive readPiece caps each read, so that a reader meets short reads: with a piece of 3, a
  // request for 8 bytes gets 3 and has to be repeated.
  if (readPiece > 0) want = std::min<std::size_t>(want, static_cast<std::size_t>(readPiece));
  // The position can lie beyond the end after a seek; the test keeps the unsigned subtraction from
  // wrapping.
  std::size_t left = position < bytes.size() ? bytes.size() - position : 0;
  std::size_t n = std::min(want, left);
  if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
  position += n;
  if (numBytesRead) *numBytesRead = static_cast<int32>(n);
  return kResultOk;
}
tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten) *numBytesWritten = 0;
  if (numBytes < 0 || (buffer == nullptr && numBytes > 0)) return kInvalidArgument;
  std::size_t n = static_cast<std::size_t>(numBytes);
  // Grows just as far as needed and overwrites what is there: 5 bytes at position 2 of a 4-byte
  // stream make it 7 long. A gap left by a seek past the end is filled with zeros.
  if (bytes.size() < position + n) bytes.resize(position + n);
  if (n > 0) std::memcpy(bytes.data() + position, buffer, n);
  position += n;
  if (numBytesWritten) *numBytesWritten = numBytes;
  return kResultOk;
}
// The offset may be negative as long as the result is not: -4 from the end of 10 bytes gives 6. An
// unknown mode gets base -1 and is refused. On refusal the position stays as it was.
tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 base = mode == kIBSeekSet   ? 0
               : mode == kIBSeekCur ? static_cast<int64>(position)
               : mode == kIBSeekEnd ? static_cast<int64>(bytes.size())
                                    : -1;
  if (base < 0 || base + pos < 0) return kInvalidArgument;
  position = static_cast<std::size_t>(base + pos);
  if (result) *result = static_cast<int64>(position);
  return kResultOk;
}
tresult MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = static_cast<int64>(position);
  return kResultOk;
}

// ---- parameter changes

tresult HostParamQueue::queryInterface(const TUID queriedId, void** obj) {
  return Answer<HostParamQueue, IParamValueQueue>(this, queriedId, obj);
}
tresult HostParamQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= count) return kInvalidArgument;
  sampleOffset = offsets[index];
  value = values[index];
  return kResultOk;
}
// Compares with the last point alone, so points are expected in order of offset. With the fixed
// arrays full it returns kOutOfMemory and leaves index alone; nothing is allocated here.
tresult HostParamQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // A later point at the same offset replaces the earlier one.
  if (count > 0 && offsets[count - 1] == sampleOffset) {
    values[count - 1] = value;
    index = count - 1;
    return kResultOk;
  }
  if (count >= kMaxPoints) return kOutOfMemory;
  offsets[count] = sampleOffset;
  values[count] = value;
  index = count++;
  return kResultOk;
}

tresult HostParamChanges::queryInterface(const TUID queriedId, void** obj) {
  return Answer<HostParamChanges, IParameterChanges>(this, queriedId, obj);
}
IParamValueQueue* HostParamChanges::getParameterData(int32 index) {
  if (index < 0 || index >= used) return nullptr;
  return &queues[static_cast<std::size_t>(index)];
}
// Gives one queue for each id: an id already in use gets its existing queue back, and a new one
// takes the next free slot. Null means that the slots are used up, so callers must check.
IParamValueQueue* HostParamChanges::addParameterData(const ParamID& id, int32& index) {
  for (int i = 0; i < used; ++i)
    if (queues[static_cast<std::size_t>(i)].id == id) {
      index = i;
      return &queues[static_cast<std::size_t>(i)];
    }
  if (used >= static_cast<int>(queues.size())) return nullptr;
  HostParamQueue& q = queues[static_cast<std::size_t>(used)];
  q.id = id;
  // The slot may hold points from an earlier block, which resetting the count discards.
  q.count = 0;
  index = used++;
  return &q;
}

// ---- HostContext

tresult HostContext::queryInterface(const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // FUnknown leads to the IHostApplication base, so that asking for it gives one fixed address.
  // The run loop is offered here or by HostHandler, as the runLoop setting says, and with kNone by
  // neither.
  if (SameUid(queriedId, FUnknown::iid) || SameUid(queriedId, IHostApplication::iid)) {
    *obj = static_cast<IHostApplication*>(this);
  } else if (SameUid(queriedId, IComponentHandler::iid)) {
    *obj = static_cast<IComponentHandler*>(this);
  } else if (SameUid(queriedId, IComponentHandler2::iid)) {
    *obj = static_cast<IComponentHandler2*>(this);
  } else if (SameUid(queriedId, linux_ui::IRunLoop::iid) && runLoop == RunLoopPlace::kContext) {
#if defined(_WIN32)
    return kNoInterface;  // Windows hosts have no run loop; plug-ins use the thread's messages
#else
    *obj = static_cast<linux_ui::IRunLoop*>(this);
#endif
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

tresult HostContext::getName(String128 name) {
  const std::u16string n = u"kestin-host";
  // A String128 has room for 128 units; the name needs 11 and its terminator.
  std::copy(n.begin(), n.end(), name);
  name[n.size()] = 0;
  return kResultOk;
}

// Makes the two kinds of object a plug-in may request from its host, each under its own interface
// id as class and as interface. There is no addRef, since the caller takes over the new object's
// first reference.
tresult HostContext::createInstance(TUID cid, TUID wantedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (SameUid(cid, IMessage::iid) && SameUid(wantedId, IMessage::iid)) {
    *obj = static_cast<IMessage*>(new HostMessage);
    return kResultOk;
  }
  if (SameUid(cid, IAttributeList::iid) && SameUid(wantedId, IAttributeList::iid)) {
    *obj = static_cast<IAttributeList*>(new HostAttributeList);
    return kResultOk;
  }
  return kNoInterface;
}

// Holds the lock for the length of one call into the plug-in and notes the calling thread. The
// mutex is not recursive, so a thread must not nest two of these. lockCalls must not change while
// one exists, because the destructor reads it again.
HostContext::PluginCall::PluginCall(HostContext& c) : context(c) {
  if (!context.lockCalls) return;
  context.callMutex.lock();
  context.callOwner.store(std::this_thread::get_id());
}

HostContext::PluginCall::~PluginCall() {
  if (!context.lockCalls) return;
  // The owner is cleared while the lock is still held; afterwards it could wipe out the mark of
  // the next thread.
  context.callOwner.store(std::thread::id());
  context.callMutex.unlock();
}

// Returns whether the plug-in's call may go on. With lockCalls off it goes on unlocked. A call
// from the thread already inside the plug-in is counted and refused, because waiting for its own
// lock would never end. The lock is handed back to the caller, who keeps it until the callback is
// done.
bool HostContext::EnterHostCall(const char* what, std::unique_lock<std::mutex>& lock) {
  if (!lockCalls) return true;
  if (callOwner.load() == std::this_thread::get_id()) {
    ++reentries;
    if (onReentry) onReentry(std::string(what) + " called from inside a call into the plug-in");
    return false;
  }
  lock = std::unique_lock<std::mutex>(callMutex);  // another thread's plug-in call ends first
  return true;
}

tresult HostContext::beginEdit(ParamID id) {
  std::unique_lock<std::mutex> lock;
  if (!EnterHostCall("beginEdit", lock)) return kResultFalse;
  ++beginEdits;
  if (onBeginEdit) onBeginEdit(id);
  return kResultOk;
}
// The callback runs with the call lock held when lockCalls is set, so it must not enter the
// plug-in through another PluginCall. Create's callback keeps to this: it just queues the value.
tresult HostContext::performEdit(ParamID id, ParamValue valueNormalized) {
  std::unique_lock<std::mutex> lock;
  if (!EnterHostCall("performEdit", lock)) return kResultFalse;
  ++performEdits;
  if (onPerformEdit) onPerformEdit(id, valueNormalized);
  return kResultOk;
}
tresult HostContext::endEdit(ParamID id) {
  std::unique_lock<std::mutex> lock;
  if (!EnterHostCall("endEdit", lock)) return kResultFalse;
  ++endEdits;
  if (onEndEdit) onEndEdit(id);
  return kResultOk;
}
// Records the request and leaves acting on it to whoever reads the counters. One call with both
// flags raises restartCount by 1 and each of the two special counters by 1.
tresult HostContext::restartComponent(int32 flags) {
  std::unique_lock<std::mutex> lock;
  if (!EnterHostCall("restartComponent", lock)) return kResultFalse;
  ++restartCount;
  lastRestartFlags = flags;
  if (flags & kLatencyChanged) ++latencyRestarts;
  if (flags & kParamValuesChanged) ++paramValueRestarts;
  return kResultOk;
}
tresult HostContext::setDirty(TBool state) {
  std::unique_lock<std::mutex> lock;
  if (!EnterHostCall("setDirty", lock)) return kResultFalse;
  // Counts requests to mark the state as changed; a false state is accepted without counting.
  if (state) ++dirtyMarks;
  return kResultOk;
}
tresult HostContext::requestOpenEditor(FIDString) {
  return kNotImplemented;
}

tresult HostContext::registerEventHandler(linux_ui::IEventHandler*, linux_ui::FileDescriptor) {
  return kNotImplemented;  // this host has no windows, so no file descriptors to watch
}
tresult HostContext::unregisterEventHandler(linux_ui::IEventHandler*) {
  return kNotImplemented;
}
// Times run on clockMs, which RunTimers alone moves on: at 100 an interval of 30 is due at 130. An
// interval of 0 is refused. The added reference keeps the handler alive until unregisterTimer
// releases it.
tresult HostContext::registerTimer(linux_ui::ITimerHandler* handler,
                                   linux_ui::TimerInterval milliseconds) {
  if (handler == nullptr || milliseconds == 0) return kInvalidArgument;
  handler->addRef();
  double interval = static_cast<double>(milliseconds);
  timers.push_back({handler, interval, clockMs + interval});
  return kResultOk;
}
// Removes the first entry for the handler, matching one registerTimer call and its one reference.
tresult HostContext::unregisterTimer(linux_ui::ITimerHandler* handler) {
  for (auto it = timers.begin(); it != timers.end(); ++it)
    if (it->handler == handler) {
      // Erased before the release, which may destroy the handler: the list then no longer points
      // to it.
      timers.erase(it);
      handler->release();
      return kResultOk;
    }
  return kInvalidArgument;
}

void HostContext::RunTimers(double elapsedMs) {
  clockMs += elapsedMs;
  // A handler may unregister timers while it runs: walk a copy and fire only still-registered ones.
  // The copy reuses the last call's storage, so that a steady run loop allocates nothing.
  std::vector<Timer> due;
  // Taken out of the member while handlers run, so a nested call would start with a list of its
  // own and not disturb this one.
  due.swap(dueScratch);
  due.clear();
  for (Timer& t : timers)
    if (t.dueMs <= clockMs + 1e-9) {
      due.push_back(t);
      // Counted from now, not from the old due time, and once for each call: with steps of 20 ms,
      // a 30 ms timer fires at 40 and is next due at 70. It is set before the handlers run, since
      // they may change timers.
      t.dueMs = clockMs + t.intervalMs;
    }
  for (const Timer& t : due) {
    bool still = std::any_of(timers.begin(), timers.end(),
                             [&](const Timer& x) { return x.handler == t.handler; });
    // The copies hold no reference of their own, so the handler is called just when it is still in
    // timers, where its reference is held.
    if (still) t.handler->onTimer();
  }
  dueScratch.swap(due);
}

// ---- HostHandler

tresult HostHandler::queryInterface(const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // FUnknown here is the handler's own address, not the context's, and IHostApplication is not
  // offered: a plug-in gets that from the context passed to initialize.
  if (SameUid(queriedId, FUnknown::iid) || SameUid(queriedId, IComponentHandler::iid)) {
    *obj = static_cast<IComponentHandler*>(this);
  } else if (SameUid(queriedId, IComponentHandler2::iid)) {
    *obj = static_cast<IComponentHandler2*>(this);
  } else if (SameUid(queriedId, linux_ui::IRunLoop::iid) &&
             context.runLoop == RunLoopPlace::kHandler) {
#if defined(_WIN32)
    return kNoInterface;
#else
    *obj = static_cast<linux_ui::IRunLoop*>(this);
#endif
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}
// Counted with the context's references: one count shows what the plug-in still holds.
uint32 HostHandler::addRef() {
  return context.addRef();
}
uint32 HostHandler::release() {
  return context.release();
}
// This and the calls below go straight to the context, so the lock, the re-entry check, the
// counters and the timers are the same whichever of the two objects a plug-in uses.
tresult HostHandler::beginEdit(ParamID id) {
  return context.beginEdit(id);
}
tresult HostHandler::performEdit(ParamID id, ParamValue valueNormalized) {
  return context.performEdit(id, valueNormalized);
}
tresult HostHandler::endEdit(ParamID id) {
  return context.endEdit(id);
}
tresult HostHandler::restartComponent(int32 flags) {
  return context.restartComponent(flags);
}
tresult HostHandler::setDirty(TBool state) {
  return context.setDirty(state);
}
tresult HostHandler::requestOpenEditor(FIDString name) {
  return context.requestOpenEditor(name);
}
tresult HostHandler::registerEventHandler(linux_ui::IEventHandler* handler,
                                          linux_ui::FileDescriptor fd) {
  return context.registerEventHandler(handler, fd);
}
tresult HostHandler::unregisterEventHandler(linux_ui::IEventHandler* handler) {
  return context.unregisterEventHandler(handler);
}
tresult HostHandler::registerTimer(linux_ui::ITimerHandler* handler,
                                   linux_ui::TimerInterval milliseconds) {
  return context.registerTimer(handler, milliseconds);
}
tresult HostHandler::unregisterTimer(linux_ui::ITimerHandler* handler) {
  return context.unregisterTimer(handler);
}

}  // namespace kestin::host
