#include "net/realtime/quic_realtime_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#endif

#include "core/base/clock.h"
#include "core/wire/message.h"
#include "net/link/link_test_util.h"
#include "net/link/link_shared.h"
#include "net/realtime/udp_socket.h"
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

TEST(RealtimeOfferMessage, CarriesTheOfferBothWays) {
  const MotionOffer offer{
      .udp_port = 47921, .certificate_der = {0x30, 0x82, 0x01}, .auth_token = std::vector<std::uint8_t>(32, 9)};
  const core::msg::RealtimeOffer message = offer.to_message();
  EXPECT_EQ(message.udp_port, 47921);
  EXPECT_EQ(message.certificate_der, offer.certificate_der);
  EXPECT_EQ(message.auth_token, offer.auth_token);
  EXPECT_EQ(MotionOffer::from_message(message), offer);
}

TEST(UdpAddressScope, SurvivesConversionAndPortChanges) {
  const IpAddress link_local = *IpAddress::parse("fe80::1");
  const SocketAddress cases[] = {
      SocketAddress(link_local, 47921, 7),
      SocketAddress(IpAddress::v6_loopback(), 1),
      SocketAddress(IpAddress::v4(192, 168, 1, 20), 65535),
  };
  for (const SocketAddress& address : cases) {
    const UdpAddress udp = UdpAddress::from_socket_address(address);
    EXPECT_EQ(udp.to_socket_address(), address) << address.to_string();
    EXPECT_EQ(udp.with_port(9).to_socket_address(), address.with_port(9)) << address.to_string();
  }
}

#ifndef _WIN32
TEST(DatagramSocket, IsNotInheritedByChildProcesses) {
  auto socket = DatagramSocket::bind(UdpAddress::from_socket_address(test::loopback()));
  ASSERT_TRUE(socket.has_value());
  const UdpAddress bound = *socket->local_address();
  // Finds the descriptor by its bound address.
  std::optional<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) continue;
    const auto address = UdpAddress::from_sockaddr(reinterpret_cast<const sockaddr*>(&storage), length);
    int type = 0;
    socklen_t type_length = sizeof type;
    if (address && *address == bound && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_length) == 0 &&
        type == SOCK_DGRAM) {
      found = fd;
    }
  }
  ASSERT_TRUE(found.has_value());
  EXPECT_NE(::fcntl(*found, F_GETFD) & FD_CLOEXEC, 0);
}
#endif

TEST(RealtimeFactory, RefusesAnOfferThatCouldNeverWork) {
  test::SharedFixture fixture(core::system_clock());
  const MotionOffer good{.udp_port = 40000,
                         .certificate_der = {0x30, 0x03, 0x02, 0x01, 0x01},
                         .auth_token = std::vector<std::uint8_t>(32, 1)};
  struct Case {
    const char* name;
    std::function<void(MotionOffer&)> spoil;
  };
  const Case cases[] = {
      {"port 0", [](MotionOffer& offer) { offer.udp_port = 0; }},
      {"short token", [](MotionOffer& offer) { offer.auth_token.pop_back(); }},
      {"long token", [](MotionOffer& offer) { offer.auth_token.push_back(0); }},
      {"no certificate", [](MotionOffer& offer) { offer.certificate_der.clear(); }},
  };
  for (const Case& c : cases) {
    MotionOffer offer = good;
    c.spoil(offer);
    const auto channel = connect_motion_channel(test::loopback(), offer, *fixture.shared);
    ASSERT_FALSE(channel.has_value()) << c.name;
    EXPECT_EQ(channel.error().kind(), NetError::Kind::Core) << c.name;
  }
}

// Two links, each with its channel made by the factory and held the way the link holds it.
class RealtimeFactoryPair : public ::testing::Test {
 protected:
  void SetUp() override {
    auto listening = listen_motion_channel(test::loopback(), *accepting.shared, quick_setup());
    ASSERT_TRUE(listening.has_value()) << listening.error().message();
    accepting_channel = listening->channel;
    // The offer travels as the wire message; the dialing side knows the peer by its control-link
    // address, whose port is the TCP one.
    const MotionOffer offer = MotionOffer::from_message(listening->offer.to_message());
    auto connected = connect_motion_channel(test::loopback(47921), offer, *dialing.shared, quick_setup());
    ASSERT_TRUE(connected.has_value()) << connected.error().message();
    dialing_channel = *connected;

    const auto dial_ready = dialing_channel->wait_ready();
    const auto accept_ready = accepting_channel->wait_ready();
    ASSERT_TRUE(dial_ready.has_value()) << dial_ready.error();
    ASSERT_TRUE(accept_ready.has_value()) << accept_ready.error();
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
