/*
 * Runs QuicMotionChannel over real loopback sockets, from the offer and the token check through
 * datagram delivery to shutdown. A typical test starts a listening channel, passes its offer to a
 * dialing one and waits until both are ready; each end gets a Side holding the queue and telemetry
 * that the link would own. Where a channel would not produce the traffic a test needs, a raw
 * QuicConnection is driven by hand as the peer. Channels work in the background, so their effects
 * are awaited within a time limit. A separate test covers MotionMailbox, which holds one pending
 * sample.
 */
#include "net/realtime/quic_motion_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <thread>

#include "core/base/clock.h"
#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "net/realtime/quic_connection.h"
#include "net/sockets/udp_socket.h"
#include "support/eventually.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;

core::IpAddress loopback_ip() {
  return *core::IpAddress::parse("127.0.0.1");
}
SocketAddress loopback(std::uint16_t port = 0) { return SocketAddress(loopback_ip(), port); }

// A socket as the motion task services it: bound and non-blocking.
std::expected<UdpSocket, SocketError> bind_socket(const SocketAddress& address) {
  auto socket = UdpSocket::bind(address);
  if (!socket) return socket;
  if (auto set = socket->set_nonblocking(true); !set) return std::unexpected(set.error());
  return socket;
}

using test::eventually;

// One end of a channel as the link would see it: its event channel and its telemetry.
struct Side {
  // `capacity` is how many samples the queue takes before the channel has to hold one back.
  explicit Side(std::size_t capacity = 64) {
    auto [tx, rx] = core::make_channel<core::msg::MouseMotion>(capacity);
    received.emplace(std::move(rx));
    // The sink keeps the sending half of the queue. The queue carries plain motion samples, so the
    // conversion returns its argument unchanged.
    sink = motion_sink_for(std::move(tx), [](const core::msg::MouseMotion& sample) { return sample; });
  }
  // Optional so that a test can destroy the receiving half while the sink is still in use, as a
  // link that went away would.
  std::optional<core::Receiver<core::msg::MouseMotion>> received;
  MotionSink sink;
  // Shared with the channel, so the counts can still be read here whatever becomes of the channel.
  std::shared_ptr<core::Telemetry> telemetry = std::make_shared<core::Telemetry>();
};

// `setup` limits the background connection and token check, `ready` limits how long wait_ready
// blocks. Where `setup` is the shorter one, wait_ready returns the set-up's own error instead of a
// time-out of the wait.
MotionChannelOptions with_setup(core::Duration setup, core::Duration ready = 5s) {
  MotionChannelOptions options;
  options.setup_timeout = setup;
  options.ready_timeout = ready;
  return options;
}

// The fields depend on nothing but the number, so an expected sample can be rebuilt for
// comparison: number 7 has a target_dx of 8.75, which a double holds exactly. `sent_at_us` is 0
// here because the sending channel fills it in.
core::msg::MouseMotion sample_number(std::uint64_t sequence) {
  return core::msg::MouseMotion{.handoff_sequence = 3,
                                .sequence = sequence,
                                .captured_at_us = 1'700'000'000'000'000 + sequence,
                                .sent_at_us = 0,
                                .target_dx = 1.25 * static_cast<double>(sequence),
                                .target_dy = -0.5};
}

// The channels are declared after the sides, so they are destroyed first, while the queues and
// telemetry they use still exist.
struct Pair {
  Side accept_side;
  Side dial_side;
  std::optional<QuicMotionChannel> accepting;
  std::optional<QuicMotionChannel> dialing;
  core::msg::RealtimeOffer offer;
};

// Both ends set up on loopback and ready.
std::unique_ptr<Pair> ready_pair(std::size_t accept_capacity = 64) {
  // On failure this records what went wrong and returns null, so callers assert on the pointer
  // before using it.
  auto pair = std::make_unique<Pair>(Pair{Side(accept_capacity), Side(), {}, {}, {}});
  auto listening =
      QuicMotionChannel::listen(loopback(), pair->accept_side.sink, pair->accept_side.telemetry, with_setup(3s));
  EXPECT_TRUE(listening.has_value());
  if (!listening) return nullptr;
  pair->offer = listening->offer;
  pair->accepting.emplace(std::move(listening->channel));
  // Besides the address, the dialer needs only the offer, which carries the port, the certificate
  // to expect and the token to present.
  auto dialing = QuicMotionChannel::connect(loopback_ip(), pair->offer, pair->dial_side.sink, pair->dial_side.telemetry,
                                            with_setup(3s));
  EXPECT_TRUE(dialing.has_value());
  if (!dialing) return nullptr;
  pair->dialing.emplace(std::move(*dialing));
  // Both waits finish before either result is checked, so a failure shows what each end reported.
  const auto dial_ready = pair->dialing->wait_ready();
  const auto accept_ready = pair->accepting->wait_ready();
  EXPECT_TRUE(dial_ready.has_value()) << dial_ready.error().message();
  EXPECT_TRUE(accept_ready.has_value()) << accept_ready.error().message();
  if (!dial_ready || !accept_ready) return nullptr;
  return pair;
}

// Datagrams are unreliable by design: a test that needs one to arrive posts it again until it
// is seen, within a bounded wait.
std::optional<core::msg::MouseMotion> post_until_seen(QuicMotionChannel& from, Side& to,
                                                      const core::msg::MouseMotion& sample) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end) {
    // A refused post means the channel is not active, and repeating it would not change that.
    if (!from.post(sample)) return std::nullopt;
    // Returns whatever arrives first without comparing it to `sample`. Repeats may still be on
    // their way afterwards, so a caller cannot count on an empty queue.
    if (auto arrived = to.received->recv_for(200ms)) return *arrived;
  }
  return std::nullopt;
}

TEST(QuicMotionChannel, SetsUpAndCarriesMotionBothWays) {
  auto pair = ready_pair();
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->offer.auth_token.size(), 32u);
  EXPECT_FALSE(pair->offer.certificate_der.empty());
  EXPECT_TRUE(pair->accepting->active());
  EXPECT_TRUE(pair->dialing->active());

  // Read on both sides of the exchange, so that the sender's time stamp can be checked to lie
  // between the two.
  const std::uint64_t before = core::unix_time_us(core::system_clock());
  auto arrived = post_until_seen(*pair->dialing, pair->accept_side, sample_number(7));
  const std::uint64_t after = core::unix_time_us(core::system_clock());
  ASSERT_TRUE(arrived.has_value());
  core::msg::MouseMotion expected = sample_number(7);
  expected.sent_at_us = arrived->sent_at_us;  // stamped when it left
  EXPECT_EQ(*arrived, expected);
  EXPECT_GE(arrived->sent_at_us, before);
  EXPECT_LE(arrived->sent_at_us, after);

  arrived = post_until_seen(*pair->accepting, pair->dial_side, sample_number(9));
  ASSERT_TRUE(arrived.has_value());
  EXPECT_EQ(arrived->sequence, 9u);

  // Each side counts what it sent and what reached it.
  EXPECT_GE(pair->dial_side.telemetry->snapshot(0).sent, 1u);
  // Lower bounds only, since post_until_seen may have sent its sample more than once.
  EXPECT_GE(pair->accept_side.telemetry->snapshot(0).arrived, 1u);
  EXPECT_GE(pair->accept_side.telemetry->snapshot(0).sent, 1u);
  EXPECT_GE(pair->dial_side.telemetry->snapshot(0).arrived, 1u);
}

// The first motion after a crossing is posted the moment the channel is ready; it must not be
// lost to the frames the new connection still owes its peer. Many fresh channels, each posting
// once at once, each sample arriving.
TEST(QuicMotionChannel, ASamplePostedRightAfterSetUpLeaves) {
  for (int round = 0; round < 10; ++round) {
    auto pair = ready_pair();
    ASSERT_NE(pair, nullptr);
    // Posted once, without the repeats of post_until_seen, which would hide the very loss this
    // test looks for.
    ASSERT_TRUE(pair->accepting->post(sample_number(1)));
    ASSERT_TRUE(pair->dialing->post(sample_number(2)));
    const auto at_dialer = pair->dial_side.received->recv_for(10s);
    const auto at_acceptor = pair->accept_side.received->recv_for(10s);
    ASSERT_TRUE(at_dialer.has_value()) << "round " << round;
    ASSERT_TRUE(at_acceptor.has_value()) << "round " << round;
    EXPECT_EQ(at_dialer->sequence, 1u);
    EXPECT_EQ(at_acceptor->sequence, 2u);
  }
}

TEST(QuicMotionChannel, SetsUpOverIpv6Loopback) {
  const core::IpAddress v6 = *core::IpAddress::parse("::1");
  // Binds a throwaway socket to find out whether the machine has IPv6 loopback; it is closed again
  // before the channel listens.
  if (!bind_socket(SocketAddress(v6, 0))) GTEST_SKIP() << "no IPv6 loopback here";
  Side accept_side;
  Side dial_side;
  auto listening =
      QuicMotionChannel::listen(SocketAddress(v6, 0), accept_side.sink, accept_side.telemetry, with_setup(3s));
  ASSERT_TRUE(listening.has_value());
  auto dialing = QuicMotionChannel::connect(v6, listening->offer, dial_side.sink, dial_side.telemetry, with_setup(3s));
  ASSERT_TRUE(dialing.has_value());
  EXPECT_TRUE(dialing->wait_ready().has_value());
  EXPECT_TRUE(listening->channel.wait_ready().has_value());
}

TEST(QuicMotionChannel, OffersThePortItWasGiven) {
  std::uint16_t port = 0;
  {
    // Port 0 lets the system choose a free port. The probe closes at the end of this block, which
    // frees the number for the listener.
    auto probe = bind_socket(loopback());
    ASSERT_TRUE(probe.has_value());
    port = probe->local_address()->port();
  }
  Side side;
  // Waits far longer than the test runs: a listener whose set-up time ran out would let its port
  // go before the second one asks for it.
  auto listening = QuicMotionChannel::listen(loopback(port), side.sink, side.telemetry, with_setup(60s));
  ASSERT_TRUE(listening.has_value());
  EXPECT_EQ(listening->offer.udp_port, port);

  Side second;
  // The port is still held by the first listener, so the failure comes from listen itself and
  // there is no channel to wait on.
  const auto taken = QuicMotionChannel::listen(loopback(port), second.sink, second.telemetry, with_setup(50ms));
  ASSERT_FALSE(taken.has_value());
  EXPECT_EQ(taken.error().kind(), NetError::Kind::Io);
}

TEST(QuicMotionChannel, RefusesWrongTokensAndKeepsWaitingForTheRightOne) {
  Side accept_side;
  // One listener serves all five attempts below, so its set-up time has to outlast the four
  // refusals.
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(4s));
  ASSERT_TRUE(listening.has_value());
  const core::msg::RealtimeOffer offer = listening->offer;

  struct Case {
    const char* name;
    std::vector<std::uint8_t> token;
  };
  std::vector<std::uint8_t> flipped = offer.auth_token;
  // Index 31 is the last of the 32 bytes. A single wrong bit there shows up a comparison that
  // stops early.
  flipped[31] ^= 0x01;
  // The longer token starts with the right 32 bytes and the shorter one is their first 31, so
  // comparing only the common part would let both in, and the empty one as well.
  std::vector<std::uint8_t> longer = offer.auth_token;
  longer.push_back(0);
  const std::vector<std::uint8_t> shorter(offer.auth_token.begin(), offer.auth_token.end() - 1);
  const Case cases[] = {{"last bit flipped", flipped}, {"33 bytes", longer}, {"31 bytes", shorter}, {"empty", {}}};
  for (const Case& c : cases) {
    core::msg::RealtimeOffer wrong = offer;
    wrong.auth_token = c.token;
    Side dial_side;
    auto dialing =
        QuicMotionChannel::connect(loopback_ip(), wrong, dial_side.sink, dial_side.telemetry, with_setup(2s));
    // connect only starts the set-up, so a wrong token is not noticed yet; the refusal comes out
    // of wait_ready.
    ASSERT_TRUE(dialing.has_value()) << c.name;
    const auto ready = dialing->wait_ready();
    ASSERT_FALSE(ready.has_value()) << c.name;
    EXPECT_EQ(ready.error().message(), "QUIC authentication failed: closed by peer: authentication failed (code 1)") << c.name;
  }

  // Dials the same listener again: the refusals must not have used up its wait.
  Side dial_side;
  auto dialing = QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry, with_setup(2s));
  ASSERT_TRUE(dialing.has_value());
  EXPECT_TRUE(dialing->wait_ready().has_value());
  EXPECT_TRUE(listening->channel.wait_ready().has_value());
}

TEST(QuicMotionChannel, EachSideGivesUpOnASilentPeer) {
  // Accepting side: nobody dials.
  Side accept_side;
  const auto started = std::chrono::steady_clock::now();
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(200ms));
  ASSERT_TRUE(listening.has_value());
  const auto accept_ready = listening->channel.wait_ready();
  ASSERT_FALSE(accept_ready.has_value());
  EXPECT_EQ(accept_ready.error().message(), "QUIC authentication timed out");
  // 3s lies below the 5s that wait_ready would allow, so this shows that the 200ms set-up limit
  // ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_FALSE(listening->channel.active());

  // Dialing side: the offered port belongs to a socket that never answers.
  auto silent = bind_socket(loopback());
  ASSERT_TRUE(silent.has_value());
  // The listener has given up by now, but its offer still supplies a usable certificate and token.
  // Only the port is changed, to that of the silent socket.
  core::msg::RealtimeOffer offer = listening->offer;
  offer.udp_port = silent->local_address()->port();
  Side dial_side;
  auto dialing =
      QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry, with_setup(200ms));
  ASSERT_TRUE(dialing.has_value());
  const auto dial_ready = dialing->wait_ready();
  ASSERT_FALSE(dial_ready.has_value());
  // Differs from the accepting side's text: the dialer is stuck in connecting, while the listener
  // reports its wait as authentication even when nobody has dialed.
  EXPECT_EQ(dial_ready.error().message(), "QUIC connection timed out");
}

// The link stops a channel whose set-up it gave up on (the peer declined, or answered
// nothing) before the session starts, and the peer's heartbeat time-out is shorter than a
// set-up budget: the stop must end the set-up at once, whichever side and phase it is in.
TEST(QuicMotionChannel, StopEndsSetUpPromptly) {
  // Both limits are 60s, far beyond the 30s allowed below, so an expiring limit cannot be mistaken
  // for a prompt stop.
  const auto long_setup = with_setup(60s, 60s);
  auto silent = bind_socket(loopback());
  ASSERT_TRUE(silent.has_value());

  Side accept_side;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, long_setup);
  ASSERT_TRUE(listening.has_value());
  core::msg::RealtimeOffer offer = listening->offer;
  offer.udp_port = silent->local_address()->port();
  Side dial_side;
  auto dialing = QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry, long_setup);
  ASSERT_TRUE(dialing.has_value());

  // The first channel is waiting for somebody to dial, the second for an answer from the silent
  // socket.
  for (QuicMotionChannel* channel : {&listening->channel, &*dialing}) {
    const auto started = std::chrono::steady_clock::now();
    channel->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << "stop waited for the set-up budget";
    // A stopped set-up still leaves a result, so waiting after stop gives an error of its own.
    const auto ready = channel->wait_ready();
    ASSERT_FALSE(ready.has_value());
    EXPECT_EQ(ready.error().message(), "QUIC motion setup stopped");
    EXPECT_FALSE(channel->active());
  }
}

TEST(QuicMotionChannel, WaitReadyHasItsOwnTimeout) {
  Side side;
  // The wait gives up after 50ms, while the set-up still has about 350ms left, so the error is
  // that of the wait and not the "QUIC authentication timed out" of an expired set-up.
  auto listening = QuicMotionChannel::listen(loopback(), side.sink, side.telemetry, with_setup(400ms, 50ms));
  ASSERT_TRUE(listening.has_value());
  const auto ready = listening->channel.wait_ready();
  ASSERT_FALSE(ready.has_value());
  EXPECT_EQ(ready.error().message(), "QUIC motion setup timed out");
  // Giving up the wait does not end the set-up in the background, so the channel is stopped before
  // post is tried.
  listening->channel.stop();
  EXPECT_FALSE(listening->channel.post(sample_number(1)));
}

TEST(QuicMotionChannel, TrustsOnlyThePinnedCertificate) {
  Side accept_side;
  Side other_side;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(500ms));
  // Only there to supply a second genuine certificate. Nobody dials it, so it does not matter that
  // its set-up soon expires.
  auto other = QuicMotionChannel::listen(loopback(), other_side.sink, other_side.telemetry, with_setup(50ms));
  ASSERT_TRUE(listening.has_value());
  ASSERT_TRUE(other.has_value());
  core::msg::RealtimeOffer offer = listening->offer;
  // Port and token stay right, which leaves the certificate as the one reason to refuse.
  offer.certificate_der = other->offer.certificate_der;

  Side dial_side;
  auto dialing = QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry, with_setup(2s));
  ASSERT_TRUE(dialing.has_value());
  const auto dial_ready = dialing->wait_ready();
  ASSERT_FALSE(dial_ready.has_value());
  EXPECT_TRUE(dial_ready.error().message().starts_with("QUIC connection failed: certificate verification failed: "))
      << dial_ready.error().message();
  // The dialer breaks off before it can present the token, so for the listener nobody has
  // authenticated and its 500ms run out.
  EXPECT_EQ(listening->channel.wait_ready().error().message(), "QUIC authentication timed out");
}

TEST(QuicMotionChannel, RefusesAnOfferedCertificateThatIsNotOne) {
  Side accept_side;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(50ms));
  ASSERT_TRUE(listening.has_value());
  core::msg::RealtimeOffer offer = listening->offer;
  offer.certificate_der = {0x30, 0x03, 0x02, 0x01, 0x01};
  Side dial_side;
  const auto dialing = QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry);
  // A certificate that cannot be read is found while the dialer is being configured, so connect
  // itself fails. A readable but wrong one, as in the test before, fails later in wait_ready.
  ASSERT_FALSE(dialing.has_value());
  EXPECT_EQ(dialing.error().kind(), NetError::Kind::Config);
  EXPECT_TRUE(dialing.error().message().starts_with("configuration error: invalid pinned QUIC certificate: "))
      << dialing.error().message();
}

TEST(QuicMotionChannel, PeerWithoutDatagramsIsRefused) {
  Side accept_side;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(2s));
  ASSERT_TRUE(listening.has_value());
  // Only the dialer's options change. The listener keeps datagrams enabled and has to learn from
  // the connection that its peer did not.
  MotionChannelOptions no_datagrams = with_setup(2s);
  no_datagrams.datagrams = false;
  Side dial_side;
  auto dialing =
      QuicMotionChannel::connect(loopback_ip(), listening->offer, dial_side.sink, dial_side.telemetry, no_datagrams);
  ASSERT_TRUE(dialing.has_value());
  EXPECT_EQ(listening->channel.wait_ready().error().message(), "peer did not enable QUIC datagrams");
  // The peer here is the one without datagrams; how it ends is its own affair.
  EXPECT_FALSE(dialing->wait_ready().has_value());
  EXPECT_FALSE(listening->channel.active());
  EXPECT_FALSE(listening->channel.post(sample_number(1)));
}

TEST(QuicMotionChannel, StopClosesTheConnectionAndThePeerStopsToo) {
  auto pair = ready_pair();
  ASSERT_NE(pair, nullptr);
  pair->accepting->stop();
  // Stopping a second time must have no effect.
  pair->accepting->stop();
  EXPECT_FALSE(pair->accepting->active());
  EXPECT_FALSE(pair->accepting->post(sample_number(1)));
  // The local side is inactive as soon as stop returns, but the peer learns of the close over the
  // network and needs a moment.
  EXPECT_TRUE(eventually([&] { return !pair->dialing->active(); }));
  EXPECT_FALSE(pair->dialing->post(sample_number(2)));
}

TEST(QuicMotionChannel, LoopEndsWhenTheLinkNoLongerListens) {
  auto pair = ready_pair();
  ASSERT_NE(pair, nullptr);
  // Destroying the receiver leaves the sink with nowhere to deliver. The sample posted next makes
  // the accepting channel try, and its end then has to end the dialing side too.
  pair->accept_side.received.reset();
  ASSERT_TRUE(pair->dialing->post(sample_number(1)));
  EXPECT_TRUE(eventually([&] { return !pair->accepting->active(); }));
  EXPECT_TRUE(eventually([&] { return !pair->dialing->active(); }));
}

TEST(QuicMotionChannel, FullEventChannelKeepsOnlyTheNewestSample) {
  auto pair = ready_pair(/*accept_capacity=*/1);
  ASSERT_NE(pair, nullptr);
  auto& telemetry = *pair->accept_side.telemetry;
  // Each sample must be counted as arrived before the next is posted. This fixes the order and
  // keeps the dialer's own mailbox from replacing a sample that has not left yet.
  for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
    ASSERT_TRUE(pair->dialing->post(sample_number(sequence)));
    ASSERT_TRUE(eventually([&] { return telemetry.snapshot(0).arrived == sequence; })) << sequence;
  }
  // 1 filled the channel; 2 waited and was replaced by 3, which is offered again once there is room.
  EXPECT_EQ(pair->accept_side.received->recv_for(1s)->sequence, 1u);
  EXPECT_EQ(pair->accept_side.received->recv_for(1s)->sequence, 3u);
  // The replaced sample 2 must not turn up late.
  EXPECT_FALSE(pair->accept_side.received->recv_for(50ms).has_value());
}

TEST(QuicMotionChannel, DroppingAChannelStopsItsThread) {
  auto pair = ready_pair();
  ASSERT_NE(pair, nullptr);
  // Destroys the channel without a call to stop, so the destructor has to do the closing; the
  // other end going inactive is the visible sign of it.
  pair->dialing.reset();
  EXPECT_TRUE(eventually([&] { return !pair->accepting->active(); }));
}

TEST(MotionMailbox, KeepsOnlyTheNewestSampleWhileActive) {
  MotionMailbox mailbox;
  // A new mailbox is inactive: it refuses the sample, and neither stores it nor counts it as
  // replaced.
  EXPECT_FALSE(mailbox.post(sample_number(1)));
  EXPECT_EQ(mailbox.replaced(), 0u);
  EXPECT_FALSE(mailbox.take().has_value());

  mailbox.set_active(true);
  EXPECT_TRUE(mailbox.post(sample_number(1)));
  EXPECT_TRUE(mailbox.post(sample_number(2)));
  EXPECT_TRUE(mailbox.post(sample_number(3)));
  // Three posts with no take between them make two replacements, 1 by 2 and 2 by 3.
  EXPECT_EQ(mailbox.replaced(), 2u);
  EXPECT_EQ(mailbox.take()->sequence, 3u);
  EXPECT_FALSE(mailbox.take().has_value());
  EXPECT_TRUE(mailbox.post(sample_number(4)));
  // The take before had emptied the slot, so sample 4 replaced nothing.
  EXPECT_EQ(mailbox.replaced(), 2u);
}

// Plays the dialing side by hand, to send datagrams the channel itself never would.
class HandDialer {
 public:
  // Starts dialing and sends the first packets, expecting the certificate from the offer. There is
  // no thread behind this class: the connection moves on only while one of its methods runs.
  explicit HandDialer(const core::msg::RealtimeOffer& offer) : target_(loopback(offer.udp_port)) {
    socket_ = std::move(*bind_socket(loopback()));
    local_ = *socket_.local_address();
    tls_.emplace(std::move(*QuicTlsConfig::client(offer.certificate_der)));
    connection_ = std::move(*QuicConnection::dial(*tls_, socket_, local_, target_, {}, now()));
    connection_->flush(now());
  }

  // Waits for the handshake, sends the token with the stream's end marked, then waits for the
  // first byte of the answer. The value of that byte is not looked at, so true means "answered";
  // callers check the listener's wait_ready for acceptance.
  bool authenticate(const std::vector<std::uint8_t>& token) {
    if (!pump_until([&] { return connection_->handshake_completed(); })) return false;
    const auto stream = connection_->open_bidi_stream();
    if (!stream) return false;
    connection_->write_stream(*stream, token, true);
    connection_->flush(now());
    return pump_until([&] {
      const auto* in = connection_->stream_in(*stream);
      return in != nullptr && !in->data.empty();
    });
  }

  // Offers the datagram until a packet takes it.
  void send(std::span<const std::uint8_t> bytes) {
    bool taken = false;
    ASSERT_TRUE(pump_until([&] {
      // True means a packet took the datagram, false that none has yet, so the loop goes on. An
      // error ends the loop as well, and the check after it tells the two endings apart.
      const auto sent = connection_->send_datagram(bytes, now());
      taken = sent.value_or(false);
      return taken || !sent;
    }));
    ASSERT_TRUE(taken);
  }

  // Drives the connection until `done` holds; this is where the dialer reads packets and serves
  // its timers. False means that the connection ended or 3s went by. `done` is tested before each
  // round, so a condition that already holds returns without touching the socket.
  bool pump_until(const std::function<bool()>& done) {
    const auto deadline = now() + 3s;
    while (!done()) {
      if (connection_->ended() || now() >= deadline) return false;
      // The short wait lets the loop come round to the timers even when nothing arrives.
      if (socket_.wait_readable(5ms).value_or(false)) {
        std::array<std::uint8_t, 2048> buffer{};
        while (auto received = socket_.try_receive_from(buffer)) {
          // An empty result means that no packet is waiting; an error has already ended the loop
          // condition.
          if (!*received) break;
          connection_->receive(std::span(buffer.data(), (*received)->size), now());
        }
      }
      // Timers come after the received packets and the flush comes last, so whatever either of
      // them produced leaves in the same round.
      connection_->handle_timer(now());
      connection_->flush(now());
    }
    return true;
  }

 private:
  static core::Instant now() { return core::system_clock().now(); }
  UdpSocket socket_;
  SocketAddress local_;
  SocketAddress target_;
  std::optional<QuicTlsConfig> tls_;
  // Declared last and so destroyed first, before the socket and TLS configuration it was built
  // with.
  std::unique_ptr<QuicConnection> connection_;
};

TEST(QuicMotionChannel, IgnoresBadDatagramsAndDeliversOutOfOrderOnes) {
  // A dropped datagram never reaches the queue, so the test looks for it in the log, captured from
  // Debug level up.
  core::log::ScopedCapture capture(core::log::Level::Debug);
  Side accept_side;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, with_setup(3s));
  ASSERT_TRUE(listening.has_value());
  HandDialer dialer(listening->offer);
  ASSERT_TRUE(dialer.authenticate(listening->offer.auth_token));
  ASSERT_TRUE(listening->channel.wait_ready().has_value());

  // An encoded sample is 52 bytes long, so the two variants below have 51 and 53. The 111 is the
  // send time to look for on arrival.
  const auto good = MotionDatagram::encode(sample_number(5), 111);
  std::vector<std::uint8_t> short_one(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> long_one(good.begin(), good.end());
  long_one.push_back(0);
  auto bad_magic = good;
  bad_magic[0] = 'X';
  // Has the right size and magic but an infinite delta, so only a check of the values can reject
  // it.
  core::msg::MouseMotion not_finite = sample_number(6);
  not_finite.target_dy = std::numeric_limits<double>::infinity();
  const auto ignored = [&] {
    // A set, so that repeats of one size count once. The bad magic and the infinite delta both
    // keep the full 52 bytes and have to be logged as invalid; a 52 in this set would fail the
    // comparison below.
    std::set<std::uint64_t> malformed_sizes;
    std::size_t invalid = 0;
    for (const auto& event : capture.sink().events()) {
      if (event.message == "ignored malformed QUIC motion datagram") {
        malformed_sizes.insert(std::get<std::uint64_t>(*event.field("bytes")));
      }
      if (event.message == "ignored invalid QUIC motion datagram") ++invalid;
    }
    return std::pair(malformed_sizes, invalid);
  };
  // Each is sent again until the channel has shown it saw it: datagrams may be lost.
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (ignored() != std::pair(std::set<std::uint64_t>{51, 53}, std::size_t{2}) &&
         std::chrono::steady_clock::now() < end) {
    dialer.send(short_one);
    dialer.send(long_one);
    dialer.send(bad_magic);
    dialer.send(MotionDatagram::encode(not_finite, 1));
    (void)eventually([&] { return ignored().second >= 2 && ignored().first.size() == 2; }, 500ms);
  }
  EXPECT_EQ(ignored().first, (std::set<std::uint64_t>{51, 53}));
  EXPECT_GE(ignored().second, 2u);
  EXPECT_TRUE(listening->channel.active());

  // A sample older than one already delivered is delivered all the same.
  const auto delivered = [&](std::span<const std::uint8_t> datagram, std::uint64_t sequence) {
    // Sends the datagram again until a sample with this number is delivered. Other samples in the
    // queue, such as repeats of an earlier one, are read and passed over.
    std::optional<core::msg::MouseMotion> seen;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!seen && std::chrono::steady_clock::now() < until) {
      dialer.send(datagram);
      while (auto arrived = accept_side.received->recv_for(200ms)) {
        if (arrived->sequence == sequence) {
          seen = *arrived;
          break;
        }
      }
    }
    return seen;
  };
  const auto first = delivered(good, 5);
  ASSERT_TRUE(first.has_value());
  // The receiver must hand on the sender's time stamp and not put its own in place.
  EXPECT_EQ(first->sent_at_us, 111u);
  // Number 4 follows the delivered 5, so a channel that dropped lower numbers would never deliver
  // it.
  const auto second = delivered(MotionDatagram::encode(sample_number(4), 112), 4);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->sent_at_us, 112u);
  EXPECT_TRUE(listening->channel.active());
}

TEST(QuicMotionChannel, APeerThatFallsSilentEndsTheChannelAtTheIdleTimeout) {
  Side accept_side;
  MotionChannelOptions options = with_setup(3s);
  options.idle_timeout = 300ms;
  auto listening = QuicMotionChannel::listen(loopback(), accept_side.sink, accept_side.telemetry, options);
  ASSERT_TRUE(listening.has_value());
  HandDialer dialer(listening->offer);
  ASSERT_TRUE(dialer.authenticate(listening->offer.auth_token));
  ASSERT_TRUE(listening->channel.wait_ready().has_value());
  // The dialer is not pumped from here on: it neither answers nor acknowledges.
  const auto silent_since = std::chrono::steady_clock::now();
  EXPECT_TRUE(eventually([&] { return !listening->channel.active(); }));
  // The limit is 250ms and not the full 300ms because the idle time runs from the last activity on
  // the connection, which may lie a little before `silent_since`.
  EXPECT_GE(std::chrono::steady_clock::now() - silent_since, 250ms);
}

TEST(QuicMotionChannel, DialingSideRefusesAnAnswerOtherThanOne) {
  // Plays the accepting side by hand and answers every token with 0.
  auto certificate = QuicCertificate::generate();
  ASSERT_TRUE(certificate.has_value());
  auto server_tls = QuicTlsConfig::server(*certificate);
  ASSERT_TRUE(server_tls.has_value());
  auto socket = bind_socket(loopback());
  ASSERT_TRUE(socket.has_value());
  const SocketAddress local = *socket->local_address();
  // Built by hand around this socket's port and certificate. The token's value does not matter,
  // because this peer refuses whatever it is sent.
  const core::msg::RealtimeOffer offer{
      .udp_port = local.port(), .certificate_der = certificate->der(), .auth_token = std::vector<std::uint8_t>(32, 7)};
  Side dial_side;
  auto dialing = QuicMotionChannel::connect(loopback_ip(), offer, dial_side.sink, dial_side.telemetry, with_setup(3s));
  ASSERT_TRUE(dialing.has_value());

  // wait_ready blocks, so it runs on another thread while this one plays the peer. Its result
  // becoming available is what ends the loop below.
  auto ready = std::async(std::launch::async, [&] { return dialing->wait_ready(); });
  auto now = [] { return core::system_clock().now(); };
  std::unique_ptr<QuicConnection> connection;
  bool answered = false;
  while (ready.wait_for(0s) != std::future_status::ready) {
    if (socket->wait_readable(5ms).value_or(false)) {
      std::array<std::uint8_t, 2048> buffer{};
      while (auto received = socket->try_receive_from(buffer)) {
        if (!*received) break;
        const std::span packet(buffer.data(), (*received)->size);
        // The first packet supplies the peer's address and creates the connection. The same packet
        // then goes on to receive, as later ones do; one that cannot start a connection is
        // skipped.
        if (!connection) {
          auto accepted = QuicConnection::accept(*server_tls, *socket, local, (*received)->source, packet, {}, now());
          if (!accepted) continue;
          connection = std::move(*accepted);
        }
        connection->receive(packet, now());
      }
    }
    // Until a connection exists there is nothing to answer and no timer to serve.
    if (!connection) continue;
    const auto stream = connection->first_peer_bidi_stream();
    const auto* in = stream ? connection->stream_in(*stream) : nullptr;
    // The end of the stream means that the whole token is in. `answered` keeps later rounds from
    // writing the reply again on a stream that has already been ended.
    if (!answered && in != nullptr && in->fin) {
      const std::uint8_t refusal = 0;
      connection->write_stream(*stream, std::span(&refusal, 1), true);
      answered = true;
    }
    // Runs in every round with a connection, since the handshake before the answer depends on it
    // as much as the answer itself.
    connection->handle_timer(now());
    connection->flush(now());
  }
  // Shows that the dialer got its 0, so the error below is a response to it and not an earlier
  // failure.
  EXPECT_TRUE(answered);
  const auto result = ready.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "QUIC peer rejected the session token");
}

}  // namespace
}  // namespace brindlepot::net
