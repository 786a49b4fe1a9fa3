// A state stream that never ends: setState stops reading at a bound far above any real state and
// refuses it, so a broken host stream can neither hang the host nor exhaust its memory.
#include <cstring>

#include "plugin/params/param_ids.h"
#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

class EndlessStream final : public IBStream {
 public:
  static constexpr std::uint64_t kGiveUp = 20u << 20;  // the test's own safety stop
  std::uint64_t delivered = 0;

  tresult KESTIN_VST3_CALL queryInterface(const TUID queriedId, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (!SameUid(queriedId, FUnknown::iid) && !SameUid(queriedId, IBStream::iid))
      return kNoInterface;
    *obj = static_cast<IBStream*>(this);
    return kResultOk;
  }
  uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  uint32 KESTIN_VST3_CALL release() override { return 1; }
  tresult KESTIN_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    int32 n = delivered >= kGiveUp || numBytes <= 0 ? 0 : numBytes;
    if (n > 0) std::memset(buffer, 0x5A, static_cast<std::size_t>(n));
    delivered += static_cast<std::uint64_t>(n);
    if (numBytesRead) *numBytesRead = n;
    return kResultOk;
  }
  tresult KESTIN_VST3_CALL write(void*, int32, int32* written) override {
    if (written) *written = 0;
    return kResultFalse;
  }
  tresult KESTIN_VST3_CALL seek(int64, int32, int64*) override { return kResultFalse; }
  tresult KESTIN_VST3_CALL tell(int64* pos) override {
    if (pos) *pos = static_cast<int64>(delivered);
    return kResultOk;
  }
};

TEST(Vst3ModuleState, EndlessStreamRefusedAtTheBound) {
  auto module = test::LoadKestinModule();
  auto p = test::NewInstance(module);
  ASSERT_TRUE(p);
  p->Controller()->setParamNormalized(kParamOutputGain, 0.6);
  const int restoresBefore = p->Context().paramValueRestarts;
  EndlessStream stream;
  EXPECT_EQ(p->Component()->setState(&stream), kResultFalse);
  EXPECT_LE(stream.delivered, (16u << 20) + 1024u);
  EXPECT_DOUBLE_EQ(p->Controller()->getParamNormalized(kParamOutputGain), 0.6);
  EXPECT_EQ(p->Context().paramValueRestarts, restoresBefore);
}

}  // namespace
