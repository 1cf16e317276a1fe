#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/base/unix_time.h"
#include "net/link/peer_link.h"
#include "net/realtime/quic_realtime_factory.h"
#include "net/link/session_test_util.h"
#include "support/eventually.h"
#include "support/raw_sockets.h"
#include "support/temp_dir.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
namespace msg = core::msg;

// One computer of the pair: a fixed identity and trust store in a folder of its own, and a
// confirmer that records every code it is shown.
class Computer {
 public:
  Computer(const test::TempDir& dir, const std::string& name) : folder_(dir / name) {
    std::filesystem::create_directories(folder_);
    identity = test::identity_named(name);
  }

  LinkConfig config() {
    LinkConfig config;
    config.identity = identity;
    config.trust_store_path = trust_path();
    config.backoff = {
        .initial_delay = 1ms, .max_delay = 5ms, .multiplier = 2.0, .jitter = 0.2, .max_attempts = std::nullopt};
    config.heartbeat_interval = 20ms;
    config.heartbeat_timeout = heartbeat_timeout;
    config.handshake_timeout = 3s;
    config.pairing_timeout = 3s;
    if (quic) config.realtime = quic_realtime_factory();
    config.pairing_confirmer = [this](std::string_view code, std::string_view, std::string_view) {
      std::lock_guard lock(mutex_);
      codes_.emplace_back(code);
      return accept.load();
    };
    return config;
  }

  // Accepts on 127.0.0.1.
  PeerLink listen() {
    auto settings = config();
    settings.listen_addr = test::loopback(0);
    return PeerLink::start(std::move(settings)).value();
  }
  // Dials `peer` and accepts nothing.
  PeerLink dial(const PeerLink& peer) {
    auto settings = config();
    settings.peer_address = "127.0.0.1:" + std::to_string(peer.listen_address()->port());
    return PeerLink::start(std::move(settings)).value();
  }

  std::vector<std::string> codes() {
    std::lock_guard lock(mutex_);
    return codes_;
  }
  std::filesystem::path trust_path() const { return folder_ / kTrustedPeersFileName; }
  TrustStore trust() const { return test::trust_at(trust_path()); }
  const std::string& id() const { return identity.device_id; }

  DeviceIdentity identity;
  std::atomic<bool> accept{true};
  bool quic = false;
  // Also the time-out of a blocked socket write.
  core::Duration heartbeat_timeout = 2s;

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::vector<std::string> codes_;
};

// Takes events until one of kind T arrives (within a few seconds); `seen` keeps all of them.
template <class T>
const T* await(PeerLink& link, std::vector<LinkEvent>& seen) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    auto event = link.events().recv_for(100ms);
    if (!event) continue;
    seen.push_back(std::move(*event));
    if (const auto* wanted = seen.back().get_if<T>()) return wanted;
  }
  return nullptr;
}

template <class T>
std::size_t count_of(const std::vector<LinkEvent>& events) {
  std::size_t count = 0;
  for (const auto& event : events) count += event.get_if<T>() != nullptr ? 1 : 0;
  return count;
}

// The runtime's view of an established link: Connected, preceded by the pairing events when
// there was a pairing.
std::vector<LinkEvent> until_connected(PeerLink& link) {
  std::vector<LinkEvent> seen;
  EXPECT_NE(await<LinkEvent::Connected>(link, seen), nullptr);
  return seen;
}

using test::eventually;

class TwoComputers : public ::testing::Test {
 protected:
  test::TempDir dir;
  Computer pc{dir, "Office PC"};
  Computer mac{dir, "Studio Mac"};
};

// The Mac's runtime stops taking events, so its reader stops reading and the PC's writer ends up
// blocked in a write. Stopping the PC must not wait for that write's time-out (a minute here).
TEST_F(TwoComputers, StopDoesNotWaitForAPeerThatReadsNothing) {
  pc.heartbeat_timeout = 60s;
  mac.heartbeat_timeout = 60s;
  PeerLink pc_link = pc.listen();
  PeerLink mac_link = mac.dial(pc_link);
  until_connected(pc_link);
  until_connected(mac_link);

#ifdef _WIN32
  GTEST_SKIP() << "under Wine, shutting a connection down does not wake a send blocked in another thread, "
                  "so the writer ends only at the heartbeat time-out";
#endif
  // Enough small messages to fill the Mac's event channel, then far more bytes than the two
  // sockets' buffers hold.
  for (std::size_t i = 0; i < LinkEventSender::kPeerEventCapacity + 16; ++i) {
    ASSERT_TRUE(pc_link.send(msg::Key{.key = core::KeyCode::A, .pressed = (i % 2) == 0}).has_value());
  }
  const std::string megabyte(core::kMaxClipboardBytes, 'x');
  for (std::uint64_t i = 0; i < 32; ++i) {
    ASSERT_TRUE(pc_link
                    .send(msg::ClipboardText{
                        .change_id = i + 1, .origin = pc.id(), .sha256 = std::string(64, '0'), .text = megabyte})
                    .has_value());
  }
  // The writer is stuck once the queue stops shrinking (heartbeats still join it).
  std::uint64_t last = 0;
  ASSERT_TRUE(eventually([&] {
    const std::uint64_t now = pc_link.status().queue_len;
    const bool stuck = last > 0 && now >= last;
    last = now;
    if (!stuck) std::this_thread::sleep_for(100ms);
    return stuck;
  }));

  const auto started = std::chrono::steady_clock::now();
  pc_link.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST_F(TwoComputers, PairOnFirstContactTalkBothWaysAndPartWithAGoodbye) {
  PeerLink pc_link = pc.listen();
  PeerLink mac_link = mac.dial(pc_link);

  for (PeerLink* link : {&pc_link, &mac_link}) {
    const auto events = until_connected(*link);
    ASSERT_EQ(count_of<LinkEvent::PairingStarted>(events), 1u);
    ASSERT_EQ(count_of<LinkEvent::Paired>(events), 1u);
    EXPECT_NE(events.front().get_if<LinkEvent::PairingStarted>(), nullptr);
  }
  ASSERT_EQ(pc.codes().size(), 1u);
  EXPECT_EQ(pc.codes(), mac.codes());
  EXPECT_TRUE(pc.trust().get(mac.id()).has_value());
  EXPECT_TRUE(mac.trust().get(pc.id()).has_value());
  EXPECT_EQ(mac_link.status().peer_device_name, "Office PC");

  const core::Message key = msg::Key{.key = core::KeyCode::A, .pressed = true};
  const core::Message ack = msg::ScreenAck{.seq = 4, .accepted = true};
  ASSERT_TRUE(mac_link.send(key).has_value());
  ASSERT_TRUE(pc_link.send(ack).has_value());
  std::vector<LinkEvent> pc_seen, mac_seen;
  const auto* at_pc = await<LinkEvent::Message>(pc_link, pc_seen);
  const auto* at_mac = await<LinkEvent::Message>(mac_link, mac_seen);
  ASSERT_NE(at_pc, nullptr);
  ASSERT_NE(at_mac, nullptr);
  EXPECT_EQ(at_pc->message, key);
  EXPECT_EQ(at_mac->message, ack);

  // Heartbeats go both ways and their answers give each side a round trip.
  EXPECT_TRUE(eventually([&] { return mac_link.status().round_trip_ms.has_value(); }));
  EXPECT_TRUE(eventually([&] { return pc_link.status().round_trip_ms.has_value(); }));
  EXPECT_TRUE(mac_link.status().telemetry.clock_offset_ms.has_value());

  mac_link.stop();
  pc_seen.clear();
  const auto* goodbye = await<LinkEvent::Disconnected>(pc_link, pc_seen);
  ASSERT_NE(goodbye, nullptr);
  EXPECT_EQ(goodbye->reason, "shutting down");
  EXPECT_EQ(goodbye->retryable, true);
  const auto* ended = await<LinkEvent::Disconnected>(pc_link, pc_seen);
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(ended->reason, "session ended");
  EXPECT_EQ(ended->retryable, true);

  // Later the two meet again without pairing.
  PeerLink mac_again = mac.dial(pc_link);
  const auto events = until_connected(pc_link);
  EXPECT_EQ(count_of<LinkEvent::PairingStarted>(events), 0u);
  EXPECT_EQ(count_of<LinkEvent::PairingStarted>(until_connected(mac_again)), 0u);
  EXPECT_EQ(pc.codes().size(), 1u);
  EXPECT_EQ(pc_link.status().state, ConnectionState::Connected);
}

TEST_F(TwoComputers, AfterOneSideForgotTheOtherTheyPairAgain) {
  PeerLink pc_link = pc.listen();
  {
    PeerLink mac_link = mac.dial(pc_link);
    until_connected(mac_link);
    until_connected(pc_link);
  }
  ASSERT_TRUE(update_trusted_peers(mac.trust_path(), [&](TrustStore& store) { store.remove(pc.id()); }));
  mac.identity.device_name = "Studio Mac Pro";

  PeerLink mac_link = mac.dial(pc_link);
  std::vector<LinkEvent> pc_seen;
  const auto* paired = await<LinkEvent::Paired>(pc_link, pc_seen);
  ASSERT_NE(paired, nullptr);
  EXPECT_EQ(paired->peer.device_name, "Studio Mac Pro");
  until_connected(mac_link);

  EXPECT_EQ(mac.codes().size(), 2u);
  EXPECT_EQ(pc.trust().size(), 1u);
  EXPECT_EQ(pc.trust().get(mac.id())->device_name, "Studio Mac Pro");
  EXPECT_TRUE(mac.trust().get(pc.id()).has_value());
}

TEST_F(TwoComputers, ARefusedPairingReachesBothSidesAsNotRetryable) {
  mac.accept = false;
  PeerLink pc_link = pc.listen();
  PeerLink mac_link = mac.dial(pc_link);

  for (PeerLink* link : {&pc_link, &mac_link}) {
    std::vector<LinkEvent> seen;
    const auto* ended = await<LinkEvent::Disconnected>(*link, seen);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->reason, "pairing was declined");
    EXPECT_EQ(ended->retryable, false);
    EXPECT_EQ(link->status().last_error, "pairing was declined");
  }
  EXPECT_TRUE(pc.trust().empty());
  EXPECT_TRUE(mac.trust().empty());
}

TEST_F(TwoComputers, APeerThatFallsSilentIsDroppedAfterTheHeartbeatTimeout) {
  auto settings = pc.config();
  settings.listen_addr = test::loopback(0);
  settings.heartbeat_timeout = 300ms;
  PeerLink pc_link = PeerLink::start(std::move(settings)).value();

  // The Mac pairs, takes the real-time refusal, and then says nothing more.
  auto socket = TcpStream::connect(*pc_link.listen_address(), 2s).value();
  (void)socket.set_timeouts(5s);
  test::ScriptedPeer silent(mac.identity, std::move(socket));
  ASSERT_TRUE(silent.handshake(HandshakeRole::Initiator).has_value());
  silent.greet(false);
  silent.send(msg::PairRequest{.device_name = "Studio Mac"});
  (void)silent.receive();
  silent.send(msg::PairConfirm{.accepted = true});
  (void)silent.receive();
  silent.send(msg::PairResult{.paired = true, .reason = std::nullopt});
  (void)silent.receive();
  const auto offer = silent.receive();
  ASSERT_TRUE(offer.has_value());
  EXPECT_EQ(*offer, core::Message(msg::RealtimeUnavailable{}));

  std::vector<LinkEvent> seen;
  ASSERT_NE(await<LinkEvent::Connected>(pc_link, seen), nullptr);
  const auto connected_at = std::chrono::steady_clock::now();
  const auto* ended = await<LinkEvent::Disconnected>(pc_link, seen);

  ASSERT_NE(ended, nullptr);
  EXPECT_GE(std::chrono::steady_clock::now() - connected_at, 250ms);
  EXPECT_EQ(ended->reason, "the peer did not respond within the heartbeat timeout");
  EXPECT_EQ(ended->retryable, true);
}

// Another host on the network (127.0.0.2 here) floods this computer with silent connections:
// 200 at once, then a new one every 100 ms. A connection that sends no handshake is let go after
// a second, without taking a handshake's place; and the Mac, dialing from 127.0.0.1, gets
// through at once.
TEST_F(TwoComputers, AConnectionFloodFromAnotherHostDoesNotKeepThePeerOut) {
  auto settings = pc.config();
  settings.listen_addr = test::loopback(0);
  settings.handshake_timeout = 1s;
  PeerLink pc_link = PeerLink::start(std::move(settings)).value();
  const SocketAddress target = *pc_link.listen_address();
  std::vector<TcpStream> held;
  if (auto first = test::connect_from("127.0.0.2", target)) {
    held.push_back(std::move(*first));
  } else {
    GTEST_SKIP() << "this system cannot connect from 127.0.0.2";
  }
  for (int i = 1; i < 200; ++i) {
    if (auto connection = test::connect_from("127.0.0.2", target)) held.push_back(std::move(*connection));
  }
  std::jthread flood([&target](std::stop_token stop) {
    std::vector<TcpStream> trickle;
    for (int i = 0; i < 400 && !stop.stop_requested(); ++i) {
      if (auto connection = test::connect_from("127.0.0.2", target)) trickle.push_back(std::move(*connection));
      std::this_thread::sleep_for(100ms);
    }
  });

  // The first of them is let go unanswered.
  (void)held.front().set_timeouts(5s);
  std::uint8_t byte = 0;
  EXPECT_EQ(held.front().read_some({&byte, 1}).value_or(1), 0u);

  const auto dialed_at = std::chrono::steady_clock::now();
  PeerLink mac_link = mac.dial(pc_link);
  bool connected = false;
  while (!connected && std::chrono::steady_clock::now() - dialed_at < 20s) {
    auto event = mac_link.events().recv_for(100ms);
    connected = event && event->get_if<LinkEvent::Connected>() != nullptr;
  }
  ASSERT_TRUE(connected) << "the Mac never got through";
  // Its own handshake and pairing; a loose bound.
  EXPECT_LT(std::chrono::steady_clock::now() - dialed_at, 3s);
  EXPECT_TRUE(eventually([&] { return pc_link.status().state == ConnectionState::Connected; }));
  std::vector<LinkEvent> pc_seen;
  while (auto event = pc_link.events().try_recv()) pc_seen.push_back(std::move(*event));
  EXPECT_EQ(count_of<LinkEvent::Disconnected>(pc_seen), 0u) << "silent connections never became attempts";
}

// Connections from the 16 addresses 127.0.0.2 to 127.0.0.17 for the test's whole run (as many
// hosts, or one host with as many addresses: IPv6 link-local ones cost nothing).
class FloodFromSixteenAddresses {
 public:
  static constexpr int kSources = 16;

  static bool available(const SocketAddress& target) { return test::connect_from("127.0.0.17", target).has_value(); }
  static std::string source(int index) { return "127.0.0." + std::to_string(2 + index % kSources); }
};

// A connection flood from 16 addresses: each opens two idle connections a second and keeps them.
// Meanwhile the Mac dials from 127.0.0.1 and is connected within 3 s, every time. (Before, every
// freed place went to another idle connection and the Mac waited behind handshakes that could
// only time out.)
TEST_F(TwoComputers, IdleConnectionsFromManyAddressesDoNotKeepThePeerOut) {
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    PeerLink pc_link = pc.listen();
    const SocketAddress target = *pc_link.listen_address();
    if (!FloodFromSixteenAddresses::available(target)) GTEST_SKIP() << "this system cannot connect from 127.0.0.17";
    std::atomic<int> opened{0};
    std::jthread flood([&target, &opened](std::stop_token stop) {
      std::vector<TcpStream> idle;
      // 2 per address per second for at most 6 s.
      for (int round = 0; round < 12 && !stop.stop_requested(); ++round) {
        for (int source = 0; source < FloodFromSixteenAddresses::kSources; ++source) {
          if (auto connection = test::connect_from(FloodFromSixteenAddresses::source(source), target)) {
            idle.push_back(std::move(*connection));
            ++opened;
          }
        }
        for (int slice = 0; slice < 10 && !stop.stop_requested(); ++slice) std::this_thread::sleep_for(50ms);
      }
    });
    ASSERT_TRUE(eventually([&] { return opened.load() >= 2 * FloodFromSixteenAddresses::kSources; }));

    const auto dialed_at = std::chrono::steady_clock::now();
    PeerLink mac_link = mac.dial(pc_link);
    std::vector<LinkEvent> seen;
    ASSERT_NE(await<LinkEvent::Connected>(mac_link, seen), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - dialed_at, 3s);
  }
}

// 16 addresses each send a valid-looking first handshake message and then nothing: their
// handshakes wait out their time-out side by side, and the Mac's runs beside them.
TEST_F(TwoComputers, HandshakesThatFallSilentFromManyAddressesDoNotKeepThePeerOut) {
  constexpr auto kHandshakeTimeout = 1s;
  auto settings = pc.config();
  settings.listen_addr = test::loopback(0);
  settings.handshake_timeout = kHandshakeTimeout;
  PeerLink pc_link = PeerLink::start(std::move(settings)).value();
  const SocketAddress target = *pc_link.listen_address();
  if (!FloodFromSixteenAddresses::available(target)) GTEST_SKIP() << "this system cannot connect from 127.0.0.17";
  std::vector<TcpStream> silent;
  for (int source = 0; source < FloodFromSixteenAddresses::kSources; ++source) {
    auto connection = test::connect_from(FloodFromSixteenAddresses::source(source), target);
    ASSERT_TRUE(connection.has_value());
    // Any 32 bytes pass for an initiator's ephemeral key.
    std::array<std::uint8_t, 34> first{0, 32};
    std::fill(first.begin() + 2, first.end(), static_cast<std::uint8_t>(0x40 + source));
    ASSERT_TRUE(connection->write_all(first).has_value());
    silent.push_back(std::move(*connection));
  }
  // Every one of them got its answer, so each holds a handshake now.
  for (TcpStream& connection : silent) {
    (void)connection.set_timeouts(5s);
    std::array<std::uint8_t, 98> answer{};
    ASSERT_TRUE(connection.read_exact(answer).has_value());
  }

  const auto dialed_at = std::chrono::steady_clock::now();
  PeerLink mac_link = mac.dial(pc_link);
  std::vector<LinkEvent> seen;
  ASSERT_NE(await<LinkEvent::Connected>(mac_link, seen), nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - dialed_at, 3 * kHandshakeTimeout);
  // The silent ones are let go once their time is up.
  for (TcpStream& connection : silent) {
    std::uint8_t byte = 0;
    EXPECT_EQ(connection.read_some({&byte, 1}).value_or(1), 0u);
  }
}

// The accepting side's part of a session with a scripted Mac: the Mac pairs, takes the offer
// of the motion channel, and then runs its own session from the moment it has answered (or,
// when it never answers, from the moment it read the offer): a heartbeat every 100 ms and a
// heartbeat time-out of its own.
class PeerWithoutQuic {
 public:
  static constexpr auto kInterval = 100ms;
  static constexpr auto kTimeout = 1500ms;

  PeerWithoutQuic(Computer& pc, Computer& mac) {
    pc.quic = true;
    auto settings = pc.config();
    settings.listen_addr = test::loopback(0);
    settings.heartbeat_interval = kInterval;
    settings.heartbeat_timeout = kTimeout;
    link.emplace(PeerLink::start(std::move(settings)).value());
    auto socket = TcpStream::connect(*link->listen_address(), 2s).value();
    (void)socket.set_timeouts(5s);
    peer.emplace(mac.identity, std::move(socket));
  }

  // Up to the offer; false when something else came.
  bool pair_and_take_the_offer() {
    if (!peer->handshake(HandshakeRole::Initiator)) return false;
    peer->greet(false);
    peer->send(msg::PairRequest{.device_name = "Studio Mac"});
    (void)peer->receive();
    peer->send(msg::PairConfirm{.accepted = true});
    (void)peer->receive();
    peer->send(msg::PairResult{.paired = true, .reason = std::nullopt});
    (void)peer->receive();
    const auto offer = peer->receive();
    return offer && offer->holds<msg::RealtimeOffer>();
  }

  // The Mac's session: heartbeats from a thread of their own; this thread reads what the PC
  // sends. Returns how long after the start the PC's first heartbeat came, and whether the
  // PC then fell silent for longer than the Mac's time-out before `survive` was over.
  struct Outcome {
    std::optional<std::chrono::steady_clock::duration> first_heartbeat;
    bool fell_silent = false;
  };
  Outcome run_session(std::chrono::steady_clock::duration survive) {
    const auto start = std::chrono::steady_clock::now();
    std::jthread heartbeats([this](std::stop_token stop) {
      for (std::uint64_t seq = 1; !stop.stop_requested(); ++seq) {
        peer->send(msg::Heartbeat{.seq = seq, .sent_unix_us = core::unix_time_us(core::system_clock())});
        std::this_thread::sleep_for(kInterval);
      }
    });
    Outcome outcome;
    auto last_heard = start;
    while (std::chrono::steady_clock::now() - start < survive) {
      // Bounded by the socket's 5 s time-out.
      const auto message = peer->receive();
      const auto now = std::chrono::steady_clock::now();
      if (!message || now - last_heard > kTimeout) {
        outcome.fell_silent = true;
        break;
      }
      last_heard = now;
      if (!outcome.first_heartbeat && message->holds<msg::Heartbeat>()) outcome.first_heartbeat = now - start;
    }
    return outcome;
  }

  std::optional<PeerLink> link;
  std::optional<test::ScriptedPeer> peer;
};

// A peer without QUIC declines the motion channel at once, or never answers the offer and just
// runs its session. This side must not keep its session waiting on the channel's set-up (whose
// budget is longer than the peer's heartbeat time-out): its first heartbeat leaves within one
// interval or so of the session's start, and the session outlives three heartbeat time-outs,
// with motion on the reliable link.
TEST_F(TwoComputers, APeerThatDeclinesTheMotionChannelKeepsItsSession) {
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "declines at once" : "never answers");
    PeerWithoutQuic mac_peer(pc, mac);
    ASSERT_TRUE(mac_peer.pair_and_take_the_offer());
    if (answers) mac_peer.peer->send(msg::RealtimeReady{.accepted = false});

    const auto outcome = mac_peer.run_session(3 * PeerWithoutQuic::kTimeout);
    ASSERT_TRUE(outcome.first_heartbeat.has_value());
    EXPECT_LT(*outcome.first_heartbeat, PeerWithoutQuic::kTimeout) << "the peer's time-out would end the session";
    EXPECT_FALSE(outcome.fell_silent);

    std::vector<LinkEvent> seen;
    while (auto event = mac_peer.link->events().try_recv()) seen.push_back(std::move(*event));
    EXPECT_EQ(count_of<LinkEvent::Connected>(seen), 1u);
    EXPECT_EQ(count_of<LinkEvent::Disconnected>(seen), 0u);
    const auto notice = std::find_if(seen.begin(), seen.end(), [](const LinkEvent& event) {
      return event.get_if<LinkEvent::Notice>() != nullptr;
    });
    ASSERT_NE(notice, seen.end()) << "the fallback is reported";
    EXPECT_EQ(notice->get_if<LinkEvent::Notice>()->code, "realtime_motion_fallback");
    EXPECT_EQ(mac_peer.link->status().state, ConnectionState::Connected);
    EXPECT_FALSE(mac_peer.link->status().realtime_active);
  }
}

}  // namespace
}  // namespace brindlepot::net

namespace brindlepot::net {
namespace {

core::Message motion_sample(std::uint64_t sequence) {
  return core::msg::MouseMotion{.handoff_sequence = 1,
                                .sequence = sequence,
                                .captured_at_us = 1'700'000'000'000'000,
                                .sent_at_us = 0,
                                .target_dx = 3.5,
                                .target_dy = -2.0};
}

// With QUIC on both sides motion skips the reliable queue and arrives as real-time motion;
// without it, the same send goes through the queue and arrives as a message.
TEST_F(TwoComputers, MotionTakesTheQuicChannelWhenItIsUpAndTheReliableLinkOtherwise) {
  pc.quic = true;
  mac.quic = true;
  {
    PeerLink pc_link = pc.listen();
    PeerLink mac_link = mac.dial(pc_link);
    until_connected(pc_link);
    until_connected(mac_link);
    ASSERT_TRUE(eventually([&] { return mac_link.status().realtime_active && pc_link.status().realtime_active; }));

    // A datagram may be lost: sent again until seen, within a bounded wait. The reliable queue
    // also carries heartbeat acknowledgements, so what must not come that way is the motion.
    std::optional<LinkEvent::RealtimeMotion> motion;
    bool motion_by_queue = false;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!motion && std::chrono::steady_clock::now() < end) {
      ASSERT_TRUE(mac_link.send(motion_sample(7)).has_value());
      const auto resend_at = std::chrono::steady_clock::now() + 200ms;
      while (!motion && std::chrono::steady_clock::now() < resend_at) {
        auto event = pc_link.events().recv_for(20ms);
        if (!event) continue;
        if (const auto* realtime = event->get_if<LinkEvent::RealtimeMotion>()) motion = *realtime;
        if (const auto* message = event->get_if<LinkEvent::Message>()) {
          motion_by_queue = motion_by_queue || message->message.holds<core::msg::MouseMotion>();
        }
      }
    }
    ASSERT_TRUE(motion.has_value());
    EXPECT_EQ(motion->motion.sequence, 7u);
    EXPECT_EQ(motion->motion.target_dx, 3.5);
    EXPECT_FALSE(motion_by_queue) << "motion went through the reliable queue";
  }

  pc.quic = false;
  mac.quic = false;
  PeerLink pc_link = pc.listen();
  PeerLink mac_link = mac.dial(pc_link);
  until_connected(pc_link);
  until_connected(mac_link);
  EXPECT_FALSE(mac_link.status().realtime_active);
  ASSERT_TRUE(mac_link.send(motion_sample(8)).has_value());
  std::vector<LinkEvent> seen;
  const LinkEvent::Message* message = nullptr;
  while ((message = await<LinkEvent::Message>(pc_link, seen)) != nullptr) {
    if (message->message.holds<core::msg::MouseMotion>()) break;
  }
  ASSERT_NE(message, nullptr);
  const auto* arrived = message->message.get_if<core::msg::MouseMotion>();
  EXPECT_EQ(arrived->sequence, 8u);
  EXPECT_EQ(arrived->target_dx, 3.5);
  EXPECT_NE(arrived->sent_at_us, 0u) << "the writer stamps the send time";
  EXPECT_EQ(count_of<LinkEvent::RealtimeMotion>(seen), 0u);
}

}  // namespace
}  // namespace brindlepot::net
