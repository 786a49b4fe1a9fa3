// The A/B buttons in a real Kestin EQ editor (offscreen window): a toggle swaps the live and
// stored settings as balanced gestures and twice returns the first setting bit for bit, Bypass
// never moves, copy copies, and both buttons follow a swap made elsewhere on the next frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "tests/ui/editor_fixture.h"

namespace kestin::ui {
namespace {

using test::EditorFixture;

std::vector<double> LiveValues(EditorFixture& f) {
  std::vector<double> v;
  for (int i = 0; i < kNumParams; ++i) v.push_back(f.Value(i));
  return v;
}

// Bit for bit, except that a value on an exponential scale may come back one unit in the last
// place away: the gestures carry normalised positions, and log / pow do not round-trip every
// double exactly.
void ExpectSameSetting(const std::vector<double>& now, const std::vector<double>& first) {
  ASSERT_EQ(now.size(), first.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (std::memcmp(&now[i], &first[i], sizeof(double)) == 0) continue;
    const bool exponential = ParamDefs()[i].shape == ParamShape::kExponential;
    const bool oneUlp = std::nextafter(first[i], now[i]) == now[i];
    EXPECT_TRUE(exponential && oneUlp) << "parameter " << i << ": " << now[i] << " vs " << first[i];
  }
}

void ClickTag(EditorFixture& f, int tag) {
  const graphics::Rect r = f.RectOf(tag);
  f.window->Advance(600);  // never a double click
  f.window->Click(r.MW(), r.MH());
  f.window->Frame();
}

// Band 1's frequency and gain, Output Gain: a setting that differs from the defaults.
void MoveSomeParams(EditorFixture& f) {
  f.host->SetParam(kFirstBandParam + 0, 1.0);     // band 1 active
  f.host->SetParam(kFirstBandParam + 2, 1234.5);  // frequency
  f.host->SetParam(kFirstBandParam + 3, -4.25);   // gain
  f.host->SetParam(kParamOutputGain, 2.5);
}

TEST(ABToggle, TwiceReturnsTheFirstSettingBitForBit) {
  EditorFixture f;
  MoveSomeParams(f);
  const std::vector<double> a = LiveValues(f);
  const PresetRef presetA = f.Eq().presetSlots.GetCurrentPreset();
  f.Edits().clear();
  ClickTag(f, kTagABToggle);
  // Side B was stored as "Default" without values: the defaults come in.
  EXPECT_TRUE(f.Eq().presetSlots.GetABSlot().bLive);
  EXPECT_EQ(f.Value(kFirstBandParam + 2), f.Eq().GetParam(kFirstBandParam + 2).Default());
  EXPECT_EQ(f.Value(kParamOutputGain), 0.0);
  EXPECT_TRUE(test::Balanced(f.Edits()));
  EXPECT_EQ(test::CountEvents(f.Edits(), test::RecordingHost::Event::kBegin, kParamOutputGain), 1);
  ClickTag(f, kTagABToggle);
  EXPECT_FALSE(f.Eq().presetSlots.GetABSlot().bLive);
  ExpectSameSetting(LiveValues(f), a);
  EXPECT_EQ(f.Eq().presetSlots.GetCurrentPreset(), presetA);
  EXPECT_TRUE(test::Balanced(f.Edits()));
}

TEST(ABToggle, BypassIsNeverSwapped) {
  EditorFixture f;
  f.host->SetParam(kParamBypass, 1.0);
  ClickTag(f, kTagABToggle);
  EXPECT_EQ(f.Value(kParamBypass), 1.0);
  f.host->SetParam(kParamBypass, 0.0);
  ClickTag(f, kTagABToggle);
  EXPECT_EQ(f.Value(kParamBypass), 0.0);
  for (const auto& e : f.Edits()) EXPECT_NE(e.index, kParamBypass);
}

TEST(ABToggle, EqualSidesChangeNothingButMarkTheStateDirty) {
  EditorFixture f;
  const int dirty = f.host->host.dirty;
  f.Edits().clear();
  ClickTag(f, kTagABToggle);  // both sides are the defaults
  EXPECT_TRUE(f.Edits().empty());
  EXPECT_EQ(f.host->host.dirty, dirty + 1);
}

TEST(ABCopy, CopiesTheLiveSideIntoTheOther) {
  EditorFixture f;
  MoveSomeParams(f);
  const std::vector<double> a = LiveValues(f);
  ClickTag(f, kTagABCopy);
  const ABSlot slot = f.Eq().presetSlots.GetABSlot();
  EXPECT_FALSE(slot.bLive);
  ASSERT_EQ(slot.stored.values.size(), static_cast<size_t>(kNumParams - 1));
  for (const ParamValue& v : slot.stored.values) {
    EXPECT_NE(v.index, static_cast<uint32_t>(kParamBypass));
    EXPECT_EQ(v.value, a[v.index]);
  }
  // Now B is A: toggling changes no parameter; the button then reads "A < B".
  f.Edits().clear();
  ClickTag(f, kTagABToggle);
  EXPECT_TRUE(f.Edits().empty());
  ExpectSameSetting(LiveValues(f), a);
  // Copy while B is live stores B as side A and leaves B live.
  f.host->SetParam(kParamOutputGain, -3.0);
  ClickTag(f, kTagABCopy);
  EXPECT_TRUE(f.Eq().presetSlots.GetABSlot().bLive);
  ClickTag(f, kTagABToggle);
  EXPECT_EQ(f.Value(kParamOutputGain), -3.0);
}

TEST(ABControls, FollowASwapMadeElsewhereOnTheNextFrame) {
  EditorFixture f;
  f.window->Frame();
  ABSlot slot = f.Eq().presetSlots.GetABSlot();
  slot.bLive = true;
  f.Eq().presetSlots.SetABSlot(slot);  // as a host state load would
  f.window->Frame();
  bool toggle = false, copy = false;
  for (const graphics::Rect& r : f.window->LastDirty()) {
    toggle |= r == f.RectOf(kTagABToggle);
    copy |= r == f.RectOf(kTagABCopy);
  }
  EXPECT_TRUE(toggle);
  EXPECT_TRUE(copy);
  f.window->Frame();
  for (const graphics::Rect& r : f.window->LastDirty()) EXPECT_FALSE(r == f.RectOf(kTagABToggle));
}

}  // namespace
}  // namespace kestin::ui
