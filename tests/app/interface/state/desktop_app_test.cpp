#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/interface/state/desktop_app.h"
#include "app/paths/legal_acceptance.h"
#include "app/runtime/runtime_error_message.h"
#include "net/identity/device_identity.h"
#include "platform/mock/mock_adapter.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/fake_tray.h"
#include "support/recording_texture_store.h"
#include "support/scoped_env.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

PlatformFactory mock_platform(platform::PermissionState permission = platform::PermissionState::Granted) {
  return [permission](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    platform::MockPlatformOptions options;
    options.permission = permission;
    return std::make_unique<platform::MockAdapter>(options);
  };
}

PlatformFactory no_platform() {
  return [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return std::unexpected(platform::PlatformError::unsupported("no platform in this test"));
  };
}

core::Config desk_settings() {
  core::Config settings = core::Config::create("Desk PC", core::Role::Receiver, core::ScreenArrangement::WindowsLeft);
  settings.network.port = 47000;
  settings.network.discovery_port = 47001;
  return settings;
}

// A configuration folder of its own per test, and everything create needs besides the window.
class DesktopAppTest : public ::testing::Test {
 protected:
  DesktopAppContext context() {
    return DesktopAppContext{.textures = &textures,
                             .repaint = [] {},
                             .config_folder = test::fixed_config_folder(folder()),
                             .runtime_parts = [] {
                               RuntimeParts parts;
                               parts.make_platform = mock_platform();
                               return parts;
                             },
                             .clock = &clock,
                             .start_tray = {},
                             .make_updater = [] { return UpdateService(); },
                             .replaced_version = &replaced};
  }

  std::filesystem::path folder() const { return dir.path() / "config"; }

  void write_settings(const core::Config& settings) {
    auto path = config_path(folder());
    ASSERT_TRUE(path);
    ASSERT_TRUE(settings.save(*path));
  }
  void accept_agreement() { ASSERT_TRUE(LegalAcceptance::record_now_in(folder(), clock)); }
  void write_preferences(DesktopPreferences preferences) { ASSERT_TRUE(preferences.save_to_dir(folder())); }

  test::TempDir dir;
  test::FakeClock clock;
  test::RecordingTextureStore textures;
  core::ReplacedVersionNote replaced;
  test::ScopedEnv no_demo{"VELNOR_BURST_DEMO", std::nullopt};
};

TEST(DefaultComputerName, FollowsComputerNameThenHostName) {
  struct Case {
    std::optional<std::string> computer_name;
    std::optional<std::string> host_name;
    std::string expected;
  };
  const Case cases[] = {
      {"OFFICE-PC", "office.lan", "OFFICE-PC"},
      {std::nullopt, "office.lan", "office.lan"},
      {std::nullopt, std::nullopt, "My Windows PC"},
      {"", "office.lan", ""},  // set but empty is still set
      {" Desk ", std::nullopt, " Desk "},  // used unchanged
  };
  for (const Case& c : cases) {
    test::ScopedEnv computer("COMPUTERNAME", c.computer_name);
    test::ScopedEnv host("HOSTNAME", c.host_name);
    EXPECT_EQ(default_computer_name(), c.expected) << c.computer_name.value_or("(unset)");
  }
}

TEST_F(DesktopAppTest, WithoutSettingsTheWizardRunsWithAProposedName) {
  test::ScopedEnv computer("COMPUTERNAME", "OFFICE-PC");
  for (const bool complete : {false, true}) {
    write_preferences(DesktopPreferences{.setup_complete = complete, .setup_step = 0, .tray_explained = false});
    accept_agreement();
    const auto app = DesktopApp::create(context());
    EXPECT_FALSE(app->settings);
    EXPECT_EQ(app->setup_wizard_shown, !app->preferences.setup_complete);
    EXPECT_FALSE(app->start_pending) << "no settings, nothing to start";
    EXPECT_EQ(app->setup_form.computer_name, "OFFICE-PC");
    EXPECT_TRUE(app->setup_form.this_is_source);
    EXPECT_EQ(app->setup_form.arrangement, core::ScreenArrangement::MacLeft);
    EXPECT_FALSE(app->setup_form.name_error);
  }
}

TEST_F(DesktopAppTest, WithSettingsAndTheAgreementTheFirstFrameStartsAndConstructionStartsNothing) {
  write_settings(desk_settings());
  accept_agreement();
  const auto app = DesktopApp::create(context());
  ASSERT_TRUE(app->settings);
  EXPECT_TRUE(app->agreement_accepted);
  EXPECT_TRUE(app->start_pending);
  EXPECT_FALSE(app->runtime);
  EXPECT_FALSE(app->discovery);
  EXPECT_FALSE(app->burst_demo);
  EXPECT_EQ(app->runtime_status, RuntimeStatus::Stopped);
  EXPECT_EQ(app->setup_form.computer_name, "Desk PC");
  EXPECT_FALSE(app->setup_form.this_is_source) << "the settings' role is receiver";
  EXPECT_EQ(app->setup_form.arrangement, core::ScreenArrangement::WindowsLeft);
  EXPECT_EQ(app->settings_section, kNoSettingsSection);
  EXPECT_FLOAT_EQ(app->hero_level_a, 0.22F);
  EXPECT_FLOAT_EQ(app->hero_level_b, 0.5F);
  // The first permission check ran during construction.
  EXPECT_EQ(app->permissions_checked_at, clock.now());
  EXPECT_EQ(app->permissions.size(), 1u);
}

TEST_F(DesktopAppTest, SettingsWithoutTheAgreementWaitForIt) {
  write_settings(desk_settings());
  const auto app = DesktopApp::create(context());
  EXPECT_TRUE(app->settings);
  EXPECT_FALSE(app->agreement_accepted);
  EXPECT_FALSE(app->start_pending);
}

TEST_F(DesktopAppTest, TheDemonstrationBurstRunsForAnyValueButZero) {
  struct Case {
    std::optional<std::string> value;
    bool demo;
  };
  const Case cases[] = {{std::nullopt, false}, {"0", false}, {"1", true}, {"", true}, {"yes", true}};
  for (const Case& c : cases) {
    test::ScopedEnv demo("VELNOR_BURST_DEMO", c.value);
    const auto app = DesktopApp::create(context());
    EXPECT_EQ(app->burst_demo.has_value(), c.demo) << c.value.value_or("(unset)");
  }
}

TEST_F(DesktopAppTest, TheHandOverNoticeGivesWayToATrayThatFailed) {
  replaced.set("0.1.48");
  {
    auto with_tray = context();
    with_tray.start_tray = [](const platform::RgbaImage&, platform::RepaintHandle) {
      return std::expected<std::unique_ptr<platform::TrayHandle>, platform::TrayStartError>(
          std::make_unique<test::FakeTrayHandle>());
    };
    const auto app = DesktopApp::create(std::move(with_tray));
    EXPECT_TRUE(app->tray);
    EXPECT_EQ(app->notice, "Updated: Velnor 0.1.48 was closed and 0.1.49 took over.");
  }
  auto failing = context();
  failing.start_tray = [](const platform::RgbaImage& icon, platform::RepaintHandle)
      -> std::expected<std::unique_ptr<platform::TrayHandle>, platform::TrayStartError> {
    EXPECT_EQ(icon.width, 256u) << "the tray is given the application's icon";
    return std::unexpected(platform::TrayStartError::of(platform::TrayStartError::Kind::NoReport));
  };
  const auto app = DesktopApp::create(std::move(failing));
  EXPECT_FALSE(app->tray);
  EXPECT_EQ(app->notice, platform::TrayStartError::of(platform::TrayStartError::Kind::NoReport).message());
}

TEST_F(DesktopAppTest, CreateUploadsTheBrandTexturesUnderTheirNames) {
  const auto app = DesktopApp::create(context());
  for (const char* name : {"velnor-brand-icon", "velnor-wordmark", "velnor-on-lettering", "velnor-logo-neon-0",
                           "velnor-logo-neon-1"}) {
    EXPECT_TRUE(std::ranges::any_of(textures.calls, [&](const auto& call) {
      return call.call == test::RecordingTextureStore::Call::Create && call.name == name;
    })) << name;
  }
  EXPECT_TRUE(app->brand_icon_texture);
  EXPECT_TRUE(app->neon_textures[0]);
  EXPECT_TRUE(app->neon_textures[1]);
  EXPECT_TRUE(app->film.has_film());
}

// Every owned resource, observed as it is let go, with what had stopped by then.
class OrderedTextures final : public TextureStore {
 public:
  std::function<void(std::string_view)> on_free;
  TextureHandle create(std::string_view name, const platform::RgbaImage& image, TextureOptions options) override {
    return inner.create(name, image, options);
  }
  TextureHandle replace(std::string_view name, const platform::RgbaImage& image, TextureOptions options) override {
    return inner.replace(name, image, options);
  }
  void free(std::string_view name) override { on_free(name); }
  test::RecordingTextureStore inner;
};

class NotedTray final : public platform::TrayHandle {
 public:
  explicit NotedTray(std::function<void()> on_drop) : on_drop_(std::move(on_drop)) {}
  ~NotedTray() override { on_drop_(); }
  void set_status(platform::TrayStatus status) override { tray_.set_status(status); }
  core::Receiver<platform::TrayCommand>& commands() override { return tray_.commands(); }
  bool icon_shown() const override { return tray_.icon_shown(); }

 private:
  test::FakeTrayHandle tray_;
  std::function<void()> on_drop_;
};

TEST_F(DesktopAppTest, TeardownRefusesThePromptStopsRuntimeAndDiscoveryThenReleasesInOrder) {
  write_settings(desk_settings());
  accept_agreement();
  OrderedTextures ordered;
  std::vector<std::string> released;
  auto parts = context();
  parts.textures = &ordered;
  parts.start_tray = [&released](const platform::RgbaImage&, platform::RepaintHandle) {
    return std::expected<std::unique_ptr<platform::TrayHandle>, platform::TrayStartError>(
        std::make_unique<NotedTray>([&released] { released.push_back("tray"); }));
  };
  auto app = DesktopApp::create(std::move(parts));
  test::ScriptedRuntime runtime(*app);
  test::ScriptedDiscovery discovery(*app);
  app->start_discovery();
  app->start_runtime();
  ASSERT_TRUE(app->runtime);
  ASSERT_TRUE(discovery.running());
  auto [reply, answer] = core::make_channel<bool>();
  app->pairing_prompt = PairingPrompt{.reply = std::move(reply), .code = "123456", .peer_name = "Mac", .device_id = "x"};

  std::optional<bool> answer_at_first_release;
  bool shutdown_at_first_release = false;
  bool discovery_ran_at_first_release = true;
  ordered.on_free = [&](std::string_view name) {
    if (released.empty()) {
      if (auto got = answer.try_recv()) answer_at_first_release = *got;
      shutdown_at_first_release = runtime.commands().try_recv().has_value();
      discovery_ran_at_first_release = discovery.running();
    }
    released.emplace_back(name);
  };
  app.reset();

  EXPECT_EQ(answer_at_first_release, false) << "the waiting prompt is refused";
  EXPECT_TRUE(shutdown_at_first_release) << "the runtime is told to stop before anything is released";
  EXPECT_FALSE(discovery_ran_at_first_release);
  const std::vector<std::string> expected = {"velnor-wordmark",    "velnor-on-lettering", "tray",
                                             "velnor-brand-icon", "velnor-logo-neon-0",  "velnor-logo-neon-1"};
  EXPECT_EQ(released, expected);
}

TEST_F(DesktopAppTest, APermissionRefreshReplacesTheWholeList) {
  DesktopApp app;
  app.clock = &clock;
  app.permissions = {platform::PermissionStatus{}, platform::PermissionStatus{}, platform::PermissionStatus{}};
  app.runtime_parts = [] {
    RuntimeParts parts;
    parts.make_platform = mock_platform(platform::PermissionState::Denied);
    return parts;
  };
  clock.advance(5s);
  app.refresh_permissions();
  ASSERT_EQ(app.permissions.size(), 1u);
  EXPECT_EQ(app.permissions[0].state, platform::PermissionState::Denied);
  EXPECT_EQ(app.permissions_checked_at, clock.now());

  app.runtime_parts = [] {
    RuntimeParts parts;
    parts.make_platform = no_platform();
    return parts;
  };
  app.refresh_permissions();
  EXPECT_TRUE(app.permissions.empty()) << "no adapter, no list";
}

// An application with settings and the agreement, the runtime and discovery scripted.
class DesktopAppOperationsTest : public DesktopAppTest {
 protected:
  void SetUp() override {
    app.settings = desk_settings();
    app.agreement_accepted = true;
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(folder());
    app.runtime_parts = [] {
      RuntimeParts parts;
      parts.make_platform = mock_platform();
      return parts;
    };
  }

  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
};

TEST_F(DesktopAppOperationsTest, ASaveWithSharingOffTurnsItOn) {
  app.settings->device_name = "Renamed PC";
  app.save_settings_and_restart();

  auto saved = core::Config::load(*config_path(folder()));
  ASSERT_TRUE(saved) << saved.error().message();
  EXPECT_EQ(saved->device_name, "Renamed PC");
  ASSERT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(runtime.starts()[0].settings.device_name, "Renamed PC");
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  ASSERT_EQ(discovery.starts().size(), 1u);
  EXPECT_EQ(discovery.starts()[0].beacon.device_name, "Renamed PC");
  EXPECT_EQ(app.notice, "Your settings were saved.");
}

TEST_F(DesktopAppOperationsTest, ASaveRestartsARunningRuntimeAndDiscovery) {
  app.start_discovery();
  app.start_runtime();
  app.save_settings_and_restart();
  EXPECT_EQ(runtime.starts().size(), 2u);
  EXPECT_EQ(discovery.starts().size(), 2u);
  EXPECT_TRUE(discovery.running());
  EXPECT_EQ(app.notice, "Your settings were saved.");
}

TEST_F(DesktopAppOperationsTest, AFailedSaveLeavesTheRuntimeAloneAndShowsTheError) {
  app.start_runtime();
  ASSERT_EQ(runtime.starts().size(), 1u);
  // The folder's place is taken by a file, so neither the folder nor the settings can be made.
  std::ofstream(dir.path() / "blocked") << "x";
  const std::filesystem::path blocked = dir.path() / "blocked" / "config";
  app.config_folder = [blocked] { return std::expected<std::filesystem::path, AppError>(blocked); };
  app.settings->device_name = "Unsaved PC";

  app.save_settings_and_restart();
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_FALSE(runtime.commands().try_recv()) << "no Shutdown reached the running runtime";
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  EXPECT_TRUE(discovery.starts().empty());
  EXPECT_EQ(app.notice, runtime_error_message(config_path(blocked).error()));
  EXPECT_EQ(app.notice->rfind("could not create ", 0), 0u) << *app.notice;
  EXPECT_EQ(app.settings->device_name, "Unsaved PC") << "the change stays in memory for a later save";
}

TEST_F(DesktopAppOperationsTest, DiscoveryStartsOnlyWithTheAgreementAndSettingsAndOnce) {
  app.agreement_accepted = false;
  app.start_discovery();
  app.agreement_accepted = true;
  const std::optional<core::Config> kept = std::move(app.settings);
  app.settings.reset();
  app.start_discovery();
  EXPECT_TRUE(discovery.starts().empty());

  app.settings = kept->clone();
  app.start_discovery();
  app.start_discovery();
  ASSERT_EQ(discovery.starts().size(), 1u);
  ASSERT_TRUE(app.discovery);
  const auto identity = net::load_or_create_identity(folder(), "Desk PC", *RuntimeParts{}.identity_protector);
  ASSERT_TRUE(identity);
  const auto& start = discovery.starts()[0];
  EXPECT_EQ(start.beacon, net::Beacon::create(identity->device_id, "Desk PC", 47000));
  EXPECT_EQ(start.port, 47001);
  EXPECT_FALSE(app.notice);

  app.stop_discovery();
  EXPECT_FALSE(app.discovery);
  EXPECT_FALSE(discovery.running());
}

TEST_F(DesktopAppOperationsTest, ACorruptIdentityBecomesTheNoticeAndStartsNoDiscovery) {
  std::filesystem::create_directories(folder());
  std::ofstream(folder() / "identity.json") << "{ not json";
  app.start_discovery();
  EXPECT_FALSE(app.discovery);
  EXPECT_TRUE(discovery.starts().empty());
  const auto expected = net::load_or_create_identity(folder(), "Desk PC", *RuntimeParts{}.identity_protector);
  ASSERT_FALSE(expected);
  EXPECT_EQ(app.notice, runtime_error_message(expected.error().message()));

  // Tried again on a later call, with the same outcome while the file stays corrupt.
  app.notice.reset();
  app.start_discovery();
  EXPECT_TRUE(app.notice);
}

TEST_F(DesktopAppOperationsTest, ARefusedDiscoveryThreadBecomesTheNotice) {
  discovery.refuse_next_start();
  app.start_discovery();
  EXPECT_FALSE(app.discovery);
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->rfind("could not start discovery: ", 0), 0u) << *app.notice;
}

}  // namespace
}  // namespace brindlepot::app
