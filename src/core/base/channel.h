#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/base/wake_signal.h"

namespace brindlepot::core {

enum class SendError {
  Full,          // a bounded channel had no room in time
  Stopped,       // the caller's stop flag was raised while waiting
  Disconnected,  // the receiver is gone
};

enum class RecvError {
  Empty,     // nothing waiting (try_recv)
  TimedOut,  // nothing arrived in time (recv_for)
  Closed,    // every sender is gone and nothing is left
};

namespace detail {

template <class T>
struct ChannelState {
  explicit ChannelState(std::optional<std::size_t> cap) : capacity(cap) {}

  std::mutex mutex;
  std::condition_variable readable;
  std::condition_variable writable;
  std::deque<T> items;
  std::optional<std::size_t> capacity;
  std::size_t senders = 1;
  bool receiver_alive = true;
  // Rung after every value that arrives, for a receiver that waits on more than this channel.
  std::shared_ptr<WakeSignal> wake;

  bool has_room() const { return !capacity || items.size() < *capacity; }
};

}  // namespace detail

template <class T>
class Receiver;

// The sending half. Copies share the channel; the channel closes when the last copy goes.
// Failed sends leave the value with the caller (the argument is moved from only on success).
template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { attach(); }
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      detach();
      state_ = other.state_;
      attach();
    }
    return *this;
  }
  Sender(Sender&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      detach();
      state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
  }
  ~Sender() { detach(); }

  // Unbounded channels never wait; bounded ones wait for room (or for the receiver to go).
  std::expected<void, SendError> send(T&& value) {
    std::unique_lock lock(state_->mutex);
    state_->writable.wait(lock, [&] { return !state_->receiver_alive || state_->has_room(); });
    return push_locked(lock, std::move(value));
  }

  // Waits for room at most `timeout`, giving up early once `stop` is raised.
  template <class Rep, class Period>
  std::expected<void, SendError> send_timeout(T&& value, std::chrono::duration<Rep, Period> timeout,
                                              const std::atomic<bool>& stop) {
    constexpr auto kStopPoll = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    while (state_->receiver_alive && !state_->has_room()) {
      if (stop.load(std::memory_order_acquire)) return std::unexpected(SendError::Stopped);
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return std::unexpected(SendError::Full);
      state_->writable.wait_until(lock, std::min(deadline, now + kStopPoll));
    }
    return push_locked(lock, std::move(value));
  }

  // Fails at once when a bounded channel is full.
  std::expected<void, SendError> try_send(T&& value) {
    std::unique_lock lock(state_->mutex);
    if (state_->receiver_alive && !state_->has_room()) return std::unexpected(SendError::Full);
    return push_locked(lock, std::move(value));
  }

  // Ignores the capacity: for events that must never be lost nor wait.
  std::expected<void, SendError> send_forced(T&& value) {
    std::unique_lock lock(state_->mutex);
    return push_locked(lock, std::move(value));
  }

  bool receiver_alive() const {
    std::lock_guard lock(state_->mutex);
    return state_->receiver_alive;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::optional<std::size_t>);

  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  std::expected<void, SendError> push_locked(std::unique_lock<std::mutex>& lock, T&& value) {
    if (!state_->receiver_alive) return std::unexpected(SendError::Disconnected);
    state_->items.push_back(std::move(value));
    const std::shared_ptr<WakeSignal> wake = state_->wake;
    lock.unlock();
    state_->readable.notify_one();
    if (wake) wake->ring();
    return {};
  }

  void attach() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  void detach() {
    if (!state_) return;
    bool closed = false;
    {
      std::lock_guard lock(state_->mutex);
      closed = --state_->senders == 0;
    }
    if (closed) state_->readable.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving half. Dropping it makes every later send fail with Disconnected.
template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { release(); }

  // Blocks until a value arrives; nothing once the channel is closed and drained.
  std::optional<T> recv() {
    std::unique_lock lock(state_->mutex);
    state_->readable.wait(lock, [&] { return !state_->items.empty() || state_->senders == 0; });
    if (state_->items.empty()) return std::nullopt;
    return pop_locked(lock);
  }

  template <class Rep, class Period>
  std::expected<T, RecvError> recv_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(state_->mutex);
    if (!state_->readable.wait_for(lock, timeout,
                                   [&] { return !state_->items.empty() || state_->senders == 0; })) {
      return std::unexpected(RecvError::TimedOut);
    }
    if (state_->items.empty()) return std::unexpected(RecvError::Closed);
    return pop_locked(lock);
  }

  std::expected<T, RecvError> try_recv() {
    std::unique_lock lock(state_->mutex);
    if (state_->items.empty()) {
      return std::unexpected(state_->senders == 0 ? RecvError::Closed : RecvError::Empty);
    }
    return pop_locked(lock);
  }

  std::size_t size() const {
    std::lock_guard lock(state_->mutex);
    return state_->items.size();
  }

  bool closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->senders == 0 && state_->items.empty();
  }

  // From now on every arriving value also rings `wake`; it rings at once when values are waiting.
  void ring_on_arrival(std::shared_ptr<WakeSignal> wake) {
    bool waiting = false;
    {
      std::lock_guard lock(state_->mutex);
      state_->wake = wake;
      waiting = !state_->items.empty();
    }
    if (waiting && wake) wake->ring();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel(std::optional<std::size_t>);

  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  T pop_locked(std::unique_lock<std::mutex>& lock) {
    T value = std::move(state_->items.front());
    state_->items.pop_front();
    lock.unlock();
    state_->writable.notify_one();
    return value;
  }

  void release() {
    if (!state_) return;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->items.clear();
    }
    state_->writable.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// Unbounded unless a capacity is given.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::optional<std::size_t> capacity = std::nullopt) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace brindlepot::core
