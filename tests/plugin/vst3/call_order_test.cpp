// Calls in orders a careless host makes, straight through the factory: process before any
// set-up, blocks larger than the set-up maximum, activation and processing switched on twice,
// terminate while still active, and null or out-of-range arguments.
#include <cmath>
#include <vector>

#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// Drives one component through a host's calls in the wrong order and with bad arguments, and
// expects a result code from each instead of a crash. Block owns the sample buffers and wires them
// into a ProcessData, so a test can pass data straight to process and then ask Finite about the
// output. The single test takes one instance from a block before initialize, through repeated
// activation and an oversized block, to terminate without switching processing off.
struct Block {
  explicit Block(int frames) : l(frames, 0.25f), r(frames, -0.25f), ol(frames), orr(frames) {
    in.numChannels = 2;
    in.channelBuffers32 = inPtrs;
    out.numChannels = 2;
    out.channelBuffers32 = outPtrs;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 1;  // the aux bus left out
    data.inputs = &in;
    data.numOutputs = 1;
    data.outputs = &out;
  }
  // The output vectors start as zeros, so this asks that no sample written is NaN or infinite, not
  // that every sample was written.
  bool Finite() const {
    for (std::size_t i = 0; i < ol.size(); ++i)
      if (!std::isfinite(ol[i]) || !std::isfinite(orr[i])) return false;
    return true;
  }
  std::vector<float> l, r, ol, orr;
  // The vectors have to be declared before these arrays, since members are initialised in that
  // order and data() is taken here. A copied Block would still point into the original's buffers.
  float* inPtrs[2] = {l.data(), r.data()};
  float* outPtrs[2] = {ol.data(), orr.data()};
  AudioBusBuffers in{}, out{};
  ProcessData data{};
};

TEST(Vst3ModuleCallOrder, CarelessHostCallsAreSurvived) {
  // Declared first so that it is destroyed after the interface pointers below, whose code lives in
  // the module.
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  PClassInfo info{};
  ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
  host::ComPtr<IComponent> component;
  ASSERT_EQ(module->Factory()->createInstance(info.cid, IComponent::iid.bytes, component.Out()),
            kResultOk);
  auto processor = host::QueryInterface<IAudioProcessor>(component.Get());
  auto controller = host::QueryInterface<IEditController>(component.Get());
  ASSERT_TRUE(processor && controller);

  Block early(64);
  EXPECT_EQ(processor->process(early.data), kResultOk);  // before initialize and set-up
  EXPECT_TRUE(early.Finite());
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  EXPECT_NE(component->initialize(nullptr), kResultOk);

  ProcessSetup setup{kRealtime, kSample32, 128, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  EXPECT_EQ(component->setActive(1), kResultOk);
  EXPECT_EQ(component->setActive(1), kResultOk);
  EXPECT_EQ(processor->setProcessing(1), kResultOk);
  EXPECT_EQ(processor->setProcessing(1), kResultOk);
  Block big(1000);  // larger than the maximum
  EXPECT_EQ(processor->process(big.data), kResultOk);
  EXPECT_TRUE(big.Finite());
  // numSamples stays at 1000 and numInputs at 1 while the bus pointers become null, so process
  // cannot go by the counts alone.
  big.data.numOutputs = 0;
  big.data.outputs = nullptr;
  big.data.inputs = nullptr;
  EXPECT_EQ(processor->process(big.data), kResultOk);

  ParameterInfo param{};
  ParamValue value = 0.0;
  BusInfo bus{};
  // Valid indices run from 0 to the count less one; these two calls lie just outside either end.
  EXPECT_NE(controller->getParameterInfo(-1, param), kResultOk);
  EXPECT_NE(controller->getParameterInfo(controller->getParameterCount(), param), kResultOk);
  EXPECT_NE(controller->getParamStringByValue(0, 0.5, nullptr), kResultOk);
  EXPECT_NE(controller->getParamValueByString(100000, nullptr, value), kResultOk);
  EXPECT_NE(component->getBusInfo(kAudio, kInput, 7, bus), kResultOk);
  EXPECT_NE(component->activateBus(kAudio, kOutput, -1, 1), kResultOk);
  EXPECT_NE(processor->setBusArrangements(nullptr, 2, nullptr, 1), kResultOk);
  EXPECT_NE(component->setState(nullptr), kResultOk);
  EXPECT_NE(component->getState(nullptr), kResultOk);

  // Terminated while active and processing, then released.
  EXPECT_EQ(component->terminate(), kResultOk);
}

}  // namespace
