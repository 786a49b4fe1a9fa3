// What a host reads before any instance exists, through all three factory interfaces, and the
// module's exports.
#include <cstring>

#include "tests/plugin/vst3/module_fixture.h"

namespace {

using namespace kestin;
using namespace kestin::vst3;

// Reads the class and factory information through the three factory interfaces and compares it
// field by field, then checks the exported symbols, refused creations and reference counts. Fixed
// turns a fixed-size text field into a string and stops at the field's end, so a field filled to
// its last byte without a terminator is still read within bounds. Each test loads the module
// through the fixture, and the last one also creates pairs of instances that live side by side.
std::string Fixed(const char* s, std::size_t n) {
  return std::string(s, strnlen(s, n));
}

TEST(Vst3ModuleFactory, FactoryAndClassInformation) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  IPluginFactory* f = module->Factory();
  PFactoryInfo info{};
  ASSERT_EQ(f->getFactoryInfo(&info), kResultOk);
  EXPECT_EQ(Fixed(info.vendor, sizeof(info.vendor)), "Quenlow");
  std::string url = Fixed(info.url, sizeof(info.url));
  // 11 is the length of "/kestin-eq/", so just the end of the address is compared and what
  // precedes it may change.
  EXPECT_EQ(url.substr(url.size() - 11), "/kestin-eq/");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(f->countClasses(), 1);

  // The Windows bytes as given; on Linux the bytes whose text is the same.
#if defined(_WIN32)
  const unsigned char cid[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                 'Q',  'N',  'L',  'W',  'K',  's',  'E',  'Q'};
#else
  // Against the Windows branch the first four bytes and each of the next two pairs are reversed,
  // while the last eight are the same. A change to one branch has to be made in the other in that
  // order.
  const unsigned char cid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                 'Q',  'N',  'L',  'W',  'K',  's',  'E',  'Q'};
#endif
  PClassInfo c1{};
  ASSERT_EQ(f->getClassInfo(0, &c1), kResultOk);
  EXPECT_EQ(std::memcmp(c1.cid, cid, 16), 0);
  // One expected text serves both platforms, which ties the two byte orders above together.
  EXPECT_EQ(host::FormatUid(c1.cid), "F2AEE70D00DE4F4E514E4C574B734551");
  EXPECT_EQ(c1.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(Fixed(c1.category, sizeof(c1.category)), "Audio Module Class");
  EXPECT_EQ(Fixed(c1.name, sizeof(c1.name)), "Kestin EQ");
  EXPECT_NE(f->getClassInfo(1, &c1), kResultOk);

  auto f2 = module->Factory2();
  ASSERT_TRUE(f2);
  PClassInfo2 c2;
  // Filled with a non-zero pattern so that bytes the call leaves unwritten show up; with a zeroed
  // struct the padding check below would pass without any padding being done.
  std::memset(&c2, 0xAB, sizeof(c2));
  ASSERT_EQ(f2->getClassInfo2(0, &c2), kResultOk);
  EXPECT_EQ(std::memcmp(c2.cid, cid, 16), 0);
  EXPECT_EQ(c2.classFlags, 2u);
  EXPECT_EQ(Fixed(c2.subCategories, sizeof(c2.subCategories)), "Fx|EQ");
  EXPECT_EQ(Fixed(c2.vendor, sizeof(c2.vendor)), "");
  EXPECT_EQ(Fixed(c2.version, sizeof(c2.version)), "1.0.0");
  EXPECT_EQ(Fixed(c2.sdkVersion, sizeof(c2.sdkVersion)), "VST 3.8.1");
  // Text fields are padded with zero bytes to their size.
  for (std::size_t i = std::strlen("Kestin EQ"); i < sizeof(c2.name); ++i) EXPECT_EQ(c2.name[i], 0);

  auto f3 = module->Factory3();
  ASSERT_TRUE(f3);
  PClassInfoW cw{};
  ASSERT_EQ(f3->getClassInfoUnicode(0, &cw), kResultOk);
  // Unlike Fixed, this constructor reads up to the first zero with no bound; the zeroed cw
  // supplies one behind a short text.
  EXPECT_EQ(std::u16string(cw.name), u"Kestin EQ");
  EXPECT_EQ(std::u16string(cw.version), u"1.0.0");
  EXPECT_EQ(std::u16string(cw.sdkVersion), u"VST 3.8.1");
  EXPECT_EQ(Fixed(cw.subCategories, sizeof(cw.subCategories)), "Fx|EQ");
  EXPECT_NE(f3->getClassInfoUnicode(-1, &cw), kResultOk);
  EXPECT_NE(f3->getClassInfoUnicode(0, nullptr), kResultOk);
}

TEST(Vst3ModuleFactory, SecondCallReturnsTheSameFactory) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  // Looked up by name to call the export directly, as a host would on asking for the factory a
  // second time.
  auto get = reinterpret_cast<GetFactoryProc>(module->Library().Symbol("GetPluginFactory"));
  ASSERT_NE(get, nullptr);
  // The call adds a reference that the caller owes back: two are held here, and one remains after
  // the release below.
  IPluginFactory* again = get();
  EXPECT_EQ(again, module->Factory());
  // Our extra reference: the count is one above the module's own.
  EXPECT_EQ(again->release(), 1u);
}

TEST(Vst3ModuleFactory, ExportsAndUnknownClasses) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  const host::ModuleLibrary& lib = module->Library();
#if defined(_WIN32)
  EXPECT_NE(lib.Symbol("InitDll"), nullptr);
  EXPECT_NE(lib.Symbol("ExitDll"), nullptr);
#else
  EXPECT_NE(lib.Symbol("ModuleEntry"), nullptr);
  EXPECT_NE(lib.Symbol("ModuleExit"), nullptr);
#endif
  using FramesProc = std::uint64_t (*)();
  auto frames = reinterpret_cast<FramesProc>(lib.Symbol("KestinAnalyzerFrames"));
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames(), 0u);  // no editor has been open
  // Internal symbols stay hidden.
  EXPECT_EQ(lib.Symbol("_ZN6kestin12MakeKestinEQEv"), nullptr);

  // Starts as a non-null value that is not a real object, so finding null afterwards proves that
  // the failed call cleared it.
  void* obj = reinterpret_cast<void*>(1);
  char bogus[16] = {1, 2, 3};
  EXPECT_NE(module->Factory()->createInstance(bogus, IComponent::iid.bytes, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  PClassInfo c{};
  module->Factory()->getClassInfo(0, &c);
  // The class exists this time, but it is asked for an interface it does not offer as a component,
  // which has to fail in the same way.
  EXPECT_NE(module->Factory()->createInstance(c.cid, IPlugView::iid.bytes, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  EXPECT_NE(module->Factory()->createInstance(c.cid, IComponent::iid.bytes, nullptr), kResultOk);
}

TEST(Vst3ModuleFactory, InstancesCreatedAndReleasedRepeatedlyAndSideBySide) {
  auto module = test::LoadKestinModule();
  ASSERT_TRUE(module);
  for (int round = 0; round < 3; ++round) {
    auto a = test::NewInstance(module);
    auto b = test::NewInstance(module);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Component(), b->Component());
    // A literal count, so adding or removing a parameter fails here until the number is changed
    // too.
    EXPECT_EQ(a->ParamCount(), 231);
    EXPECT_TRUE(a->SingleComponent());
  }
}

}  // namespace
