#include <filesystem>
#include <system_error>
#include <utility>

#include "app/paths/config_folder.h"
#include "app/runtime/desktop_runtime.h"
#include "app/runtime/revision_merge.h"
#include "app/diagnostics/runtime_log.h"
#include "core/base/log.h"

namespace brindlepot::app {

namespace {

constexpr std::string_view kRouteSaveWarning = "could not save the authenticated peer route";
constexpr std::string_view kSourceSaveWarning = "could not persist the pair-wide input source";
constexpr std::string_view kLayoutSaveWarning = "could not persist the pair-wide screen arrangement";
constexpr std::string_view kSharedSaveWarning = "could not store settings shared by the other computer";
constexpr std::string_view kProfileSaveWarning = "could not store keyboard shortcuts edited on the other computer";

core::Role role_of(const std::string& controller, const std::string& own_device_id) {
  return controller == own_device_id ? core::Role::Controller : core::Role::Receiver;
}

}  // namespace

void DesktopRuntime::store_settings_change(std::string_view failure_warning,
                                           const std::function<void(core::Config&)>& change) {
  auto warn = [&](const std::string& error) { core::log::warn(kRuntimeLogTarget, failure_warning, {{"error", error}}); };
  const core::SettingsFileGuard guard = core::Config::lock_settings_file();
  auto path = config_path(config_folder_);
  if (!path) return warn(path.error().full_message());

  std::error_code exists_error;
  const bool exists = std::filesystem::exists(*path, exists_error);
  if (exists_error) return warn(exists_error.message());
  if (!exists) {
    if (auto saved = settings_.save(*path, guard); !saved) warn(saved.error().message());
    return;
  }
  // The user's file stays as it is when it cannot be read: the change lives on in this runtime's
  // copy and in the engine, and is stored by a later save once the file is readable again.
  auto stored = core::Config::load(*path);
  if (!stored) return warn(stored.error().message());
  change(*stored);
  if (auto saved = stored->save(*path, guard); !saved) warn(saved.error().message());
}

void DesktopRuntime::on_session_established(const net::LinkEvent::Connected& connected) {
  timers_.peer_alive_at = clock_->now();
  store_authenticated_route(connected);
  session_peer_id_ = connected.peer_device_id;
  peer_platform_ = connected.peer_platform;
  const bool peer_is_macos = connected.peer_platform == core::Platform::Macos;
  dictation_->set_peer_label(peer_is_macos ? "Mac" : "PC");
  send_keyboard_profile_state();
  send_shared_settings();
  source_negotiated_ = false;
  send_quietly(core::msg::InputSourceState{
      .controller_device_id = settings_.role == core::Role::Controller ? own_device_id_ : *session_peer_id_,
      .revision = settings_.source_revision,
      .author_device_id = own_device_id_});
  send_quietly(core::msg::LayoutState{
      .layout = settings_.layout, .revision = settings_.layout_revision, .author_device_id = own_device_id_});
}

void DesktopRuntime::store_authenticated_route(const net::LinkEvent::Connected& connected) {
  // Only the peer the user picked, authenticated at the very address this computer dialled.
  if (!pending_route_ || connected.inbound || connected.peer_device_id != pending_route_->device_id ||
      connected.peer_addr != pending_route_->address) {
    return;
  }
  std::string text = pending_route_->address.to_string();
  settings_.network.peer_addr = text;
  pending_route_.reset();
  store_settings_change(kRouteSaveWarning, [&](core::Config& stored) { stored.network.peer_addr = text; });
  pending_.connection_info = std::move(text);
}

void DesktopRuntime::on_input_source_state(const core::msg::InputSourceState& claim) {
  if (!session_peer_id_ || !peer_platform_) return;
  const std::string& peer = *session_peer_id_;
  const bool valid = claim.author_device_id == peer &&
                     (claim.controller_device_id == own_device_id_ || claim.controller_device_id == peer) &&
                     storable_revision(claim.revision);
  if (!valid) {
    core::log::warn(kRuntimeLogTarget, "ignored an invalid input-source claim from the peer");
    link_.drop_session();
    return;
  }

  const std::string local = settings_.role == core::Role::Controller ? own_device_id_ : peer;
  const std::uint64_t local_revision = settings_.source_revision;
  std::string controller;
  std::uint64_t revision = local_revision;
  switch (merge_claim(claim.revision, claim.author_device_id, local_revision, own_device_id_)) {
    case ClaimWinner::Peer:
      controller = claim.controller_device_id;
      revision = claim.revision;
      break;
    case ClaimWinner::Local: controller = local; break;
    case ClaimWinner::Neither:
      controller = compare_device_ids(local, claim.controller_device_id) >= 0 ? local : claim.controller_device_id;
      break;
  }
  const core::Role role = role_of(controller, own_device_id_);

  if (role != settings_.role || revision != settings_.source_revision) {
    settings_.role = role;
    settings_.source_revision = revision;
    store_settings_change(kSourceSaveWarning, [&](core::Config& stored) {
      stored.role = role;
      stored.source_revision = revision;
    });
    pending_.input_source_synced = InputSourceSynced{.role = role, .source_revision = revision};
  }

  if (engine_.control_state() != core::ControlState::Disconnected) engine_.on_disconnected();
  engine_.clear_pending_return_edge();
  engine_.set_role(role);
  engine_.on_connected(*peer_platform_ == core::Platform::Macos);
  source_negotiated_ = true;
}

void DesktopRuntime::on_layout_state(const core::msg::LayoutState& claim) {
  if (!session_peer_id_) return;
  if (claim.author_device_id != *session_peer_id_ || !storable_revision(claim.revision)) {
    core::log::warn(kRuntimeLogTarget, "ignored an invalid layout claim from the peer");
    link_.drop_session();
    return;
  }
  if (merge_claim(claim.revision, claim.author_device_id, settings_.layout_revision, own_device_id_) !=
      ClaimWinner::Peer) {
    return;
  }
  if (claim.layout == settings_.layout && claim.revision == settings_.layout_revision) return;
  settings_.layout = claim.layout;
  settings_.layout_revision = claim.revision;
  store_settings_change(kLayoutSaveWarning, [&](core::Config& stored) {
    stored.layout = claim.layout;
    stored.layout_revision = claim.revision;
  });
  engine_.set_layout(claim.layout);
  pending_.layout_synced = LayoutSynced{.layout = claim.layout, .layout_revision = claim.revision};
}

void DesktopRuntime::on_shared_settings(const core::msg::SharedSettings& shared) {
  if (!session_peer_id_ || shared.author_device_id != *session_peer_id_) return;
  if (!storable_revision(shared.revision)) return;
  switch (merge_claim(shared.revision, shared.author_device_id, settings_.shared_revision, own_device_id_)) {
    case ClaimWinner::Peer: break;
    case ClaimWinner::Local: send_shared_settings(); return;
    case ClaimWinner::Neither: return;
  }

  std::optional<core::MicrophoneChoice> microphone;
  if (shared.microphone) {
    if (shared.microphone->owner_device_id == own_device_id_) {
      microphone = core::MicrophoneChoice{core::MicrophoneComputer::This, shared.microphone->name};
    } else if (shared.microphone->owner_device_id == *session_peer_id_) {
      microphone = core::MicrophoneChoice{core::MicrophoneComputer::Other, shared.microphone->name};
    }
  }
  const core::DictationConfig dictation{.microphone = microphone, .model = shared.dictation_model};
  auto apply = [&](core::Config& config) {
    config.clipboard.enabled = shared.clipboard_enabled;
    config.dictation = dictation;
    config.shared_revision = shared.revision;
  };
  apply(settings_);
  engine_.set_clipboard_enabled(shared.clipboard_enabled);
  dictation_->handle_request(DictationRequest{DictationRequest::Choose{dictation}}, dictation_context(), link_ready());
  store_settings_change(kSharedSaveWarning, apply);
  pending_.settings_from_peer = SettingsFromPeer{
      .dictation = dictation, .shared_revision = shared.revision, .clipboard_enabled = shared.clipboard_enabled};
}

void DesktopRuntime::on_keyboard_profile_update(core::KeyboardProfile profile) {
  if (!profile.validate()) return;
  engine_.set_keyboard_profile(profile);
  settings_.keyboard = profile;
  store_settings_change(kProfileSaveWarning, [&](core::Config& stored) { stored.keyboard = profile; });
  pending_.peer_keyboard_profile = std::move(profile);
  send_keyboard_profile_state();
}

void DesktopRuntime::send_keyboard_profile_state() {
  send_quietly(core::msg::KeyboardProfileState{.profile = engine_.config().keyboard});
}

void DesktopRuntime::send_shared_settings() {
  if (!session_peer_id_) return;
  std::optional<core::SharedMicrophone> microphone;
  if (const auto& choice = settings_.dictation.microphone) {
    microphone = core::SharedMicrophone{
        .owner_device_id = choice->computer == core::MicrophoneComputer::This ? own_device_id_ : *session_peer_id_,
        .name = choice->name};
  }
  send_quietly(core::msg::SharedSettings{.revision = settings_.shared_revision,
                                         .author_device_id = own_device_id_,
                                         .clipboard_enabled = settings_.clipboard.enabled,
                                         .microphone = std::move(microphone),
                                         .dictation_model = settings_.dictation.model});
}

void DesktopRuntime::send_peer_keyboard_profile(core::KeyboardProfile profile) {
  send_quietly(core::msg::KeyboardProfileUpdate{.profile = std::move(profile)});
}

void DesktopRuntime::apply_dictation_choice(bool clipboard_enabled, core::DictationConfig dictation,
                                            std::uint64_t shared_revision) {
  settings_.clipboard.enabled = clipboard_enabled;
  settings_.dictation = dictation;
  settings_.shared_revision = shared_revision;
  engine_.set_clipboard_enabled(clipboard_enabled);
  dictation_->handle_request(DictationRequest{DictationRequest::Choose{std::move(dictation)}}, dictation_context(),
                             link_ready());
  send_shared_settings();
}

void DesktopRuntime::keyboard_profile_saved(core::KeyboardProfile profile) {
  if (profile.validate()) {
    engine_.set_keyboard_profile(profile);
    settings_.keyboard = std::move(profile);
  }
  send_keyboard_profile_state();
}

}  // namespace brindlepot::app
