// Round trip of one motion sample over the QUIC motion channel on loopback, next to a plain UDP
// round trip of 52 bytes over the same loopback with the same thread hops. The counter
// `x_udp` is the channel's round trip divided by the UDP one.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "core/base/channel.h"
#include "core/control/telemetry.h"
#include "net/realtime/quic_motion_channel.h"
#include "net/sockets/udp_socket.h"

namespace {

using namespace brindlepot;
using namespace std::chrono_literals;

core::IpAddress loopback_ip() { return core::IpAddress::v4_loopback(); }

net::UdpSocket nonblocking_socket() {
  auto socket = std::move(*net::UdpSocket::bind(net::SocketAddress(loopback_ip(), 0)));
  (void)socket.set_nonblocking(true);
  return socket;
}

// An echo thread and a caller on two loopback UDP sockets: the transport-free baseline.
class UdpEcho {
 public:
  UdpEcho()
      : echo_(nonblocking_socket()),
        caller_(nonblocking_socket()),
        echo_address_(*echo_.local_address()),
        thread_([this] {
          std::array<std::uint8_t, 64> buffer{};
          while (!stop_.load()) {
            if (!echo_.wait_readable(10ms).value_or(false)) continue;
            while (auto received = echo_.try_receive_from(buffer)) {
              if (!*received) break;
              (void)echo_.try_send_to(std::span(buffer.data(), (*received)->size), (*received)->source);
            }
          }
        }) {}
  ~UdpEcho() {
    stop_.store(true);
    thread_.join();
  }

  void round_trip() {
    const std::array<std::uint8_t, net::MotionDatagram::kSize> out{};
    std::array<std::uint8_t, 64> in{};
    (void)caller_.try_send_to(out, echo_address_);
    for (;;) {
      (void)caller_.wait_readable(1s);
      if (auto received = caller_.try_receive_from(in); received && *received) return;
    }
  }

 private:
  net::UdpSocket echo_;
  net::UdpSocket caller_;
  net::SocketAddress echo_address_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double udp_round_trip_us() {
  UdpEcho echo;
  for (int i = 0; i < 100; ++i) echo.round_trip();
  constexpr int kRounds = 2000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) echo.round_trip();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_UdpRoundTrip(benchmark::State& state) {
  UdpEcho echo;
  for (auto _ : state) echo.round_trip();
}
BENCHMARK(BM_UdpRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The dialing side posts a sample; the accepting side's sink posts it straight back; the
// benchmark waits for it on the dialing side's event channel. Argument: the send interval in
// microseconds (8333 is the channel's own; a short one shows the transport's cost alone).
void BM_QuicMotionRoundTrip(benchmark::State& state) {
  net::MotionChannelOptions options;
  options.send_interval = std::chrono::microseconds(state.range(0));

  auto echo_mailbox = std::make_shared<std::atomic<net::MotionMailbox*>>(nullptr);
  net::MotionSink echo_sink = [echo_mailbox](const core::msg::MouseMotion& sample) {
    if (net::MotionMailbox* mailbox = echo_mailbox->load()) mailbox->post(sample);
    return net::MotionDelivery::Delivered;
  };
  auto [returned_tx, returned_rx] = core::make_channel<core::msg::MouseMotion>(64);
  auto returned_sink = net::motion_sink_for(std::move(returned_tx), [](const core::msg::MouseMotion& s) { return s; });

  auto listening = net::QuicMotionChannel::listen(net::SocketAddress(loopback_ip(), 0), echo_sink,
                                              std::make_shared<core::Telemetry>(), options);
  if (!listening) {
    state.SkipWithError("listen failed");
    return;
  }
  auto dialing = net::QuicMotionChannel::connect(loopback_ip(), listening->offer, returned_sink,
                                             std::make_shared<core::Telemetry>(), options);
  if (!dialing || !dialing->wait_ready() || !listening->channel.wait_ready()) {
    state.SkipWithError("set-up failed");
    return;
  }
  echo_mailbox->store(listening->channel.mailbox().get());

  std::uint64_t sequence = 0;
  std::uint64_t lost = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ++sequence;
    dialing->post(core::msg::MouseMotion{.sequence = sequence, .target_dx = 1.0});
    for (;;) {
      auto back = returned_rx.recv_for(500ms);
      if (!back) {
        ++lost;
        break;
      }
      if (back->sequence == sequence) break;
    }
  }
  const double quic_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  echo_mailbox->store(nullptr);
  const double udp_us = udp_round_trip_us();
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["udp_us"] = udp_us;
  state.counters["x_udp"] = quic_us / udp_us;
}
BENCHMARK(BM_QuicMotionRoundTrip)->Arg(100)->Arg(8333)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
