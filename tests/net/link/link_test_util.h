#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/channel.h"
#include "net/link/link_config.h"
#include "net/link/link_event.h"
#include "net/link/link_shared.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"

namespace brindlepot::test {

inline net::SocketAddress loopback(std::uint16_t port = 0) {
  return net::SocketAddress(core::IpAddress::v4_loopback(), port);
}

// A listener on 127.0.0.1 with a free port; its backlog completes connections without accept.
inline net::TcpListener loopback_listener() { return net::TcpListener::bind(loopback()).value(); }

// A loopback port where nothing listens (connections are refused).
inline std::uint16_t closed_port() {
  auto listener = loopback_listener();
  return listener.local_address().value().port();
}

// A LinkShared with its event receiver, on a given clock.
struct SharedFixture {
  explicit SharedFixture(const core::Clock& clock, std::uint64_t queue_capacity = 16,
                         std::size_t event_capacity = net::LinkEventSender::kPeerEventCapacity)
      : channel(core::make_channel<net::LinkEvent>(event_capacity)),
        shared(std::make_shared<net::LinkShared>(queue_capacity, clock, net::LinkEventSender(channel.first))) {}

  std::vector<net::LinkEvent> drain() {
    std::vector<net::LinkEvent> events;
    while (auto event = channel.second.try_recv()) events.push_back(std::move(*event));
    return events;
  }

  std::pair<core::Sender<net::LinkEvent>, core::Receiver<net::LinkEvent>> channel;
  std::shared_ptr<net::LinkShared> shared;
};

// A session runner that plays a script, one step per attempt, and records what it was given.
class FakeSession {
 public:
  enum class Step {
    CleanEnd,        // starts the session, then ends it without error at once
    RunUntilCut,     // starts the session and runs until it is dropped or the link stops
  };
  struct Failure {
    net::NetError error;
  };
  struct Call {
    bool inbound = false;
    std::optional<net::SocketAddress> peer_addr;
    net::ConnectionState state_at_call = net::ConnectionState::Idle;
    std::optional<net::SocketAddress> socket_local;  // this side's end of the connection
  };

  void then(Step step) { push(step); }
  void then_fail(net::NetError error) { push(Failure{std::move(error)}); }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t call_count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  // Polls (in real time, briefly) until `count` attempts have reached the runner.
  bool wait_for_calls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (call_count() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static net::SessionRunner runner(const std::shared_ptr<FakeSession>& session) {
    return [session](net::SessionAttempt& attempt) { return session->run(attempt); };
  }

 private:
  using Entry = std::variant<Step, Failure>;

  void push(Entry entry) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(entry));
  }

  std::expected<void, net::NetError> run(net::SessionAttempt& attempt) {
    Entry entry = Step::RunUntilCut;
    {
      std::lock_guard lock(mutex_);
      std::optional<net::SocketAddress> local;
      if (auto address = attempt.socket.local_address()) local = *address;
      calls_.push_back(Call{attempt.inbound, attempt.peer_addr, attempt.shared->status_record().state, local});
      if (!script_.empty()) {
        entry = std::move(script_.front());
        script_.pop_front();
      }
    }
    if (auto* failure = std::get_if<Failure>(&entry)) return std::unexpected(failure->error);
    attempt.shared->begin_session(net::SessionPeer{.device_id = "0123456789abcdef",
                                                   .device_name = "Mac",
                                                   .platform = core::Platform::Macos,
                                                   .addr = attempt.peer_addr,
                                                   .inbound = attempt.inbound});
    if (std::get<Step>(entry) == Step::RunUntilCut) {
      while (attempt.shared->connected.load() && !attempt.shared->stopping.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return {};
  }

  mutable std::mutex mutex_;
  std::deque<Entry> script_;
  std::vector<Call> calls_;
};

}  // namespace brindlepot::test
