#pragma once
// The module's plug-in factory: factory information, the registered classes and their create
// functions, answered through all three factory interfaces. The module keeps one; the factory
// tells it when its last reference goes, so the next GetPluginFactory builds a new one.
// Called from the host's loading thread (createInstance from any thread: the create functions
// serialise themselves); registration allocates.
#include <atomic>
#include <vector>

#include "sdk/vst3/vst3.h"

namespace kestin::framework::vst3 {

namespace sdk = kestin::vst3;

class Vst3Factory final : public sdk::IPluginFactory3 {
 public:
  // Returns the new object with one reference, or null.
  using CreateFunc = sdk::FUnknown* (*)(void* context);
  using ReleasedFunc = void (*)(Vst3Factory* factory);

  // Reference count 1 for the creator; onReleased runs when the count reaches 0, before deletion.
  Vst3Factory(const sdk::PFactoryInfo& info, ReleasedFunc onReleased);
  void RegisterClass(const sdk::PClassInfo2& info, CreateFunc create, void* context);

  sdk::tresult KESTIN_VST3_CALL queryInterface(const sdk::TUID queriedId, void** obj) override;
  sdk::uint32 KESTIN_VST3_CALL addRef() override { return ++refs; }
  sdk::uint32 KESTIN_VST3_CALL release() override;
  sdk::tresult KESTIN_VST3_CALL getFactoryInfo(sdk::PFactoryInfo* info) override;
  sdk::int32 KESTIN_VST3_CALL countClasses() override;
  sdk::tresult KESTIN_VST3_CALL getClassInfo(sdk::int32 index, sdk::PClassInfo* info) override;
  sdk::tresult KESTIN_VST3_CALL createInstance(sdk::FIDString cid, sdk::FIDString wantedId,
                                               void** obj) override;
  sdk::tresult KESTIN_VST3_CALL getClassInfo2(sdk::int32 index, sdk::PClassInfo2* info) override;
  sdk::tresult KESTIN_VST3_CALL getClassInfoUnicode(sdk::int32 index,
                                                    sdk::PClassInfoW* info) override;
  sdk::tresult KESTIN_VST3_CALL setHostContext(sdk::FUnknown* context) override;

 private:
  ~Vst3Factory() = default;
  struct Entry {
    sdk::PClassInfo2 info;
    CreateFunc create;
    void* context;
  };
  sdk::PFactoryInfo factoryInfo;
  std::vector<Entry> classes;
  ReleasedFunc onReleased;
  std::atomic<sdk::uint32> refs{1};
};

}  // namespace kestin::framework::vst3
