/*
 * Runs a desktop runtime on its own thread and connects it to the interface through two channels,
 * commands going in and events coming out. RuntimeHandle::start creates the channels and the
 * thread, whose body builds a RuntimeLoop, repeats pass until it returns false and then calls
 * finish. The runtime belongs to the loop, so commands are carried out between ticks on that one
 * thread. Pairing questions take another path: the link's supervisor posts a prompt to the
 * interface and blocks on a reply channel made for that prompt. The handle's destructor relies on
 * its order of steps to get both threads to end.
 */
#include "app/runtime/runtime_thread.h"

#include <memory>
#include <utility>
#include <variant>

#include "app/paths/config_folder.h"
#include "app/runtime/runtime_error_message.h"
#include "core/base/overloaded.h"
#include "net/identity/device_identity.h"
#include "net/identity/secret_protector.h"

namespace brindlepot::app {

bool confirm_pairing_with_user(const RuntimeEventSender& events, std::string_view code, std::string_view peer_name,
                               std::string_view device_id, std::chrono::milliseconds timeout) {
  auto [reply, answer] = core::make_channel<bool>();
  RuntimeEventSender poster = events;
  PairingPrompt prompt{.reply = std::move(reply),
                       .code = std::string(code),
                       .peer_name = std::string(peer_name),
                       .device_id = std::string(device_id)};
  if (!poster.send(std::move(prompt))) return false;
  auto answered = answer.recv_for(timeout);
  // Only a received true confirms. A timeout or closed channel fails the first test, while a
  // user's no arrives as a value holding false and fails the second.
  return answered.has_value() && *answered;
}

// The clock is read through runtime_, because the `runtime` parameter has already been moved from
// when the body runs. Starting one second back exceeds the 150 ms snapshot interval.
RuntimeLoop::RuntimeLoop(DesktopRuntime runtime, core::Receiver<RuntimeCommand> commands, RuntimeEventSender events)
    : runtime_(std::move(runtime)), commands_(std::move(commands)), events_(std::move(events)) {
  // The first pass posts a snapshot.
  last_snapshot_at_ = runtime_->clock().now() - std::chrono::seconds(1);
}

std::optional<RuntimeLoop> RuntimeLoop::begin(RuntimeStartPackage package, RuntimeParts parts) {
  RuntimeEventSender events = std::move(package.events);
  // Borrows `events` by reference, so the sender must stay unmoved until the last step that can
  // fail is over; it is moved in the final return.
  auto fail = [&](const AppError& error) -> std::optional<RuntimeLoop> {
    (void)events.send(RuntimeEvent::Failed{runtime_error_message(error)});
    return std::nullopt;
  };
  // The folder error was carried onto this thread so that it reaches the interface as a Failed
  // event, like the other start failures.
  if (!package.config_folder) return fail(package.config_folder.error());
  auto folder = ensure_dir(*package.config_folder);
  if (!folder) return fail(folder.error());
  // Reads the device name and the protector from records that are moved into DesktopRuntime::start
  // below, so it has to come first.
  auto identity = net::load_or_create_identity(*folder, package.settings.device_name, *parts.identity_protector);
  if (!identity) return fail(AppError(identity.error().message(), identity.error()));

  // The confirmer gets a sender of its own, since it is called after begin has returned and on a
  // different thread from the loop's.
  RuntimeEventSender confirmer_events = events;
  net::PairingConfirmer confirmer = [confirmer_events](std::string_view code, std::string_view name,
                                                       std::string_view device_id) {
    return confirm_pairing_with_user(confirmer_events, code, name, device_id);
  };
  auto runtime = DesktopRuntime::start(RuntimeStart{.settings = std::move(package.settings),
                                                    .identity = std::move(*identity),
                                                    .pairing_confirmer = std::move(confirmer),
                                                    .config_folder = std::move(*folder),
                                                    .pending_route = std::move(package.pending_route),
                                                    .crossing_effect = true},
                                       std::move(parts));
  if (!runtime) return fail(runtime.error());

  // Applied before Running is posted and before the first tick, so a restart does not open a gap
  // in which the kept pause is not in force.
  if (package.pause_reason) runtime->engine().pause_for_safety(*package.pause_reason);
  (void)events.send(RuntimeEvent::Running{});
  return RuntimeLoop(std::move(*runtime), std::move(package.commands), std::move(events));
}

bool RuntimeLoop::pass() {
  // Taking one command per pass keeps ticks going under a full queue: three queued commands need
  // three passes, with a tick after each. Commands queued ahead of a Shutdown are therefore still
  // carried out.
  auto command = commands_.try_recv();
  if (command) {
    if (!handle(std::move(*command))) return false;
  } else if (command.error() == core::RecvError::Closed) {
    return false;
  }
  // Once the stop flag is up the pass ends here, and events still pending are not posted.
  if (!runtime_->tick(kRuntimeTickBudget)) return false;
  post_pending_events();
  post_snapshot_when_due();
  return true;
}

bool RuntimeLoop::handle(RuntimeCommand command) {
  DesktopRuntime& runtime = *runtime_;
  Engine& engine = runtime.engine();
  // The value each handler returns becomes the answer to whether the loop goes on, so a new
  // command's handler must return true unless it is meant to end the runtime.
  return std::visit(core::Overloaded{
                        [&](RuntimeCommand::KeyboardProfileSaved& saved) {
                          runtime.keyboard_profile_saved(std::move(saved.profile));
                          return true;
                        },
                        [&](RuntimeCommand::SendPeerKeyboardProfile& profile) {
                          runtime.send_peer_keyboard_profile(std::move(profile.profile));
                          return true;
                        },
                        [&](RuntimeCommand::DictationChoice& choice) {
                          runtime.apply_dictation_choice(choice.clipboard_enabled, std::move(choice.dictation),
                                                         choice.shared_revision);
                          return true;
                        },
                        [&](RuntimeCommand::KeyDetection& detection) {
                          engine.set_key_detection(detection.enabled);
                          return true;
                        },
                        [&](RuntimeCommand::TestDriveReset&) {
                          engine.reset_test_drive();
                          return true;
                        },
                        [&](RuntimeCommand::PrepareSpeechModel& prepare) {
                          runtime.dictation().handle_request(prepare.request, runtime.dictation_context(),
                                                             runtime.link_ready());
                          return true;
                        },
                        [&](RuntimeCommand::PauseFromTray&) {
                          engine.pause_for_safety(kTrayPauseReason);
                          return true;
                        },
                        [&](RuntimeCommand::Shutdown&) { return false; },
                        [&](RuntimeCommand::ResumeSharing&) {
                          // A resume that arrives while the link is not ready is dropped, not kept
                          // for later.
                          if (runtime.link_ready()) (void)engine.resume_sharing(true);
                          return true;
                        },
                    },
                    command.value);
}

void RuntimeLoop::post_pending_events() {
  // The slots are posted in the fixed order below, which need not be the order in which their
  // events arose.
  PendingRuntimeEvents pending = runtime_->take_pending_events();
  if (pending.connection_info) post(RuntimeEvent::ConnectionInfo{std::move(*pending.connection_info)});
  if (pending.input_source_synced) post(*pending.input_source_synced);
  if (pending.layout_synced) post(*pending.layout_synced);
  if (pending.peer_keyboard_profile) post(RuntimeEvent::PeerKeyboardProfile{std::move(*pending.peer_keyboard_profile)});
  // Testing and dereferencing the outer optional leaves the inner one intact, so "no answer will
  // come" is posted too, as an event with an empty profile.
  if (pending.profile_saved_on_peer) post(RuntimeEvent::ProfileSavedOnPeer{std::move(*pending.profile_saved_on_peer)});
  if (pending.settings_from_peer) post(*pending.settings_from_peer);
  if (pending.link_refused) post(std::move(*pending.link_refused));
}

void RuntimeLoop::post_snapshot_when_due() {
  const core::Instant now = runtime_->clock().now();
  // With the last snapshot at 1000 ms, a pass at 1149 ms returns and one at 1150 ms posts. A clock
  // reading before the stamp posts nothing.
  if (now < last_snapshot_at_ || now - last_snapshot_at_ < kStatusSnapshotInterval) return;
  // Stamped with the present time rather than advanced by the interval, so a pass delayed by 400
  // ms yields one snapshot and no burst to catch up.
  last_snapshot_at_ = now;
  Engine& engine = runtime_->engine();
  // Collected at the snapshot's pace, so a detected key can wait up to one interval, and posted
  // ahead of the snapshot.
  if (auto key = engine.take_detected_key()) post(RuntimeEvent::KeyDetected{*key});
  const RuntimeTimers& timers = runtime_->timers();
  post(StatusSnapshot{.pause_reason = engine.safety_pause_reason(),
                      .local_activity_at = timers.local_activity_at,
                      .peer_activity_at = timers.peer_activity_at,
                      .link_status = std::make_shared<const net::LinkStatus>(runtime_->link().status()),
                      .test_drive = engine.test_drive(),
                      .control_state = engine.control_state()});
}

void RuntimeLoop::finish() {
  // Makes a second call harmless. After finish the loop holds no runtime, so neither pass nor
  // runtime() may be called on it.
  if (!runtime_) return;
  runtime_->stop_flag()->store(true);
  runtime_->engine().shutdown();
  runtime_->stop_capture();
  runtime_->link().stop();
  // Posted after the link has stopped, while the runtime still exists; its destructor runs after
  // the interface may have seen Stopped.
  post(RuntimeEvent::Stopped{});
  runtime_.reset();
}

void run_desktop_runtime(RuntimeStartPackage package, RuntimeParts parts) {
  auto loop = RuntimeLoop::begin(std::move(package), std::move(parts));
  // begin has already posted Failed, and no Stopped follows it.
  if (!loop) return;
  // The body is empty because the wait at the end of each tick sets the pace.
  while (loop->pass()) {
  }
  loop->finish();
}

// The error returned here covers just the creation of the thread. A bad folder, identity or
// runtime shows up later as a Failed event on the handle's channel.
std::expected<RuntimeHandle, std::error_code> RuntimeHandle::start(
    core::Config settings, std::optional<PendingRoute> pending_route, std::optional<std::string> pause_reason,
    std::expected<std::filesystem::path, AppError> config_folder, RuntimeParts parts) {
  auto [command_sender, command_receiver] = core::make_channel<RuntimeCommand>();
  auto [event_sender, event_receiver] = core::make_channel<RuntimeEvent>();
  // The package is shared with the thread's body so that it is only moved once the thread runs.
  auto package = std::make_shared<RuntimeStartPackage>(RuntimeStartPackage{.settings = std::move(settings),
                                                                           .commands = std::move(command_receiver),
                                                                           .events = std::move(event_sender),
                                                                           .pending_route = std::move(pending_route),
                                                                           .pause_reason = std::move(pause_reason),
                                                                           .config_folder = std::move(config_folder)});
  auto shared_parts = std::make_shared<RuntimeParts>(std::move(parts));
  auto thread = core::NamedThread::spawn(std::string(kRuntimeThreadName), [package, shared_parts]() mutable {
    run_desktop_runtime(std::move(*package), std::move(*shared_parts));
    package.reset();
  });
  if (!thread) return std::unexpected(thread.error());
  return RuntimeHandle(std::move(command_sender), std::move(event_receiver), std::move(*thread));
}

RuntimeHandle::~RuntimeHandle() {
  // The move constructor leaves the source without a receiver, so a moved-from handle has nothing
  // to shut down or join.
  if (!events_) return;
  // A prompt queued for an interface that will never read it would hold the link's supervisor,
  // and with it the join below, for the whole answer time.
  while (auto event = events_->try_recv()) {
    // Other kinds of event taken off the queue here are discarded.
    if (auto* prompt = event->get_if<PairingPrompt>()) prompt->refuse();
  }
  (void)commands_.send(RuntimeCommand::Shutdown{});
  // From here on a new prompt cannot be posted: the confirmer is refused at once.
  events_.reset();
  // Must follow both the Shutdown and the closing of the event channel: the thread stops the link
  // before it ends, and that can wait on a supervisor still asking for a pairing answer.
  thread_.join();
}

}  // namespace brindlepot::app
