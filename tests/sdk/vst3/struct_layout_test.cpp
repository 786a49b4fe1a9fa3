// Record sizes and the constants a host and a module must agree on. The static_asserts in the
// headers pin offsets at compile time; this suite states the published figures once more, run
// on both platforms.
#include <gtest/gtest.h>

#include "sdk/vst3/vst3.h"

namespace {

using namespace kestin::vst3;

TEST(Vst3Layout, RecordSizes) {
  struct SizeCase {
    const char* name;
    std::size_t size;
    std::size_t expected;
  };
  const SizeCase cases[] = {
      {"PFactoryInfo", sizeof(PFactoryInfo), 452},
      {"PClassInfo", sizeof(PClassInfo), 116},
      {"PClassInfo2", sizeof(PClassInfo2), 440},
      {"PClassInfoW", sizeof(PClassInfoW), 696},
      {"BusInfo", sizeof(BusInfo), 276},
      {"RoutingInfo", sizeof(RoutingInfo), 12},
      {"ProcessSetup", sizeof(ProcessSetup), 24},
      {"AudioBusBuffers", sizeof(AudioBusBuffers), 24},
      {"ProcessData", sizeof(ProcessData), 80},
      {"ProcessContext", sizeof(ProcessContext), 112},
      {"ParameterInfo", sizeof(ParameterInfo), 792},
      {"UnitInfo", sizeof(UnitInfo), 268},
      {"ProgramListInfo", sizeof(ProgramListInfo), 264},
      {"ViewRect", sizeof(ViewRect), 16},
  };
  for (const SizeCase& c : cases) EXPECT_EQ(c.size, c.expected) << c.name;
}

TEST(Vst3Layout, FlagValues) {
  EXPECT_EQ(PFactoryInfo::kUnicode, 16);
  EXPECT_EQ(PClassInfo::kManyInstances, 0x7FFFFFFF);
  EXPECT_EQ(kSimpleModeSupported, 2u);
  EXPECT_EQ(ParameterInfo::kIsBypass, 0x10000);
  EXPECT_EQ(ParameterInfo::kIsProgramChange, 0x8000);
  EXPECT_EQ(ParameterInfo::kIsList, 8);
  EXPECT_EQ(kLatencyChanged, 8);
  EXPECT_EQ(kParamValuesChanged, 4);
  EXPECT_EQ(ProcessContext::kPlaying, 2u);
  EXPECT_EQ(kStereo, 3u);
  EXPECT_EQ(kSample64, 1);
}

// Each interface is one vtable pointer; the method order is in the headers' comments.
TEST(Vst3Layout, InterfacesAreOneVtablePointer) {
  EXPECT_EQ(sizeof(FUnknown), sizeof(void*));
  EXPECT_EQ(sizeof(IComponent), sizeof(void*));
  EXPECT_EQ(sizeof(IEditController), sizeof(void*));
  EXPECT_EQ(sizeof(IAudioProcessor), sizeof(void*));
}

}  // namespace
