#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "app/engine/engine.h"
#include "app/pointer_output/pointer_output.h"
#include "core/base/clock.h"

namespace brindlepot::app::test_engine {

// An engine's pointer output, stepped by the test: commands are answered on a thread of their own as the
// engine waits for the replies, but playout moves only when the test calls `step`, so the order
// of events does not depend on how threads are scheduled.
class SteppedPointerOutput {
 public:
  explicit SteppedPointerOutput(const core::Clock& clock) : clock_(clock) {}
  ~SteppedPointerOutput() {
    if (server_.joinable()) server_.join();
  }
  SteppedPointerOutput(const SteppedPointerOutput&) = delete;
  SteppedPointerOutput& operator=(const SteppedPointerOutput&) = delete;

  PointerOutputStarter starter() {
    return [this](std::shared_ptr<platform::InputInjector> injector,
                  std::shared_ptr<core::Telemetry> telemetry) -> std::expected<MotionInjector, AppError> {
      auto shared = std::make_shared<PointerOutputShared>(clock_, std::move(telemetry));
      auto [commands, command_receiver] = core::make_channel<PointerCommand>();
      auto [events, event_receiver] = core::make_channel<PointerOutputEvent>();
      output_.emplace(std::move(injector), shared, std::move(events));
      server_ = std::thread([this, commands = std::move(command_receiver)]() mutable {
        while (auto command = commands.recv()) {
          std::lock_guard lock(mutex_);
          if (const auto* configure = std::get_if<PointerCommand::Configure>(&command->data)) {
            last_position_ = platform::ScreenPoint{configure->x, configure->y};
          }
          if (!output_->handle(std::move(*command))) break;
        }
        std::lock_guard lock(mutex_);
        output_->finish();
      });
      return MotionInjector::attach(std::move(shared), std::move(commands), std::move(event_receiver));
    };
  }

  // An engine on `platform` whose pointer output is this one, both on this clock.
  std::expected<Engine, AppError> start_engine(std::unique_ptr<platform::PlatformAdapter> platform,
                                               std::unique_ptr<MessageSender> sender, EngineConfig config,
                                               std::shared_ptr<core::Telemetry> telemetry) {
    EngineOptions options;
    options.clock = &clock_;
    options.start_pointer_output = starter();
    return Engine::create(std::move(platform), std::move(sender), std::move(config), std::move(telemetry),
                          std::move(options));
  }

  // The tick or retry that is due by the clock, if any.
  void step() {
    std::lock_guard lock(mutex_);
    if (output_ && clock_.now() >= output_->deadline()) output_->run_due(clock_.now());
  }

  // Where the engine last restarted the playout: its idea of the pointer position then.
  std::optional<platform::ScreenPoint> last_position() {
    std::lock_guard lock(mutex_);
    return last_position_;
  }

 private:
  const core::Clock& clock_;
  std::mutex mutex_;
  std::optional<platform::ScreenPoint> last_position_;
  std::optional<PointerOutput> output_;
  std::thread server_;
};

}  // namespace brindlepot::app::test_engine
