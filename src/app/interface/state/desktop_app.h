#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/base/app_error.h"
#include "app/base/os_services.h"
#include "app/engine/test_drive_progress.h"
#include "app/interface/art/film.h"
#include "app/interface/dictation_window/dictation_window_state.h"
#include "app/interface/keyboard_editor/keyboard_editor.h"
#include "app/interface/kit/texture_store.h"
#include "app/paths/config_folder.h"
#include "app/paths/desktop_preferences.h"
#include "app/runtime/pending_route.h"
#include "app/runtime/runtime_messages.h"
#include "app/runtime/runtime_parts.h"
#include "app/runtime/runtime_thread.h"
#include "app/support/feedback_form.h"
#include "app/support/update_service.h"
#include "app/visuals/burst_driver.h"
#include "core/base/clock.h"
#include "core/base/control_state.h"
#include "core/base/replaced_version_note.h"
#include "core/input/keyboard_profile.h"
#include "core/settings/config.h"
#include "core/settings/screen_arrangement.h"
#include "net/discovery/discovered_peer.h"
#include "net/discovery/discovery_threads.h"
#include "net/identity/trust_store.h"
#include "net/link/link_status.h"
#include "platform/image/png_image.h"
#include "platform/permission_status.h"
#include "platform/tray_handle.h"

namespace brindlepot::app {

class Ui;
class WindowFrame;

inline constexpr std::string_view kAcceptAgreementNotice = "Accept the Velnor EULA before starting the service.";
inline constexpr std::string_view kSettingsSavedNotice = "Your settings were saved.";
inline constexpr std::string_view kBrandIconTextureName = "velnor-brand-icon";
inline constexpr std::string_view kNeonTexturePrefix = "velnor-logo-neon-";
inline constexpr std::string_view kGuiLogTarget = "brindlepot_app::gui";
// The main window's central panel, which holds the page.
inline constexpr std::string_view kMainPanelTitle = "Velnor";
// `settings_section` of the home view.
inline constexpr std::uint8_t kNoSettingsSection = 255;

class WindowFrame;

// The interface's view of the runtime.
enum class RuntimeStatus : std::uint8_t { Stopped, Starting, Running, Error };
// "Stopped", "Starting", …: in the system summary and for the test driver.
std::string_view runtime_status_name(RuntimeStatus status);
// A runtime is at work or about to be.
constexpr bool runtime_active(RuntimeStatus status) {
  return status == RuntimeStatus::Starting || status == RuntimeStatus::Running;
}

// What the setup wizard writes as the first settings.
struct SetupForm {
  std::string computer_name;
  std::optional<std::string> name_error;
  bool this_is_source = true;
  core::ScreenArrangement arrangement = core::ScreenArrangement::MacLeft;
};

// A computer heard by discovery, with the frame that last stored it.
struct NearbyComputer {
  net::DiscoveredPeer peer;
  core::Instant last_seen;
};

// The trust store as the logic step last read it.
struct TrustedPeersCache {
  core::Instant read_at;
  net::TrustStore peers;
};

// The setup wizard's marks for the visit of the step it shows.
struct WizardProgress {
  std::uint64_t shown_step = 0;
  std::optional<core::Instant> entered_at;
  std::optional<core::Instant> advance_started_at;
  std::optional<core::Instant> mouse_applied_at;
  bool entered_forward = false;
  bool flipped_sides = false;
  bool mouse_seen = false;
};

// The activity times of the latest status snapshot.
struct SnapshotTimes {
  std::optional<core::Instant> local_activity_at;
  std::optional<core::Instant> peer_activity_at;
};

using ConfigFolderLookup = std::function<std::expected<std::filesystem::path, AppError>()>;
using RuntimeStarter = std::function<std::expected<RuntimeHandle, std::error_code>(
    core::Config settings, std::optional<PendingRoute> pending_route, std::optional<std::string> pause_reason,
    std::expected<std::filesystem::path, AppError> config_folder, RuntimeParts parts)>;
using DiscoveryStarter =
    std::function<std::expected<net::DiscoveryHandle, std::error_code>(net::Beacon beacon, std::uint16_t port)>;

// What DesktopApp::create needs of the window and the system.
struct DesktopAppContext {
  // Must outlive the application state.
  TextureStore* textures = nullptr;
  platform::RepaintHandle repaint;
  // Each left empty keeps the application state's own default.
  ConfigFolderLookup config_folder;
  std::function<RuntimeParts()> runtime_parts;
  // Must outlive the application state.
  const core::Clock* clock = &core::system_clock();
  // Empty: no tray, as where the system has no notification area.
  platform::TrayStarter start_tray;
  std::function<UpdateService()> make_updater = [] { return UpdateService(); };
  // The version of an older copy this launch replaced, for the first notice.
  const core::ReplacedVersionNote* replaced_version = &core::replaced_version_note();
};

// Everything the interface knows. Owned resources come first, in the order in which they are
// torn down; `DesktopApp::create` fills them for the window, while a bare DesktopApp{} is the
// plain record.
struct DesktopApp {
  DesktopApp() = default;
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  // Stops the runtime (refusing a waiting prompt first), then discovery, then lets go of the
  // owned fields in declaration order, the tray's thread joined among them.
  ~DesktopApp();

  // Builds the whole state for the window, in the fixed order of start-up; never fails. Starts no
  // thread but the tray and, when asked for, the demonstration burst.
  static std::unique_ptr<DesktopApp> create(DesktopAppContext context);

  TextureHandle wordmark_texture;
  TextureHandle on_lettering_texture;
  Film film;
  UpdateService updater;
  FeedbackForm feedback;
  KeyboardEditor keyboard_editor;
  DictationWindowState dictation_window;
  std::unique_ptr<platform::TrayHandle> tray;
  std::optional<std::string> pause_reason;
  TextureHandle brand_icon_texture;
  std::array<TextureHandle, 2> neon_textures;
  std::optional<BurstDriver> burst_demo;
  std::optional<core::Config> settings;
  SetupForm setup_form;
  std::optional<RuntimeHandle> runtime;
  net::LinkStatus link_status;
  std::optional<PairingPrompt> pairing_prompt;
  std::optional<net::DiscoveryHandle> discovery;
  std::map<std::string, NearbyComputer, std::less<>> nearby_computers;
  // The computer the user picked to connect to.
  std::optional<PendingRoute> pending_route;
  std::optional<TrustedPeersCache> trusted_peers_cache;
  std::vector<platform::PermissionStatus> permissions;
  std::optional<std::string> notice;
  std::optional<std::string> agreement_error;
  std::optional<double> hero_clock;
  float hero_level_a = 0.22F;
  float hero_level_b = 0.5F;
  core::Instant permissions_checked_at;
  WizardProgress wizard_progress;
  SnapshotTimes snapshot_times;
  // Tells a fresh connection attempt from a stale one.
  std::optional<core::Instant> runtime_started_at;
  DesktopPreferences preferences;
  std::optional<core::KeyboardProfile> peer_profile;
  std::optional<core::KeyboardProfile> profile_sent_to_peer;
  TestDriveProgress test_drive_progress;
  bool setup_wizard_shown = false;
  bool tray_dialog_shown = false;
  bool window_hidden = false;
  bool quitting = false;
  bool forget_requested = false;
  bool start_pending = false;
  bool agreement_accepted = false;
  bool agreement_ticked = false;
  RuntimeStatus runtime_status = RuntimeStatus::Stopped;
  core::ControlState pointer_state = core::ControlState::Disconnected;
  std::uint8_t settings_section = kNoSettingsSection;

  // Where the runtime keeps its files; looked up at every start.
  ConfigFolderLookup config_folder = [] { return config_dir(); };
  std::function<RuntimeParts()> runtime_parts = program_runtime_parts;
  const core::Clock* clock = &core::system_clock();
  RuntimeStarter runtime_starter = RuntimeHandle::start;
  DiscoveryStarter discovery_starter = [](net::Beacon beacon, std::uint16_t port) {
    return net::DiscoveryHandle::start(std::move(beacon), port);
  };
  // The system's services the pages reach (known folders, file manager, browser, launcher).
  std::function<const OsServices&()> system_services = []() -> const OsServices& { return os_services(); };
  // Where the textures live; none for the plain record.
  TextureStore* textures = nullptr;
  platform::RepaintHandle repaint;

  // Stops any runtime first (keeping a safety pause across the restart), then starts one when
  // the agreement is accepted and settings are loaded. A folder that cannot be determined reaches
  // the interface as the runtime's one Failed event.
  void start_runtime();
  // Refuses a waiting pairing prompt, drops the handle (which waits for the stop sequence) and
  // resets the interface's copies. Safe when nothing runs.
  void stop_runtime();

  // Starts the two discovery threads when the agreement is accepted, settings exist and none
  // run; a failure becomes the notice and leaves no thread running.
  void start_discovery();
  // Stops discovery and waits for its threads.
  void stop_discovery();
  // Starts discovery and the runtime once when `start_pending` is armed and the agreement is
  // accepted, disarming it.
  void run_pending_start();
  // The tray's Quit: stops the runtime and discovery and closes the window for good.
  void quit(WindowFrame& frame);

  // The frame's work that draws nothing, before the drawing step: the pending start, the
  // runtime's events, discovery, following a trusted computer, the permission re-check, the
  // tray's commands and status, bringing back a hidden window, the next repaint. Never blocks.
  void logic(WindowFrame& frame);

  // Replaces the permission list with a fresh one from a short-lived platform adapter (none when
  // the adapter cannot be made).
  void refresh_permissions();
  // Saves the settings copy, then restarts discovery and the runtime; a failure becomes the
  // notice and leaves both as they were. True when the settings were written.
  bool save_settings_and_restart();
  // Writes `config` as the settings file of the configuration folder.
  std::expected<void, AppError> write_settings(const core::Config& config) const;
  // Writes the preferences into the configuration folder; a failure becomes the notice and the
  // preferences in memory stay as they are, so the next save retries them whole.
  void save_setup_progress();

  // The drawing step, once per frame after the logic step: the updater's hand-over, closing to
  // the tray, the page, the floating windows and what the user did in them.
  void ui(Ui& root, WindowFrame& frame);
};

// Brings the main window forward: visible, not minimised, focused, then repainted at once.
void show_window(WindowFrame& frame);

// The system summary (feedback, diagnostics archive) of this copy as it stands.
std::string system_summary(const DesktopApp& app);

// The computer's name proposed when no settings exist: COMPUTERNAME, else HOSTNAME (each only
// when valid Unicode, used unchanged), else "My Windows PC".
std::string default_computer_name();

}  // namespace brindlepot::app
