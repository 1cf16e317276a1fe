#include "app/pointer_output/motion_injector.h"

#include <exception>
#include <mutex>
#include <utility>

#include "app/pointer_output/pointer_output.h"
#include "core/base/log.h"

namespace brindlepot::app {

namespace {

using platform::PlatformError;

constexpr std::string_view kLogTarget = "brindlepot_app::motion";

}  // namespace

std::expected<MotionInjector, AppError> MotionInjector::start(std::shared_ptr<platform::InputInjector> injector,
                                                              std::shared_ptr<core::Telemetry> telemetry,
                                                              MotionInjectorOptions options) {
  const core::Clock& clock = options.clock != nullptr ? *options.clock : core::system_clock();
  auto shared = std::make_shared<PointerOutputShared>(clock, std::move(telemetry));
  auto [command_sender, command_receiver] = core::make_channel<PointerCommand>();
  auto [event_sender, event_receiver] = core::make_channel<PointerOutputEvent>();

  const core::ThreadSpawner spawn = options.spawn ? options.spawn : core::system_thread_spawner();
  auto thread = spawn(std::string(kPointerOutputThreadName), [injector = std::move(injector), shared,
                                                              commands = std::move(command_receiver),
                                                              events = std::move(event_sender)]() mutable {
    // A platform back-end that throws ends the thread, not the program: the engine then gets
    // NotRunning for every request.
    try {
      run_pointer_output(std::move(injector), std::move(shared), std::move(commands), std::move(events));
    } catch (const std::exception& error) {
      core::log::error(kLogTarget, "the pointer output thread ended abnormally",
                       {{"error", std::string_view(error.what())}});
    } catch (...) {
      core::log::error(kLogTarget, "the pointer output thread ended abnormally");
    }
  });
  if (!thread) return std::unexpected(AppError("could not start the pointer output thread", thread.error()));

  MotionInjector handle(std::move(command_sender), std::move(event_receiver), std::move(shared), options.reply_timeout);
  handle.thread_ = std::move(*thread);
  return handle;
}

MotionInjector MotionInjector::attach(std::shared_ptr<PointerOutputShared> shared,
                                      core::Sender<PointerCommand> commands, core::Receiver<PointerOutputEvent> events,
                                      core::Duration reply_timeout) {
  return MotionInjector(std::move(commands), std::move(events), std::move(shared), reply_timeout);
}

MotionInjector::MotionInjector(core::Sender<PointerCommand> commands, core::Receiver<PointerOutputEvent> events,
                               std::shared_ptr<PointerOutputShared> shared, core::Duration reply_timeout)
    : commands_(std::move(commands)),
      events_(std::move(events)),
      shared_(std::move(shared)),
      reply_timeout_(reply_timeout) {}

MotionInjector& MotionInjector::operator=(MotionInjector&& other) noexcept {
  if (this != &other) {
    shutdown();
    commands_ = std::move(other.commands_);
    events_ = std::move(other.events_);
    shared_ = std::move(other.shared_);
    thread_ = std::exchange(other.thread_, std::nullopt);
    reply_timeout_ = other.reply_timeout_;
  }
  return *this;
}

MotionInjector::~MotionInjector() {
  shutdown();
}

void MotionInjector::submit(const core::msg::MouseMotion& sample) {
  if (!shared_->active.load()) return;
  const core::Instant arrived = shared_->clock.now();
  bool stale = false;
  bool wake = false;
  {
    std::lock_guard lock(shared_->lock);
    stale = shared_->last_sequence && sample.sequence <= *shared_->last_sequence;
    if (!stale) {
      shared_->last_sequence = sample.sequence;
      shared_->buffer.push_back(sample);  // a full buffer drops its oldest
      shared_->newest_arrival = arrived;
      wake = std::exchange(shared_->resting, false);
    }
  }
  if (stale && shared_->telemetry) shared_->telemetry->record_stale();
  if (wake) (void)commands_.send(PointerCommand{PointerCommand::Wake{arrived}});
}

ButtonOutcome MotionInjector::button(const std::optional<core::msg::MouseMotion>& motion, core::MouseButton button,
                                     bool pressed) {
  if (motion) {
    // The thread applies the button's own sample; buffered motion up to it would only go back.
    std::lock_guard lock(shared_->lock);
    if (!shared_->last_sequence || *shared_->last_sequence < motion->sequence) {
      shared_->last_sequence = motion->sequence;
    }
    auto& buffer = shared_->buffer;
    const std::size_t count = buffer.size();
    for (std::size_t i = 0; i < count; ++i) {
      const core::msg::MouseMotion sample = buffer.front();
      buffer.pop_front();
      if (sample.sequence > motion->sequence) buffer.push_back(sample);
    }
  }
  auto [reply, answer] = core::make_channel<ButtonOutcome>(1);
  if (!commands_.send(PointerCommand{PointerCommand::Button{motion, std::move(reply), pressed, button}})) {
    return ButtonOutcome::Failed{PlatformError::not_running()};
  }
  if (auto outcome = answer.recv_for(reply_timeout_)) return std::move(*outcome);
  return ButtonOutcome::Failed{PlatformError::not_running()};
}

platform::PlatformResult<> MotionInjector::scroll(double dx, double dy) {
  auto [reply, answer] = core::make_channel<platform::PlatformResult<>>(1);
  if (!commands_.send(PointerCommand{PointerCommand::Scroll{std::move(reply), dx, dy}})) {
    return std::unexpected(PlatformError::not_running());
  }
  if (auto result = answer.recv_for(reply_timeout_)) return std::move(*result);
  return std::unexpected(PlatformError::not_running());
}

void MotionInjector::reset(double x, double y, const platform::DisplayMetrics& metrics, double motion_scale,
                           bool activate) {
  shared_->active.exchange(false);
  {
    std::lock_guard lock(shared_->lock);
    shared_->buffer.clear();
    shared_->newest_arrival.reset();
    shared_->last_sequence.reset();
  }
  auto [ack, acknowledged] = core::make_channel<ConfigureAck>(1);
  if (!commands_.send(
          PointerCommand{PointerCommand::Configure{std::move(ack), x, y, metrics, motion_scale, activate}})) {
    return;
  }
  // Without the thread's word its playout state is unknown, so playout stays off.
  if (acknowledged.recv_for(reply_timeout_)) shared_->active.exchange(activate);
}

void MotionInjector::shutdown() {
  if (!shared_) return;
  shared_->active.exchange(false);
  (void)commands_.send(PointerCommand{PointerCommand::Stop{}});
  if (thread_) {
    auto thread = std::exchange(thread_, std::nullopt);
    thread->join();
  }
}

std::optional<PointerOutputEvent> MotionInjector::try_next_event() {
  if (!shared_) return std::nullopt;
  if (auto event = events_.try_recv()) return std::move(*event);
  return std::nullopt;
}

PlayoutStats MotionInjector::playout_stats() const {
  return PlayoutStats{
      static_cast<double>(shared_->desired_delay_us.load(std::memory_order_relaxed)) / 1000.0,
      static_cast<double>(shared_->effective_delay_us.load(std::memory_order_relaxed)) / 1000.0,
      shared_->underruns.load(std::memory_order_relaxed),
      shared_->resyncs.load(std::memory_order_relaxed),
  };
}

}  // namespace brindlepot::app
