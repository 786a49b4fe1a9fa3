// The VST3 editor view's link to its effect and to the host's plug frame, without a window:
// the effect forgets a view that is gone (a later resize request must not reach it), and a
// resize request made inside the editor returns the host's answer and remembers the size only
// when the host agreed.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vst3/vst3_effect.h"
#include "framework/vst3/vst3_view.h"
#include "tests/support/test_plugin.h"

namespace kestin::framework::vst3 {
namespace {

using namespace kestin::vst3;

Vst3View* MakePlainView(Vst3Effect& effect) {
  return new Vst3View(effect);
}

// A host frame that answers resizeView as told and counts the calls.
class Frame final : public IPlugFrame {
 public:
  tresult KESTIN_VST3_CALL queryInterface(const TUID, void** obj) override {
    if (obj) *obj = nullptr;
    return kNoInterface;
  }
  uint32 KESTIN_VST3_CALL addRef() override { return 1; }
  uint32 KESTIN_VST3_CALL release() override { return 1; }
  tresult KESTIN_VST3_CALL resizeView(IPlugView*, ViewRect* r) override {
    ++calls;
    last = *r;
    return answer;
  }
  tresult answer = kResultTrue;
  int calls = 0;
  ViewRect last{};
};

struct ViewFixture : ::testing::Test {
  void SetUp() override {
    Vst3Effect::SetViewFactory(&MakePlainView);
    effect = new Vst3Effect(std::make_unique<test::TestPlugin>());
  }
  void TearDown() override {
    effect->release();
    Vst3Effect::SetViewFactory(nullptr);
  }
  Vst3Effect* effect = nullptr;
};

TEST_F(ViewFixture, EffectForgetsTheViewWhenItIsDestroyed) {
  IPlugView* view = effect->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(effect->EditorView(), static_cast<Vst3View*>(view));
  Frame frame;
  view->setFrame(&frame);
  view->release();  // the host lets the view go
  EXPECT_EQ(effect->EditorView(), nullptr);
  // A resize request after that has no view to go through (under ASan a freed view would show).
  EXPECT_FALSE(effect->RequestEditorResize(900, 500));
  EXPECT_EQ(frame.calls, 0);
}

TEST_F(ViewFixture, OnlyTheEditorNameMakesAView) {
  EXPECT_EQ(effect->createView(nullptr), nullptr);
  EXPECT_EQ(effect->createView("Editor"), nullptr);
  EXPECT_EQ(effect->createView("editor2"), nullptr);
  Vst3Effect::SetViewFactory(nullptr);
  EXPECT_EQ(effect->createView("editor"), nullptr);  // a module without a view class
}

TEST_F(ViewFixture, ResizeRequestsReturnTheHostsAnswer) {
  IPlugView* view = effect->createView("editor");
  ASSERT_NE(view, nullptr);
  auto* v = static_cast<Vst3View*>(view);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 400);  // the configured editor size
  EXPECT_EQ(size.bottom, 300);

  EXPECT_FALSE(effect->RequestEditorResize(500, 350)) << "no frame yet";
  EXPECT_EQ(v->Width(), 400);

  Frame frame;
  view->setFrame(&frame);
  frame.answer = kResultFalse;
  EXPECT_FALSE(effect->RequestEditorResize(500, 350));
  EXPECT_EQ(frame.calls, 1);
  EXPECT_EQ(v->Width(), 400) << "a refused size is not remembered";
  EXPECT_EQ(v->Height(), 300);

  frame.answer = kResultTrue;
  EXPECT_TRUE(effect->RequestEditorResize(500, 350));
  EXPECT_EQ(frame.calls, 2);
  EXPECT_EQ(frame.last.right, 500);
  EXPECT_EQ(frame.last.bottom, 350);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 500);
  EXPECT_EQ(size.bottom, 350);

  // The size the host already gave needs no request.
  EXPECT_TRUE(effect->RequestEditorResize(500, 350));
  EXPECT_EQ(frame.calls, 2);
  view->setFrame(nullptr);
  view->release();
}

TEST_F(ViewFixture, NullRectanglesAreRefused) {
  IPlugView* view = effect->createView("editor");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
  EXPECT_EQ(view->canResize(), kResultTrue);
#if defined(_WIN32)
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
#else
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
#endif
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeHWND), kResultFalse);
  view->release();
}

// The SDK's key codes and characters as the framework's key codes.
TEST(Vst3Keys, BecomeTheFrameworksCodes) {
  const struct {
    char16 key;
    int16 keyCode;
    int code;
    const char* utf8;
  } rows[] = {
      {0, 1, kKeyBackspace, ""}, {0, 4, kKeyReturn, ""},
      {0, 19, kKeyReturn, ""},   {0, 6, kKeyEscape, ""},
      {0, 22, kKeyDelete, ""},   {0, 11, kKeyLeft, ""},
      {0, 8, kKeyNone, ""},      {'a', 0, 'A', "a"},
      {'5', 0, '5', "5"},        {0x00E9, 0, kKeyNone, "\xc3\xa9"},
      {0, 99, kKeyNone, ""},
  };
  for (const auto& r : rows) {
    const KeyPress k = KeyFromVst3(r.key, r.keyCode, 1 << 0);
    EXPECT_EQ(k.code, r.code) << r.keyCode << " " << static_cast<int>(r.key);
    EXPECT_STREQ(k.utf8, r.utf8);
    EXPECT_TRUE(k.S);
    EXPECT_FALSE(k.C);
  }
}

}  // namespace
}  // namespace kestin::framework::vst3
