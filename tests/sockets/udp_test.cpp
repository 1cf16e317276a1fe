#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/sockets/socket_address.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {
namespace {

using namespace std::chrono_literals;

constexpr auto kSafety = 10s;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Two sockets on ephemeral loopback ports; the receiver never waits longer than kSafety.
class UdpPairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bound_receiver = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
    auto bound_sender = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
    ASSERT_TRUE(bound_receiver.has_value()) << bound_receiver.error().message();
    ASSERT_TRUE(bound_sender.has_value()) << bound_sender.error().message();
    receiver = std::move(*bound_receiver);
    sender = std::move(*bound_sender);
    ASSERT_TRUE(receiver.set_read_timeout(kSafety).has_value());
    receiver_address = *receiver.local_address();
    sender_address = *sender.local_address();
  }

  UdpSocket receiver;
  UdpSocket sender;
  SocketAddress receiver_address;
  SocketAddress sender_address;
};

TEST_F(UdpPairTest, ReceivesADatagramWithItsSource) {
  EXPECT_NE(receiver_address.port(), 0);
  const auto sent = sender.send_to(bytes_of("beacon"), receiver_address);
  ASSERT_TRUE(sent.has_value()) << sent.error().message();
  EXPECT_EQ(*sent, 6u);

  std::vector<std::uint8_t> buffer(512);
  const auto received = receiver.receive_from(buffer);
  ASSERT_TRUE(received.has_value()) << received.error().message();
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->size)), "beacon");
  EXPECT_EQ(received->source, sender_address);
}

TEST_F(UdpPairTest, ReceiveTimesOutAfterTheReadTimeout) {
  ASSERT_TRUE(receiver.set_read_timeout(50ms).has_value());
  std::vector<std::uint8_t> buffer(512);
  const auto started = std::chrono::steady_clock::now();
  const auto received = receiver.receive_from(buffer);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(received.has_value());
  EXPECT_TRUE(received.error().is_timed_out()) << received.error().message();
  EXPECT_GE(waited, 40ms);
  EXPECT_FALSE(receiver.set_read_timeout(0ms).has_value());
}

// A datagram that does not fit is an error on every system, and the socket goes on working.
TEST_F(UdpPairTest, AnOversizedDatagramIsAnErrorNotATruncatedDatagram) {
  const std::vector<std::uint8_t> oversized(513, 'x');
  const std::vector<std::uint8_t> exact(512, 'y');
  ASSERT_TRUE(sender.send_to(oversized, receiver_address).has_value());
  ASSERT_TRUE(sender.send_to(exact, receiver_address).has_value());

  std::vector<std::uint8_t> buffer(512);
  const auto too_long = receiver.receive_from(buffer);
  ASSERT_FALSE(too_long.has_value()) << "took " << too_long->size << " bytes";
  EXPECT_TRUE(too_long.error().is_message_too_long()) << too_long.error().message();

  const auto whole = receiver.receive_from(buffer);
  ASSERT_TRUE(whole.has_value()) << whole.error().message();
  EXPECT_EQ(whole->size, 512u);
  EXPECT_EQ(buffer, exact);
}

TEST(UdpSocketTest, APortInUseIsRecognised) {
  auto first = UdpSocket::bind(SocketAddress(core::IpAddress::v4_loopback(), 0));
  ASSERT_TRUE(first.has_value());
  const auto second = UdpSocket::bind(*first->local_address());
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(second.error().is_address_in_use()) << second.error().message();
}

TEST(UdpSocketTest, BroadcastCanBeEnabledOnAnUnspecifiedBind) {
  auto socket = UdpSocket::bind(SocketAddress(core::IpAddress::v4_unspecified(), 0));
  ASSERT_TRUE(socket.has_value()) << socket.error().message();
  EXPECT_TRUE(socket->set_broadcast(true).has_value());
  EXPECT_TRUE(socket->local_address()->ip().is_unspecified());
}

}  // namespace
}  // namespace brindlepot::net
