// Interface ids against their published GUID texts, in this platform's byte order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sdk/vst3/vst3.h"

namespace {

using namespace kestin::vst3;

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" as the 16 bytes a module holds: on Windows the first
// three groups little-endian (COM's GUID), elsewhere the whole text in reading order.
std::string GuidBytes(const std::string& text) {
  // Dropping the dashes must leave exactly 32 hex digits, since the loop below reads them in pairs
  // up to that fixed bound to make 16 bytes.
  std::string hex;
  for (char c : text)
    if (c != '-') hex.push_back(c);
  std::string b;
  for (std::size_t i = 0; i < 32; i += 2)
    b.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
#if defined(_WIN32)
  // Reverses the groups of 4, 2 and 2 bytes and leaves the last eight alone. For IComponent, E8 31
  // FF 31 F2 D5 43 01 becomes 31 FF 31 E8 D5 F2 01 43.
  std::string w = {b[3], b[2], b[1], b[0], b[5], b[4], b[7], b[6]};
  return w + b.substr(8);
#else
  return b;
#endif
}

// One row of the table below: the id as the headers define it, and the text it has to match. The
// name serves only to label a failure.
struct IdCase {
  const char* name;
  Uid id;
  const char* guid;
};

TEST(Vst3InterfaceIds, MatchPublishedGuids) {
  const IdCase cases[] = {
      {"FUnknown", FUnknown::iid, "00000000-0000-0000-C000-000000000046"},
      {"IPluginFactory", IPluginFactory::iid, "7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F"},
      {"IPluginFactory2", IPluginFactory2::iid, "0007B650-F24B-4C0B-A464-EDB9F00B2ABB"},
      {"IPluginFactory3", IPluginFactory3::iid, "4555A2AB-C123-4E57-9B12-291036878931"},
      {"IPluginBase", IPluginBase::iid, "22888DDB-156E-45AE-8358-B34808190625"},
      {"IComponent", IComponent::iid, "E831FF31-F2D5-4301-928E-BBEE25697802"},
      {"IAudioProcessor", IAudioProcessor::iid, "42043F99-B7DA-453C-A569-E79D9AAEC33D"},
      {"IEditController", IEditController::iid, "DCD7BBE3-7742-448D-A874-AACC979C759E"},
      {"IEditController2", IEditController2::iid, "7F4EFE59-F320-4967-AC27-A3AEAFB63038"},
      {"IBStream", IBStream::iid, "C3BF6EA2-3099-4752-9B6B-F9901EE33E9B"},
      {"IParameterChanges", IParameterChanges::iid, "A4779663-0BB6-4A56-B443-84A8466FEB9D"},
      {"IParamValueQueue", IParamValueQueue::iid, "01263A18-ED07-4F6F-98C9-D3564686F9BA"},
      {"IConnectionPoint", IConnectionPoint::iid, "70A4156F-6E6E-4026-9891-48BFAA60D8D1"},
      {"IMessage", IMessage::iid, "936F033B-C6C0-47DB-BB08-82F813C1E613"},
      {"IAttributeList", IAttributeList::iid, "1E5F0AEB-CC7F-4533-A254-401138AD5EE4"},
      {"IPlugView", IPlugView::iid, "5BC32507-D060-49EA-A615-1B522B755B29"},
      {"IPlugFrame", IPlugFrame::iid, "367FAF01-AFA9-4693-8D4D-A2A0ED0882A3"},
      {"IHostApplication", IHostApplication::iid, "58E595CC-DB2D-4969-8B6A-AF8C36A664E5"},
      {"IComponentHandler", IComponentHandler::iid, "93A0BEA3-0BD0-45DB-8E89-0B0CC1E46AC6"},
      {"IComponentHandler2", IComponentHandler2::iid, "F040B4B3-A360-45EC-ABCD-C045B4D5A2CC"},
      {"IUnitInfo", IUnitInfo::iid, "3D4BD6B5-913A-4FD2-A886-E768A5EB92C1"},
      {"IMidiMapping", IMidiMapping::iid, "DF0FF9F7-49B7-4669-B63A-B7327ADBF5E5"},
      {"IInfoListener", IInfoListener::iid, "0F194781-8D98-4ADA-BBA0-C1EFC011D8D0"},
      {"IProcessContextRequirements", IProcessContextRequirements::iid,
       "2A654303-EF76-4E3D-95B5-FE83730EF6D0"},
      {"IRunLoop", linux_ui::IRunLoop::iid, "18C35366-9776-4F1A-9C5B-83857A871389"},
      {"ITimerHandler", linux_ui::ITimerHandler::iid, "10BDD94F-4142-4774-821F-AD8FECA72CA9"},
      {"IEventHandler", linux_ui::IEventHandler::iid, "561E65C9-13A0-496F-813A-2C35654D7983"},
  };
  // The length of 16 is passed explicitly because ids contain zero bytes; FUnknown starts with
  // eight of them, and a string built from the bare pointer would stop at the first. GuidBytes
  // keeps such zeros too, so all 16 bytes are compared.
  for (const IdCase& c : cases) EXPECT_EQ(std::string(c.id.bytes, 16), GuidBytes(c.guid)) << c.name;
}

// Checks one id against bytes written out by hand. They don't pass through GuidBytes, so a mistake
// in that helper's reordering can't hide a wrong id here. Only the first eight bytes differ
// between the two platforms; the rest are the same in both arrays.
TEST(Vst3InterfaceIds, ComponentIdBytesInThisPlatformsOrder) {
#if defined(_WIN32)
  const unsigned char expected[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#else
  const unsigned char expected[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                      0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
#endif
  EXPECT_TRUE(SameUid(reinterpret_cast<const char*>(expected), IComponent::iid));
  EXPECT_FALSE(SameUid(reinterpret_cast<const char*>(expected), IAudioProcessor::iid));
  // A null id matches nothing: the comparison has to answer false instead of reading through the
  // pointer.
  EXPECT_FALSE(SameUid(static_cast<const char*>(nullptr), IComponent::iid));
}

// Success is 0 under two names and kResultFalse is 1 on both platforms; the error codes differ.
// Windows uses COM's HRESULT values, the other builds small integers, so code that compares
// results should use the names and not the numbers.
TEST(Vst3ResultCodes, FollowThePlatformsConvention) {
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultTrue, 0);
  EXPECT_EQ(kResultFalse, 1);
#if defined(_WIN32)
  // The cast to unsigned matters because these codes have the top bit set and would be negative as
  // signed 32-bit values, unequal to the unsigned literals.
  EXPECT_EQ(static_cast<std::uint32_t>(kNoInterface), 0x80004002u);
  EXPECT_EQ(static_cast<std::uint32_t>(kInvalidArgument), 0x80070057u);
  EXPECT_EQ(static_cast<std::uint32_t>(kNotImplemented), 0x80004001u);
#else
  EXPECT_EQ(kNoInterface, -1);
  EXPECT_EQ(kInvalidArgument, 2);
  EXPECT_EQ(kNotImplemented, 3);
  EXPECT_EQ(kOutOfMemory, 6);
#endif
}

// Hosts built on the published interfaces compare ids as two 64-bit words.
TEST(Vst3InterfaceIds, IdsSitOnSixteenByteBoundaries) {
  const Uid* ids[] = {&FUnknown::iid, &IComponent::iid, &IAudioProcessor::iid,
                      &IEditController::iid, &linux_ui::IRunLoop::iid};
  // Looks at the addresses the id objects really received, which the compile-time check on the
  // type below does not do. A remainder of 0 lets a host read the 16 bytes as two aligned 64-bit
  // words.
  for (const Uid* id : ids) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(id->bytes) % 16, 0u);
  static_assert(alignof(Uid) == 16 && sizeof(Uid) == 16);
}

}  // namespace
