#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/interface/kit/window_shell.h"
#include "app/interface/state/connect_rule.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/paths/config_folder.h"
#include "core/base/log.h"
#include "core/base/overloaded.h"
#include "platform/tray.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using net::ConnectionState;

constexpr std::chrono::milliseconds kIdleRepaint = 100ms;
// A computer not heard for this many whole seconds has left the list.
constexpr std::chrono::seconds kNearbyExpiry = 5s;
constexpr core::Duration kTrustedPeersReload = 1s;
constexpr core::Duration kPermissionRecheck = 3s;

constexpr platform::TrayStatus kTrayConnected = 0;
constexpr platform::TrayStatus kTrayNotConnected = 1;
constexpr platform::TrayStatus kTrayPaused = 2;
constexpr platform::TrayStatus kTrayOff = 3;
constexpr platform::TrayStatus kTrayError = 4;

std::string peer_label(const DesktopApp& app) { return short_peer_label(app.link_status.peer_platform); }

// A connected link ends what was said while connecting: that a connection is being made, and
// why the last attempt was refused.
void forget_connecting(DesktopApp& app) {
  if (app.connecting_notice && app.notice == app.connecting_notice) app.notice.reset();
  app.connecting_notice.reset();
  app.link_refusal.reset();
}

void apply_runtime_event(DesktopApp& app, RuntimeEvent event) {
  std::visit(
      core::Overloaded{
          [&](RuntimeEvent::KeyDetected& detected) { app.keyboard_editor.apply_detected_key(detected.key, app.clock->now()); },
          [&](RuntimeEvent::Running&) { app.runtime_status = RuntimeStatus::Running; },
          [&](RuntimeEvent::ConnectionInfo& info) {
            // The runtime has already written the address into the settings file.
            if (app.settings) app.settings->network.peer_addr = std::move(info.peer_addr);
            app.pending_route.reset();
            app.trusted_peers_cache.reset();
          },
          [&](StatusSnapshot& snapshot) {
            app.pause_reason = std::move(snapshot.pause_reason);
            if (snapshot.link_status) app.link_status = *snapshot.link_status;
            app.pointer_state = snapshot.control_state;
            app.test_drive_progress = snapshot.test_drive;
            app.snapshot_times = SnapshotTimes{snapshot.local_activity_at, snapshot.peer_activity_at};
            app.runtime_status = RuntimeStatus::Running;
            if (app.link_status.state == ConnectionState::Connected) forget_connecting(app);
          },
          [&](PairingPrompt& prompt) {
            if (app.declined_pairings.contains(prompt.device_id)) {
              // A person here said no to this computer; its dialling again does not ask again.
              core::log::info(kGuiLogTarget, "refused a pairing that was cancelled here before",
                              {{"peer_device_id", prompt.device_id}});
              prompt.refuse();
              return;
            }
            // Only the newest question can be answered; the runtime reads the older one as refused.
            if (app.pairing_prompt) app.pairing_prompt->refuse();
            core::log::info(kGuiLogTarget, "asking whether to pair", {{"peer_device_id", prompt.device_id}});
            app.pairing_prompt = std::move(prompt);
          },
          [&](InputSourceSynced& synced) {
            if (app.settings) {
              app.settings->role = synced.role;
              app.settings->source_revision = synced.source_revision;
            }
            app.notice = "The pointer's starting computer was synchronized across both computers.";
          },
          [&](LayoutSynced& synced) {
            if (app.settings) {
              app.settings->layout = synced.layout;
              app.settings->layout_revision = synced.layout_revision;
            }
            app.notice = "The screen arrangement was synchronized across both computers.";
          },
          [&](RuntimeEvent::PeerKeyboardProfile& update) {
            if (app.settings) {
              app.settings->keyboard = update.profile;
              app.keyboard_editor.accept_own_profile(update.profile);
            }
            app.notice = "Keyboard shortcuts for this PC were updated from the " + peer_label(app) + ".";
          },
          [&](RuntimeEvent::ProfileSavedOnPeer& saved) {
            if (saved.profile && app.profile_sent_to_peer == saved.profile) {
              app.profile_sent_to_peer.reset();
              app.notice = "Keyboard shortcuts saved on the " + peer_label(app) + ".";
            }
            app.keyboard_editor.accept_peer_profile(saved.profile);
            app.peer_profile = std::move(saved.profile);
          },
          [&](SettingsFromPeer& shared) {
            if (app.settings) {
              app.settings->clipboard.enabled = shared.clipboard_enabled;
              app.settings->dictation = shared.dictation;
              app.settings->shared_revision = shared.shared_revision;
            }
            app.notice = "Settings were updated from the " + peer_label(app) + ".";
          },
          [&](LinkRefused& refused) {
            // The link refuses again at each attempt: the same refusal is told once, unless it
            // answers a "Connecting to …" still shown.
            const bool connecting = app.connecting_notice && app.notice == app.connecting_notice;
            if (app.link_refusal != refused || connecting) app.notice = refused.message;
            app.connecting_notice.reset();
            app.link_refusal = std::move(refused);
          },
          [&](RuntimeEvent::Failed& failed) {
            app.runtime_status = RuntimeStatus::Error;
            app.notice = std::move(failed.message);
          },
          [&](RuntimeEvent::Stopped&) { app.runtime_status = RuntimeStatus::Stopped; },
      },
      event.value);
}

void drain_runtime_events(DesktopApp& app) {
  if (!app.runtime) return;
  // Taken whole first: applying an event must not race the runtime's next ones into this frame.
  std::vector<RuntimeEvent> events;
  while (auto event = app.runtime->events().try_recv()) events.push_back(std::move(*event));
  for (RuntimeEvent& event : events) apply_runtime_event(app, std::move(event));
}

void keep_nearby_computers(DesktopApp& app, core::Instant now) {
  if (app.link_status.state == ConnectionState::Connected) {
    app.stop_discovery();
    app.nearby_computers.clear();
  } else if (!app.discovery && runtime_active(app.runtime_status)) {
    app.start_discovery();
  }
  if (app.discovery) {
    for (net::ScanResult& batch : app.discovery->take_results()) {
      for (net::DiscoveredPeer& peer : batch) {
        std::string device_id = peer.beacon.device_id;
        app.nearby_computers.insert_or_assign(std::move(device_id), NearbyComputer{std::move(peer), now});
      }
    }
  }
  std::erase_if(app.nearby_computers, [now](const auto& entry) {
    return std::chrono::duration_cast<std::chrono::seconds>(now - entry.second.last_seen) >= kNearbyExpiry;
  });
}

// An unreadable trust store counts as empty until the next reload.
net::TrustStore read_trusted_peers(const DesktopApp& app) {
  auto folder = app.config_folder();
  if (!folder) return {};
  auto path = trusted_peers_path(*folder);
  if (!path) return {};
  return net::load_trusted_peers(*path).value_or(net::TrustStore{});
}

// The one trusted computer discovery hears, when it answers somewhere else than the link dials.
void follow_trusted_computer(DesktopApp& app, core::Instant now) {
  const ConnectionState link = app.link_status.state;
  if (link == ConnectionState::Pairing || link == ConnectionState::Connected) return;
  if (app.runtime_status != RuntimeStatus::Running && app.runtime_status != RuntimeStatus::Error) return;

  const std::optional<std::string> target = current_connect_target(app);
  if (!app.trusted_peers_cache || now - app.trusted_peers_cache->read_at >= kTrustedPeersReload) {
    app.trusted_peers_cache = TrustedPeersCache{now, read_trusted_peers(app)};
  }
  const net::TrustStore& trusted = app.trusted_peers_cache->peers;
  const net::DiscoveredPeer* candidate = nullptr;
  for (const auto& [device_id, computer] : app.nearby_computers) {
    if (!trusted.get(device_id) || app.declined_pairings.contains(device_id)) continue;
    if (candidate != nullptr) return;
    candidate = &computer.peer;
  }
  if (candidate == nullptr) return;

  const std::string address = candidate->connect_address();
  const bool cooled_down = !app.runtime_started_at || now - *app.runtime_started_at >= kRecentStartWindow;
  if (target && (address == *target || !cooled_down)) return;

  const net::DiscoveredPeer followed = *candidate;
  core::log::info(kGuiLogTarget, "following the trusted computer to the address it is reachable at",
                  {{"was", target.value_or("none")}});
  app.pending_route = PendingRoute{followed.beacon.device_id, followed.dial_address()};
  app.runtime_started_at = now;
  app.stop_discovery();
  app.start_discovery();
  app.start_runtime();
  // After the start, which clears the notice.
  app.notice = "Reconnecting to " + followed.beacon.device_name + "…";
  app.connecting_notice = app.notice;
}

void recheck_permissions(DesktopApp& app, core::Instant now) {
  if (now - app.permissions_checked_at <= kPermissionRecheck) return;
  const bool missing = std::ranges::any_of(
      app.permissions, [](const auto& entry) { return entry.state != platform::PermissionState::Granted; });
  if (missing) app.refresh_permissions();
}

void bring_window_back(DesktopApp& app, WindowFrame& frame) {
  app.window_hidden = false;
  show_window(frame);
}

void toggle_pause(DesktopApp& app, WindowFrame& frame) {
  if (!app.settings || !app.agreement_accepted) {
    bring_window_back(app, frame);
  } else if (!app.pause_reason) {
    if (app.runtime_status == RuntimeStatus::Stopped || app.runtime_status == RuntimeStatus::Error) {
      app.refresh_permissions();
      app.start_runtime();
    } else if (app.runtime) {
      app.runtime->send(RuntimeCommand::PauseFromTray{});
    }
  } else if (app.link_status.state == ConnectionState::Connected) {
    if (app.runtime) app.runtime->send(RuntimeCommand::ResumeSharing{});
  } else {
    bring_window_back(app, frame);
  }
}

void obey_tray(DesktopApp& app, WindowFrame& frame) {
  if (!app.tray) return;
  while (auto command = app.tray->commands().try_recv()) {
    core::log::info(kGuiLogTarget, "tray command", {{"command", platform::tray_command_name(*command)}});
    switch (*command) {
      case platform::TrayCommand::Open:
        bring_window_back(app, frame);
        break;
      case platform::TrayCommand::SendFeedback:
        app.settings_section = stored_byte(SettingsSection::SendFeedback);
        bring_window_back(app, frame);
        break;
      case platform::TrayCommand::Quit:
        app.quit(frame);
        break;
      case platform::TrayCommand::TogglePause:
        toggle_pause(app, frame);
        break;
    }
  }
}

platform::TrayStatus tray_status(const DesktopApp& app) {
  if (app.pause_reason) return kTrayPaused;
  switch (app.runtime_status) {
    case RuntimeStatus::Stopped:
      return kTrayOff;
    case RuntimeStatus::Error:
      return kTrayError;
    case RuntimeStatus::Starting:
    case RuntimeStatus::Running:
      break;
  }
  return app.link_status.state == ConnectionState::Connected ? kTrayConnected : kTrayNotConnected;
}

}  // namespace

void show_window(WindowFrame& frame) {
  frame.send(ViewportCommand::visible(true));
  frame.send(ViewportCommand::minimized(false));
  frame.send(ViewportCommand::focus());
  frame.request_repaint_after(0ms);
}

void DesktopApp::logic(WindowFrame& frame) {
  run_pending_start();
  drain_runtime_events(*this);
  keep_nearby_computers(*this, clock->now());
  follow_trusted_computer(*this, clock->now());
  recheck_permissions(*this, clock->now());
  obey_tray(*this, frame);
  if (tray) tray->set_status(tray_status(*this));
  // Without an icon the window is the only way back to the program; a prompt needs an answer.
  if (window_hidden && (!tray || !tray->icon_shown() || pairing_prompt)) bring_window_back(*this, frame);
  frame.request_repaint_after(kIdleRepaint);
}

}  // namespace brindlepot::app
