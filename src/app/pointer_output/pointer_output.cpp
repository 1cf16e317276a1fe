#include "app/pointer_output/pointer_output.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "core/base/overloaded.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {

namespace {

using platform::PlatformError;
using platform::PlatformResult;

// The platform will not accept this at all; retrying cannot help.
bool is_permanent(const PlatformError& error) {
  return error.kind() == PlatformError::Kind::NotRunning || error.kind() == PlatformError::Kind::Unsupported;
}

std::uint64_t micros_between(core::Instant from, core::Instant to) {
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
}

}  // namespace

PointerOutput::PointerOutput(std::shared_ptr<platform::InputInjector> injector,
                             std::shared_ptr<PointerOutputShared> shared, core::Sender<PointerOutputEvent> events)
    : clock_(shared->clock),
      injector_(std::move(injector)),
      shared_(std::move(shared)),
      events_(std::move(events)),
      next_tick_(clock_.now() + kTickInterval),
      last_tick_(next_tick_ - kTickInterval) {
  drained_.reserve(PointerOutputShared::kMaxBufferedSamples);
}

bool PointerOutput::handle(PointerCommand command) {
  return std::visit(core::Overloaded{
                        [&](PointerCommand::Configure& c) {
                          configure(c.x, c.y, c.metrics, c.motion_scale, c.activate);
                          (void)c.ack.send(ConfigureAck{});
                          return true;
                        },
                        [&](PointerCommand::Button& c) {
                          (void)c.reply.send(button(c.motion, c.button, c.pressed));
                          return true;
                        },
                        [&](PointerCommand::Scroll& c) {
                          (void)c.reply.send(scroll(c.dx, c.dy));
                          return true;
                        },
                        [](PointerCommand::Stop&) { return false; },
                        [&](PointerCommand::Wake& c) {
                          // A Wake that finds the thread already pacing has nothing to restart.
                          if (resting_) {
                            if (shared_->active.load()) take_buffered_samples();
                            leave_rest(c.arrived_at + std::chrono::microseconds(playout_.desired_delay_us()));
                          }
                          return true;
                        },
                    },
                    command.data);
}

core::Instant PointerOutput::deadline() const {
  return release_deadline_ ? std::min(next_tick_, *release_deadline_) : next_tick_;
}

void PointerOutput::run_due(core::Instant now) {
  if (release_deadline_ && now >= *release_deadline_) retry_releases(now);
  if (now >= next_tick_) tick();
}

bool PointerOutput::idle() const {
  if (!pending_releases_.empty()) return false;
  if (!shared_->active.load() || !playing_) return true;
  return !first_failure_ && playout_.settled() &&
         (!playout_.newest_sequence() || newest_applied_ == playout_.newest_sequence());
}

bool PointerOutput::rest() {
  if (!idle()) {
    if (resting_) leave_rest(clock_.now() + kTickInterval);
    return false;
  }
  if (resting_) return true;
  std::lock_guard lock(shared_->lock);
  if (shared_->active.load() && !shared_->buffer.empty()) return false;
  shared_->resting = true;
  resting_ = true;
  // The figures stand as the last tick left them for as long as the rest lasts.
  if (shared_->active.load()) publish_figures();
  return true;
}

void PointerOutput::leave_rest(core::Instant next_tick) {
  {
    std::lock_guard lock(shared_->lock);
    shared_->resting = false;
  }
  resting_ = false;
  next_tick_ = next_tick;
  // The first tick's playout sees one interval elapsed, as if the pace had never stopped.
  last_tick_ = next_tick - kTickInterval;
}

void PointerOutput::configure(double x, double y, const platform::DisplayMetrics& metrics, double motion_scale,
                              bool activate) {
  x_ = x;
  y_ = y;
  metrics_ = metrics;
  motion_scale_ = motion_scale;
  playing_ = activate;
  applied_dx_ = 0.0;
  applied_dy_ = 0.0;
  newest_applied_.reset();
  playout_.reset();
  failures_ = 0;
  first_failure_.reset();
  const core::Instant now = clock_.now();
  next_tick_ = now + kTickInterval;
  last_tick_ = now;
}

void PointerOutput::tick() {
  if (!shared_->active.load()) {
    next_tick_ += kTickInterval;
    catch_up();
    return;
  }

  const std::optional<core::Instant> arrival = take_buffered_samples();

  const core::Instant t = clock_.now();
  const std::uint64_t elapsed_us = micros_between(last_tick_, t);
  last_tick_ = t;
  publish_figures();

  {
    OperationStamp stamp(*shared_);
    if (playing_) {
      if (const auto target = playout_.sample(elapsed_us)) {
        double dx = target->target_dx - applied_dx_;
        double dy = target->target_dy - applied_dy_;
        if (dx == 0.0 && dy == 0.0) {
          newest_applied_ = target->sequence;
        } else {
          bool shortened = false;
          const double length = std::hypot(dx, dy);
          if (std::isfinite(target->max_step) && target->max_step > 0.0 && std::isfinite(length) &&
              length > target->max_step) {
            const double factor = target->max_step / length;
            dx *= factor;
            dy *= factor;
            shortened = true;
          }
          const PlatformResult<> moved = inject_move(target->position_us, dx, dy);
          if (!moved) {
            on_playout_failure(moved.error());
            return;
          }
          applied_dx_ += dx;
          applied_dy_ += dy;
          if (!shortened) newest_applied_ = target->sequence;
          if (failures_ > 0) {
            send(PointerOutputEvent::Recovered{failures_});
            failures_ = 0;
          }
          send(PointerOutputEvent::Moved{injected_move(target->sequence, dx, dy, target->position_us)});
          first_failure_.reset();
        }
      }
    }
  }
  next_tick_ += kTickInterval;
  catch_up();
  if (playing_ && arrival) keep_phase(*arrival);
}

std::optional<core::Instant> PointerOutput::take_buffered_samples() {
  std::optional<core::Instant> arrival;
  {
    std::lock_guard lock(shared_->lock);
    while (!shared_->buffer.empty()) {
      drained_.push_back(shared_->buffer.front());
      shared_->buffer.pop_front();
    }
    arrival = std::exchange(shared_->newest_arrival, std::nullopt);
  }
  for (const core::msg::MouseMotion& sample : drained_) {
    if (newest_applied_ && sample.sequence <= *newest_applied_) continue;
    playout_.push(sample);
  }
  drained_.clear();
  return arrival;
}

void PointerOutput::keep_phase(core::Instant arrival) {
  constexpr core::Duration kInterval = kTickInterval;
  // How far the next tick is from the wanted phase, within half an interval either way.
  core::Duration drift = (next_tick_ - (arrival + kArrivalLead)) % kInterval;
  if (drift > kInterval / 2) drift -= kInterval;
  if (drift <= -kInterval / 2) drift += kInterval;
  if (drift <= core::Duration(kPhaseTolerance) && drift >= -core::Duration(kPhaseTolerance)) return;
  next_tick_ -= drift;
  // A move toward this tick never makes the next one follow it closely: no tick is replayed.
  if (next_tick_ < last_tick_ + kInterval / 2) next_tick_ += kInterval;
}

void PointerOutput::catch_up() {
  // Missed ticks are not replayed: a late thread resumes the pace from now.
  const core::Instant now = clock_.now();
  if (next_tick_ <= now) next_tick_ = now + kTickInterval;
}

void PointerOutput::on_playout_failure(const PlatformError& error) {
  const core::Instant now = clock_.now();
  if (!first_failure_) first_failure_ = now;
  if (now - *first_failure_ >= kGiveUpAfter) {
    shared_->active.exchange(false);
    playing_ = false;
    send(PointerOutputEvent::StoppedAccepting{});
    next_tick_ = now + kTickInterval;
    return;
  }
  if (is_permanent(error)) {
    shared_->active.exchange(false);
    playing_ = false;
    send(PointerOutputEvent::InjectionFailed{error});
    send(PointerOutputEvent::StoppedAccepting{});
    next_tick_ += kTickInterval;
    catch_up();
    return;
  }
  if (failures_ != std::numeric_limits<std::uint64_t>::max()) ++failures_;
  // Only the first failure of a run is reported; the engine hears again on recovery or give-up.
  if (failures_ == 1) send(PointerOutputEvent::InjectionFailed{error});
  next_tick_ = now + kRetryInterval;
}

ButtonOutcome PointerOutput::button(const std::optional<core::msg::MouseMotion>& motion, core::MouseButton button,
                                    bool pressed) {
  OperationStamp stamp(*shared_);
  ButtonOutcome outcome = inject_button(motion, button, pressed);
  if (!pending_releases_.empty() && !release_deadline_) release_deadline_ = clock_.now() + kRetryInterval;
  return outcome;
}

ButtonOutcome PointerOutput::inject_button(const std::optional<core::msg::MouseMotion>& motion,
                                           core::MouseButton button, bool pressed) {
  if (pressed && pending_releases_.contains(button)) {
    if (auto released = injector_->mouse_button(button, false); !released) {
      return ButtonOutcome::Failed{released.error()};
    }
    pending_releases_.erase(button);
  }

  std::optional<PlatformError> kept_error;
  std::optional<InjectedMove> moved;
  const bool usable = motion && std::isfinite(motion->target_dx) && std::isfinite(motion->target_dy);
  if (usable && (!newest_applied_ || motion->sequence >= *newest_applied_)) {
    const double dx = motion->target_dx - applied_dx_;
    const double dy = motion->target_dy - applied_dy_;
    bool anchor = true;
    if (dx != 0.0 || dy != 0.0) {
      if (auto result = inject_move(motion->captured_at_us, dx, dy); !result) {
        if (!newest_applied_ || motion->sequence > *newest_applied_) playout_.push(*motion);
        if (pressed) return ButtonOutcome::Failed{result.error()};
        kept_error = result.error();
        anchor = false;
      } else {
        moved = injected_move(motion->sequence, dx, dy, motion->captured_at_us);
      }
    }
    if (anchor) {
      applied_dx_ = motion->target_dx;
      applied_dy_ = motion->target_dy;
      newest_applied_ = motion->sequence;
      playout_.anchor_at(*motion);
    }
  }

  if (auto injected = injector_->mouse_button(button, pressed); injected) {
    pending_releases_.erase(button);
  } else if (pressed || is_permanent(injected.error())) {
    return ButtonOutcome::Failed{injected.error()};
  } else if (!pending_releases_.contains(button)) {
    pending_releases_.insert(button);
    kept_error = injected.error();
  }

  if (kept_error) send(PointerOutputEvent::InjectionFailed{*kept_error});
  if (moved) return ButtonOutcome::Moved{*moved};
  return ButtonOutcome::NotMoved{};
}

PlatformResult<> PointerOutput::scroll(double dx, double dy) {
  OperationStamp stamp(*shared_);
  return injector_->scroll(dx, dy);
}

void PointerOutput::retry_releases(core::Instant now) {
  {
    OperationStamp stamp(*shared_);
    for (auto it = pending_releases_.begin(); it != pending_releases_.end();) {
      it = injector_->mouse_button(*it, false) ? pending_releases_.erase(it) : std::next(it);
    }
  }
  release_deadline_.reset();
  if (!pending_releases_.empty()) release_deadline_ = now + kRetryInterval;
}

void PointerOutput::finish() {
  if (pending_releases_.empty()) return;
  OperationStamp stamp(*shared_);
  for (const core::MouseButton button : pending_releases_) (void)injector_->mouse_button(button, false);
  pending_releases_.clear();
  release_deadline_.reset();
}

PlatformResult<> PointerOutput::inject_move(std::uint64_t captured_at_us, double dx, double dy) {
  const double nx = std::min(std::max(x_ + dx * motion_scale_, 0.0), std::max(metrics_.width - 1.0, 0.0));
  const double ny = std::min(std::max(y_ + dy * motion_scale_, 0.0), std::max(metrics_.height - 1.0, 0.0));
  const core::Instant t0 = clock_.now();
  if (auto result = injector_->move_pointer_to(nx, ny); !result) return result;
  const std::uint64_t duration_us = micros_between(t0, clock_.now());
  x_ = nx;
  y_ = ny;
  if (shared_->telemetry) {
    const std::uint64_t wall = core::unix_time_us(clock_);
    shared_->telemetry->record_injection_duration(wall, duration_us);
    shared_->telemetry->record_injection(captured_at_us, wall);
  }
  return {};
}

InjectedMove PointerOutput::injected_move(std::uint64_t sequence, double dx, double dy,
                                          std::uint64_t captured_at_us) const {
  return InjectedMove{x_, y_, sequence, dx * motion_scale_, dy * motion_scale_, captured_at_us};
}

void PointerOutput::publish_figures() {
  shared_->desired_delay_us.store(playout_.desired_delay_us(), std::memory_order_relaxed);
  shared_->effective_delay_us.store(playout_.effective_delay_us(), std::memory_order_relaxed);
  shared_->underruns.store(playout_.underruns(), std::memory_order_relaxed);
  shared_->resyncs.store(playout_.resyncs(), std::memory_order_relaxed);
}

void PointerOutput::send(PointerOutputEvent event) {
  (void)events_.send(std::move(event));
}

void run_pointer_output(std::shared_ptr<platform::InputInjector> injector, std::shared_ptr<PointerOutputShared> shared,
                        core::Receiver<PointerCommand> commands, core::Sender<PointerOutputEvent> events) {
  const core::Clock& clock = shared->clock;
  PointerOutput output(std::move(injector), std::move(shared), std::move(events));
  for (;;) {
    if (output.rest()) {
      auto command = commands.recv();
      if (!command || !output.handle(std::move(*command))) break;
      continue;
    }
    const core::Instant now = clock.now();
    const core::Instant deadline = output.deadline();
    // Commands always go before ticks and retries: a passed deadline still takes a queued one.
    auto command = deadline > now ? commands.recv_for(deadline - now) : commands.try_recv();
    if (command) {
      if (!output.handle(std::move(*command))) break;
      continue;
    }
    if (command.error() == core::RecvError::Closed) break;
    output.run_due(clock.now());
  }
  output.finish();
}

}  // namespace brindlepot::app
