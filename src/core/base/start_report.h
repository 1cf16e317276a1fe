#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/base/clock.h"

namespace brindlepot::core {

// A thread's one report of how its start went, to a starter that waits a limited time. Once the
// starter gave up, the report can no longer be delivered, and the thread learns so: unlike a
// channel send just before the starter stops waiting, a report is either taken or refused.
template <class T>
class StartReport {
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<T> value;
    bool reporter_gone = false;
    bool waiter_gone = false;
  };

 public:
  class Reporter {
   public:
    Reporter(Reporter&&) noexcept = default;
    Reporter& operator=(Reporter&&) noexcept = delete;
    ~Reporter() {
      if (!state_) return;
      {
        std::lock_guard lock(state_->mutex);
        state_->reporter_gone = true;
      }
      state_->arrived.notify_all();
    }
    // True when the starter takes it; false when it stopped waiting. Only the first call counts.
    bool deliver(T value) {
      {
        std::lock_guard lock(state_->mutex);
        if (state_->waiter_gone || state_->reporter_gone) return false;
        state_->value = std::move(value);
        state_->reporter_gone = true;
      }
      state_->arrived.notify_all();
      return true;
    }

   private:
    friend class StartReport;
    explicit Reporter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  StartReport() : state_(std::make_shared<State>()) {}

  // The thread's end; take it once.
  Reporter reporter() { return Reporter(state_); }

  // The report, or none when `limit` passed or the reporter went without one; either way no
  // later report is accepted.
  std::optional<T> wait(const Clock& clock, Duration limit) {
    std::unique_lock lock(state_->mutex);
    const Instant deadline = clock.now() + limit;
    while (!state_->value && !state_->reporter_gone) {
      const Instant now = clock.now();
      if (now >= deadline) break;
      clock.wait_on(state_->arrived, lock, deadline - now);
    }
    state_->waiter_gone = true;
    return std::exchange(state_->value, std::nullopt);
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace brindlepot::core
