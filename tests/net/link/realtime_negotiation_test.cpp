#include "net/link/realtime_negotiation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/log.h"
#include "net/link/link_test_util.h"
#include "net/link/session_messages.h"
#include "support/byte_streams.h"
#include "support/transport_pair.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;
namespace msg = core::msg;

class FakeMotionChannel final : public MotionChannel {
 public:
  bool post(const core::msg::MouseMotion&) override { return active(); }
  bool active() const override { return !stopped; }
  std::uint64_t replaced() const override { return 0; }
  void stop() override { stopped = true; }

  std::atomic<bool> stopped{false};
};

// A factory whose every step can be told to fail; it records what the negotiation asked of it.
struct FakeFactory {
  std::optional<std::string> listen_error;
  std::optional<std::string> connect_error;
  std::optional<RealtimeError> wait_error;
  std::shared_ptr<FakeMotionChannel> channel = std::make_shared<FakeMotionChannel>();
  std::optional<SocketAddress> bound;
  std::optional<SocketAddress> target;
  std::optional<msg::RealtimeOffer> offer_seen;
  bool events_reachable = false;

  static msg::RealtimeOffer offer() {
    return msg::RealtimeOffer{
        .udp_port = 47921, .certificate_der = {0x30, 0x82, 0x01}, .auth_token = std::vector<std::uint8_t>(32, 7)};
  }

  RealtimeSetup setup() {
    RealtimeSetup result{.channel = channel, .wait_ready = {}, .poll_ready = {}};
    if (wait_error) {
      result.wait_ready = [error = *wait_error]() -> std::expected<void, RealtimeError> {
        return std::unexpected(error);
      };
      result.poll_ready = [error = *wait_error]() -> std::optional<std::expected<void, RealtimeError>> {
        return std::unexpected(error);
      };
    }
    return result;
  }

  RealtimeFactory make() {
    RealtimeFactory factory;
    factory.listen = [this](const SocketAddress& bind,
                            const RealtimeContext& context) -> std::expected<RealtimeListening, NetError> {
      bound = bind;
      events_reachable = context.telemetry != nullptr;
      if (listen_error)
        return std::unexpected(NetError::io(std::make_error_code(std::errc::address_in_use), *listen_error));
      return RealtimeListening{.setup = setup(), .offer = offer()};
    };
    factory.connect = [this](const SocketAddress& to, const msg::RealtimeOffer& offer,
                             const RealtimeContext&) -> std::expected<RealtimeSetup, NetError> {
      target = to;
      offer_seen = offer;
      if (connect_error) return std::unexpected(NetError::handshake(*connect_error));
      return setup();
    };
    return factory;
  }
};

const SocketAddress kAcceptorAddr(core::IpAddress::v4(127, 0, 0, 1), 47921);
const SocketAddress kDialerAddr(core::IpAddress::v4(127, 0, 0, 1), 50123);

// The accepting side (our initiator keys, socket end a) and the dialing side (b) of one control
// link, each with its own link state and factory.
class Negotiation : public ::testing::Test {
 protected:
  struct Side {
    LinkConfig config;
    test::SharedFixture fixture{core::system_clock()};
    FakeFactory factory;
    std::unique_ptr<SessionStream> reader;
    std::unique_ptr<SessionStream> writer;
    std::optional<SocketAddress> peer_addr;

    std::vector<LinkEvent::Notice> notices() {
      std::vector<LinkEvent::Notice> found;
      for (const auto& event : fixture.drain()) {
        if (const auto* notice = event.get_if<LinkEvent::Notice>()) found.push_back(*notice);
      }
      return found;
    }
  };

  Negotiation() {
    acceptor.reader = std::make_unique<SessionStream>(sockets.a->clone(), keys.initiator);
    acceptor.writer = std::make_unique<SessionStream>(sockets.a->clone(), keys.initiator);
    dialer.reader = std::make_unique<SessionStream>(sockets.b->clone(), keys.responder);
    dialer.writer = std::make_unique<SessionStream>(sockets.b->clone(), keys.responder);
    acceptor.peer_addr = kDialerAddr;
    dialer.peer_addr = kAcceptorAddr;
    acceptor.config.listen_addr = SocketAddress(core::IpAddress::v4_unspecified(), 47921);
    core::log::set_sink(log);
  }
  ~Negotiation() override { core::log::set_sink(std::make_shared<core::log::StderrSink>()); }

  static NegotiatedRealtime negotiate_side(Side& side, bool inbound) {
    return negotiate_realtime(side.config, *side.fixture.shared, *side.reader, *side.writer, inbound, side.peer_addr);
  }
  static std::shared_ptr<MotionChannel> negotiate(Side& side, bool inbound) {
    return negotiate_side(side, inbound).channel;
  }

  struct Result {
    std::shared_ptr<MotionChannel> accepted;
    std::shared_ptr<MotionChannel> dialed;
    // The accepting side's set-up, left to its session.
    RealtimeReadyPoll accepted_pending;
  };
  Result run_both() {
    acceptor.config.realtime = acceptor.factory.make();
    dialer.config.realtime = dialer.factory.make();
    auto offering = std::async(std::launch::async, [&] { return negotiate_side(acceptor, true); });
    auto dialed = negotiate(dialer, false);
    auto offered = offering.get();
    return {offered.channel, dialed, std::move(offered.pending)};
  }

  std::vector<std::string> fallback_reasons() const {
    std::vector<std::string> reasons;
    for (const auto& event : log->events()) {
      if (event.message != "QUIC motion unavailable; using reliable fallback") continue;
      if (const auto* reason = event.field("reason")) reasons.push_back(std::get<std::string>(*reason));
    }
    return reasons;
  }

  // Public for the tables' arrange steps.
 public:
  test::SocketPair sockets;
  test::TransportPair keys = test::make_transport_pair();
  Side acceptor;
  Side dialer;
  std::shared_ptr<core::log::CaptureSink> log = std::make_shared<core::log::CaptureSink>();
};

const LinkEvent::Notice kFallbackNotice{.level = core::StatusLevel::Warning,
                                        .code = "realtime_motion_fallback",
                                        .message =
                                            "Real-time pointer transport is unavailable; using the reliable "
                                            "fallback."};

TEST_F(Negotiation, HealthySidesBothGetTheChannelQuietly) {
  auto result = run_both();

  EXPECT_EQ(result.accepted, acceptor.factory.channel);
  EXPECT_EQ(result.dialed, dialer.factory.channel);
  EXPECT_TRUE(acceptor.notices().empty());
  EXPECT_TRUE(dialer.notices().empty());
  // UDP beside the TCP listener; the dialer aims at the acceptor's IP with the offered port.
  EXPECT_EQ(acceptor.factory.bound, SocketAddress(core::IpAddress::v4_unspecified(), 47921));
  EXPECT_TRUE(acceptor.factory.events_reachable);
  EXPECT_EQ(dialer.factory.target, kAcceptorAddr.with_port(47921));
  EXPECT_EQ(dialer.factory.offer_seen, FakeFactory::offer());
  EXPECT_FALSE(acceptor.factory.channel->stopped);
}

TEST_F(Negotiation, WithoutAListenerTheAcceptorBindsAnyPortOfThePeersFamily) {
  acceptor.config.listen_addr.reset();
  acceptor.peer_addr = SocketAddress(core::IpAddress::v6_loopback(), 50123);
  run_both();
  EXPECT_EQ(acceptor.factory.bound, SocketAddress(core::IpAddress::v6_unspecified(), 0));
}

TEST_F(Negotiation, AnAcceptorThatCannotListenSaysSoAndAloneShowsTheNotice) {
  acceptor.factory.listen_error = "port taken";

  auto result = run_both();

  EXPECT_EQ(result.accepted, nullptr);
  EXPECT_EQ(result.dialed, nullptr);
  EXPECT_EQ(acceptor.notices(), std::vector<LinkEvent::Notice>{kFallbackNotice});
  EXPECT_TRUE(dialer.notices().empty());
  EXPECT_EQ(fallback_reasons(), std::vector<std::string>{"i/o error: port taken"});
  EXPECT_FALSE(dialer.factory.target.has_value());
}

TEST_F(Negotiation, WithNoFactoryMotionStaysOnTheReliableLink) {
  auto offering = std::async(std::launch::async, [&] { return negotiate(acceptor, true); });
  EXPECT_EQ(negotiate(dialer, false), nullptr);
  EXPECT_EQ(offering.get(), nullptr);
  EXPECT_EQ(acceptor.notices().size(), 1u);
  EXPECT_TRUE(dialer.notices().empty());
}

// Every failure on the dialing side answers "not accepted": both sides fall back, each with its
// own notice, and whatever channel was started is stopped.
TEST_F(Negotiation, DialerFailuresDeclineAndBothSidesFallBack) {
  struct Case {
    const char* name;
    std::function<void(Negotiation&)> arrange;
    std::string dialer_reason;
  };
  const std::vector<Case> cases = {
      {"cannot connect", [](Negotiation& n) { n.dialer.factory.connect_error = "no answer"; },
       "handshake failed: no answer"},
      {"not ready in time", [](Negotiation& n) { n.dialer.factory.wait_error = RealtimeError(RealtimeError::Kind::SetupTimedOut); },
       "QUIC motion setup timed out"},
      {"no peer address", [](Negotiation& n) { n.dialer.peer_addr.reset(); }, "peer address unavailable for QUIC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Negotiation& n = *this;
    n.acceptor.factory = FakeFactory{};
    n.dialer.factory = FakeFactory{};
    n.dialer.peer_addr = kAcceptorAddr;
    log->clear();
    c.arrange(n);

    auto result = run_both();

    EXPECT_EQ(result.accepted, nullptr);
    EXPECT_EQ(result.dialed, nullptr);
    EXPECT_TRUE(acceptor.factory.channel->stopped);
    EXPECT_EQ(acceptor.notices(), std::vector<LinkEvent::Notice>{kFallbackNotice});
    EXPECT_EQ(dialer.notices(), std::vector<LinkEvent::Notice>{kFallbackNotice});
    // The two sides report at about the same moment.
    auto reasons = fallback_reasons();
    std::ranges::sort(reasons);
    auto expected = std::vector<std::string>{"the peer declined QUIC motion setup", c.dialer_reason};
    std::ranges::sort(expected);
    EXPECT_EQ(reasons, expected);
  }
}

// The peer's session starts as it answers yes, so the accepting side leaves its own end's
// set-up to the session: the channel sits in the slot (motion takes the reliable link until it
// is active), and when its set-up fails the session takes it out and falls back then.
TEST_F(Negotiation, AnAcceptorWhoseChannelNeverComesUpFallsBackDuringTheSession) {
  acceptor.factory.wait_error = RealtimeError(RealtimeError::Kind::AuthenticationTimedOut);

  auto result = run_both();

  ASSERT_EQ(result.accepted, acceptor.factory.channel) << "nothing waited for the set-up";
  ASSERT_TRUE(result.accepted_pending);
  EXPECT_TRUE(acceptor.notices().empty());
  LinkShared& shared = *acceptor.fixture.shared;
  shared.set_realtime(result.accepted);

  settle_realtime(shared, result.accepted_pending);

  EXPECT_FALSE(result.accepted_pending) << "settled once";
  EXPECT_EQ(shared.take_realtime(), nullptr);
  EXPECT_TRUE(acceptor.factory.channel->stopped);
  EXPECT_EQ(acceptor.notices().size(), 1u);
  EXPECT_EQ(fallback_reasons(), std::vector<std::string>{"QUIC authentication timed out"});
  // The dialer answered yes and keeps its channel: its side of the setup did succeed.
  EXPECT_EQ(result.dialed, dialer.factory.channel);
  EXPECT_TRUE(dialer.notices().empty());
}

TEST_F(Negotiation, SettlingASetUpThatGoesOnOrSucceededKeepsTheChannel) {
  LinkShared& shared = *acceptor.fixture.shared;
  shared.set_realtime(acceptor.factory.channel);
  std::optional<std::expected<void, RealtimeError>> answer;
  RealtimeReadyPoll pending = [&answer] { return answer; };

  settle_realtime(shared, pending);
  EXPECT_TRUE(pending) << "still going on";
  answer = std::expected<void, RealtimeError>{};
  settle_realtime(shared, pending);

  EXPECT_FALSE(pending);
  EXPECT_FALSE(acceptor.factory.channel->stopped);
  EXPECT_EQ(shared.take_realtime(), acceptor.factory.channel);
  EXPECT_TRUE(acceptor.notices().empty());
}

TEST_F(Negotiation, TheDialerNamesAnUnexpectedMessage) {
  dialer.config.realtime = dialer.factory.make();
  ASSERT_TRUE(write_message(*acceptor.writer, msg::Heartbeat{.seq = 1, .sent_unix_us = 5}));

  EXPECT_EQ(negotiate(dialer, false), nullptr);

  EXPECT_EQ(fallback_reasons(), std::vector<std::string>{"unexpected heartbeat during QUIC setup"});
  EXPECT_EQ(dialer.notices().size(), 1u);
  EXPECT_FALSE(dialer.factory.target.has_value());
}

TEST_F(Negotiation, AnAcceptorGettingAnotherAnswerTakesItAsADecline) {
  acceptor.config.realtime = acceptor.factory.make();
  ASSERT_TRUE(write_message(*dialer.writer, msg::ScreenAck{.seq = 1, .accepted = true}));

  EXPECT_EQ(negotiate(acceptor, true), nullptr);

  EXPECT_TRUE(acceptor.factory.channel->stopped);
  EXPECT_EQ(fallback_reasons(), std::vector<std::string>{"the peer declined QUIC motion setup"});
}

TEST_F(Negotiation, ADialerWhoseFirstReadFailsShowsWhy) {
  sockets.a->shutdown();

  EXPECT_EQ(negotiate(dialer, false), nullptr);

  EXPECT_EQ(dialer.notices().size(), 1u);
  EXPECT_EQ(fallback_reasons(),
            std::vector<std::string>{"the connection was closed: peer closed during the handshake"});
}

}  // namespace
}  // namespace brindlepot::net
