/*
 * Pins down the four things a NetError reports: its kind, its message text, its retryable flag and
 * its debug form. One table-driven test builds an error for each row through a factory or a
 * conversion and compares all four with written-out expectations, so a reworded text or a changed
 * flag shows up as a failed row. Two smaller tests cover what the table leaves out: a system error
 * converted without a text of its own, and an IPv4 address in the non-local peer message. The
 * tests share no state.
 */
#include "net/net_error.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace brindlepot::net {
namespace {

TEST(NetError, TextRetryableFlagAndDebugFormOfEveryVariant) {
  struct Case {
    NetError error;
    NetErrorKind kind;
    std::string text;
    // In the table this is false for the pairing, pinned key, non-local peer and configuration
    // errors, and true for the rest, including a failed authentication and a version mismatch.
    bool retryable;
    std::string debug;
  };
  // Has to match the id spelled out in the PinnedKeyMismatch row, whose message names it twice.
  const std::string id = "d815785153748896";
  // The system's own ECONNRESET value: 104 on Linux, another number under mingw.
  const std::string reset_code = std::to_string(static_cast<int>(std::errc::connection_reset));
  // The debug form depends on the variant: a single text is quoted in parentheses, named fields go
  // in braces, and a variant without data is its bare name. The Closed row has quotes inside its
  // text, which the debug form escapes while the message shows them as they are.
  const Case cases[] = {
      {NetError::io(std::make_error_code(std::errc::connection_reset), "connection closed inside a chunk header"),
       NetErrorKind::Io, "i/o error: connection closed inside a chunk header", true,
       "Io(Custom { code: " + reset_code + R"(, message: "connection closed inside a chunk header" }))"},
      {NetError::core(core::CoreError::FrameTooLarge{.got = 9000000, .max = 8388608}), NetErrorKind::Core,
       "core error: frame too large: 9000000 bytes exceeds the 8388608 byte limit", true,
       R"(Core("frame too large: 9000000 bytes exceeds the 8388608 byte limit"))"},
      {NetError::handshake("bad noise params: x"), NetErrorKind::Handshake, "handshake failed: bad noise params: x",
       true, R"(Handshake("bad noise params: x"))"},
      {NetError::authentication_failed("bad tag"), NetErrorKind::AuthenticationFailed,
       "the peer failed authentication: bad tag", true, R"(AuthenticationFailed("bad tag"))"},
      {NetError::pinned_key_mismatch(id), NetErrorKind::PinnedKeyMismatch,
       "peer d815785153748896 presented a different identity key than the one pinned during pairing; refusing to "
       "connect. If you reinstalled Velnor on that machine, run `brindlepot unpair d815785153748896` and pair again.",
       false, R"(PinnedKeyMismatch { device_id: "d815785153748896" })"},
      {NetError::not_paired(), NetErrorKind::NotPaired, "the peer is not paired with this device", false, "NotPaired"},
      {NetError::pairing_declined(), NetErrorKind::PairingDeclined, "pairing was declined", false, "PairingDeclined"},
      {NetError::pairing_code_mismatch(), NetErrorKind::PairingCodeMismatch,
       "the short authentication codes did not match", false, "PairingCodeMismatch"},
      {NetError::version_mismatch("peer rejected protocol v9"), NetErrorKind::VersionMismatch,
       "protocol version mismatch: peer rejected protocol v9", true, R"(VersionMismatch("peer rejected protocol v9"))"},
      {NetError::non_local_peer(*core::IpAddress::parse("2001:db8::7")), NetErrorKind::NonLocalPeer,
       "peer address 2001:db8::7 is not on the local network; Velnor only talks to local peers", false,
       "NonLocalPeer(2001:db8::7)"},
      {NetError::heartbeat_timeout(), NetErrorKind::HeartbeatTimeout,
       "the peer did not respond within the heartbeat timeout", true, "HeartbeatTimeout"},
      {NetError::closed("peer said \"bye\""), NetErrorKind::Closed, "the connection was closed: peer said \"bye\"",
       true, R"(Closed("peer said \"bye\""))"},
      {NetError::unexpected_message("pair_request", "hello"), NetErrorKind::UnexpectedMessage,
       "unexpected message pair_request while expecting hello", true,
       R"(UnexpectedMessage { got: "pair_request", expected: "hello" })"},
      {NetError(JsonError{"missing field `version` at line 1 column 2"}), NetErrorKind::Serialization,
       "serialization failed: missing field `version` at line 1 column 2", true,
       "Serialization(\"missing field `version` at line 1 column 2\")"},
      {NetError::config("state file has no parent directory"), NetErrorKind::Config,
       "configuration error: state file has no parent directory", false,
       R"(Config("state file has no parent directory"))"},
  };
  for (const Case& c : cases) {
    // Debug forms differ from row to row, so this is enough to tell which row failed.
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
    EXPECT_EQ(c.error.is_retryable(), c.retryable);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(NetError, OperatingSystemErrorsShowTheirSystemMessageAndCode) {
  // The error code converts implicitly and brings no text, so the message is made of the system's
  // description and the number: ENOENT is 2, hence "os error 2".
  const NetError error = std::make_error_code(std::errc::no_such_file_or_directory);
  EXPECT_EQ(error.kind(), NetErrorKind::Io);
  EXPECT_EQ(error.message(), "i/o error: No such file or directory (os error 2)");
  EXPECT_TRUE(error.is_retryable());
}

TEST(NetError, NonLocalPeerShowsAnIpv4AddressPlainly) {
  // The address must come out in dotted form, not as an IPv6-mapped one such as ::ffff:8.8.8.8.
  EXPECT_EQ(NetError::non_local_peer(*core::IpAddress::parse("8.8.8.8")).message(),
            "peer address 8.8.8.8 is not on the local network; Velnor only talks to local peers");
}

}  // namespace
}  // namespace brindlepot::net
