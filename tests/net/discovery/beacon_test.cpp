/*
 * Pins the beacon's JSON from both sides: to_json must produce exact bytes, and parse must read
 * back the same beacon from several spellings. Accepted and refused inputs are kept in tables that
 * run through one loop, with the exact error text as part of the contract. Most inputs come from
 * beacon_json, which pastes its arguments in unescaped, so it can build text that to_json would
 * not write. The last test turns to DiscoveredPeer, which joins a beacon with the address it came
 * from.
 */
#include "net/discovery/beacon.h"

#include <gtest/gtest.h>

#include <string>

#include "net/discovery/discovered_peer.h"

namespace brindlepot::net {
namespace {

// Sixteen characters long; the error columns expected for beacons built with this id depend on
// that length.
constexpr std::string_view kId = "0123456789abcdef";

// Port and version are passed as raw JSON text, so a test can put "-1", "1.5" or a quoted string
// where a number belongs. Nothing is escaped here: a caller that wants a tab in the name has to
// pass the backslash and the t itself.
std::string beacon_json(std::string_view id, std::string_view name, std::string_view port,
                        std::string_view version = "10") {
  return "{\"magic\":\"brindlepot-beacon-v1\",\"device_id\":\"" + std::string(id) + "\",\"device_name\":\"" +
         std::string(name) + "\",\"port\":" + std::string(port) + ",\"protocol_version\":" + std::string(version) +
         "}";
}

// A valid beacon padded with white space to exactly `size` bytes.
std::string padded_beacon(std::size_t size) {
  std::string json = beacon_json(kId, "Studio PC", "47921");
  // The beacon alone takes 124 bytes, so a size of 512 adds 388 spaces. The subtraction is
  // unsigned, so a size below 124 would wrap to a huge count.
  json.append(size - json.size(), ' ');
  return json;
}

TEST(Beacon, IsWrittenAsCompactJsonInFieldOrder) {
  const Beacon beacon = Beacon::create(kId, "Studio PC", 47921);
  EXPECT_EQ(beacon.magic, "brindlepot-beacon-v1");
  EXPECT_EQ(beacon.protocol_version, 10);
  const auto json = beacon.to_json();
  ASSERT_TRUE(json) << json.error().message();
  EXPECT_EQ(*json,
            "{\"magic\":\"brindlepot-beacon-v1\",\"device_id\":\"0123456789abcdef\",\"device_name\":\"Studio PC\","
            "\"port\":47921,\"protocol_version\":10}");
  // Comparing the parse result with a plain beacon holds only when it contains a value, so this
  // also checks that parsing succeeded.
  EXPECT_EQ(Beacon::parse(*json), beacon);
}

TEST(Beacon, TextsUseTheStateFileEscaping) {
  const Beacon beacon = Beacon::create(kId, "a\"b\\c\td/e\xC3\xA9\x01\x7f\b\f\n\r", 1);
  EXPECT_EQ(beacon.to_json(), beacon_json(kId, "a\\\"b\\\\c\\td/e\xC3\xA9\\u0001\x7f\\b\\f\\n\\r", "1"));

  const Beacon printable = Beacon::create(kId, "Caf\xC3\xA9 \"Mac\" \\ 2", 65535);
  const auto json = printable.to_json();
  ASSERT_TRUE(json);
  EXPECT_EQ(Beacon::parse(*json), printable);
}

TEST(Beacon, WritingFailures) {
  // 108 bytes of frame around the id: an id of 404 bytes gives exactly 512.
  const std::size_t frame = beacon_json("", "Studio PC", "47921").size();
  ASSERT_EQ(frame, 108u);
  // Writing bounds the total size only: this id of 404 letters is far above the 64 that parse
  // accepts, yet it is written because the whole comes to 512 bytes. One letter more makes 513 and
  // fails.
  EXPECT_TRUE(Beacon::create(std::string(kMaxBeaconBytes - frame, 'a'), "Studio PC", 47921).to_json());
  const auto large = Beacon::create(std::string(kMaxBeaconBytes - frame + 1, 'a'), "Studio PC", 47921).to_json();
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().kind(), NetErrorKind::Config);
  EXPECT_EQ(large.error().message(), "configuration error: beacon is too large");

  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte. The kind is
  // Serialization here, while the size limit above reports Config.
  const auto broken = Beacon::create(kId, "bad \xC3", 47921).to_json();
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), NetErrorKind::Serialization);
  EXPECT_EQ(broken.error().message(), "serialization failed: string is not valid UTF-8");
}

TEST(Beacon, AcceptedForms) {
  const Beacon expected = Beacon::create(kId, "Studio PC", 47921);
  // Every text must give the same beacon as create does. The last one is exactly as long as the
  // limit, which shows that trailing white space counts towards the size but is otherwise ignored.
  const std::string cases[] = {
      beacon_json(kId, "Studio PC", "47921"),
      // White space anywhere between tokens, and after the value.
      " \r\n\t{ \"magic\" : \"brindlepot-beacon-v1\" ,\n\"device_id\":\"0123456789abcdef\",\"device_name\":"
      "\"Studio PC\",\"port\":47921,\"protocol_version\":10 } \r\n\t",
      // Keys in another order, and unknown keys whatever their value.
      "{\"protocol_version\":10,\"extra\":{\"a\":[1,2.5,null,true,\"x\"]},\"port\":47921,\"device_name\":\"Studio "
      "PC\",\"device_id\":\"0123456789abcdef\",\"magic\":\"brindlepot-beacon-v1\",\"note\":\"\\u00e9\"}",
      // The array form, values in field order.
      "[\"brindlepot-beacon-v1\",\"0123456789abcdef\",\"Studio PC\",47921,10]",
      // Escapes in texts.
      "{\"magic\":\"brindlepot-beacon-\\u0076\\u0031\",\"device_id\":\"0123456789abcdef\",\"device_name\":"
      "\"Studio\\u0020PC\",\"port\":47921,\"protocol_version\":10}",
      padded_beacon(kMaxBeaconBytes),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    const auto beacon = Beacon::parse(text);
    // Reading a result that holds no value is undefined, so this has to stop the test before the
    // comparison.
    ASSERT_TRUE(beacon) << beacon.error().message();
    EXPECT_EQ(*beacon, expected);
  }
}

// Id and name may each have 64 letters but not 65. An empty id passes while an empty or blank name
// does not, and blanks around a real name are accepted. The escapes in the names are decoded by
// parse, so the limits apply to the decoded characters.
TEST(Beacon, FieldLimits) {
  struct Case {
    std::string id;
    std::string name;
    bool accepted;
  };
  // The data pointer of kId becomes a std::string by way of its terminating zero, which works
  // because kId views a whole literal.
  const Case cases[] = {
      {std::string(64, 'a'), "PC", true},
      {std::string(65, 'a'), "PC", false},
      {"", "PC", true},  // the id is only bounded; the control link checks it
      {kId.data(), std::string(64, 'n'), true},
      {kId.data(), std::string(65, 'n'), false},
      {kId.data(), "", false},
      {kId.data(), "   ", false},
      {kId.data(), "\\u00a0\\u3000", false},  // Unicode white space only
      {kId.data(), "a\\tb", false},
      {kId.data(), "a\\u007fb", false},
      {kId.data(), " Studio PC ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " / " + c.name);
    const auto beacon = Beacon::parse(beacon_json(c.id, c.name, "47921"));
    if (c.accepted) {
      EXPECT_TRUE(beacon) << beacon.error().message();
    } else {
      ASSERT_FALSE(beacon);
      // An empty, blank or control-character name gets the same text as one that is too long.
      EXPECT_EQ(beacon.error().message(), "configuration error: beacon fields are over-long");
    }
  }
}

// Inputs with two faults fix the order of the checks. 600 braces are refused for size before any
// JSON is read, a wrong magic is reported ahead of an empty name or port 0, and an id of 65
// letters is reported ahead of port 0.
TEST(Beacon, RefusedDatagrams) {
  struct Case {
    std::string text;
    NetErrorKind kind;
    std::string message;
  };
  // The outer object and 127 nested arrays are still accepted. The table below adds one more
  // array, which fails at its own bracket: 5 characters come before the brackets, so the 128th is
  // at column 133. Taking substr(1) drops the opening brace of the beacon so its fields continue
  // this object.
  const std::string deep_ok = "{\"x\":" + std::string(127, '[') + std::string(127, ']') + "," +
                              beacon_json(kId, "PC", "1").substr(1);
  ASSERT_TRUE(Beacon::parse(deep_ok)) << Beacon::parse(deep_ok).error().message();
  using K = NetErrorKind;
  // Columns count from 1, and a bad number is reported at its last character. With kId and the
  // name "PC" the port starts at column 90, so 65536 ends at 94 and -1 at 91. The whole beacon
  // with port 1 is 113 characters, so the x after one space is at 115. A form feed is not JSON
  // white space, so it counts as trailing text.
  const Case cases[] = {
      {padded_beacon(kMaxBeaconBytes + 1), K::Config, "configuration error: beacon is too large"},
      {std::string(600, '{'), K::Config, "configuration error: beacon is too large"},
      {"", K::Serialization, "serialization failed: EOF while parsing a value at line 1 column 0"},
      {"hello", K::Serialization, "serialization failed: expected value at line 1 column 1"},
      {"5", K::Serialization, "serialization failed: invalid type: integer `5`, expected struct Beacon at line 1 column 1"},
      {"{\"magic\":\"brindlepot-beacon-v1\",\"device_id\":\"a\",\"device_name\":\"b\",\"protocol_version\":10}",
       K::Serialization, "serialization failed: missing field `port` at line 1 column 88"},
      {"{\"magic\":\"x\",\"magic\":\"brindlepot-beacon-v1\"}", K::Serialization,
       "serialization failed: duplicate field `magic` at line 1 column 21"},
      {beacon_json(kId, "PC", "65536"), K::Serialization,
       "serialization failed: invalid value: integer `65536`, expected u16 at line 1 column 94"},
      {beacon_json(kId, "PC", "-1"), K::Serialization,
       "serialization failed: invalid value: integer `-1`, expected u16 at line 1 column 91"},
      {beacon_json(kId, "PC", "\"47921\""), K::Serialization,
       "serialization failed: invalid type: string \"47921\", expected u16 at line 1 column 96"},
      {beacon_json(kId, "PC", "1", "1.5"), K::Serialization,
       "serialization failed: invalid type: floating point `1.5`, expected u16 at line 1 column 113"},
      {beacon_json(kId, "PC", "1", "70000"), K::Serialization,
       "serialization failed: invalid value: integer `70000`, expected u16 at line 1 column 115"},
      {beacon_json(kId, "PC", "1") + " x", K::Serialization,
       "serialization failed: trailing characters at line 1 column 115"},
      {beacon_json(kId, "PC", "1") + "\f", K::Serialization,
       "serialization failed: trailing characters at line 1 column 114"},
      {"[\"brindlepot-beacon-v1\",\"a\",\"b\",1]", K::Serialization,
       "serialization failed: invalid length 4, expected struct Beacon with 5 elements at line 1 column 34"},
      {"[\"brindlepot-beacon-v1\",\"a\",\"b\",1,10,0]", K::Serialization,
       "serialization failed: trailing characters at line 1 column 38"},
      {"{\"x\":" + std::string(128, '[') + std::string(128, ']') + "}", K::Serialization,
       "serialization failed: recursion limit exceeded at line 1 column 133"},
      {beacon_json("\xFF\xFE", "PC", "1"), K::Serialization,
       "serialization failed: invalid unicode code point at line 1 column 48"},
      {"{\"magic\":\"brindlepot-beacon-v1\"", K::Serialization,
       "serialization failed: EOF while parsing an object at line 1 column 31"},
      {"{\"magic\":\"Brindlepot-beacon-v1\",\"device_id\":\"a\",\"device_name\":\"b\",\"port\":0,\"protocol_version\":10}",
       K::Config, "configuration error: not a Velnor beacon"},
      {"{\"magic\":\"brindlepot-beacon-v2\",\"device_id\":\"a\",\"device_name\":\"\",\"port\":0,\"protocol_version\":10}",
       K::Config, "configuration error: not a Velnor beacon"},
      {beacon_json(std::string(65, 'a'), "PC", "0"), K::Config, "configuration error: beacon fields are over-long"},
      {beacon_json(kId, "PC", "0"), K::Config, "configuration error: beacon advertises port 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto beacon = Beacon::parse(c.text);
    ASSERT_FALSE(beacon);
    EXPECT_EQ(beacon.error().kind(), c.kind);
    EXPECT_EQ(beacon.error().message(), c.message);
  }
}

// parse hands back whatever version fits in 16 bits, from 0 to 65535, without comparing it with
// its own 10. A version outside that range is refused as a bad number instead.
TEST(Beacon, AnotherProtocolVersionIsStillABeacon) {
  for (const char* version : {"0", "9", "11", "65535"}) {
    const auto beacon = Beacon::parse(beacon_json(kId, "PC", "47921", version));
    ASSERT_TRUE(beacon) << version;
    EXPECT_EQ(std::to_string(beacon->protocol_version), version);
  }
}

TEST(DiscoveredPeer, ConnectAddressUsesTheSenderIpAndTheAdvertisedPort) {
  const Beacon beacon = Beacon::create(kId, "PC", 47921);
  // The sender's port 50000 is just the one its datagram left from. The address to connect to
  // keeps the sender's IP and takes port 47921 from the beacon.
  const DiscoveredPeer v4{beacon, SocketAddress(core::IpAddress::v4(192, 168, 1, 20), 50000)};
  EXPECT_EQ(v4.connect_address(), "192.168.1.20:47921");
  EXPECT_EQ(v4.dial_address(), SocketAddress(core::IpAddress::v4(192, 168, 1, 20), 47921));

  const auto link_local = core::IpAddress::v6_groups({0xfe80, 0, 0, 0, 0, 0, 0, 1});
  // An IPv6 address is written in brackets so that its colons stay apart from the one before the
  // port. The source has scope id 7; the dial address has 0.
  const DiscoveredPeer v6{beacon, SocketAddress(link_local, 50000, 7)};
  EXPECT_EQ(v6.connect_address(), "[fe80::1]:47921");
  EXPECT_EQ(v6.dial_address(), SocketAddress(link_local, 47921));
  EXPECT_EQ(v6.dial_address().scope_id(), 0u);
}

}  // namespace
}  // namespace brindlepot::net
