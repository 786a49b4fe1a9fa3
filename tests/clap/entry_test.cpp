// KestinEQ.clap's entry and factory, through the exported symbols of the real module.
#include <gtest/gtest.h>

#include <string>

#include "clap/descriptor.h"
#include "sdk/clap/clap.h"
#include "tests/clap/module_path.h"
#include "tests/support/headless_host.h"
#include "tools/hosting/clap_host_context.h"
#include "tools/hosting/clap_module.h"

namespace {

using kestin::host::CloseSharedLibrary;
using kestin::host::FindLibrarySymbol;
using kestin::host::OpenSharedLibrary;

// Loads the module but leaves it uninitialised. The tests call init and deinit themselves, because
// the count of those calls is part of what they check.
class ClapEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use entry
    // without checking it for null.
    library = OpenSharedLibrary(kestin::test::ClapModulePath(), error);
    ASSERT_NE(library, nullptr) << error;
    entry = static_cast<const clap_plugin_entry_t*>(FindLibrarySymbol(library, "clap_entry"));
    ASSERT_NE(entry, nullptr);
  }
  void TearDown() override { CloseSharedLibrary(library); }

  // Asks the entry anew on each call. Tests that probe the factory after deinit keep the pointer
  // they got while the module was initialised.
  const clap_plugin_factory_t* Factory() {
    return static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  }

  void* library = nullptr;
  const clap_plugin_entry_t* entry = nullptr;
};

TEST_F(ClapEntryTest, VersionAndExportedFactory) {
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 2u);
  EXPECT_EQ(entry->clap_version.revision, 10u);
  // Looked up before init, so the symbol has to exist independently of it; get_factory must then
  // return the same address.
  const void* exported = FindLibrarySymbol(library, "clap_factory");
  ASSERT_TRUE(entry->init("ignored"));
  EXPECT_EQ(exported, Factory());
  entry->deinit();
}

TEST_F(ClapEntryTest, FactoryIdsByExactBytes) {
  ASSERT_TRUE(entry->init(""));
  // The near misses are one byte short, one byte long and in the wrong case, so a prefix match or
  // a comparison that ignores case would fail here.
  const struct {
    const char* id;
    bool found;
  } rows[] = {{"clap.plugin-factory", true},
              {"clap.plugin-factor", false},
              {"clap.plugin-factory.", false},
              {"CLAP.PLUGIN-FACTORY", false},
              {"", false},
              {"clap.plugin-invalidation-factory/1", false}};
  for (const auto& r : rows) EXPECT_EQ(entry->get_factory(r.id) != nullptr, r.found) << r.id;
  entry->deinit();
}

TEST_F(ClapEntryTest, DescriptorFields) {
  ASSERT_TRUE(entry->init(""));
  const clap_plugin_factory_t* f = Factory();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->get_plugin_count(f), 1u);
  const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(d, nullptr);
  // With a count of 1, index 1 is the first one past the end and must give null.
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 2u);
  EXPECT_EQ(d->clap_version.revision, 10u);
  EXPECT_STREQ(d->id, "com.Quenlow.KestinEQ");
  EXPECT_STREQ(d->name, "Kestin EQ");
  EXPECT_STREQ(d->vendor, "Quenlow");
  EXPECT_STREQ(d->version, "1.0.0");
  EXPECT_STREQ(d->description, "Parametric equalizer");
  std::string url = d->url;
  // Without this check a shorter text would make size() - 11 wrap around, and substr would throw.
  ASSERT_GE(url.size(), 11u);
  EXPECT_EQ(url.substr(url.size() - 11), "/kestin-eq/");
  EXPECT_EQ(std::string(d->manual_url), url + "manual/1.0.0/");
  EXPECT_EQ(std::string(d->support_url), url);
  ASSERT_NE(d->features, nullptr);
  EXPECT_STREQ(d->features[0], "audio-effect");
  EXPECT_STREQ(d->features[1], "equalizer");
  EXPECT_STREQ(d->features[2], "stereo");
  // The list has no count; a host walks it until this null.
  EXPECT_EQ(d->features[3], nullptr);
  entry->deinit();
}

TEST_F(ClapEntryTest, NothingBeforeInitOrAfterDeinit) {
  ASSERT_TRUE(entry->init(""));
  const clap_plugin_factory_t* f = Factory();
  entry->deinit();
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), nullptr);
  // The host carries a valid version, so that a null result comes from the missing init and not
  // from a version check.
  clap_host_t host{};
  host.clap_version = kClapVersion;
  EXPECT_EQ(f->create_plugin(f, &host, "com.Quenlow.KestinEQ"), nullptr);
  // An unbalanced deinit changes nothing.
  entry->deinit();
  // Had the extra deinit taken the count to -1, this init would only bring it back to 0 and the
  // descriptor would still be missing.
  ASSERT_TRUE(entry->init(""));
  EXPECT_NE(f->get_plugin_descriptor(f, 0), nullptr);
  entry->deinit();
}

// A second init while the first is live keeps the descriptor that instances point to; only the
// last deinit frees it.
TEST_F(ClapEntryTest, InitCountedUntilTheLastDeinit) {
  ASSERT_TRUE(entry->init(""));
  const clap_plugin_factory_t* f = Factory();
  const clap_plugin_descriptor_t* first = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(first, nullptr);
  // The count goes 1, 2, 1, 0. The address must stay the same while it is above zero, since
  // instances hold that pointer.
  ASSERT_TRUE(entry->init(""));
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), first);
  entry->deinit();
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), first);
  EXPECT_STREQ(first->id, "com.Quenlow.KestinEQ");
  entry->deinit();
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), nullptr);
}

// Init twice, deinit once with an instance alive: the instance's descriptor stays valid and it
// keeps working; only the last deinit frees the descriptor.
TEST_F(ClapEntryTest, InstanceOutlivesAnInnerDeinit) {
  kestin::test::TempFolder folder{"clap-entry"};
  // Set before an instance exists, so that its preset folder is the temporary one.
  kestin::test::ScopedEnv presetDir{"KESTIN_PRESET_DIR", folder.Utf8().c_str()};
  ASSERT_TRUE(entry->init(""));
  ASSERT_TRUE(entry->init(""));
  const clap_plugin_factory_t* f = Factory();
  kestin::host::ClapHostContext context;
  // One byte too long here and one too short below: the plug-in id has to match in full.
  EXPECT_EQ(f->create_plugin(f, context.Host(), "com.Quenlow.KestinEQX"), nullptr);
  EXPECT_EQ(f->create_plugin(f, context.Host(), "com.Quenlow.KestinE"), nullptr);
  const clap_plugin_t* p = f->create_plugin(f, context.Host(), "com.Quenlow.KestinEQ");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->init(p));
  // Takes the count from 2 to 1 while p is alive; what follows runs on the remaining init.
  entry->deinit();
  ASSERT_NE(p->desc, nullptr);
  EXPECT_STREQ(p->desc->id, "com.Quenlow.KestinEQ");
  EXPECT_STREQ(p->desc->name, "Kestin EQ");
  ASSERT_TRUE(p->activate(p, 48000.0, 1, 64));
  {
    // CLAP puts start_processing, process and stop_processing on the audio thread. The braces end
    // this scope before deactivate, which belongs to the main thread.
    kestin::host::ClapHostContext::AudioScope audio;
    ASSERT_TRUE(p->start_processing(p));
    // Only the inputs are zeroed; the zeros checked in ol have to be written by process.
    float l[64] = {}, r[64] = {}, ol[64], orr[64];
    float* ins[2] = {l, r};
    float* outs[2] = {ol, orr};
    clap_audio_buffer_t in{};
    in.data32 = ins;
    in.channel_count = 2;
    clap_audio_buffer_t out{};
    out.data32 = outs;
    out.channel_count = 2;
    clap_process_t proc{};
    // In CLAP, -1 says that the host has no steady time to offer.
    proc.steady_time = -1;
    // Equal to the maximum passed to activate, the largest block allowed.
    proc.frames_count = 64;
    proc.audio_inputs = &in;
    proc.audio_outputs = &out;
    proc.audio_inputs_count = 1;
    proc.audio_outputs_count = 1;
    EXPECT_EQ(p->process(p, &proc), CLAP_PROCESS_CONTINUE);
    for (float x : ol) EXPECT_EQ(x, 0.0f);
    p->stop_processing(p);
  }
  p->deactivate(p);
  // The instance goes before the last deinit, which frees the descriptor it points to.
  p->destroy(p);
  EXPECT_NE(f->get_plugin_descriptor(f, 0), nullptr);
  entry->deinit();
  EXPECT_EQ(f->get_plugin_descriptor(f, 0), nullptr);
}

}  // namespace
