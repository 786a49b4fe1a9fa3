// A Linux host's run loop may keep its reference to a timer handler after unregisterTimer and
// give it back later, after the plug-in is gone. The handler must live until then.
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

#if !defined(_WIN32)
class LateReleasingRunLoop final : public IHostApplication, public linux_ui::IRunLoop {
 public:
  tresult KESTIN_VST3_CALL queryInterface(const TUID queriedId, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (SameUid(queriedId, FUnknown::iid) || SameUid(queriedId, IHostApplication::iid))
      *obj = static_cast<IHostApplication*>(this);
    else if (SameUid(queriedId, linux_ui::IRunLoop::iid))
      *obj = static_cast<linux_ui::IRunLoop*>(this);
    else
      return kNoInterface;
    return kResultOk;
  }
  uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  uint32 KESTIN_VST3_CALL release() override { return 1; }
  tresult KESTIN_VST3_CALL getName(String128 name) override {
    name[0] = 0;
    return kResultOk;
  }
  tresult KESTIN_VST3_CALL createInstance(TUID, TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  tresult KESTIN_VST3_CALL registerEventHandler(linux_ui::IEventHandler*,
                                                linux_ui::FileDescriptor) override {
    return kNotImplemented;
  }
  tresult KESTIN_VST3_CALL unregisterEventHandler(linux_ui::IEventHandler*) override {
    return kNotImplemented;
  }
  tresult KESTIN_VST3_CALL registerTimer(linux_ui::ITimerHandler* handler,
                                         linux_ui::TimerInterval) override {
    handler->addRef();
    held.push_back(handler);
    return kResultOk;
  }
  tresult KESTIN_VST3_CALL unregisterTimer(linux_ui::ITimerHandler*) override { return kResultOk; }
  std::vector<linux_ui::ITimerHandler*> held;  // given back only when the loop turns again
};

TEST(Vst3ModuleLifetime, TimerHandlerOutlivesTheInstanceWhileTheHostHoldsIt) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  PClassInfo info{};
  ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
  LateReleasingRunLoop loop;
  {
    host::ComPtr<IComponent> component;
    ASSERT_EQ(module->Factory()->createInstance(info.cid, IComponent::iid.bytes, component.Out()),
              kResultOk);
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(&loop)), kResultOk);
    ASSERT_EQ(loop.held.size(), 1u);
    ASSERT_EQ(component->terminate(), kResultOk);
  }
  // The instance is gone; a late tick does nothing and the last release frees the handler.
  for (linux_ui::ITimerHandler* handler : loop.held) {
    handler->onTimer();
    handler->release();
  }
}
#endif

}  // namespace
