#include "net/link/peer_hello.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/wire/frame_codec.h"

namespace brindlepot::net {
namespace {

namespace msg = core::msg;
using core::Platform;

constexpr std::string_view kProven = "3f2a9c01d4e5b6a7";

DeviceIdentity identity_named(std::string name) {
  DeviceIdentity identity;
  identity.device_id = std::string(kProven);
  identity.device_name = std::move(name);
  return identity;
}

msg::Hello hello(std::uint16_t version = 10, std::uint16_t min_version = 10, std::string id = std::string(kProven),
                 std::string name = "Studio Mac") {
  return msg::Hello{version, min_version, std::move(id), std::move(name), Platform::Macos, "2.3.4-beta"};
}

msg::HelloAck hello_ack(std::uint16_t version = 10, std::string id = std::string(kProven),
                        std::string name = "Studio Mac") {
  return msg::HelloAck{version, std::move(id), std::move(name), Platform::Macos, "2.3.4-beta", true};
}

TEST(PeerHello, GreetingsAnnounceThisBuild) {
  const DeviceIdentity identity = identity_named("Desk PC");
  EXPECT_EQ(build_hello(identity), (msg::Hello{10, 10, std::string(kProven), "Desk PC", Platform::Windows, "0.1.49"}));
  for (const bool paired : {false, true}) {
    EXPECT_EQ(build_hello_ack(identity, paired),
              (msg::HelloAck{10, std::string(kProven), "Desk PC", Platform::Windows, "0.1.49", paired}));
  }
}

// What the peer does with our greetings after they crossed the wire: it accepts both as they are.
TEST(PeerHello, OwnGreetingsPassThePeersCheckAfterTheWire) {
  const DeviceIdentity identity = identity_named("Desk PC – ünïcode");
  const std::vector<core::Message> greetings = {build_hello(identity), build_hello_ack(identity, false)};
  for (const core::Message& greeting : greetings) {
    SCOPED_TRACE(greeting.kind_name());
    const auto frame = core::encode_frame(greeting);
    ASSERT_TRUE(frame) << frame.error().message();
    const auto decoded = core::decode_frame(std::string_view(*frame).substr(4));
    ASSERT_TRUE(decoded) << decoded.error().message();
    const auto checked = check_peer_hello(*decoded, identity.device_id);
    ASSERT_TRUE(checked) << checked.error().message();
    EXPECT_EQ(*checked, (PeerHello{std::string(kProven), identity.device_name, "0.1.49", 10, Platform::Windows}));
  }
}

struct HelloCase {
  const char* what;
  core::Message message;
  std::optional<NetErrorKind> error;  // none: accepted
  std::string text;                   // the error's whole display text
};

const std::string kUnsupported9 =
    "protocol version mismatch: protocol version 9 is not supported (this build speaks 10..=10)";
const std::string kUnsupported11 =
    "protocol version mismatch: protocol version 11 is not supported (this build speaks 10..=10)";
const std::string kClaims = "the peer failed authentication: the peer claims device id ";

std::vector<HelloCase> hello_cases() {
  return {
      {"hello at our version", hello(), std::nullopt, ""},
      {"newer peer that still accepts 10", hello(11, 10), std::nullopt, ""},
      {"much newer peer that accepts anything", hello(65535, 0), std::nullopt, ""},
      {"hello ack at our version, no minimum", hello_ack(10), std::nullopt, ""},
      {"hello ack from a newer peer", hello_ack(12), std::nullopt, ""},
      {"newer peer requiring 11", hello(11, 11), NetErrorKind::VersionMismatch, kUnsupported11},
      {"older peer", hello(9, 9), NetErrorKind::VersionMismatch, kUnsupported9},
      {"older peer claiming a lower minimum", hello(9, 1), NetErrorKind::VersionMismatch, kUnsupported9},
      {"minimum above its own version", hello(10, 11), NetErrorKind::VersionMismatch,
       "protocol version mismatch: protocol version 10 is not supported (this build speaks 10..=10)"},
      {"older hello ack", hello_ack(9), NetErrorKind::VersionMismatch, kUnsupported9},
      {"version zero", hello(0, 0), NetErrorKind::VersionMismatch,
       "protocol version mismatch: protocol version 0 is not supported (this build speaks 10..=10)"},
      {"peer rejected our version", msg::VersionRejected{9, 10, 10}, NetErrorKind::VersionMismatch,
       "protocol version mismatch: the peer rejected protocol v9; it supports v10..=v10"},
      {"pairing request instead of a greeting", msg::PairRequest{"Studio Mac"}, NetErrorKind::UnexpectedMessage,
       "unexpected message pair_request while expecting hello"},
      {"another device's id", hello(10, 10, "0123456789abcdef"), NetErrorKind::AuthenticationFailed,
       kClaims + "0123456789abcdef but its key proves 3f2a9c01d4e5b6a7"},
      {"id differing only in letter case", hello_ack(10, "3F2A9C01D4E5B6A7"), NetErrorKind::AuthenticationFailed,
       kClaims + "3F2A9C01D4E5B6A7 but its key proves 3f2a9c01d4e5b6a7"},
      {"proven id with a trailing space", hello(10, 10, std::string(kProven) + " "), NetErrorKind::AuthenticationFailed,
       kClaims + "\"3f2a9c01d4e5b6a7 \" but its key proves 3f2a9c01d4e5b6a7"},
      {"empty id", hello(10, 10, ""), NetErrorKind::AuthenticationFailed,
       kClaims + "\"\" but its key proves 3f2a9c01d4e5b6a7"},
      {"id carrying a line break", hello(10, 10, "abc\ndef"), NetErrorKind::AuthenticationFailed,
       kClaims + "\"abc\\ndef\" but its key proves 3f2a9c01d4e5b6a7"},
      {"empty name", hello(10, 10, std::string(kProven), ""), NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must not be empty"},
      {"blank name", hello_ack(10, std::string(kProven), " \t\u3000"), NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must not be empty"},
      {"name of 65 bytes", hello(10, 10, std::string(kProven), std::string(65, 'n')),
       NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must be 64 bytes or fewer"},
      {"name of 64 bytes", hello(10, 10, std::string(kProven), std::string(64, 'n')), std::nullopt, ""},
      {"name with an escape character", hello(10, 10, std::string(kProven), "Mac\x1b[2J"),
       NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must not contain control "
       "characters"},
      {"name that is not UTF-8", hello(10, 10, std::string(kProven), "Mac \xff"), NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must be valid UTF-8"},
      // The first failure wins: id before name before version.
      {"wrong id, bad name, old version", hello(9, 9, "0123456789abcdef", ""), NetErrorKind::AuthenticationFailed,
       kClaims + "0123456789abcdef but its key proves 3f2a9c01d4e5b6a7"},
      {"bad name, old version", hello(9, 9, std::string(kProven), ""), NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: the peer sent an invalid device name: device_name must not be empty"},
  };
}

TEST(PeerHello, GreetingChecks) {
  for (const HelloCase& c : hello_cases()) {
    SCOPED_TRACE(c.what);
    const auto checked = check_peer_hello(c.message, kProven);
    if (!c.error) {
      ASSERT_TRUE(checked) << checked.error().message();
      EXPECT_EQ(checked->protocol_version, 10);
      EXPECT_EQ(checked->device_id, kProven);
      EXPECT_EQ(checked->platform, Platform::Macos);
      EXPECT_EQ(checked->app_version, "2.3.4-beta");
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind(), *c.error);
    EXPECT_EQ(checked.error().message(), c.text);
  }
}

TEST(PeerHello, AcceptedGreetingIsCopiedWhole) {
  const auto checked = check_peer_hello(hello(11, 10, std::string(kProven), "Büro-Mac"), kProven);
  ASSERT_TRUE(checked) << checked.error().message();
  EXPECT_EQ(*checked, (PeerHello{std::string(kProven), "Büro-Mac", "2.3.4-beta", 10, Platform::Macos}));
}

// A peer can only get this far after a handshake, but may then send any text as its id: what
// reaches the status line and the log stays one bounded, printable line.
TEST(PeerHello, HugeClaimedIdIsCutInTheErrorText) {
  const auto checked = check_peer_hello(hello(10, 10, std::string(1 << 20, 'x')), kProven);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message(),
            kClaims + "\"" + std::string(128, 'x') + "\"\u2026 but its key proves 3f2a9c01d4e5b6a7");
}

TEST(PeerHello, EveryOtherKindIsUnexpectedWithItsKindName) {
  for (std::size_t index = 0; index < core::Message::kVariantCount; ++index) {
    const core::Message message = core::Message::visit_variant_type(
        index, [](auto type) { return core::Message(typename decltype(type)::type{}); });
    if (message.holds<msg::Hello>() || message.holds<msg::HelloAck>() || message.holds<msg::VersionRejected>()) {
      continue;
    }
    SCOPED_TRACE(message.kind_name());
    const auto checked = check_peer_hello(message, kProven);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().kind(), NetErrorKind::UnexpectedMessage);
    EXPECT_EQ(checked.error().got(), message.kind_name());
    EXPECT_EQ(checked.error().expected(), "hello");
  }
}

}  // namespace
}  // namespace brindlepot::net
