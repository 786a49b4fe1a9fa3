// What creating an instance allocates against what the instance keeps: creation builds its
// tables once at their final size instead of growing them and dropping the old copies.
#include <cstdio>

#include "tests/plugin/vst3/module_fixture.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// The parameter list (about 0.9 KB an entry), the factory presets' chunks and the parameters'
// display texts are allocated once at their final size. What is still let go during creation is
// small (about 10 KB): the preset chunk writer's scratch, file paths and the settings files' text.
constexpr std::size_t kMaxDroppedBytes = 16 * 1024;

TEST(Vst3ModuleCreation, AllocatesNoMoreThanItKeeps) {
#if defined(_WIN32)
  GTEST_SKIP() << "the Windows module has its own allocator, which the tests' counter cannot see";
#endif
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  PClassInfo info{};
  ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
  auto create = [&] {
    IComponent* component = nullptr;
    EXPECT_EQ(module->Factory()->createInstance(info.cid, IComponent::iid.bytes,
                                                reinterpret_cast<void**>(&component)),
              kResultOk);
    return component;
  };
  // The first instance builds what instances share (the factory preset table and such).
  create()->release();
  test::ArmByteTracker();
  IComponent* component = create();
  const test::TrackedBytes bytes = test::DisarmByteTracker();
  ASSERT_NE(component, nullptr);
  std::printf("creation: %zu bytes in %zu blocks allocated, %zu kept\n", bytes.allocated,
              bytes.blocks, bytes.kept);
  RecordProperty("allocated_bytes", static_cast<int>(bytes.allocated));
  RecordProperty("kept_bytes", static_cast<int>(bytes.kept));
  EXPECT_LE(bytes.allocated - bytes.kept, kMaxDroppedBytes);
  component->release();
}

}  // namespace
