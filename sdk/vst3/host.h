#pragma once
// Host-side objects a plug-in may reach: the host application, messages with attribute lists and
// the connection point between a component and its controller. UI thread; the host's
// createInstance allocates, the rest here does not.
#include "sdk/vst3/base.h"

namespace kestin::vst3 {

using AttrID = const char*;

// vtable after FUnknown: setInt, getInt, setFloat, getFloat, setString, getString, setBinary,
// getBinary. getString's size is in bytes.
class IAttributeList : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL setInt(AttrID id, int64 value) = 0;
  virtual tresult KESTIN_VST3_CALL getInt(AttrID id, int64& value) = 0;
  virtual tresult KESTIN_VST3_CALL setFloat(AttrID id, double value) = 0;
  virtual tresult KESTIN_VST3_CALL getFloat(AttrID id, double& value) = 0;
  virtual tresult KESTIN_VST3_CALL setString(AttrID id, const TChar* string) = 0;
  virtual tresult KESTIN_VST3_CALL getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
  virtual tresult KESTIN_VST3_CALL setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
  virtual tresult KESTIN_VST3_CALL getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
  // Published id of the attribute list interface.
  static constexpr Uid iid = MakeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

 protected:
  ~IAttributeList() = default;
};

// vtable after FUnknown: getMessageID, setMessageID, getAttributes.
class IMessage : public FUnknown {
 public:
  virtual FIDString KESTIN_VST3_CALL getMessageID() = 0;
  virtual void KESTIN_VST3_CALL setMessageID(FIDString id) = 0;
  virtual IAttributeList* KESTIN_VST3_CALL getAttributes() = 0;  // not a new reference
  // Published id of the message interface.
  static constexpr Uid iid = MakeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);

 protected:
  ~IMessage() = default;
};

// vtable after FUnknown: connect, disconnect, notify.
class IConnectionPoint : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL connect(IConnectionPoint* other) = 0;
  virtual tresult KESTIN_VST3_CALL disconnect(IConnectionPoint* other) = 0;
  virtual tresult KESTIN_VST3_CALL notify(IMessage* message) = 0;
  // Published id of the connection point interface.
  static constexpr Uid iid = MakeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);

 protected:
  ~IConnectionPoint() = default;
};

// The context handed to initialize. vtable after FUnknown: getName, createInstance (the host
// makes messages and attribute lists: cid and iid both the wanted interface's id).
class IHostApplication : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL getName(String128 name) = 0;
  virtual tresult KESTIN_VST3_CALL createInstance(TUID cid, TUID iid, void** obj) = 0;
  // Published id of the host application interface.
  static constexpr Uid iid = MakeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

 protected:
  ~IHostApplication() = default;
};

}  // namespace kestin::vst3
