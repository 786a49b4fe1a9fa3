#pragma once
// The module's factory: what GetPluginFactory returns, with its class records. Host and module
// call these from the thread that loaded the module; nothing here allocates.
#include "sdk/vst3/base.h"

namespace kestin::vst3 {

struct PFactoryInfo {
  static constexpr int32 kURLSize = 256;
  static constexpr int32 kEmailSize = 128;
  static constexpr int32 kNameSize = 64;
  // flags
  static constexpr int32 kNoFlags = 0;
  static constexpr int32 kClassesDiscardable = 1 << 0;
  static constexpr int32 kLicenseCheck = 1 << 1;
  static constexpr int32 kComponentNonDiscardable = 1 << 3;
  static constexpr int32 kUnicode = 1
                                    << 4;  // the class records' texts are UTF-16 (IPluginFactory3)

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};

struct PClassInfo {
  static constexpr int32 kManyInstances = 0x7FFFFFFF;
  static constexpr int32 kCategorySize = 32;
  static constexpr int32 kNameSize = 64;

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

struct PClassInfo2 {
  static constexpr int32 kVendorSize = 64;
  static constexpr int32 kVersionSize = 64;
  static constexpr int32 kSubCategoriesSize = 128;

  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char8 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};

struct PClassInfoW {
  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char16 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[PClassInfo2::kSubCategoriesSize];
  char16 vendor[PClassInfo2::kVendorSize];
  char16 version[PClassInfo2::kVersionSize];
  char16 sdkVersion[PClassInfo2::kVersionSize];
};

// Component class flags of PClassInfo2::classFlags.
inline constexpr uint32 kDistributable = 1 << 0;
inline constexpr uint32 kSimpleModeSupported = 1 << 1;

// Category texts the format defines.
inline constexpr const char* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char* kVstComponentControllerClass = "Component Controller Class";

// vtable after FUnknown: getFactoryInfo, countClasses, getClassInfo, createInstance.
class IPluginFactory : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 KESTIN_VST3_CALL countClasses() = 0;
  virtual tresult KESTIN_VST3_CALL getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid point at 16-byte ids.
  virtual tresult KESTIN_VST3_CALL createInstance(FIDString cid, FIDString iid, void** obj) = 0;
  // Published id of the first factory interface.
  static constexpr Uid iid = MakeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

 protected:
  ~IPluginFactory() = default;
};

// vtable after IPluginFactory: getClassInfo2.
class IPluginFactory2 : public IPluginFactory {
 public:
  virtual tresult KESTIN_VST3_CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
  // Published id of the second factory interface (class records with sub-categories).
  static constexpr Uid iid = MakeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

 protected:
  ~IPluginFactory2() = default;
};

// vtable after IPluginFactory2: getClassInfoUnicode, setHostContext.
class IPluginFactory3 : public IPluginFactory2 {
 public:
  virtual tresult KESTIN_VST3_CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult KESTIN_VST3_CALL setHostContext(FUnknown* context) = 0;
  // Published id of the third factory interface (UTF-16 class records).
  static constexpr Uid iid = MakeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

 protected:
  ~IPluginFactory3() = default;
};

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320 &&
              offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20 &&
              offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312 &&
              offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

// The module's exported entry: returns the factory with one reference for the caller.
using GetFactoryProc = IPluginFactory* (*)();

}  // namespace kestin::vst3
