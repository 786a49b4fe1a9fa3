#pragma once
// The objects a VST3 host hands to a plug-in: the host context (application, component handler,
// Linux run loop), messages with attribute lists, byte streams and parameter-change queues.
// Main thread, except the parameter-change queues, which the audio thread fills and reads
// without allocating (their capacity is reserved up front).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/vst3/vst3.h"
#include "tools/hosting/hosted_plugin.h"

namespace kestin::host {

// Holds one reference to a VST3 interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : ptr(adopted) {}
  ComPtr(const ComPtr& o) : ptr(o.ptr) {
    if (ptr) ptr->addRef();
  }
  ComPtr(ComPtr&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(ptr, o.ptr);
    return *this;
  }
  ~ComPtr() { Reset(); }
  void Reset() {
    if (ptr) ptr->release();
    ptr = nullptr;
  }
  T* Get() const { return ptr; }
  T* operator->() const { return ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  void** Out() {
    Reset();
    return reinterpret_cast<void**>(&ptr);
  }

 private:
  T* ptr = nullptr;
};

// Asks obj for interface I; empty when it has none.
template <class I>
ComPtr<I> QueryInterface(vst3::FUnknown* obj) {
  ComPtr<I> out;
  if (obj != nullptr && obj->queryInterface(I::iid.bytes, out.Out()) != vst3::kResultOk)
    out.Reset();
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const char16_t* text, std::size_t maxUnits = 128);
// An id's text as the format prints it: its four 32-bit words in 32 hex digits, the same text
// for the same id on every platform.
std::string FormatUid(const char* bytes16);

class HostAttributeList final : public vst3::IAttributeList {
 public:
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
  vst3::uint32 KESTIN_VST3_CALL release() override;
  vst3::tresult KESTIN_VST3_CALL setInt(vst3::AttrID id, vst3::int64 value) override;
  vst3::tresult KESTIN_VST3_CALL getInt(vst3::AttrID id, vst3::int64& value) override;
  vst3::tresult KESTIN_VST3_CALL setFloat(vst3::AttrID id, double value) override;
  vst3::tresult KESTIN_VST3_CALL getFloat(vst3::AttrID id, double& value) override;
  vst3::tresult KESTIN_VST3_CALL setString(vst3::AttrID id, const vst3::TChar* string) override;
  vst3::tresult KESTIN_VST3_CALL getString(vst3::AttrID id, vst3::TChar* string,
                                           vst3::uint32 sizeInBytes) override;
  vst3::tresult KESTIN_VST3_CALL setBinary(vst3::AttrID id, const void* data,
                                           vst3::uint32 sizeInBytes) override;
  vst3::tresult KESTIN_VST3_CALL getBinary(vst3::AttrID id, const void*& data,
                                           vst3::uint32& sizeInBytes) override;

 private:
  ~HostAttributeList() = default;
  std::atomic<vst3::uint32> refs{1};
  std::map<std::string, vst3::int64> ints;
  std::map<std::string, double> floats;
  std::map<std::string, std::u16string> strings;
  std::map<std::string, std::vector<std::uint8_t>> binaries;
};

class HostMessage final : public vst3::IMessage {
 public:
  HostMessage();
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
  vst3::uint32 KESTIN_VST3_CALL release() override;
  vst3::FIDString KESTIN_VST3_CALL getMessageID() override { return id.c_str(); }
  void KESTIN_VST3_CALL setMessageID(vst3::FIDString newId) override { id = newId ? newId : ""; }
  vst3::IAttributeList* KESTIN_VST3_CALL getAttributes() override { return attributes.Get(); }

 private:
  ~HostMessage() = default;
  std::atomic<vst3::uint32> refs{1};
  std::string id;
  ComPtr<HostAttributeList> attributes;
};

// A byte stream in memory. readPiece > 0 limits what one read returns (hosts that deliver state
// in small pieces); failReads makes every read report an error.
class MemoryStream final : public vst3::IBStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> initial) : bytes(std::move(initial)) {}
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
  vst3::uint32 KESTIN_VST3_CALL release() override;
  vst3::tresult KESTIN_VST3_CALL read(void* buffer, vst3::int32 numBytes,
                                      vst3::int32* numBytesRead) override;
  vst3::tresult KESTIN_VST3_CALL write(void* buffer, vst3::int32 numBytes,
                                       vst3::int32* numBytesWritten) override;
  vst3::tresult KESTIN_VST3_CALL seek(vst3::int64 pos, vst3::int32 mode,
                                      vst3::int64* result) override;
  vst3::tresult KESTIN_VST3_CALL tell(vst3::int64* pos) override;

  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;
  int readPiece = 0;
  int readCalls = 0;

 private:
  ~MemoryStream() = default;
  std::atomic<vst3::uint32> refs{1};
};

// One parameter's points within a block; capacity reserved, no allocation while in use.
class HostParamQueue final : public vst3::IParamValueQueue {
 public:
  static constexpr int kMaxPoints = 64;
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  // Owned by its HostParamChanges: the counts are not used for lifetime.
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  vst3::uint32 KESTIN_VST3_CALL release() override { return 1; }
  vst3::ParamID KESTIN_VST3_CALL getParameterId() override { return id; }
  vst3::int32 KESTIN_VST3_CALL getPointCount() override { return count; }
  vst3::tresult KESTIN_VST3_CALL getPoint(vst3::int32 index, vst3::int32& sampleOffset,
                                          vst3::ParamValue& value) override;
  vst3::tresult KESTIN_VST3_CALL addPoint(vst3::int32 sampleOffset, vst3::ParamValue value,
                                          vst3::int32& index) override;

  vst3::ParamID id = 0;
  int count = 0;
  int offsets[kMaxPoints] = {};
  double values[kMaxPoints] = {};
};

class HostParamChanges final : public vst3::IParameterChanges {
 public:
  explicit HostParamChanges(int capacity = 512) : queues(static_cast<std::size_t>(capacity)) {}
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  vst3::uint32 KESTIN_VST3_CALL release() override { return 1; }
  vst3::int32 KESTIN_VST3_CALL getParameterCount() override { return used; }
  vst3::IParamValueQueue* KESTIN_VST3_CALL getParameterData(vst3::int32 index) override;
  vst3::IParamValueQueue* KESTIN_VST3_CALL addParameterData(const vst3::ParamID& id,
                                                            vst3::int32& index) override;
  void Clear() { used = 0; }

 private:
  std::vector<HostParamQueue> queues;
  int used = 0;
};

class HostContext;

// The component handler the host sets on the controller: a separate object from the context (so
// that the run loop can be offered on one and not the other), which hands every call to the
// context.
class HostHandler final : public vst3::IComponentHandler,
                          public vst3::IComponentHandler2,
                          public vst3::linux_ui::IRunLoop {
 public:
  explicit HostHandler(HostContext& owner) : context(owner) {}
  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  vst3::uint32 KESTIN_VST3_CALL addRef() override;
  vst3::uint32 KESTIN_VST3_CALL release() override;
  vst3::tresult KESTIN_VST3_CALL beginEdit(vst3::ParamID id) override;
  vst3::tresult KESTIN_VST3_CALL performEdit(vst3::ParamID id,
                                             vst3::ParamValue valueNormalized) override;
  vst3::tresult KESTIN_VST3_CALL endEdit(vst3::ParamID id) override;
  vst3::tresult KESTIN_VST3_CALL restartComponent(vst3::int32 flags) override;
  vst3::tresult KESTIN_VST3_CALL setDirty(vst3::TBool state) override;
  vst3::tresult KESTIN_VST3_CALL requestOpenEditor(vst3::FIDString name) override;
  vst3::tresult KESTIN_VST3_CALL startGroupEdit() override { return vst3::kResultOk; }
  vst3::tresult KESTIN_VST3_CALL finishGroupEdit() override { return vst3::kResultOk; }
  vst3::tresult KESTIN_VST3_CALL registerEventHandler(vst3::linux_ui::IEventHandler* handler,
                                                      vst3::linux_ui::FileDescriptor fd) override;
  vst3::tresult KESTIN_VST3_CALL
  unregisterEventHandler(vst3::linux_ui::IEventHandler* handler) override;
  vst3::tresult KESTIN_VST3_CALL registerTimer(vst3::linux_ui::ITimerHandler* handler,
                                               vst3::linux_ui::TimerInterval milliseconds) override;
  vst3::tresult KESTIN_VST3_CALL unregisterTimer(vst3::linux_ui::ITimerHandler* handler) override;

 private:
  HostContext& context;
};

// The host context given to initialize: application name, message creation, edits and restarts
// from the plug-in (counted for tests), dirty marks and, on Linux, a run loop whose timers
// RunTimers fires, offered where runLoop says. Its handler() is the component handler.
// With lockCalls it behaves as a host that holds one non-recursive lock across every call into
// the plug-in (PluginCall): a call from the plug-in into the host on the thread that holds it is
// a re-entry, which such a host would deadlock on; here it is counted, reported through
// onReentry and refused.
class HostContext final : public vst3::IHostApplication,
                          public vst3::IComponentHandler,
                          public vst3::IComponentHandler2,
                          public vst3::linux_ui::IRunLoop {
 public:
  HostContext() = default;
  ~HostContext() = default;
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

  vst3::tresult KESTIN_VST3_CALL queryInterface(const vst3::TUID queriedId, void** obj) override;
  // Owned by the host; counted so that tests can see leaked references.
  vst3::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
  vst3::uint32 KESTIN_VST3_CALL release() override { return --refs; }

  vst3::tresult KESTIN_VST3_CALL getName(vst3::String128 name) override;
  vst3::tresult KESTIN_VST3_CALL createInstance(vst3::TUID cid, vst3::TUID wantedId,
                                                void** obj) override;

  vst3::tresult KESTIN_VST3_CALL beginEdit(vst3::ParamID id) override;
  vst3::tresult KESTIN_VST3_CALL performEdit(vst3::ParamID id,
                                             vst3::ParamValue valueNormalized) override;
  vst3::tresult KESTIN_VST3_CALL endEdit(vst3::ParamID id) override;
  vst3::tresult KESTIN_VST3_CALL restartComponent(vst3::int32 flags) override;

  vst3::tresult KESTIN_VST3_CALL setDirty(vst3::TBool state) override;
  vst3::tresult KESTIN_VST3_CALL requestOpenEditor(vst3::FIDString name) override;
  vst3::tresult KESTIN_VST3_CALL startGroupEdit() override { return vst3::kResultOk; }
  vst3::tresult KESTIN_VST3_CALL finishGroupEdit() override { return vst3::kResultOk; }

  vst3::tresult KESTIN_VST3_CALL registerEventHandler(vst3::linux_ui::IEventHandler* handler,
                                                      vst3::linux_ui::FileDescriptor fd) override;
  vst3::tresult KESTIN_VST3_CALL
  unregisterEventHandler(vst3::linux_ui::IEventHandler* handler) override;
  vst3::tresult KESTIN_VST3_CALL registerTimer(vst3::linux_ui::ITimerHandler* handler,
                                               vst3::linux_ui::TimerInterval milliseconds) override;
  vst3::tresult KESTIN_VST3_CALL unregisterTimer(vst3::linux_ui::ITimerHandler* handler) override;

  // Advances the run loop's clock by elapsedMs and fires every timer that became due.
  void RunTimers(double elapsedMs);
  std::size_t TimerCount() const { return timers.size(); }

  // Held (with lockCalls) for the length of one call into the plug-in.
  class PluginCall {
   public:
    explicit PluginCall(HostContext& context);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

   private:
    HostContext& context;
  };
  // A plug-in call into the host: false (a re-entry, refused) when this thread is inside a
  // PluginCall; otherwise lock holds the call lock until the host call ends.
  bool EnterHostCall(const char* what, std::unique_lock<std::mutex>& lock);

  vst3::IComponentHandler* Handler() { return &handlerObject; }

  RunLoopPlace runLoop = RunLoopPlace::kContext;  // Linux: who answers IRunLoop queries
  bool lockCalls = false;
  std::function<void(const std::string&)> onReentry;
  std::atomic<int> reentries{0};
  std::function<void(vst3::ParamID, double)> onPerformEdit;
  // The edit log of kestin-host --editor (begin and end; performs come through onPerformEdit).
  std::function<void(vst3::ParamID)> onBeginEdit, onEndEdit;
  std::atomic<int> restartCount{0};
  std::atomic<int> latencyRestarts{0};
  std::atomic<int> paramValueRestarts{0};
  std::atomic<int> lastRestartFlags{0};
  int beginEdits = 0, performEdits = 0, endEdits = 0, dirtyMarks = 0;
  std::atomic<vst3::int32> refs{0};

 private:
  struct Timer {
    vst3::linux_ui::ITimerHandler* handler;
    double intervalMs;
    double dueMs;
  };
  std::vector<Timer> timers;
  std::vector<Timer> dueScratch;  // RunTimers' copy, kept for its capacity
  double clockMs = 0.0;
  HostHandler handlerObject{*this};
  std::mutex callMutex;
  std::atomic<std::thread::id> callOwner{};
};

}  // namespace kestin::host
