/*
 * Describes in memory layouts and call tables how a host prepares an audio processor and feeds it
 * blocks. A ProcessSetup goes to setupProcessing first; each process call then gets a ProcessData,
 * whose pointers lead to the bus buffers, the parameter changes and the ProcessContext.
 * IParameterChanges hands out queues by index, and a queue holds one parameter's points by sample
 * offset. The order of the virtual functions and the field offsets are the contract with the other
 * side, so neither may change; the static_asserts at the end check the offsets, but nothing checks
 * the function order.
 */
#pragma once
// IAudioProcessor with its set-up and per-block records, the parameter-change queues and the
// process-context requirements. process runs on the host's audio thread and must not allocate;
// the rest come from the host's set-up thread.
#include "sdk/vst3/base.h"
#include "sdk/vst3/component.h"

namespace kestin::vst3 {

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using SpeakerArrangement = uint64;
// One bit per speaker, so the number of set bits is the channel count: kStereo is 1 | 2 = 3, two
// channels, and kMono is bit 19 alone, one channel. The shifts are done in int and widened
// afterwards, so a speaker at bit 31 or above needs a 64-bit left operand.
inline constexpr SpeakerArrangement kSpeakerL = 1 << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1 << 1;
inline constexpr SpeakerArrangement kSpeakerM = 1 << 19;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
inline constexpr SpeakerArrangement kMono = kSpeakerM;

inline constexpr int32 kSample32 = 0;
inline constexpr int32 kSample64 = 1;
inline constexpr int32 kRealtime = 0;
inline constexpr int32 kPrefetch = 1;
inline constexpr int32 kOffline = 2;

struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;  // kSample32 or kSample64
  // Upper bound for ProcessData::numSamples in the blocks that follow, so buffers can be sized in
  // setupProcessing rather than in process.
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  int32 numChannels;
  uint64 silenceFlags;  // bit c set: channel c is silent
  // Both members share one pointer slot; the block's symbolicSampleSize tells which to read,
  // channelBuffers32 for kSample32 and channelBuffers64 for kSample64. The wrong one would take
  // the samples' bytes for another type.
  union {
    float** channelBuffers32;
    double** channelBuffers64;
  };
};

struct Chord {
  uint8 keyNote;
  uint8 rootNote;
  int16 chordMask;
};

struct FrameRate {
  uint32 framesPerSecond;
  uint32 flags;
};

// The state word mixes two kinds of bits: kPlaying, kCycleActive and kRecording tell what the
// transport does, the Valid bits which fields below may be read. A state of 0x402 (2 + 1024) means
// playing with a usable tempo, while barPositionMusic must be left alone.
struct ProcessContext {
  static constexpr uint32 kPlaying = 1 << 1;
  static constexpr uint32 kCycleActive = 1 << 2;
  static constexpr uint32 kRecording = 1 << 3;
  static constexpr uint32 kSystemTimeValid = 1 << 8;
  static constexpr uint32 kProjectTimeMusicValid = 1 << 9;
  static constexpr uint32 kTempoValid = 1 << 10;
  static constexpr uint32 kBarPositionValid = 1 << 11;
  // Covers cycleStartMusic and cycleEndMusic together, as kSmpteValid covers both
  // smpteOffsetSubframes and frameRate.
  static constexpr uint32 kCycleValid = 1 << 12;
  static constexpr uint32 kTimeSigValid = 1 << 13;
  static constexpr uint32 kSmpteValid = 1 << 14;
  static constexpr uint32 kClockValid = 1 << 15;
  static constexpr uint32 kContTimeValid = 1 << 17;
  static constexpr uint32 kChordValid = 1 << 18;

  uint32 state;
  double sampleRate;
  TSamples projectTimeSamples;
  int64 systemTime;
  TSamples continousTimeSamples;  // the format's own spelling
  double projectTimeMusic;
  double barPositionMusic;
  double cycleStartMusic;
  double cycleEndMusic;
  double tempo;
  int32 timeSigNumerator;
  int32 timeSigDenominator;
  Chord chord;
  int32 smpteOffsetSubframes;
  FrameRate frameRate;
  int32 samplesToNextClock;
};

// One parameter's changes within a block. vtable after FUnknown: getParameterId, getPointCount,
// getPoint, addPoint.
class IParamValueQueue : public FUnknown {
 public:
  virtual ParamID KESTIN_VST3_CALL getParameterId() = 0;
  virtual int32 KESTIN_VST3_CALL getPointCount() = 0;
  // Valid indexes run from 0 to getPointCount() - 1. The offset counts samples from the start of
  // the block, and both results come back through the references.
  virtual tresult KESTIN_VST3_CALL getPoint(int32 index, int32& sampleOffset,
                                            ParamValue& value) = 0;
  virtual tresult KESTIN_VST3_CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
  // Published id of the parameter value queue interface.
  static constexpr Uid iid = MakeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

 protected:
  // Protected and not virtual: deleting through an interface pointer does not compile, which
  // leaves lifetime to the reference count, and no destructor entries get into the vtable.
  ~IParamValueQueue() = default;
};

// All parameter queues of a block. vtable after FUnknown: getParameterCount, getParameterData,
// addParameterData.
class IParameterChanges : public FUnknown {
 public:
  virtual int32 KESTIN_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* KESTIN_VST3_CALL getParameterData(int32 index) = 0;
  virtual IParamValueQueue* KESTIN_VST3_CALL addParameterData(const ParamID& id, int32& index) = 0;
  // Published id of the parameter changes interface.
  static constexpr Uid iid = MakeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

 protected:
  ~IParameterChanges() = default;
};

// A declaration is enough, since ProcessData holds only pointers to it. Those two pointers must
// stay: without them processContext would move from offset 72 to 56.
class IEventList;  // note events; this module neither takes nor sends any

// Five int32 end at byte 20, four bytes of padding bring inputs to 24, and seven 8-byte pointers
// make 80.
struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  // May be zero when a host only wants to deliver parameter changes.
  int32 numSamples;
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};

// vtable after FUnknown: setBusArrangements, getBusArrangement, canProcessSampleSize,
// getLatencySamples, setupProcessing, setProcessing, process, getTailSamples.
class IAudioProcessor : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs,
                                                      int32 numOuts) = 0;
  virtual tresult KESTIN_VST3_CALL getBusArrangement(BusDirection dir, int32 index,
                                                     SpeakerArrangement& arr) = 0;
  // Answers with a tresult, not a bool: the format's success value is zero, so a plain truth test
  // would read it backwards.
  virtual tresult KESTIN_VST3_CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 KESTIN_VST3_CALL getLatencySamples() = 0;
  virtual tresult KESTIN_VST3_CALL setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult KESTIN_VST3_CALL setProcessing(TBool state) = 0;
  virtual tresult KESTIN_VST3_CALL process(ProcessData& data) = 0;
  virtual uint32 KESTIN_VST3_CALL getTailSamples() = 0;
  // Published id of the audio processor interface.
  static constexpr Uid iid = MakeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

 protected:
  ~IAudioProcessor() = default;
};

// The two ends of getTailSamples' range: 0 says that the sound stops with the input, the largest
// uint32 that it never ends. A finite tail has to stay below the latter.
inline constexpr uint32 kNoTail = 0;
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// Which process-context fields the processor needs. vtable after FUnknown:
// getProcessContextRequirements.
class IProcessContextRequirements : public FUnknown {
 public:
  // These bits are numbered independently of ProcessContext::state: tempo is bit 6 here (64) but
  // bit 10 there (1024), so the two masks cannot be exchanged.
  static constexpr uint32 kNeedSystemTime = 1 << 0;
  static constexpr uint32 kNeedContinousTimeSamples = 1 << 1;
  static constexpr uint32 kNeedProjectTimeMusic = 1 << 2;
  static constexpr uint32 kNeedBarPositionMusic = 1 << 3;
  static constexpr uint32 kNeedCycleMusic = 1 << 4;
  static constexpr uint32 kNeedSamplesToNextClock = 1 << 5;
  static constexpr uint32 kNeedTempo = 1 << 6;
  static constexpr uint32 kNeedTimeSignature = 1 << 7;
  static constexpr uint32 kNeedChord = 1 << 8;
  static constexpr uint32 kNeedFrameRate = 1 << 9;
  static constexpr uint32 kNeedTransportState = 1 << 10;
  virtual uint32 KESTIN_VST3_CALL getProcessContextRequirements() = 0;
  // Published id of the process-context requirements interface (format version 3.7).
  static constexpr Uid iid = MakeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

 protected:
  ~IProcessContextRequirements() = default;
};

// Three int32 end at byte 12; the double's 8-byte alignment moves sampleRate to 16.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
              offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
// This size holds only with 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, numOutputs) == 16 && offsetof(ProcessData, inputs) == 24 &&
              offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 &&
              offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, outputEvents) == 64 &&
              offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(Chord) == 4 && sizeof(FrameRate) == 8);
static_assert(sizeof(ProcessContext) == 112);
// The last field ends at byte 108, and the alignment of 8 rounds the size up to 112.
static_assert(offsetof(ProcessContext, sampleRate) == 8 &&
              offsetof(ProcessContext, projectTimeSamples) == 16 &&
              offsetof(ProcessContext, tempo) == 72 &&
              offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, chord) == 88 &&
              offsetof(ProcessContext, smpteOffsetSubframes) == 92 &&
              offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

}  // namespace kestin::vst3
