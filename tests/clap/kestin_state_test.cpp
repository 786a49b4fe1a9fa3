// Host state of KestinEQ.clap: partial writes, restore into a fresh instance, refusals that
// change nothing, and the bound on what a load reads.
#include <cstring>
#include <vector>

#include "tests/clap/kestin_module_fixture.h"
#include "tests/support/clap_stream_sink.h"

namespace kestin::test {
namespace {

// The tests take the bytes of one good save as the reference and compare later saves with them, so
// a change to any saved value shows, not just to the few parameters read back. Values set through
// the host are only queued, so each test that changes them activates the plug-in and runs a
// zero-frame Process before it saves. Saves and loads go through the hosted plug-in, or straight
// through the CLAP state extension where a test needs its own stream.
TEST_F(KestinModuleTest, StateSaveAcceptsPartialWrites) {
  std::vector<std::uint8_t> whole;
  std::string error;
  ASSERT_TRUE(plugin->SaveState(whole, error)) << error;
  // Over 200 bytes, the 100-per-call row needs at least three writes, so resuming after a partial
  // write is really exercised.
  ASSERT_GT(whole.size(), 200u);
  EXPECT_EQ(std::memcmp(whole.data(), "KSEQ", 4), 0);  // the state chunk alone
  const auto* state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
  ASSERT_NE(state, nullptr);
  const struct {
    std::int64_t perCall;
    bool ok;
  } rows[] = {{100, true}, {1, true}, {1 << 20, true}, {0, false}, {-1, false}};
  for (const auto& r : rows) {
    ClapStreamSink sink(r.perCall);
    EXPECT_EQ(state->save(Raw(), &sink.stream), r.ok) << r.perCall;
    if (r.ok) {
      EXPECT_EQ(sink.bytes, whole) << r.perCall;
      if (r.perCall == 100) {
        // Rounds up: a 250-byte state gives (250 + 99) / 100 = 3 calls, the last one short.
        EXPECT_EQ(sink.calls, static_cast<int>((whole.size() + 99) / 100));
      }
    } else {
      // A write that returns 0 must end the save like an error; retrying it could loop forever.
      EXPECT_EQ(sink.calls, 1) << r.perCall;  // refused at once
    }
  }
}

TEST_F(KestinModuleTest, StateRestoresIntoAFreshInstance) {
  std::string error;
  // All three values differ from the defaults (0.5, 0 and 0), so a load that did nothing would
  // fail below.
  ASSERT_TRUE(plugin->SetParamValue(0, 0.8, error));
  ASSERT_TRUE(plugin->SetParamValue(3, 1.0, error));
  ASSERT_TRUE(plugin->SetParamValue(5 + 1, 7.0, error));
  host::ProcessConfig config;
  ASSERT_TRUE(plugin->Activate(config, error)) << error;
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error))
      << error;  // a flush delivers them
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(plugin->SaveState(saved, error)) << error;

  auto fresh = NewInstance();
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(fresh->LoadState(saved, error)) << error;
  double v = 0.0;
  ASSERT_TRUE(fresh->GetParamValue(0, v));
  // Output Gain is continuous and gets a rounding tolerance; the stepped values below must match
  // exactly.
  EXPECT_NEAR(v, 0.8, 1e-12);
  ASSERT_TRUE(fresh->GetParamValue(3, v));
  EXPECT_EQ(v, 1.0);
  ASSERT_TRUE(fresh->GetParamValue(6, v));
  EXPECT_EQ(v, 7.0);
  // The host hears that every value may have changed.
  EXPECT_EQ(fresh->HostContext().rescans(), 1);
  EXPECT_EQ(fresh->HostContext().lastRescanFlags(), CLAP_PARAM_RESCAN_VALUES);
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(fresh->SaveState(again, error));
  EXPECT_EQ(again, saved);
}

// The state-context extension gives the plain state's bytes for every purpose the format names,
// and loads them for every purpose into a fresh instance; a purpose it does not know is refused.
TEST_F(KestinModuleTest, StateContextSavesAndLoadsThePlainState) {
  ASSERT_TRUE(plugin->HasStateContext());
  std::string error;
  ASSERT_TRUE(plugin->SetParamValue(0, 0.8, error));
  ASSERT_TRUE(plugin->SetParamValue(5 + 1, 7.0, error));
  ASSERT_TRUE(plugin->Activate(host::ProcessConfig{}, error)) << error;
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error)) << error;
  std::vector<std::uint8_t> plain;
  // Taken before the loop sets stateContext, which then stays set on this instance.
  ASSERT_TRUE(plugin->SaveState(plain, error)) << error;
  for (std::uint32_t type : {CLAP_STATE_CONTEXT_FOR_PRESET, CLAP_STATE_CONTEXT_FOR_DUPLICATE,
                             CLAP_STATE_CONTEXT_FOR_PROJECT}) {
    plugin->stateContext = type;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plugin->SaveState(bytes, error)) << error << " " << type;
    EXPECT_EQ(bytes, plain) << type;
    auto fresh = NewInstance();
    ASSERT_TRUE(fresh);
    fresh->stateContext = type;
    ASSERT_TRUE(fresh->LoadState(plain, error)) << error << " " << type;
    // Back to 0, so the next save takes the plain path and shows what the load with a purpose left
    // behind.
    fresh->stateContext = 0;
    std::vector<std::uint8_t> again;
    ASSERT_TRUE(fresh->SaveState(again, error));
    EXPECT_EQ(again, plain) << type;
  }
  for (std::uint32_t unknown : {4u, 0xFFFFFFFFu}) {
    plugin->stateContext = unknown;
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(plugin->SaveState(bytes, error)) << unknown;
    // These bytes loaded fine above, so only the unknown purpose can cause the refusal.
    EXPECT_FALSE(plugin->LoadState(plain, error)) << unknown;
  }
}

TEST_F(KestinModuleTest, GarbageOrEmptyStateChangesNothing) {
  std::string error;
  host::ProcessConfig config;
  ASSERT_TRUE(plugin->Activate(config, error));
  // Not the default 0.5, so a refused load that reset the parameters would also be caught.
  ASSERT_TRUE(plugin->SetParamValue(0, 0.3, error));
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error));
  std::vector<std::uint8_t> before;
  ASSERT_TRUE(plugin->SaveState(before, error));
  // The first half keeps the valid beginning, so the load must notice that the rest is absent.
  std::vector<std::uint8_t> truncated(before.begin(),
                                      before.begin() + static_cast<long>(before.size() / 2));
  const std::vector<std::vector<std::uint8_t>> bad = {
      {}, {'K', 'S', 'E', 'Q'}, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 2, 3, 4}, truncated};
  for (const auto& bytes : bad) {
    EXPECT_FALSE(plugin->LoadState(bytes, error)) << bytes.size();
    std::vector<std::uint8_t> after;
    ASSERT_TRUE(plugin->SaveState(after, error));
    EXPECT_EQ(after, before) << bytes.size();
  }
  // A refused load must not tell the host that values changed.
  EXPECT_EQ(plugin->HostContext().rescans(), 0);
}

// A stream that never ends: the load fails at the bound instead of reading on.
TEST_F(KestinModuleTest, EndlessStateStreamIsRefused) {
  struct Endless {
    std::uint64_t given = 0;
  } endless;
  clap_istream_t stream{};
  stream.ctx = &endless;
  // The callback is a plain function pointer and cannot capture, so the byte count travels through
  // ctx. It fills every request completely and never signals an end or an error.
  stream.read = [](const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
    std::memset(buffer, 0, static_cast<size_t>(size));
    static_cast<Endless*>(s->ctx)->given += size;
    return static_cast<std::int64_t>(size);
  };
  const auto* state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
  EXPECT_FALSE(state->load(Raw(), &stream));
  // The bound is 16 MiB, with room for 256 bytes of overshoot by the last read.
  EXPECT_LE(endless.given, 16u * 1024u * 1024u + 256u);
  // The lower limit shows that the load stopped at the bound, not early because of the zero bytes.
  EXPECT_GE(endless.given, 16u * 1024u * 1024u);
}

}  // namespace
}  // namespace kestin::test
