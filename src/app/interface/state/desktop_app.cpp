#include "app/interface/state/desktop_app.h"

#include <imgui.h>

#include <array>
#include <chrono>
#include <string>
#include <utility>

#include "app/interface/art/app_icon.h"
#include "app/interface/art/brand_text.h"
#include "app/interface/kit/interface_theme.h"
#include "app/interface/kit/neon_glow.h"
#include "app/paths/legal_acceptance.h"
#include "app/support/system_summary.h"
#include "app/visuals/burst_animation.h"
#include "brindlepot_interface_assets.h"
#include "core/base/app_version.h"
#include "core/base/environment.h"
#include "core/base/log.h"
#include "core/base/named_choice.h"
#include "platform/crossing_overlay.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kFallbackComputerName = "My Windows PC";
constexpr std::string_view kBurstDemoWarning = "VELNOR_BURST_DEMO is set; replaying a synthetic crossing burst";

std::span<const std::uint8_t> embedded(std::string_view name) {
  return assets::find_asset(name).value_or(std::span<const std::uint8_t>{});
}

std::string neon_texture_name(std::size_t pass) { return std::string(kNeonTexturePrefix) + std::to_string(pass); }

// The demonstration draws on the ribbon window of a platform made for it; the adapter itself is
// not kept, the overlay outlives it.
BurstDriver start_burst_demo(const RuntimeParts& parts) {
  std::shared_ptr<platform::CrossingOverlay> overlay;
  if (auto adapter = parts.make_platform(true)) overlay = (*adapter)->create_crossing_overlay();
  if (!overlay) overlay = std::make_shared<platform::NullCrossingOverlay>();
  return BurstDriver::start(std::move(overlay), BurstDriverOptions{.renderer = parts.ribbon_renderer,
                                                                   .clock = parts.clock,
                                                                   .spawner = parts.spawn_thread});
}

std::string hand_over_notice(std::string_view replaced_version) {
  return "Updated: Velnor " + std::string(replaced_version) + " was closed and " + std::string(core::kAppVersion) +
         " took over.";
}

}  // namespace

std::string_view runtime_status_name(RuntimeStatus status) {
  static constexpr std::array<std::string_view, 4> kNames{"Stopped", "Starting", "Running", "Error"};
  return core::name_in(kNames, status, "Stopped");
}

std::string system_summary(const DesktopApp& app) {
  return system_summary(SystemSummaryFacts{.process_launcher = app.system_services().process_launcher.get(),
                                           .runtime_status = runtime_status_name(app.runtime_status),
                                           .link = app.link_status,
                                           .pause_reason = app.pause_reason,
                                           .setup_complete = app.preferences.setup_complete,
                                           .permissions = app.permissions});
}

std::unique_ptr<DesktopApp> DesktopApp::create(DesktopAppContext context) {
  auto app = std::make_unique<DesktopApp>();
  app->textures = context.textures;
  app->repaint = std::move(context.repaint);
  if (context.config_folder) app->config_folder = std::move(context.config_folder);
  if (context.runtime_parts) app->runtime_parts = std::move(context.runtime_parts);
  app->clock = context.clock;
  TextureStore& textures = *app->textures;

  // The fonts are baked by the window, which knows its content scale.
  if (ImGui::GetCurrentContext() != nullptr) apply_interface_theme(ImGui::GetStyle());

  const platform::RgbaImage icon = bundled_app_icon();
  app->brand_icon_texture = textures.create(kBrandIconTextureName, icon, TextureOptions{});

  const auto folder = app->config_folder();
  if (folder) {
    if (auto path = config_path(*folder)) {
      if (auto loaded = core::Config::load(*path)) app->settings = std::move(*loaded);
    }
  }
  if (app->settings) {
    app->setup_form = SetupForm{.computer_name = app->settings->device_name,
                                .name_error = std::nullopt,
                                .this_is_source = app->settings->role == core::Role::Controller,
                                .arrangement = app->settings->layout};
  } else {
    app->setup_form = SetupForm{.computer_name = default_computer_name(),
                                .name_error = std::nullopt,
                                .this_is_source = true,
                                .arrangement = core::ScreenArrangement::MacLeft};
  }
  app->agreement_accepted = folder && LegalAcceptance::is_current_in(*folder);
  app->preferences = folder ? DesktopPreferences::load_from_dir(*folder, app->settings.has_value())
                            : DesktopPreferences{.setup_complete = app->settings.has_value()};

  if (burst_demo_requested_by_environment()) {
    core::log::warn(kGuiLogTarget, kBurstDemoWarning);
    app->burst_demo.emplace(start_burst_demo(app->runtime_parts()));
  }

  app->wordmark_texture = load_lettering_texture(textures, kWordmarkTextureName, embedded("velnor-wordmark.png"));
  app->on_lettering_texture =
      load_lettering_texture(textures, kOnLetteringTextureName, embedded("velnor-on-lettering.png"));
  app->film = Film::load(embedded("setup.qzfilm"));
  app->updater = context.make_updater();
  FeedbackParts feedback_parts;
  feedback_parts.config_folder = app->config_folder;
  app->feedback = FeedbackForm(std::move(feedback_parts));

  for (std::size_t pass = 0; pass < app->neon_textures.size(); ++pass) {
    app->neon_textures[pass] =
        textures.create(neon_texture_name(pass), neon_glow(icon, static_cast<NeonPass>(pass)), TextureOptions{});
  }

  if (const std::optional<std::string> replaced = context.replaced_version->get()) {
    core::log::info(kGuiLogTarget, "replaced an older copy", {{"version", *replaced}});
    app->notice = hand_over_notice(*replaced);
  }

  app->permissions_checked_at = app->clock->now() - 10s;
  app->setup_wizard_shown = !app->preferences.setup_complete;
  app->start_pending = app->settings.has_value() && app->agreement_accepted;
  app->refresh_permissions();

  if (context.start_tray) {
    auto tray = context.start_tray(icon, app->repaint);
    if (tray) {
      app->tray = std::move(*tray);
    } else {
      core::log::warn(kGuiLogTarget, "the tray did not start", {{"error", tray.error().message()}});
      app->notice = tray.error().message();
    }
  }
  return app;
}

DesktopApp::~DesktopApp() {
  // C++ would let go of the members last-declared first; the order here is the state's own.
  stop_runtime();
  stop_discovery();
  const auto free_texture = [this](std::string_view name, TextureHandle& texture) {
    if (textures != nullptr && texture) textures->free(name);
    texture = {};
  };
  free_texture(kWordmarkTextureName, wordmark_texture);
  free_texture(kOnLetteringTextureName, on_lettering_texture);
  film = Film();
  dictation_window = {};
  tray.reset();
  pause_reason.reset();
  free_texture(kBrandIconTextureName, brand_icon_texture);
  for (std::size_t pass = 0; pass < neon_textures.size(); ++pass) {
    free_texture(neon_texture_name(pass), neon_textures[pass]);
  }
  burst_demo.reset();
  settings.reset();
}

std::string default_computer_name() {
  if (auto name = core::environment_text("COMPUTERNAME")) return std::move(*name);
  if (auto name = core::environment_text("HOSTNAME")) return std::move(*name);
  return std::string(kFallbackComputerName);
}

}  // namespace brindlepot::app
