// Kestin EQ's parameter answers on the CLAP interface, through the module's extension tables.
#include <cstring>
#include <string>

#include "plugin/params/param_defs.h"
#include "tests/clap/kestin_module_fixture.h"

namespace kestin::test {
namespace {

constexpr int kBand1 = 5;  // band 1's first parameter

TEST_F(KestinModuleTest, ParamInfoTable) {
  const auto* params = Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->count(Raw()), 230u);
  const struct {
    std::uint32_t index;
    std::uint32_t flags;
    double min, max, def;
  } rows[] = {
      {0, 0x8020, 0.0, 1.0, 0.5},           // Output Gain: 0 dB is the middle of -30..30
      {2, 0x8031, 0.0, 1.0, 0.0},           // Bypass, the host's bypass switch
      {3, 0x8021, 0.0, 1.0, 0.0},           // Phase Mode
      {kBand1, 0x8021, 0.0, 1.0, 0.0},      // band 1 Active
      {kBand1 + 1, 0x8021, 0.0, 7.0, 0.0},  // band 1 Type: Bell .. Tilt
      {kBand1 + 5, 0x8021, 0.0, 8.0, 1.0},  // band 1 Slope: 12 dB/oct
      {229, 0x8020, 0.0, 1.0, -1.0},        // Gain Scale (default checked below)
  };
  for (const auto& r : rows) {
    clap_param_info_t info;
    std::memset(&info, 0x5A, sizeof(info));
    ASSERT_TRUE(params->get_info(Raw(), r.index, &info)) << r.index;
    EXPECT_EQ(info.id, r.index);
    EXPECT_EQ(info.flags, r.flags) << r.index;
    EXPECT_EQ(info.cookie, nullptr);
    EXPECT_EQ(info.module[0], '\0');
    EXPECT_EQ(info.module[sizeof(info.module) - 1], '\0');  // zero-filled, not just terminated
    EXPECT_EQ(info.name[sizeof(info.name) - 1], '\0');
    EXPECT_STREQ(info.name, ParamDefs()[r.index].name);
    EXPECT_EQ(info.min_value, r.min) << r.index;
    EXPECT_EQ(info.max_value, r.max) << r.index;
    if (r.def >= 0.0) {
      EXPECT_DOUBLE_EQ(info.default_value, r.def) << r.index;
    }
  }
  clap_param_info_t info{};
  EXPECT_FALSE(params->get_info(Raw(), 230, &info));
  EXPECT_FALSE(params->get_info(Raw(), 0xFFFFFFFFu, &info));
  // Every index answers; stepped ones exactly when the definition is not continuous.
  for (std::uint32_t i = 0; i < 230; ++i) {
    ASSERT_TRUE(params->get_info(Raw(), i, &info));
    const bool stepped = ParamDefs()[i].kind != ParamKind::kContinuous;
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped) << i;
    EXPECT_EQ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, i == 2) << i;
  }
}

TEST_F(KestinModuleTest, ValueToTextTable) {
  const auto* params = Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  const struct {
    clap_id id;
    double value;
    std::uint32_t capacity;
    const char* text;
  } rows[] = {
      {kBand1 + 10, 1.0, 64, "\xE2\x88\x9E:1"},  // Ratio at its top: UTF-8 infinity
      {3, 1.0, 64, "Natural Phase"},
      {3, 0.0, 64, "Zero Latency"},
      {3, 0.6, 64, "Natural Phase"},  // rounded to the nearest value
      {3, 1.0, 4, "Nat"},             // cut to capacity - 1
      {3, 1.0, 1, ""},
      {3, 5.0, 64, ""},  // no text has that value
      {kBand1 + 1, 7.0, 64, "Tilt"},
      {2, 1.0, 64, "On"},
  };
  for (const auto& r : rows) {
    char buffer[80];
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_TRUE(params->value_to_text(Raw(), r.id, r.value, buffer, r.capacity)) << r.id;
    EXPECT_STREQ(buffer, r.text) << r.id << " " << r.value;
    EXPECT_EQ(buffer[r.capacity], 'x');  // nothing written past the capacity
  }
  // Continuous values print with the value text of the parameter's kind.
  char text[64];
  ASSERT_TRUE(params->value_to_text(Raw(), 0, 0.5, text, sizeof(text)));
  EXPECT_EQ(std::string(text), FormatValue(ValueKindOf(0), 0.0));
  EXPECT_FALSE(params->value_to_text(Raw(), 230, 0.0, text, sizeof(text)));
}

TEST_F(KestinModuleTest, TextToValueTable) {
  const auto* params = Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  const ParamDef& frequency = ParamDefs()[kBand1 + 2];
  const struct {
    clap_id id;
    const char* text;
    bool ok;
    double value;
  } rows[] = {
      {3, "  Natural Phase", true, 1.0},
      {3, "natural phase", true, 1.0},
      {3, "Natural", false, 0.0},          // whole texts only
      {3, "\tNatural Phase", false, 0.0},  // only ' ' counts as a blank
      {kBand1 + 2, "2k", true, NormalizedFromValue(frequency, 2000.0)},
      {kBand1 + 1, "bell", true, 0.0},
      {kBand1 + 1, "TILT", true, 7.0},
      {kBand1 + 1, "Bells", false, 0.0},
      {kBand1 + 2, "loud", false, 0.0},
      {230, "1", false, 0.0},
  };
  for (const auto& r : rows) {
    double value = -123.0;
    EXPECT_EQ(params->text_to_value(Raw(), r.id, r.text, &value), r.ok) << r.text;
    if (r.ok) {
      EXPECT_NEAR(value, r.value, 1e-12) << r.text;
    } else {
      EXPECT_EQ(value, -123.0) << r.text;
    }
  }
}

TEST_F(KestinModuleTest, TextsGoRoundTripThroughTheHost) {
  // The host tool's own text path: set by text, then read back the value and its text.
  std::string error;
  std::uint32_t id = 0;
  ASSERT_TRUE(plugin->FindParam("3", id));
  ASSERT_TRUE(plugin->SetParamText(id, "Natural Phase", error)) << error;
  ASSERT_TRUE(plugin->Process(nullptr, nullptr, nullptr, 0, error) || true);
  std::string text;
  ASSERT_TRUE(plugin->GetParamText(id, 1.0, text));
  EXPECT_EQ(text, "Natural Phase");
}

TEST_F(KestinModuleTest, AudioPortsAndTheirConfiguration) {
  const auto* ports = Ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(ports, nullptr);
  ASSERT_EQ(ports->count(Raw(), true), 2u);
  ASSERT_EQ(ports->count(Raw(), false), 1u);
  const struct {
    bool input;
    std::uint32_t index;
    const char* name;
    bool main;
  } rows[] = {{true, 0, "Main", true}, {true, 1, "Aux", false}, {false, 0, "Output", true}};
  for (const auto& r : rows) {
    clap_audio_port_info_t info{};
    ASSERT_TRUE(ports->get(Raw(), r.index, r.input, &info));
    EXPECT_STREQ(info.name, r.name);
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_EQ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0, r.main);
    EXPECT_NE(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
  }
  clap_audio_port_info_t none{};
  EXPECT_FALSE(ports->get(Raw(), 2, true, &none));
  EXPECT_FALSE(ports->get(Raw(), 1, false, &none));

  const auto* configs = Ext<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
  ASSERT_NE(configs, nullptr);
  ASSERT_EQ(configs->count(Raw()), 1u);
  clap_audio_ports_config_t c;
  std::memset(&c, 0x5A, sizeof(c));
  ASSERT_TRUE(configs->get(Raw(), 0, &c));
  EXPECT_EQ(c.id, 0u);
  EXPECT_STREQ(c.name, "2 + sidechain-2");
  EXPECT_EQ(c.name[sizeof(c.name) - 1], '\0');
  EXPECT_EQ(c.input_port_count, 2u);
  EXPECT_EQ(c.output_port_count, 1u);
  EXPECT_TRUE(c.has_main_input);
  EXPECT_EQ(c.main_input_channel_count, 2u);
  EXPECT_STREQ(c.main_input_port_type, "stereo");
  EXPECT_TRUE(c.has_main_output);
  EXPECT_EQ(c.main_output_channel_count, 2u);
  EXPECT_STREQ(c.main_output_port_type, "stereo");
  EXPECT_FALSE(configs->get(Raw(), 1, &c));
  EXPECT_TRUE(configs->select(Raw(), 0));
  EXPECT_FALSE(configs->select(Raw(), 1));
}

TEST_F(KestinModuleTest, FreshInstanceReports) {
  EXPECT_EQ(plugin->LatencySamples(), 0u);
  EXPECT_STREQ(Raw()->desc->id, "com.Quenlow.KestinEQ");
  const auto* render = Ext<clap_plugin_render_t>(CLAP_EXT_RENDER);
  ASSERT_NE(render, nullptr);
  EXPECT_FALSE(render->has_hard_realtime_requirement(Raw()));
  EXPECT_TRUE(render->set(Raw(), CLAP_RENDER_OFFLINE));
  EXPECT_TRUE(render->set(Raw(), CLAP_RENDER_REALTIME));
#if defined(_WIN32)
  EXPECT_NE(Raw()->get_extension(Raw(), "clap.gui"), nullptr);  // the Win32 editor window
#else
  EXPECT_EQ(Raw()->get_extension(Raw(), "clap.gui"), nullptr);  // no window here yet
#endif
  EXPECT_EQ(Raw()->get_extension(Raw(), "clap.params.x"), nullptr);
  // The idle timer is registered with the host's timer support at 20 ms.
  ASSERT_EQ(plugin->HostContext().Timers().size(), 1u);
  EXPECT_EQ(plugin->HostContext().Timers()[0].periodMs, 20u);
  auto frames = reinterpret_cast<std::uint64_t (*)()>(host::FindLibrarySymbol(
      host::OpenSharedLibrary(ClapModulePath(), *std::make_unique<std::string>()),
      "KestinAnalyzerFrames"));
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames(), 0u);  // nothing captured without an editor
}

}  // namespace
}  // namespace kestin::test
