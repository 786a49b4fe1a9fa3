// A host whose objects are bare function tables with no run-time type information in front, as
// a host written in C or built without our interface declarations hands them over. The module
// calls into them for queries, references and its restart notices, and must do so without
// judging their types (the sanitizer builds included).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/plugin/vst3/module_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace kestin;
using namespace kestin::vst3;

struct RawObject;

// The table an object's first word points at, laid out as compilers lay out virtual tables:
// the offset to the object's top and its type information (none) before the functions.
struct RawTable {
  std::intptr_t offsetToTop;
  const void* typeInfo;
  tresult(KESTIN_VST3_CALL* queryInterface)(RawObject*, const TUID, void**);
  uint32(KESTIN_VST3_CALL* addRef)(RawObject*);
  uint32(KESTIN_VST3_CALL* release)(RawObject*);
  tresult(KESTIN_VST3_CALL* beginEdit)(RawObject*, ParamID);
  tresult(KESTIN_VST3_CALL* performEdit)(RawObject*, ParamID, ParamValue);
  tresult(KESTIN_VST3_CALL* endEdit)(RawObject*, ParamID);
  tresult(KESTIN_VST3_CALL* restartComponent)(RawObject*, int32);
};

struct RawObject {
  const void* vtable;
  bool isHandler;
  std::atomic<int> refs{1};
  std::atomic<int> restarts{0};
};

tresult KESTIN_VST3_CALL RawQuery(RawObject* self, const TUID id, void** obj) {
  if (SameUid(id, FUnknown::iid) || (self->isHandler && SameUid(id, IComponentHandler::iid))) {
    *obj = self;
    ++self->refs;
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}
uint32 KESTIN_VST3_CALL RawAddRef(RawObject* self) {
  return static_cast<uint32>(++self->refs);
}
uint32 KESTIN_VST3_CALL RawRelease(RawObject* self) {
  return static_cast<uint32>(--self->refs);
}
tresult KESTIN_VST3_CALL RawEdit(RawObject*, ParamID) {
  return kResultOk;
}
tresult KESTIN_VST3_CALL RawPerform(RawObject*, ParamID, ParamValue) {
  return kResultOk;
}
tresult KESTIN_VST3_CALL RawRestart(RawObject* self, int32) {
  ++self->restarts;
  return kResultOk;
}

const RawTable kTable = {0,        nullptr,     &RawQuery, &RawAddRef, &RawRelease,
                         &RawEdit, &RawPerform, &RawEdit,  &RawRestart};

TEST(Vst3ModuleForeignHost, ObjectsWithoutTypeInformation) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  PClassInfo info{};
  ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
  IComponent* component = nullptr;
  ASSERT_EQ(module->Factory()->createInstance(info.cid, IComponent::iid.bytes,
                                              reinterpret_cast<void**>(&component)),
            kResultOk);
  RawObject context{&kTable.queryInterface, false};
  RawObject handler{&kTable.queryInterface, true};
  ASSERT_EQ(component->initialize(reinterpret_cast<FUnknown*>(&context)), kResultOk);
  auto controller = host::QueryInterface<IEditController>(component);
  ASSERT_TRUE(controller);
  ASSERT_EQ(controller->setComponentHandler(reinterpret_cast<IComponentHandler*>(&handler)),
            kResultOk);
  // A factory preset through the "Preset" parameter: the restart comes from the idle tick (our
  // own thread on Linux, the thread timer on Windows).
  ASSERT_EQ(controller->setParamNormalized(65537, 1.0 / 12.0), kResultOk);
  const auto pause = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
#if defined(_WIN32)
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
#endif
  };
  EXPECT_TRUE(test::WaitUntil([&] { return handler.restarts.load() > 0; },
                              "the idle tick never told the host of the preset", pause));
  EXPECT_EQ(handler.restarts.load(), 1);
  controller.Reset();
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(context.refs.load(), 1);  // every reference the module took is given back
  EXPECT_EQ(handler.refs.load(), 1);
  component->release();
}

}  // namespace
