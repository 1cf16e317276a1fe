#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"
#include "support/raw_sockets.h"

namespace brindlepot::test {

// The network between a dialing computer and the computer it dials, on 127.0.0.1: every
// connection made to the relay is carried on to `target`, byte for byte, until the relay cuts
// it with a reset at both ends, as the system does for a peer whose process died. Connections
// made after a cut are carried again.
class TcpRelay {
 public:
  explicit TcpRelay(net::SocketAddress target)
      : target_(target), listener_(net::TcpListener::bind(net::SocketAddress(target.ip(), 0)).value()) {
    acceptor_ = std::jthread([this](std::stop_token stop) { accept_until(stop); });
  }
  ~TcpRelay() {
    acceptor_.request_stop();
    acceptor_.join();
    reset_all();
  }
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  net::SocketAddress address() const { return listener_.local_address().value(); }
  // Connections carried so far.
  std::size_t carried() const { return carried_.load(); }

  // Ends every carried connection with a reset at both ends.
  void reset_all() {
    std::vector<std::unique_ptr<Pipe>> pipes;
    {
      std::lock_guard lock(mutex_);
      pipes.swap(pipes_);
    }
    for (auto& pipe : pipes) {
      pipe->forward.request_stop();
      pipe->backward.request_stop();
      pipe->forward.join();
      pipe->backward.join();
      // Only now are the copies the pumps read and wrote through gone, so these closes are the
      // last and send the resets.
      reset_on_close(pipe->inbound);
      reset_on_close(pipe->outbound);
      pipe->inbound.close();
      pipe->outbound.close();
    }
  }

 private:
  static constexpr auto kSlice = std::chrono::milliseconds(20);

  struct Pipe {
    net::TcpStream inbound;   // the dialing computer's connection to the relay
    net::TcpStream outbound;  // the relay's connection to the target
    std::jthread forward;
    std::jthread backward;
  };

  // Copies `from` to `to` until stopped or `from` ends; an end is passed on as an end.
  static void pump(net::TcpStream from, net::TcpStream to, const std::stop_token& stop) {
    (void)from.set_read_timeout(kSlice);
    std::vector<std::uint8_t> buffer(64 * 1024);
    while (!stop.stop_requested()) {
      const auto read = from.read_some(buffer);
      if (!read) {
        if (read.error().is_timed_out()) continue;
        return;
      }
      if (*read == 0) {
        (void)to.shutdown(net::Shutdown::Write);
        return;
      }
      if (!to.write_all(std::span<const std::uint8_t>(buffer.data(), *read))) return;
    }
  }

  void accept_until(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      auto accepted = listener_.accept_for(kSlice);
      if (!accepted) continue;
      auto onward = net::TcpStream::connect(target_, std::chrono::seconds(2));
      if (!onward) continue;
      auto pipe = std::make_unique<Pipe>();
      pipe->inbound = std::move(accepted->stream);
      pipe->outbound = std::move(*onward);
      auto inbound_copy = pipe->inbound.try_clone();
      auto outbound_copy = pipe->outbound.try_clone();
      auto inbound_back = pipe->inbound.try_clone();
      auto outbound_back = pipe->outbound.try_clone();
      if (!inbound_copy || !outbound_copy || !inbound_back || !outbound_back) continue;
      pipe->forward = std::jthread([from = std::move(*inbound_copy), to = std::move(*outbound_copy)](
                                       std::stop_token token) mutable { pump(std::move(from), std::move(to), token); });
      pipe->backward = std::jthread([from = std::move(*outbound_back), to = std::move(*inbound_back)](
                                        std::stop_token token) mutable { pump(std::move(from), std::move(to), token); });
      ++carried_;
      std::lock_guard lock(mutex_);
      pipes_.push_back(std::move(pipe));
    }
  }

  net::SocketAddress target_;
  net::TcpListener listener_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Pipe>> pipes_;
  std::atomic<std::size_t> carried_{0};
  std::jthread acceptor_;
};

}  // namespace brindlepot::test
