// The component handler's reference is given back however the host ends: also when it was set
// outside initialize / terminate and the instance is simply released.
#include <atomic>

#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// Counts the references a module takes on its component handler and checks that all are given back
// when the instance goes. The count starts at zero because the test holds no reference of its own,
// and release does not delete, since the handler lives on the stack. The test runs once on an
// instance that was not initialised and once after initialize and terminate.
class CountingHandler final : public IComponentHandler {
 public:
  std::atomic<int> refs{0};
  tresult KESTIN_VST3_CALL queryInterface(const TUID queriedId, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (!SameUid(queriedId, FUnknown::iid) && !SameUid(queriedId, IComponentHandler::iid))
      return kNoInterface;
    *obj = static_cast<IComponentHandler*>(this);
    addRef();
    return kResultOk;
  }
  uint32 KESTIN_VST3_CALL addRef() override { return static_cast<uint32>(++refs); }
  uint32 KESTIN_VST3_CALL release() override { return static_cast<uint32>(--refs); }
  tresult KESTIN_VST3_CALL beginEdit(ParamID) override { return kResultOk; }
  tresult KESTIN_VST3_CALL performEdit(ParamID, ParamValue) override { return kResultOk; }
  tresult KESTIN_VST3_CALL endEdit(ParamID) override { return kResultOk; }
  tresult KESTIN_VST3_CALL restartComponent(int32) override { return kResultOk; }
};

TEST(Vst3ModuleLifetime, HandlerReleasedWithTheInstance) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  PClassInfo info{};
  ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
  for (bool initialised : {false, true}) {
    // Declared before the controller so that it outlives it: even if an assertion leaves the test
    // early, the controller's final release still finds a live handler.
    CountingHandler handler;
    host::ComPtr<IEditController> controller;
    ASSERT_EQ(
        module->Factory()->createInstance(info.cid, IEditController::iid.bytes, controller.Out()),
        kResultOk);
    if (initialised) {
      // Initialised and terminated, then given a handler again.
      ASSERT_EQ(controller->initialize(nullptr), kResultOk);
      ASSERT_EQ(controller->terminate(), kResultOk);
    }
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    EXPECT_EQ(handler.refs.load(), 1);
    // Drops the test's reference to the instance without a terminate after the handler was set, so
    // its destruction has to release the handler.
    controller.Reset();
    EXPECT_EQ(handler.refs.load(), 0) << initialised;
  }
}

}  // namespace
