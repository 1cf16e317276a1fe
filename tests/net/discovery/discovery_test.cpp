/*
 * Tests discovery from its smallest part upwards: the collector that filters datagrams, the
 * listener loop that feeds it for one window, the sender's rounds, the scan loop that passes
 * results into a channel, and finally real sockets and the whole handle. Up to the socket tests,
 * sending, receiving and scanning are lambdas and time is a SleepRecordingClock, so seconds of
 * waiting pass instantly and each moment is exact. The socket tests run in real time on loopback
 * and bound their waits for data with timeouts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/log.h"
#include "net/discovery/beacon.h"
#include "net/discovery/beacon_listener.h"
#include "net/discovery/beacon_sender.h"
#include "net/discovery/discovery_threads.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;

// A clock that moves only by its sleeps, records them, and can act after each (to raise a stop
// flag at a chosen moment).
class SleepRecordingClock final : public core::Clock {
 public:
  core::Instant now() const override { return now_; }
  std::int64_t unix_micros() const override { return 0; }
  // The clock interface declares this const, which is why the time and the list of sleeps are
  // mutable.
  void sleep_for(core::Duration duration) const override {
    sleeps.push_back(duration);
    now_ += duration;
    // Runs after the time has moved, so a hook that reads elapsed() already sees this sleep
    // included. A test that sets no hook leaves it empty, and calling an empty std::function would
    // throw.
    if (after_sleep) after_sleep();
  }
  // Moves time without recording a sleep or running the hook. The receive lambdas use it for time
  // spent waiting on a socket.
  void advance(core::Duration duration) const { now_ += duration; }
  core::Duration elapsed() const { return now_ - kStart; }

  // Tests read time through elapsed(), which subtracts this start, so their expectations count
  // from zero.
  static constexpr core::Instant kStart = core::Instant(std::chrono::hours(1));
  mutable core::Instant now_ = kStart;
  mutable std::vector<core::Duration> sleeps;
  std::function<void()> after_sleep;
};

// Only a view: the text has to live until the call that uses the bytes returns. A temporary string
// inside the same call expression does.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Takes the written text without checking for failure, so the arguments must make a beacon that
// to_json accepts. Port 0 is fine here, because only reading refuses it.
std::string beacon_bytes(std::string_view id, std::string_view name = "PC", std::uint16_t port = 47921) {
  return *Beacon::create(id, name, port).to_json();
}

// The address must parse, as the result is used unchecked. The default port differs from the 47921
// in the beacons, so a mix-up of the two would show.
SocketAddress from(std::string_view ip, std::uint16_t port = 50000) { return SocketAddress(*core::IpAddress::parse(ip), port); }

// Keeps the order of the peers, so comparing the ids also checks the order of arrival.
std::vector<std::string> ids_of(const std::vector<DiscoveredPeer>& peers) {
  std::vector<std::string> ids;
  for (const DiscoveredPeer& peer : peers) ids.push_back(peer.beacon.device_id);
  return ids;
}

// ---- one scan window ----

TEST(BeaconCollector, KeepsOnlyBeaconsFromLocalSenders) {
  struct Case {
    const char* source;
    bool listed;
  };
  const Case cases[] = {
      {"192.168.1.20", true}, {"10.1.2.3", true},     {"172.16.0.9", true},      {"127.0.0.1", true},
      {"100.64.0.1", true},   {"169.254.3.4", true},  {"fe80::1", true},         {"fd00::5", true},
      {"::1", true},          {"8.8.8.8", false},     {"100.128.0.1", false},    {"172.32.0.1", false},
      {"2001:db8::1", false}, {"0.0.0.0", false},     {"::ffff:192.168.1.20", false},
  };
  for (const Case& c : cases) {
    // Each case needs a new collector: all of them send the same device id, and a second beacon
    // with a known id would be dropped as a repeat.
    BeaconCollector collector("own0000000000000");
    collector.offer(bytes_of(beacon_bytes("0123456789abcdef")), from(c.source));
    EXPECT_EQ(collector.peers().size(), c.listed ? 1u : 0u) << c.source;
  }
}

TEST(BeaconCollector, FirstBeaconOfADeviceWinsAndOwnAndBrokenOnesAreDropped) {
  // This is the device's own id; the beacon that carries it below is dropped although loopback is
  // an accepted source.
  BeaconCollector collector("own0000000000000");
  collector.offer(bytes_of(beacon_bytes("bbbbbbbbbbbbbbbb", "First B", 1000)), from("192.168.1.20"));
  collector.offer(bytes_of(beacon_bytes("own0000000000000")), from("127.0.0.1"));
  collector.offer(bytes_of("{\"magic\":\"brindlepot-beacon-v1\"}"), from("192.168.1.21"));
  collector.offer(bytes_of(beacon_bytes("cccccccccccccccc", "C", 0)), from("192.168.1.22"));  // port 0
  collector.offer(bytes_of(beacon_bytes("aaaaaaaaaaaaaaaa")), from("192.168.1.23"));
  // Same id as the first beacon but another name, port and sender. The id alone decides that it is
  // a repeat, and the entry already listed is not updated.
  collector.offer(bytes_of(beacon_bytes("bbbbbbbbbbbbbbbb", "Second B", 2000)), from("10.0.0.2"));
  collector.offer(bytes_of(beacon_bytes("dddddddddddddddd")), from("8.8.8.8"));

  const auto& peers = collector.peers();
  // The list is in order of arrival, not sorted: b came before a.
  EXPECT_EQ(ids_of(peers), (std::vector<std::string>{"bbbbbbbbbbbbbbbb", "aaaaaaaaaaaaaaaa"}));
  EXPECT_EQ(peers[0].beacon.device_name, "First B");
  EXPECT_EQ(peers[0].source, from("192.168.1.20"));
  EXPECT_EQ(peers[0].connect_address(), "192.168.1.20:1000");
}

TEST(BeaconCollector, DatagramSizeLimit) {
  std::string exact = beacon_bytes("0123456789abcdef");
  exact.append(kMaxBeaconBytes - exact.size(), ' ');
  BeaconCollector collector("own");
  // One byte over the limit is dropped whole, although the excess is only a space. Being dropped
  // leaves no trace of the id either, so the next datagram with the same id is listed.
  collector.offer(bytes_of(exact + " "), from("192.168.1.20"));
  EXPECT_TRUE(collector.peers().empty());
  collector.offer(bytes_of(exact), from("192.168.1.20"));
  EXPECT_EQ(collector.peers().size(), 1u);
}

// A receive script: each entry is what one receive call does after `takes` of clock time.
struct Arrival {
  core::Duration takes;
  std::string datagram;  // empty: the receive times out
  std::string source = "192.168.1.20";
};

// The five receives start at 0, 100, 350, 400 and 640 ms. The clock is checked before a receive,
// not after it, so the one started at 640 ms may finish at 890 ms and its beacon still counts. The
// timeout at 350 ms does not end the window, and the public sender is filtered out.
TEST(BeaconListenerCollect, ListensUntilTheWindowHasPassed) {
  SleepRecordingClock clock;
  std::deque<Arrival> script = {
      {100ms, beacon_bytes("aaaaaaaaaaaaaaaa")},
      {250ms, ""},
      {50ms, beacon_bytes("bbbbbbbbbbbbbbbb"), "8.8.8.8"},
      {240ms, beacon_bytes("cccccccccccccccc")},  // at 640 ms, inside the window
      {250ms, beacon_bytes("dddddddddddddddd")},  // at 890 ms: the last receive may run past the end
      {10ms, beacon_bytes("eeeeeeeeeeeeeeee")},   // never received
  };
  int receives = 0;
  const auto receive = [&](std::span<std::uint8_t> buffer) -> std::expected<UdpSocket::Received, SocketError> {
    ++receives;
    // Copied, because pop_front destroys the entry. The sixth entry of the script means that a
    // loop running one round too long shows up as a wrong count instead of reading an empty queue.
    const Arrival arrival = script.front();
    script.pop_front();
    clock.advance(arrival.takes);
    if (arrival.datagram.empty()) return std::unexpected(SocketError::from_os(timed_out_code()));
    std::copy(arrival.datagram.begin(), arrival.datagram.end(), buffer.begin());
    return UdpSocket::Received{arrival.datagram.size(), from(arrival.source)};
  };
  const auto peers = BeaconListener::collect(receive, "own", kScanWindow, clock);
  EXPECT_EQ(receives, 5);
  EXPECT_EQ(ids_of(peers), (std::vector<std::string>{"aaaaaaaaaaaaaaaa", "cccccccccccccccc", "dddddddddddddddd"}));
}

TEST(BeaconListenerCollect, ReceiveErrorsAreDroppedAndTheBufferIsReused) {
  SleepRecordingClock clock;
  int receives = 0;
  std::vector<const std::uint8_t*> buffers;
  const auto receive = [&](std::span<std::uint8_t> buffer) -> std::expected<UdpSocket::Received, SocketError> {
    buffers.push_back(buffer.data());
    EXPECT_EQ(buffer.size(), kMaxBeaconBytes);
    clock.advance(kScanReceiveTimeout);
    // The second receive fails with an error other than a timeout. It must be treated the same
    // way: the loop goes on and a third receive follows.
    if (++receives == 2) return std::unexpected(SocketError::from_os(EMSGSIZE));
    return std::unexpected(SocketError::from_os(timed_out_code()));
  };
  EXPECT_TRUE(BeaconListener::collect(receive, "own", kScanWindow, clock).empty());
  EXPECT_EQ(receives, 3);  // at 0, 250 and 500 ms
  // The same address in the first and third receive shows that one buffer serves the whole window.
  EXPECT_EQ(buffers[0], buffers[2]);
}

// ---- the sender's rounds ----

TEST(BeaconSenderRound, SendsAtOnceThenOncePerPeriodInShortSleeps) {
  SleepRecordingClock clock;
  std::vector<core::Duration> sent_at;
  std::vector<std::string> sent;
  BeaconSender sender(
      "beacon",
      [&](std::span<const std::uint8_t> bytes) -> std::expected<std::size_t, SocketError> {
        sent_at.push_back(clock.elapsed());
        sent.emplace_back(bytes.begin(), bytes.end());
        return bytes.size();
      },
      kBeaconPeriod, clock);
  const std::atomic<bool> stop{false};
  for (int i = 0; i < 3; ++i) sender.round(stop);
  EXPECT_EQ(sent_at, (std::vector<core::Duration>{0s, 1s, 2s}));
  EXPECT_EQ(sent, (std::vector<std::string>(3, "beacon")));
  EXPECT_EQ(clock.sleeps.size(), 30u);
  for (const core::Duration sleep : clock.sleeps) EXPECT_EQ(sleep, kBeaconStopPoll);
}

TEST(BeaconSenderRound, StopFlagEndsTheWaitWithinOneShortSleep) {
  SleepRecordingClock clock;
  std::atomic<bool> stop{false};
  clock.after_sleep = [&] {
    // The flag goes up at the end of the first sleep that reaches 250 ms. The sleeps end at 100,
    // 200 and 300 ms, so the round stops at 300 ms rather than after the full second.
    if (clock.elapsed() >= 250ms) stop = true;
  };
  BeaconSender sender("beacon", [](std::span<const std::uint8_t> b) -> std::expected<std::size_t, SocketError> {
    return b.size();
  }, kBeaconPeriod, clock);
  sender.round(stop);
  EXPECT_EQ(clock.elapsed(), 300ms);
}

// A sleep is never longer than what is left of the period: with 30 ms to wait there is one sleep
// of 30 ms, not one of 100 ms.
TEST(BeaconSenderRound, APeriodShorterThanThePollIsSleptWhole) {
  SleepRecordingClock clock;
  BeaconSender sender("beacon", [](std::span<const std::uint8_t> b) -> std::expected<std::size_t, SocketError> {
    return b.size();
  }, 30ms, clock);
  const std::atomic<bool> stop{false};
  sender.round(stop);
  EXPECT_EQ(clock.sleeps, (std::vector<core::Duration>{30ms}));
}

TEST(BeaconSenderRound, AFailedSendIsLoggedAtDebugLevelAndTheLoopGoesOn) {
  // Has to exist before the rounds run, so that it catches what they log.
  core::log::ScopedCapture capture;
  SleepRecordingClock clock;
  int attempts = 0;
  BeaconSender sender(
      "beacon",
      [&](std::span<const std::uint8_t> b) -> std::expected<std::size_t, SocketError> {
        if (++attempts == 1) return std::unexpected(SocketError::from_os(ENETUNREACH));
        return b.size();
      },
      kBeaconPeriod, clock);
  const std::atomic<bool> stop{false};
  sender.round(stop);
  sender.round(stop);
  EXPECT_EQ(attempts, 2);
  const auto events = capture.sink().events();
  // Two sends and one event: the failed send is logged and the successful one is not. The count is
  // asserted because the lines below index the list.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, core::log::Level::Debug);
  EXPECT_EQ(events[0].target, "brindlepot_net::discovery");
  EXPECT_EQ(events[0].message, "beacon broadcast failed");
  const auto* error = events[0].field("error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::get<std::string>(*error), SocketError::from_os(ENETUNREACH).message());
}

// ---- the scan thread's loop ----

class ScanLoopTest : public ::testing::Test {
 protected:
  // Scripts the scans: each step takes the next outcome from the front. A test must not run more
  // scans than it has outcomes. The sending end is moved out of the channel, so this can be called
  // once per test, and the loop refers back to the fixture through the captured this.
  ScanLoop loop_with(std::deque<std::expected<ScanResult, NetError>> outcomes) {
    outcomes_ = std::move(outcomes);
    return ScanLoop(
        [this]() {
          ++scans;
          auto outcome = std::move(outcomes_.front());
          outcomes_.pop_front();
          return outcome;
        },
        std::move(channel.first), clock);
  }

  static ScanResult one_peer(std::string_view id) {
    return {DiscoveredPeer{Beacon::create(id, "PC", 47921), from("192.168.1.20")}};
  }

  SleepRecordingClock clock;
  std::pair<core::Sender<ScanResult>, core::Receiver<ScanResult>> channel = core::make_channel<ScanResult>();
  std::atomic<bool> stop{false};
  int scans = 0;

 private:
  std::deque<std::expected<ScanResult, NetError>> outcomes_;
};

// An empty scan puts nothing in the channel but still lets the loop continue. After a scan that
// worked there is no pause, as the empty list of sleeps shows.
TEST_F(ScanLoopTest, SendsNonEmptyResultsOnly) {
  ScanLoop loop = loop_with({one_peer("aaaaaaaaaaaaaaaa"), ScanResult{}, one_peer("bbbbbbbbbbbbbbbb")});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(loop.step(stop));
  auto& results = channel.second;
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(ids_of(*results.try_recv()), std::vector<std::string>{"aaaaaaaaaaaaaaaa"});
  EXPECT_EQ(ids_of(*results.try_recv()), std::vector<std::string>{"bbbbbbbbbbbbbbbb"});
  EXPECT_TRUE(clock.sleeps.empty());
}

// A failed scan does not end the loop. It is followed by 250 ms of waiting in short sleeps, and
// nothing reaches the channel.
TEST_F(ScanLoopTest, AFailureWaitsFiveStepsOfFiftyMilliseconds) {
  ScanLoop loop = loop_with({std::unexpected(NetError::io(std::make_error_code(std::errc::address_in_use)))});
  EXPECT_TRUE(loop.step(stop));
  EXPECT_EQ(clock.sleeps, (std::vector<core::Duration>(5, 50ms)));
  EXPECT_EQ(channel.second.size(), 0u);
}

TEST_F(ScanLoopTest, TheWaitAfterAFailureEndsWhenStopped) {
  ScanLoop loop = loop_with({std::unexpected(NetError::io(std::make_error_code(std::errc::address_in_use)))});
  // The second sleep of 50 ms reaches 100 ms and raises the flag, so the other three sleeps are
  // skipped.
  clock.after_sleep = [&] {
    if (clock.elapsed() >= 100ms) stop = true;
  };
  loop.step(stop);
  EXPECT_EQ(clock.elapsed(), 100ms);
}

TEST_F(ScanLoopTest, EndsWhenNobodyTakesAResult) {
  // The receiving end is moved into a block of its own and destroyed at the closing brace. The
  // loop finds out only when it tries to send, so the empty scan comes first and still returns
  // true.
  ScanLoop loop = loop_with({ScanResult{}, one_peer("aaaaaaaaaaaaaaaa")});
  { auto dropped = std::move(channel.second); }
  EXPECT_TRUE(loop.step(stop));   // nothing to send, nothing noticed
  EXPECT_FALSE(loop.step(stop));  // a result nobody takes ends the thread
}

// ---- real sockets on loopback ----

std::uint16_t free_udp_port() {
  // Binding to port 0 lets the system choose a free port. The probe is closed on return so that
  // discovery can bind the number itself. A return of 0 means the bind failed.
  auto probe = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  return probe ? probe->local_address()->port() : 0;
}

TEST(BeaconSenderRun, SendsTheBeaconBytesAndStopsOnTheFlag) {
  auto receiver = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(receiver);
  // Keeps a lost beacon from blocking the test for good.
  ASSERT_TRUE(receiver->set_read_timeout(10s));
  const std::uint16_t port = receiver->local_address()->port();
  const Beacon beacon = Beacon::create("0123456789abcdef", "Studio PC", 47921);

  std::atomic<bool> stop{false};
  std::expected<void, NetError> outcome;
  std::thread sender([&] {
    outcome = BeaconSender::run(beacon, port, kBeaconPeriod, stop, {.target_address = core::IpAddress::v4_loopback()});
  });
  std::array<std::uint8_t, kMaxBeaconBytes> buffer{};
  const auto received = receiver->receive_from(buffer);
  stop = true;
  // The thread writes outcome, so it is read only after the join. The checks also wait until here
  // because a failed ASSERT returns from the test, and destroying a thread that has not been
  // joined ends the program.
  sender.join();
  ASSERT_TRUE(received) << received.error().message();
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->size)),
            *beacon.to_json());
  EXPECT_TRUE(outcome);
}

// The flag is never raised, so run can return only because the beacon fails to be written. An id
// of 600 letters is over the 512-byte limit by itself.
TEST(BeaconSenderRun, ABeaconTooLargeToSendEndsTheRun) {
  const std::atomic<bool> stop{false};
  const auto outcome = BeaconSender::run(Beacon::create(std::string(600, 'a'), "PC", 1), 9, kBeaconPeriod, stop,
                                         {.target_address = core::IpAddress::v4_loopback()});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "configuration error: beacon is too large");
}

TEST(BeaconListenerScan, APortHeldByAnotherSocketIsAnIoError) {
  auto holder = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(holder);
  // The scan asks for the very port the holder is bound to. The expected text is built from the
  // system's own error, since its wording differs between platforms.
  const auto scanned =
      BeaconListener::scan(holder->local_address()->port(), "own", kScanWindow, {.bind_address = core::IpAddress::v4_loopback()});
  ASSERT_FALSE(scanned);
  EXPECT_EQ(scanned.error().kind(), NetErrorKind::Io);
  EXPECT_EQ(scanned.error().message(), "i/o error: " + SocketError::from_os(address_in_use_code()).message());
}

// Discovery on loopback: its own beacon comes back to it and is never listed; another device's is.
TEST(DiscoveryHandle, FindsAnotherDeviceAndNeverItself) {
  const std::uint16_t port = free_udp_port();
  ASSERT_NE(port, 0);
  // Beacons go to the same loopback address and port that the scan listens on, so the device hears
  // itself and has to filter its own id.
  auto discovery = DiscoveryHandle::start(Beacon::create("aaaaaaaaaaaaaaaa", "Alpha", 47921), port,
                                          {.scan_bind_address = core::IpAddress::v4_loopback(),
                                           .beacon_target = core::IpAddress::v4_loopback()});
  ASSERT_TRUE(discovery) << discovery.error().message();

  auto other = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(other);
  const std::string other_beacon = beacon_bytes("bbbbbbbbbbbbbbbb", "Bravo", 5000);
  std::vector<DiscoveredPeer> found;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  // The beacon is sent again on every pass because UDP does not keep a datagram for a port nobody
  // has bound yet. Waiting up to 100 ms for a result also sets the pace, and the deadline ends the
  // loop if nothing is ever found.
  while (found.empty() && std::chrono::steady_clock::now() < give_up) {
    ASSERT_TRUE(other->send_to(bytes_of(other_beacon), SocketAddress(core::IpAddress::v4_loopback(), port)));
    auto result = discovery->results().recv_for(100ms);
    if (result) found = std::move(*result);
  }
  ASSERT_EQ(ids_of(found), std::vector<std::string>{"bbbbbbbbbbbbbbbb"});
  EXPECT_EQ(found[0].connect_address(), "127.0.0.1:5000");
  // The source is the other socket's real address, while the address to connect to uses port 5000
  // from its beacon.
  EXPECT_EQ(found[0].source, *other->local_address());

  discovery->stop();
  // Results still queued after the stop are checked too, so the device's own beacon may not turn
  // up in a later window either.
  for (const ScanResult& result : discovery->take_results()) {
    for (const DiscoveredPeer& peer : result) EXPECT_NE(peer.beacon.device_id, "aaaaaaaaaaaaaaaa");
  }
}

}  // namespace
}  // namespace brindlepot::net
