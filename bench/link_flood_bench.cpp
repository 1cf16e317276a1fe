// How long the Mac takes to connect to the PC's link (dial to Connected, an established pairing)
// while other addresses flood the PC's listener, on loopback with real sockets and handshakes:
//   quiet            no flood;
//   idle_flood       16 addresses (127.0.0.2-17) each opening two connections a second that
//                    never send a byte, kept open;
//   silent_handshakes  the same 16 addresses each sending a valid first handshake message and
//                    then nothing.
// Counters are p50 and max in milliseconds over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/link/noise_handshake.h"
#include "net/link/peer_link.h"
#include "net/link/session_test_util.h"
#include "support/raw_sockets.h"
#include "support/temp_dir.h"

namespace {

using namespace brindlepot;
using namespace std::chrono_literals;

constexpr int kSources = 16;

std::string source(int index) {
  return "127.0.0." + std::to_string(2 + index % kSources);
}

enum class Flood { None, Idle, SilentHandshakes };

// The two computers, paired once, each link started per iteration.
struct Pair {
  test::TempDir dir;
  net::DeviceIdentity pc = test::identity_named("Desk PC");
  net::DeviceIdentity mac = test::identity_named("Studio Mac");

  net::LinkConfig config(const net::DeviceIdentity& identity, const std::string& name) {
    net::LinkConfig config;
    config.identity = identity;
    std::filesystem::create_directories(dir / name);
    config.trust_store_path = dir / name / net::kTrustedPeersFileName;
    config.backoff = {
        .initial_delay = 10ms, .max_delay = 100ms, .multiplier = 2.0, .jitter = 0.2, .max_attempts = std::nullopt};
    config.pairing_confirmer = [](std::string_view, std::string_view, std::string_view) { return true; };
    return config;
  }
};

// One connection: the PC listening, the flood running, the Mac dialing; milliseconds to Connected.
double connect_under(Pair& pair, Flood flood) {
  auto pc_config = pair.config(pair.pc, "pc");
  pc_config.listen_addr = test::loopback(0);
  net::PeerLink pc_link = net::PeerLink::start(std::move(pc_config)).value();
  const net::SocketAddress target = *pc_link.listen_address();

  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::thread flooding([&] {
    std::vector<net::TcpStream> held;
    for (int round = 0; round < 20 && !stop.load() && flood != Flood::None; ++round) {
      for (int i = 0; i < kSources; ++i) {
        auto connection = test::connect_from(source(i), target);
        if (!connection) continue;
        if (flood == Flood::SilentHandshakes) {
          auto steps = net::HandshakeSteps::start(pair.mac, net::HandshakeRole::Initiator).value();
          (void)connection->write_all(steps.write_frame().value());
        }
        held.push_back(std::move(*connection));
        ++opened;
      }
      for (int slice = 0; slice < 10 && !stop.load(); ++slice) std::this_thread::sleep_for(50ms);
    }
    while (!stop.load()) std::this_thread::sleep_for(10ms);
  });
  while (flood != Flood::None && opened.load() < 2 * kSources) std::this_thread::sleep_for(1ms);

  const auto dialed_at = std::chrono::steady_clock::now();
  auto mac_config = pair.config(pair.mac, "mac");
  mac_config.peer_address = "127.0.0.1:" + std::to_string(target.port());
  net::PeerLink mac_link = net::PeerLink::start(std::move(mac_config)).value();
  double elapsed_ms = 60'000.0;
  while (std::chrono::steady_clock::now() - dialed_at < 60s) {
    auto event = mac_link.events().recv_for(10ms);
    if (event && event->get_if<net::LinkEvent::Connected>() != nullptr) {
      elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - dialed_at).count();
      break;
    }
  }
  stop.store(true);
  flooding.join();
  return elapsed_ms;
}

void BM_ConnectUnderFlood(benchmark::State& state) {
  const auto flood = static_cast<Flood>(state.range(0));
  Pair pair;
  (void)connect_under(pair, Flood::None);  // pairs the two
  std::vector<double> times;
  for (auto _ : state) {
    const double ms = connect_under(pair, flood);
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
  state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
}
BENCHMARK(BM_ConnectUnderFlood)
    ->ArgName("flood")
    ->Arg(static_cast<int>(Flood::None))
    ->Arg(static_cast<int>(Flood::Idle))
    ->Arg(static_cast<int>(Flood::SilentHandshakes))
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
