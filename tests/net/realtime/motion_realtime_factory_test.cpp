#include "net/realtime/quic_realtime_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include "core/base/clock.h"
#include "core/wire/message.h"
#include "net/link/link_test_util.h"
#include "net/link/link_shared.h"
#include "net/sockets/udp_socket.h"
#include "support/eventually.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;

using test::eventually;

core::msg::MouseMotion sample_number(std::uint64_t sequence) {
  return core::msg::MouseMotion{.handoff_sequence = 2,
                                .sequence = sequence,
                                .captured_at_us = 1'700'000'000'000'000 + sequence,
                                .sent_at_us = 5,
                                .target_dx = 0.75 * static_cast<double>(sequence),
                                .target_dy = -3.5};
}

// What the link hands its real-time factory.
RealtimeContext context_of(LinkShared& shared) { return {.events = shared.events(), .telemetry = shared.telemetry()}; }

MotionChannelOptions quick_setup() {
  MotionChannelOptions options;
  options.setup_timeout = 3s;
  options.ready_timeout = 5s;
  return options;
}

// The motion a RealtimeMotion event carries, or none for any other event.
std::optional<core::msg::MouseMotion> motion_of(const LinkEvent& event) {
  const auto* motion = event.get_if<LinkEvent::RealtimeMotion>();
  if (motion == nullptr) return std::nullopt;
  return motion->motion;
}

// The sample as it arrives: stamped with the moment it left.
core::msg::MouseMotion as_sent(core::msg::MouseMotion sample, const core::msg::MouseMotion& arrived) {
  sample.sent_at_us = arrived.sent_at_us;
  return sample;
}

TEST(RealtimeMotionSink, PostsMotionEventsAndRefusesWithoutWaitingWhileTheRuntimeLags) {
  auto [sender, receiver] = core::make_channel<LinkEvent>(1);
  const MotionSink sink = realtime_motion_sink(LinkEventSender(sender));

  EXPECT_EQ(sink(sample_number(1)), MotionDelivery::Delivered);
  EXPECT_EQ(sink(sample_number(2)), MotionDelivery::Full);
  EXPECT_EQ(sink(sample_number(3)), MotionDelivery::Full);
  EXPECT_EQ(motion_of(*receiver.try_recv()), sample_number(1));
  EXPECT_FALSE(receiver.try_recv().has_value());

  // The motion task offers its waiting sample again on its next pass.
  EXPECT_EQ(sink(sample_number(3)), MotionDelivery::Delivered);
  EXPECT_EQ(motion_of(*receiver.try_recv()), sample_number(3));
  EXPECT_FALSE(receiver.try_recv().has_value());

  { auto gone = std::move(receiver); }
  EXPECT_EQ(sink(sample_number(4)), MotionDelivery::ReceiverGone);
  EXPECT_EQ(sink(sample_number(5)), MotionDelivery::ReceiverGone);
}

#ifndef _WIN32
// The motion channel's socket: a child process holding it would keep the port bound after the
// channel ends.
TEST(MotionSocket, IsNotInheritedByChildProcesses) {
  auto socket = UdpSocket::bind(test::loopback());
  ASSERT_TRUE(socket.has_value());
  EXPECT_NE(::fcntl(socket->socket().native(), F_GETFD) & FD_CLOEXEC, 0);
}
#endif

TEST(RealtimeFactory, RefusesAnOfferThatCouldNeverWork) {
  test::SharedFixture fixture(core::system_clock());
  const core::msg::RealtimeOffer good{.udp_port = 40000,
                         .certificate_der = {0x30, 0x03, 0x02, 0x01, 0x01},
                         .auth_token = std::vector<std::uint8_t>(32, 1)};
  struct Case {
    const char* name;
    std::function<void(core::msg::RealtimeOffer&)> spoil;
  };
  const Case cases[] = {
      {"port 0", [](core::msg::RealtimeOffer& offer) { offer.udp_port = 0; }},
      {"short token", [](core::msg::RealtimeOffer& offer) { offer.auth_token.pop_back(); }},
      {"long token", [](core::msg::RealtimeOffer& offer) { offer.auth_token.push_back(0); }},
      {"no certificate", [](core::msg::RealtimeOffer& offer) { offer.certificate_der.clear(); }},
  };
  for (const Case& c : cases) {
    core::msg::RealtimeOffer offer = good;
    c.spoil(offer);
    const auto channel = connect_motion_channel(test::loopback(), offer, context_of(*fixture.shared));
    ASSERT_FALSE(channel.has_value()) << c.name;
    EXPECT_EQ(channel.error().kind(), NetError::Kind::Core) << c.name;
  }
}

// Two links, each with its channel made by the factory and held the way the link holds it.
class RealtimeFactoryPair : public ::testing::Test {
 protected:
  void SetUp() override {
    auto listening = listen_motion_channel(test::loopback(), context_of(*accepting.shared), quick_setup());
    ASSERT_TRUE(listening.has_value()) << listening.error().message();
    accepting_channel = listening->channel;
    // The offer travels as the wire message; the dialing side knows the peer by its control-link
    // address, whose port is the TCP one.
    const core::msg::RealtimeOffer offer = listening->offer;
    auto connected = connect_motion_channel(test::loopback(47921), offer, context_of(*dialing.shared), quick_setup());
    ASSERT_TRUE(connected.has_value()) << connected.error().message();
    dialing_channel = *connected;

    const auto dial_ready = dialing_channel->wait_ready();
    const auto accept_ready = accepting_channel->wait_ready();
    ASSERT_TRUE(dial_ready.has_value()) << dial_ready.error().message();
    ASSERT_TRUE(accept_ready.has_value()) << accept_ready.error().message();
  }

  static std::optional<core::msg::MouseMotion> next_motion(test::SharedFixture& side) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
      auto event = side.channel.second.recv_for(100ms);
      if (!event) continue;
      if (auto motion = motion_of(*event)) return motion;
    }
    return std::nullopt;
  }

  test::SharedFixture accepting{core::system_clock()};
  test::SharedFixture dialing{core::system_clock()};
  std::shared_ptr<QuicMotionChannel> accepting_channel;
  std::shared_ptr<QuicMotionChannel> dialing_channel;
};

TEST_F(RealtimeFactoryPair, PostThroughTheInterfaceArrivesAsALinkEvent) {
  const std::shared_ptr<MotionChannel> channel = accepting_channel;
  EXPECT_TRUE(channel->active());
  ASSERT_TRUE(channel->post(sample_number(4)));

  const auto arrived = next_motion(dialing);
  ASSERT_TRUE(arrived.has_value());
  EXPECT_EQ(*arrived, as_sent(sample_number(4), *arrived));
  EXPECT_NE(arrived->sent_at_us, sample_number(4).sent_at_us);
  EXPECT_EQ(dialing.shared->telemetry()->snapshot(0).arrived, 1u);
  EXPECT_EQ(accepting.shared->telemetry()->snapshot(0).sent, 1u);

  channel->stop();
  channel->stop();
  EXPECT_FALSE(channel->active());
  EXPECT_FALSE(channel->post(sample_number(5)));
  EXPECT_TRUE(eventually([&] { return !dialing_channel->active(); }));
}

TEST_F(RealtimeFactoryPair, TheLinkSendsMotionOverTheChannelInItsSlot) {
  LinkShared& link = *dialing.shared;
  link.connected = true;
  link.session_ready = true;
  link.set_realtime(dialing_channel);
  EXPECT_TRUE(link.status().realtime_active);

  ASSERT_TRUE(link.send(sample_number(8)).has_value());
  EXPECT_EQ(link.status().queue_len, 0u);
  const auto arrived = next_motion(accepting);
  ASSERT_TRUE(arrived.has_value());
  EXPECT_EQ(*arrived, as_sent(sample_number(8), *arrived));

  // The session ends: the supervisor stops the channel, and motion goes back to the queue.
  link.take_realtime()->stop();
  ASSERT_TRUE(link.send(sample_number(9)).has_value());
  EXPECT_EQ(link.status().queue_len, 1u);
  EXPECT_FALSE(link.status().realtime_active);
  EXPECT_TRUE(eventually([&] { return !accepting_channel->active(); }));
}

}  // namespace
}  // namespace brindlepot::net
