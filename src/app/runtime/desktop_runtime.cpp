#include "app/runtime/desktop_runtime.h"

#include <utility>

#include "app/paths/config_folder.h"
#include "app/runtime/runtime_link_config.h"
#include "core/base/saturating_duration.h"

namespace brindlepot::app {

std::optional<std::string> missing_permissions_text(std::span<const platform::PermissionStatus> report) {
  std::string list;
  for (const platform::PermissionStatus& entry : report) {
    if (entry.state != platform::PermissionState::Denied) continue;
    if (!list.empty()) list += "\n\n";
    list += platform::permission_kind_name(entry.kind);
    list += '\n';
    list += entry.explanation;
  }
  if (list.empty()) return std::nullopt;
  return std::string(kMissingPermissionText) + "\n\n" + list;
}

struct DesktopRuntime::Parts {
  core::Config settings;
  std::filesystem::path config_folder;
  const core::Clock* clock;
  net::PeerLink link;
  core::Receiver<CapturedInput> capture_events;
  BurstDriver burst;
  std::unique_ptr<DictationService> dictation;
  Engine engine;
  RuntimeAdapter* platform;
  std::optional<MotionTraceWriter> motion_trace;
  std::string own_device_id;
  std::optional<PendingRoute> pending_route;
};

DesktopRuntime::DesktopRuntime(Parts parts)
    : settings_(std::move(parts.settings)),
      config_folder_(std::move(parts.config_folder)),
      clock_(parts.clock),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      link_(std::move(parts.link)),
      peer_(link_.sender()),
      capture_events_(std::move(parts.capture_events)),
      burst_(std::move(parts.burst)),
      dictation_(std::move(parts.dictation)),
      engine_(std::move(parts.engine)),
      platform_(parts.platform),
      motion_trace_(std::move(parts.motion_trace)),
      own_device_id_(std::move(parts.own_device_id)),
      pending_route_(std::move(parts.pending_route)),
      timers_(RuntimeTimers::at_start(clock_->now())),
      clipboard_poll_interval_(core::saturating_duration_cast<core::Duration>(settings_.clipboard.poll_interval)) {
  capture_events_.ring_on_arrival(wake_);
  link_.events().ring_on_arrival(wake_);
}

// Each early return lets go of the locals built so far in reverse order: the capture channel and
// its sink, the engine's sender, the link (stopped), then the adapter, which stops capture first
// if it had started.
std::expected<DesktopRuntime, AppError> DesktopRuntime::start(RuntimeStart start, RuntimeParts parts) {
  const core::Clock& clock = parts.clock != nullptr ? *parts.clock : core::system_clock();
  // A record read from the file has passed these checks; one built in memory may not have, and
  // its values would reach the link's clocks and the engine's arithmetic unchecked.
  if (auto usable = start.settings.validate_usable(); !usable) return std::unexpected(AppError(usable.error().message()));

  auto made = parts.make_platform(start.crossing_effect);
  if (!made) return std::unexpected(AppError(std::string(kPlatformAdapterFailedText), std::move(made.error())));
  if (!*made) {
    return std::unexpected(AppError(std::string(kPlatformAdapterFailedText),
                                    platform::PlatformError::unsupported("no platform adapter was made")));
  }
  auto adapter = std::make_unique<RuntimeAdapter>(std::move(*made));

  if (auto denied = missing_permissions_text(adapter->permissions())) return std::unexpected(AppError(*denied));

  auto trust_store_path = trusted_peers_path(start.config_folder);
  if (!trust_store_path) return std::unexpected(std::move(trust_store_path.error()));

  std::string own_device_id = start.identity.device_id;
  net::LinkConfig link_config =
      build_link_config(start.settings, std::move(start.identity), std::move(*trust_store_path),
                        std::move(start.pairing_confirmer), start.pending_route);
  link_config.clock = &clock;
  auto link = parts.start_link(std::move(link_config));
  if (!link) return std::unexpected(AppError(std::string(kPeerLinkFailedText), std::move(link.error())));

  EngineConfig engine_config = EngineConfig::from_settings(start.settings, own_device_id);
  auto engine_sender = std::make_unique<LinkMessageSender>(link->sender());

  auto [capture_sender, capture_events] = core::make_channel<CapturedInput>();
  auto sink = std::make_shared<RuntimeCaptureSink>(std::move(capture_sender), clock);
  if (auto started = adapter->start_capture(sink); !started) {
    return std::unexpected(AppError(std::string(kInputCaptureFailedText), std::move(started.error())));
  }
  sink.reset();  // capture holds it now; the channel closes once capture lets go

  BurstDriver burst = BurstDriver::disabled();
  if (start.crossing_effect) {
    burst = BurstDriver::start(
        adapter->create_crossing_overlay(),
        BurstDriverOptions{.renderer = parts.ribbon_renderer, .clock = &clock, .spawner = parts.spawn_thread});
  }

  const std::string label = adapter->is_macos() ? "Mac" : "PC";
  std::unique_ptr<DictationService> dictation = parts.make_dictation(DictationServiceStart{
      .settings = start.settings.dictation,
      .hud = adapter->create_dictation_hud(),
      .label = label,
      .config_folder = start.config_folder,
      .clock = &clock,
      .snapshot_slot = parts.dictation_snapshot != nullptr ? parts.dictation_snapshot : &DictationSnapshotSlot::process()});
  if (!dictation) dictation = std::make_unique<IdleDictationService>();

  RuntimeAdapter* platform = adapter.get();
  auto engine = Engine::create(std::move(adapter), std::move(engine_sender), std::move(engine_config),
                               link->telemetry(),
                               EngineOptions{.clock = &clock, .start_pointer_output = parts.start_pointer_output});
  if (!engine) return std::unexpected(std::move(engine.error()));
  // The display may have changed while the parts above were being built.
  engine->refresh_display_metrics();

  std::optional<MotionTraceWriter> motion_trace = start_runtime_motion_trace(
      motion_trace_path(start.config_folder), MotionTraceOptions{.clock = &clock, .spawner = parts.spawn_thread});

  return DesktopRuntime(Parts{.settings = std::move(start.settings),
                              .config_folder = std::move(start.config_folder),
                              .clock = &clock,
                              .link = std::move(*link),
                              .capture_events = std::move(capture_events),
                              .burst = std::move(burst),
                              .dictation = std::move(dictation),
                              .engine = std::move(*engine),
                              .platform = platform,
                              .motion_trace = std::move(motion_trace),
                              .own_device_id = std::move(own_device_id),
                              .pending_route = std::move(start.pending_route)});
}

bool DesktopRuntime::link_ready() const {
  return link_.session_ready();
}

}  // namespace brindlepot::app
