#pragma once
// IPluginBase, IBStream and IComponent: life cycle, buses, activation and state of a component.
// The host calls these on its UI thread (setActive may come from any thread but never during
// process); nothing here allocates.
#include "sdk/vst3/base.h"

namespace kestin::vst3 {

// vtable after FUnknown: initialize, terminate.
class IPluginBase : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL initialize(FUnknown* context) = 0;  // context: the host object
  virtual tresult KESTIN_VST3_CALL terminate() = 0;
  // Published id of the plug-in base interface.
  static constexpr Uid iid = MakeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

 protected:
  ~IPluginBase() = default;
};

// A byte stream the host owns (state save and restore). vtable after FUnknown: read, write,
// seek, tell. The count pointers may be null.
class IBStream : public FUnknown {
 public:
  static constexpr int32 kIBSeekSet = 0;
  static constexpr int32 kIBSeekCur = 1;
  static constexpr int32 kIBSeekEnd = 2;
  virtual tresult KESTIN_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult KESTIN_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult KESTIN_VST3_CALL seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult KESTIN_VST3_CALL tell(int64* pos) = 0;
  // Published id of the byte stream interface.
  static constexpr Uid iid = MakeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

 protected:
  ~IBStream() = default;
};

using MediaType = int32;
inline constexpr MediaType kAudio = 0;
inline constexpr MediaType kEvent = 1;
using BusDirection = int32;
inline constexpr BusDirection kInput = 0;
inline constexpr BusDirection kOutput = 1;
using BusType = int32;
inline constexpr BusType kMain = 0;
inline constexpr BusType kAux = 1;
using IoMode = int32;

struct BusInfo {
  static constexpr uint32 kDefaultActive = 1 << 0;
  static constexpr uint32 kIsControlVoltage = 1 << 1;

  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// vtable after IPluginBase: getControllerClassId, setIoMode, getBusCount, getBusInfo,
// getRoutingInfo, activateBus, setActive, setState, getState.
class IComponent : public IPluginBase {
 public:
  virtual tresult KESTIN_VST3_CALL getControllerClassId(TUID classId) = 0;
  virtual tresult KESTIN_VST3_CALL setIoMode(IoMode mode) = 0;
  virtual int32 KESTIN_VST3_CALL getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult KESTIN_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32 index,
                                              BusInfo& bus) = 0;
  virtual tresult KESTIN_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult KESTIN_VST3_CALL activateBus(MediaType type, BusDirection dir, int32 index,
                                               TBool state) = 0;
  virtual tresult KESTIN_VST3_CALL setActive(TBool state) = 0;
  virtual tresult KESTIN_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult KESTIN_VST3_CALL getState(IBStream* state) = 0;
  // Published id of the component interface.
  static constexpr Uid iid = MakeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

 protected:
  ~IComponent() = default;
};

static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);

}  // namespace kestin::vst3
