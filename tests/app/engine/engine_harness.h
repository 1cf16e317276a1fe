#pragma once

// A test bench for the engine: the mock platform behind a capture that notes what the engine
// asks of it, a recording message sender, and a pointer output whose commands the test serves
// and records, all on one fake clock and one timeline.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/engine.h"
#include "app/engine/safety_pause.h"
#include "core/base/channel.h"
#include "core/base/log.h"
#include "core/wire/message.h"
#include "core/control/telemetry.h"
#include "platform/mock/mock_adapter.h"
#include "support/fake_clock.h"

namespace brindlepot::app {

namespace test_engine {

// What happened, in order, across the capture, the sender and the pointer output.
class Timeline {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

class SentLog {
 public:
  explicit SentLog(std::shared_ptr<Timeline> timeline) : timeline_(std::move(timeline)) {}
  void add(core::Message message) {
    timeline_->add("send " + std::string(message.kind_name()));
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  std::vector<core::Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // The messages sent since the previous take.
  std::vector<core::Message> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
  }

 private:
  std::shared_ptr<Timeline> timeline_;
  mutable std::mutex mutex_;
  std::vector<core::Message> messages_;
};

class RecordingSender final : public MessageSender {
 public:
  explicit RecordingSender(std::shared_ptr<SentLog> log) : log_(std::move(log)) {}
  void send(core::Message message) override { log_->add(std::move(message)); }

 private:
  std::shared_ptr<SentLog> log_;
};

// The mock's capture, noting suppression and warps on the timeline, with failures of its own.
class TimelineCapture final : public platform::InputCapture {
 public:
  TimelineCapture(platform::InputCapture& inner, std::shared_ptr<Timeline> timeline)
      : inner_(inner), timeline_(std::move(timeline)) {}

  std::optional<platform::PlatformError> suppress_error;
  std::optional<platform::PlatformError> resume_error;
  std::optional<platform::PlatformError> warp_error;
  std::vector<std::vector<core::KeyCode>> intercepted;
  std::vector<platform::ScreenPoint> warps;

  bool renew_lease() override { return inner_.renew_lease(); }
  platform::PlatformResult<> start(std::shared_ptr<platform::CaptureSink> sink) override {
    return inner_.start(std::move(sink));
  }
  void stop() override { inner_.stop(); }
  platform::PlatformResult<> set_capture(bool on) override {
    const std::optional<platform::PlatformError>& error = on ? suppress_error : resume_error;
    timeline_->add(std::string(on ? "capture on" : "capture off") + (error ? " failed" : ""));
    if (error) return std::unexpected(*error);
    return inner_.set_capture(on);
  }
  bool is_capturing() override { return inner_.is_capturing(); }
  void set_gui_flag(bool on) override { inner_.set_gui_flag(on); }
  void set_intercepted_keys(std::vector<core::KeyCode> keys) override {
    intercepted.push_back(keys);
    inner_.set_intercepted_keys(std::move(keys));
  }
  platform::PlatformResult<platform::ScreenPoint> cursor_position() override { return inner_.cursor_position(); }
  platform::PlatformResult<> warp_cursor(double x, double y) override {
    timeline_->add("warp");
    warps.push_back({x, y});
    if (warp_error) return std::unexpected(*warp_error);
    return inner_.warp_cursor(x, y);
  }
  platform::PlatformResult<platform::DisplayMetrics> display_metrics() override { return inner_.display_metrics(); }

 private:
  platform::InputCapture& inner_;
  std::shared_ptr<Timeline> timeline_;
};

// The mock adapter as the engine sees it, with the noting capture in front.
class TimelineAdapter final : public platform::PlatformAdapter {
 public:
  TimelineAdapter(std::shared_ptr<platform::MockAdapter> mock, std::shared_ptr<TimelineCapture> capture)
      : mock_(std::move(mock)), capture_(std::move(capture)) {}

  std::string_view name() const override { return mock_->name(); }
  bool is_macos() const override { return false; }
  std::vector<platform::PermissionStatus> permissions() override { return mock_->permissions(); }
  platform::InputCapture& capture() override { return *capture_; }
  platform::InputInjector& injector() override { return mock_->injector(); }
  std::shared_ptr<platform::InputInjector> shared_injector() override { return mock_->shared_injector(); }
  platform::ClipboardAccess& clipboard() override { return mock_->clipboard(); }
  std::shared_ptr<platform::CrossingOverlay> create_crossing_overlay() override {
    return mock_->create_crossing_overlay();
  }
  std::shared_ptr<platform::DictationHud> create_dictation_hud() override { return mock_->create_dictation_hud(); }
  std::shared_ptr<platform::CaptureStats> capture_stats() override { return mock_->capture_stats(); }

 private:
  std::shared_ptr<platform::MockAdapter> mock_;
  std::shared_ptr<TimelineCapture> capture_;
};

struct RecordedReset {
  platform::ScreenPoint position;
  platform::DisplayMetrics metrics;
  double motion_scale = 1.0;
  bool activate = false;
};

struct RecordedButton {
  std::optional<core::msg::MouseMotion> motion;
  core::MouseButton button = core::MouseButton::Left;
  bool pressed = false;
};

// Serves the engine's pointer-output commands on a thread of its own, records them and answers
// as scripted (resets acknowledged, buttons NotMoved, scrolls accepted unless told otherwise).
class ScriptedPointerOutput {
 public:
  ScriptedPointerOutput(const core::Clock& clock, std::shared_ptr<core::Telemetry> telemetry,
                        std::shared_ptr<Timeline> timeline)
      : shared_(std::make_shared<PointerOutputShared>(clock, std::move(telemetry))), timeline_(std::move(timeline)) {
    auto [events_sender, events_receiver] = core::make_channel<PointerOutputEvent>();
    events_.emplace(std::move(events_sender));
    events_receiver_.emplace(std::move(events_receiver));
  }
  ~ScriptedPointerOutput() { stop(); }
  ScriptedPointerOutput(const ScriptedPointerOutput&) = delete;
  ScriptedPointerOutput& operator=(const ScriptedPointerOutput&) = delete;

  // The engine's starter: hands the engine a handle over channels this object serves.
  PointerOutputStarter starter() {
    return [this](std::shared_ptr<platform::InputInjector>,
                  std::shared_ptr<core::Telemetry>) -> std::expected<MotionInjector, AppError> {
      auto [commands, receiver] = core::make_channel<PointerCommand>();
      serve(std::move(receiver));
      return MotionInjector::attach(shared_, std::move(commands), std::move(*events_receiver_),
                                    std::chrono::seconds(1));
    };
  }

  void push_event(PointerOutputEvent event) { (void)events_->send(std::move(event)); }
  void script_button(ButtonOutcome outcome) {
    std::lock_guard lock(mutex_);
    button_outcomes_.push_back(std::move(outcome));
  }

  std::vector<RecordedReset> resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
  }
  std::vector<RecordedButton> buttons() const {
    std::lock_guard lock(mutex_);
    return buttons_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    resets_.clear();
    buttons_.clear();
  }
  PointerOutputShared& shared() { return *shared_; }

  void stop() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
  }

 private:
  void serve(core::Receiver<PointerCommand> commands) {
    thread_ = std::jthread([this, commands = std::move(commands)](std::stop_token stop) mutable {
      while (!stop.stop_requested()) {
        auto command = commands.recv_for(std::chrono::milliseconds(5));
        if (!command) {
          if (command.error() == core::RecvError::Closed) return;
          continue;
        }
        handle(std::move(*command));
      }
    });
  }

  void handle(PointerCommand command) {
    if (auto* configure = std::get_if<PointerCommand::Configure>(&command.data)) {
      timeline_->add(configure->activate ? "reset on" : "reset off");
      {
        std::lock_guard lock(mutex_);
        resets_.push_back(
            {{configure->x, configure->y}, configure->metrics, configure->motion_scale, configure->activate});
      }
      (void)configure->ack.send(ConfigureAck{});
    } else if (auto* button = std::get_if<PointerCommand::Button>(&command.data)) {
      timeline_->add("button");
      ButtonOutcome outcome = ButtonOutcome::NotMoved{};
      {
        std::lock_guard lock(mutex_);
        buttons_.push_back({button->motion, button->button, button->pressed});
        if (!button_outcomes_.empty()) {
          outcome = std::move(button_outcomes_.front());
          button_outcomes_.pop_front();
        }
      }
      (void)button->reply.send(std::move(outcome));
    } else if (auto* scroll = std::get_if<PointerCommand::Scroll>(&command.data)) {
      (void)scroll->reply.send(platform::PlatformResult<>{});
    }
  }

  std::shared_ptr<PointerOutputShared> shared_;
  std::shared_ptr<Timeline> timeline_;
  std::optional<core::Sender<PointerOutputEvent>> events_;
  std::optional<core::Receiver<PointerOutputEvent>> events_receiver_;
  mutable std::mutex mutex_;
  std::vector<RecordedReset> resets_;
  std::vector<RecordedButton> buttons_;
  std::deque<ButtonOutcome> button_outcomes_;
  std::jthread thread_;
};

inline EngineConfig default_config() {
  EngineConfig config;
  config.local_device_id = "0123456789abcdef";
  config.layout = core::ScreenArrangement::WindowsLeft;  // shared edge: right
  return config;
}

// One engine on the bench. Members are declared so that the engine goes before what it uses.
class EngineBench {
 public:
  // `prepare` sees the mock platform before the engine is built on it.
  explicit EngineBench(EngineConfig config = default_config(), platform::MockPlatformOptions options = {},
                       const std::function<void(platform::MockAdapter&)>& prepare = {}) {
    options.clock = &clock;
    mock = std::make_shared<platform::MockAdapter>(options);
    if (prepare) prepare(*mock);
    capture = std::make_shared<TimelineCapture>(mock->capture(), timeline);
    EngineOptions engine_options;
    engine_options.clock = &clock;
    engine_options.start_pointer_output = output.starter();
    auto created =
        Engine::create(std::make_unique<TimelineAdapter>(mock, capture), std::make_unique<RecordingSender>(sent),
                       std::move(config), telemetry, std::move(engine_options));
    if (!created) throw std::runtime_error(created.error().full_message());
    engine.emplace(std::move(*created));
  }

  std::vector<EngineOutput> outputs() {
    std::vector<EngineOutput> records;
    engine->outputs().drain([&](EngineOutput output) { records.push_back(std::move(output)); });
    return records;
  }
  // Starts a session in which this computer starts local (controller) or remote (receiver), and
  // forgets what that produced.
  void connect(core::Role role, bool peer_is_macos = false) {
    engine->set_role(role);
    engine->on_connected(peer_is_macos);
    forget();
  }
  // Starts a session as the receiver and lets the peer hand the pointer over (its LeaveScreen of
  // handoff `seq`): the pointer is here, driven by the peer's devices, the one state in which the
  // peer's input is injected. Forgets what that produced.
  void take_pointer_from_peer(std::uint64_t seq = 0) {
    connect(core::Role::Receiver);
    engine->handle_peer_message(core::msg::LeaveScreen{.seq = seq, .edge = core::ScreenEdge::Right, .y_ratio = 0.5});
    forget();
  }
  void forget() {
    timeline->clear();
    sent->take();
    outputs();
    output.clear();
    capture->warps.clear();
    mock->mock_injector().clear_log();
  }
  // The pointer output's operation stamp for now.
  std::uint64_t stamp_now() { return output.shared().operation_stamp(clock.now()); }

  test::FakeClock clock;
  std::shared_ptr<core::Telemetry> telemetry = std::make_shared<core::Telemetry>(clock);
  std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>();
  std::shared_ptr<SentLog> sent = std::make_shared<SentLog>(timeline);
  ScriptedPointerOutput output{clock, telemetry, timeline};
  std::shared_ptr<platform::MockAdapter> mock;
  std::shared_ptr<TimelineCapture> capture;
  std::optional<Engine> engine;
};

// The engine's idea of the pointer position, learnt as a disconnected engine learns it: from the
// local pointer's motion. Call it before connecting.
inline void follow_cursor_to(EngineBench& bench, platform::ScreenPoint at) {
  bench.engine->handle_local_input(platform::PointerMotion{0.0, 0.0, at.x, at.y}, 0);
}

// While the pointer is here, the peer's injected motion pushes at the shared right edge (1919 of
// 1920, y 300) past the 12 px threshold: the return crossing then waits for the system cursor,
// which must not stand at the edge yet.
inline void push_peer_pointer_past_right_edge(EngineBench& bench) {
  bench.engine->on_injected_position(InjectedMove{1919.0, 300.0, 1, 0.0, 0.0, 0});
  for (int i = 0; i < 3; ++i) bench.engine->on_injected_position(InjectedMove{1919.0, 300.0, 1, 5.0, 0.0, 0});
}

// The peer pressed `key` and the system refused its release, so the engine owes that release.
// The injector's log, the peer-input counter and the engine's outputs are left as they were.
inline void owe_key_release(EngineBench& bench, core::KeyCode key) {
  platform::MockInjector& injector = bench.mock->mock_injector();
  auto& received = bench.mock->capture_stats()->peer_input_received;
  const std::uint64_t received_before = received.load();
  bench.engine->inject_peer_key(key, true, 0, false);
  injector.fail_when(platform::key_call(key, false), platform::PlatformError::rejected("refused"), 1);
  bench.engine->inject_peer_key(key, false, 0, false);
  injector.clear_log();
  received.store(received_before);
  (void)bench.outputs();
}

// The outbound handoff still open, as the peer's EnterScreen for `seq` reveals it: the milestone
// that closes it carries its sequence, edge, entry height and the time since it opened. Delivers
// that EnterScreen and discards the outputs it produced.
inline std::optional<HandoffTrace> open_outbound_handoff(EngineBench& bench, std::uint64_t seq) {
  bench.outputs();
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = seq, .entry = {core::ScreenEdge::Left, 0.5}});
  std::optional<HandoffTrace> open;
  for (const EngineOutput& output : bench.outputs()) {
    const auto* milestone = output.get_if<HandoffDiagnostic>();
    if (milestone == nullptr || milestone->phase != HandoffPhase::EnterReceived ||
        milestone->direction != HandoffDirection::Outbound) {
      continue;
    }
    open = HandoffTrace{milestone->sequence, milestone->recorded_at_unix_us - milestone->elapsed_us,
                        milestone->entry_y_ratio.value_or(-1.0), milestone->edge.value_or(core::ScreenEdge::Left)};
  }
  return open;
}

// The Status messages among `messages`, as (code, message) pairs.
inline std::vector<std::pair<std::string, std::string>> statuses(const std::vector<core::Message>& messages) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const core::Message& message : messages) {
    if (const auto* status = message.get_if<core::msg::Status>()) out.emplace_back(status->code, status->message);
  }
  return out;
}

inline std::vector<std::string> kinds(const std::vector<core::Message>& messages) {
  std::vector<std::string> out;
  for (const core::Message& message : messages) out.emplace_back(message.kind_name());
  return out;
}

// Whether the engine still holds input it forwarded to the peer, which shutting down lets go of
// with ReleaseAllInputs. Shuts the engine down and takes what was sent before.
inline bool holds_forwarded_input(EngineBench& bench) {
  bench.sent->take();
  bench.engine->shutdown();
  const std::vector<std::string> sent = kinds(bench.sent->take());
  return std::ranges::find(sent, "release_all_inputs") != sent.end();
}

// The key releases the engine owes, as its next retry on the tick shows them: it tries each once.
// Advances the clock to that retry; the injector's log is left empty.
inline std::set<core::KeyCode> owed_key_releases(EngineBench& bench) {
  platform::MockInjector& injector = bench.mock->mock_injector();
  injector.clear_log();
  bench.clock.advance(kReleaseRetryInterval);
  bench.engine->tick();
  std::set<core::KeyCode> retried;
  for (const platform::KeyCall& call : injector.key_calls()) {
    if (!call.pressed) retried.insert(call.key);
  }
  injector.clear_log();
  return retried;
}

// What the engine holds on the peer's behalf, as releasing it all lets go of it: the keys released
// through the injector and the buttons released through the pointer output.
struct HeldForPeer {
  std::vector<platform::KeyCall> keys;
  std::vector<core::MouseButton> buttons;
};
inline HeldForPeer release_held_for_peer(EngineBench& bench) {
  platform::MockInjector& injector = bench.mock->mock_injector();
  injector.clear_log();
  bench.output.clear();
  bench.engine->release_peer_inputs();
  HeldForPeer held{injector.key_calls(), {}};
  for (const RecordedButton& button : bench.output.buttons()) held.buttons.push_back(button.button);
  injector.clear_log();
  bench.output.clear();
  return held;
}

// Whether `text` is the clipboard text the engine handled last: the peer's copy of it is then
// ignored as a duplicate. Sharing is on for that one message only.
inline bool handled_last(EngineBench& bench, const std::string& text) {
  const bool enabled = bench.engine->config().clipboard_enabled;
  bench.engine->set_clipboard_enabled(true);
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(
      core::msg::ClipboardText{.change_id = 1, .origin = "fedcba9876543210", .sha256 = sha256_hex(text), .text = text});
  bench.engine->set_clipboard_enabled(enabled);
  const core::log::FieldValue duplicate{std::string(clipboard_ignore_reason_name(ClipboardIgnoreReason::Duplicate))};
  for (const core::log::Event& event : log.sink().events()) {
    const core::log::FieldValue* reason = event.field("reason");
    if (event.message == "ignored inbound clipboard content" && reason != nullptr && *reason == duplicate) return true;
  }
  return false;
}

// Where the engine believes the pointer is and which display it believes in, as the pointer output
// learns them at a restart; forgetting a pending return crossing restarts it (and forgets that).
inline RecordedReset pointer_view(EngineBench& bench) {
  bench.engine->forget_pending_exit();
  const std::vector<RecordedReset> resets = bench.output.resets();
  if (resets.empty()) throw std::runtime_error("the engine did not restart its pointer output");
  return resets.back();
}

// Whether a return crossing waits for the system cursor: with the cursor at `edge` (the shared
// edge's band) the next tick then sends LeaveScreen. The cursor goes back where it was; what was
// sent before is taken.
inline bool return_crossing_pending(EngineBench& bench, platform::PixelPoint edge = {1919, 300}) {
  const platform::PixelPoint before = bench.mock->cursor();
  bench.sent->take();
  bench.mock->place_cursor(edge);
  bench.engine->tick();
  bench.mock->place_cursor(before);
  const std::vector<std::string> sent = kinds(bench.sent->take());
  return std::ranges::find(sent, "leave_screen") != sent.end();
}

// The peer's pointer pushes outward at column `x` in steps of `step` px, with the system cursor
// there too, until the engine sends it back: the push that took (at most 100 px) and the
// LeaveScreen, if any.
struct ReturnPush {
  double pushed_px = 0.0;
  std::optional<core::msg::LeaveScreen> leave;
};
inline ReturnPush push_until_return_crossing(EngineBench& bench, double x, double step) {
  bench.sent->take();
  bench.mock->place_cursor({static_cast<int>(x), 300});
  ReturnPush push;
  for (std::uint64_t i = 1; push.pushed_px < 100.0 && !push.leave; ++i) {
    bench.engine->on_injected_position(InjectedMove{x, 300.0, i, step, 0.0, 0});
    push.pushed_px += std::abs(step);
    for (const core::Message& message : bench.sent->take()) {
      if (const auto* leave = message.get_if<core::msg::LeaveScreen>()) push.leave = *leave;
    }
  }
  return push;
}

}  // namespace test_engine
}  // namespace brindlepot::app
