#include "core/settings/toml_record_reader.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/settings/toml_value_reader.h"
#include "support/toml_doc.h"

namespace brindlepot::core {
namespace {

using test::parse_toml;
using test::TomlValue;
using toml_read::Presence;
using toml_read::RecordKey;
using toml_read::RecordShape;

// A record of the network table's shape, read with the real value readers.
struct Network {
  IpAddress listen_addr;
  std::uint16_t port = 0;
  std::optional<std::string> peer_addr;
  bool enable_discovery = true;
  std::uint16_t discovery_port = 0;
  std::chrono::milliseconds heartbeat_interval{0};
  std::chrono::milliseconds heartbeat_timeout{0};
  std::chrono::milliseconds reconnect_initial_delay{0};
  std::chrono::milliseconds reconnect_max_delay{0};
  std::uint64_t outbound_queue_capacity = 0;
};

constexpr RecordKey kNetworkKeys[] = {
    {"listen_addr", Presence::Required},         {"port", Presence::Required},
    {"peer_addr", Presence::Optional},           {"enable_discovery", Presence::Defaulted},
    {"discovery_port", Presence::Required},      {"heartbeat_interval", Presence::Required},
    {"heartbeat_timeout", Presence::Required},   {"reconnect_initial_delay", Presence::Required},
    {"reconnect_max_delay", Presence::Required}, {"outbound_queue_capacity", Presence::Required},
};
constexpr RecordShape kNetworkShape{"struct NetworkConfig", kNetworkKeys, "struct NetworkConfig with 10 elements"};

ReadResult<Network> read_network(const toml::node& node) {
  Network out;
  auto result = toml_read::record(node, kNetworkShape, [&out](std::size_t index, const toml::node& value) {
    switch (index) {
      case 0:
        return toml_read::store(out.listen_addr, toml_read::ip_address(value));
      case 1:
        return toml_read::store(out.port, toml_read::u16(value));
      case 2:
        return toml_read::store(out.peer_addr, toml_read::text(value));
      case 3:
        return toml_read::store(out.enable_discovery, toml_read::flag(value));
      case 4:
        return toml_read::store(out.discovery_port, toml_read::u16(value));
      case 5:
        return toml_read::store(out.heartbeat_interval, toml_read::duration_ms(value));
      case 6:
        return toml_read::store(out.heartbeat_timeout, toml_read::duration_ms(value));
      case 7:
        return toml_read::store(out.reconnect_initial_delay, toml_read::duration_ms(value));
      case 8:
        return toml_read::store(out.reconnect_max_delay, toml_read::duration_ms(value));
      default:
        return toml_read::store(out.outbound_queue_capacity, toml_read::usize(value));
    }
  });
  if (!result) return std::unexpected(std::move(result).error());
  return out;
}

constexpr const char* kFullNetworkTable = R"(
listen_addr = "0.0.0.0"
port = 47921
discovery_port = 47922
heartbeat_interval = 1000
heartbeat_timeout = 4000
reconnect_initial_delay = 500
reconnect_max_delay = 30000
outbound_queue_capacity = 4096
)";

TEST(TomlRecord, TableFillsGivenKeysAndLeavesTheRestToTheCaller) {
  const toml::table doc = parse_toml(kFullNetworkTable);
  const auto network = read_network(doc);
  ASSERT_TRUE(network) << network.error().message;
  EXPECT_EQ(network->port, 47921);
  EXPECT_FALSE(network->peer_addr);
  EXPECT_TRUE(network->enable_discovery);
  EXPECT_EQ(network->reconnect_max_delay, std::chrono::milliseconds(30000));
}

TEST(TomlRecord, ArrayFormReadsValuesInDeclaredOrder) {
  const TomlValue value(R"(["::1", 1, "10.0.0.2", false, 2, 3, 4, 5, 6, 7])");
  const auto network = read_network(value);
  ASSERT_TRUE(network) << network.error().message;
  EXPECT_EQ(network->listen_addr, *IpAddress::parse("::1"));
  EXPECT_EQ(network->peer_addr, "10.0.0.2");
  EXPECT_FALSE(network->enable_discovery);
  EXPECT_EQ(network->outbound_queue_capacity, 7u);
}

TEST(TomlRecord, FailuresOfTheRecordAndOfItsValues) {
  struct Case {
    const char* document;
    const char* message;
    const char* path;
  };
  const Case cases[] = {
      {"network = 5", "invalid type: integer `5`, expected struct NetworkConfig", "network"},
      {R"(network = "x")", R"(invalid type: string "x", expected struct NetworkConfig)", "network"},
      {R"(network = ["0.0.0.0", 47921])", "invalid length 4, expected struct NetworkConfig with 10 elements",
       "network"},
      {"network = []", "invalid length 0, expected struct NetworkConfig with 10 elements", "network"},
      {R"(network = ["0.0.0.0", 47921, "p", true, 1, 2, 3, 4, 5, 6, 7, 8])",
       "invalid length 12, expected fewer elements in array", "network"},
      // Within an array the failing value's position is not named.
      {R"(network = ["0.0.0.0", -1])", "invalid value: integer `-1`, expected u16", "network"},
      {"[network]\nport = -1", "invalid value: integer `-1`, expected u16", "network.port"},
      // Entries are read in byte order of their keys: "heartbeat_timeout" before "port".
      {"[network]\nport = -1\nheartbeat_timeout = 1.5", "invalid type: floating point `1.5`, expected u64",
       "network.heartbeat_timeout"},
      // An unknown key is found before a missing one.
      {"[network]\ncolour = 1",
       "unknown field `colour`, expected one of `listen_addr`, `port`, `peer_addr`, `enable_discovery`, "
       "`discovery_port`, `heartbeat_interval`, `heartbeat_timeout`, `reconnect_initial_delay`, "
       "`reconnect_max_delay`, `outbound_queue_capacity`",
       "network"},
      {"[network]\nPort = 1",
       "unknown field `Port`, expected one of `listen_addr`, `port`, `peer_addr`, "
       "`enable_discovery`, `discovery_port`, `heartbeat_interval`, `heartbeat_timeout`, "
       "`reconnect_initial_delay`, `reconnect_max_delay`, `outbound_queue_capacity`",
       "network"},
      // Missing keys are reported in declared order, after every present key was read.
      {"[network]\noutbound_queue_capacity = 1", "missing field `listen_addr`", "network"},
      {"[network]\nlisten_addr = \"1.2.3.4\"\nheartbeat_interval = 1", "missing field `port`", "network"},
  };
  for (const Case& c : cases) {
    const toml::table doc = parse_toml(c.document);
    ASSERT_NE(doc.get("network"), nullptr) << c.document;
    auto result = read_network(*doc.get("network"));
    ASSERT_FALSE(result) << c.document;
    const ReadFailure failure = std::move(result).error().within("network");
    EXPECT_EQ(failure.message, c.message) << c.document;
    EXPECT_EQ(failure.dotted_path(), c.path) << c.document;
  }
}

constexpr RecordKey kClipboardKeys[] = {
    {"enabled", Presence::Defaulted}, {"poll_interval", Presence::Required}, {"max_bytes", Presence::Required}};
constexpr RecordShape kClipboardShape{"struct ClipboardConfig", kClipboardKeys,
                                      "struct ClipboardConfig with 3 elements"};

constexpr RecordKey kKeySlotKeys[] = {{"trigger", Presence::Required}, {"action", Presence::Optional}};
constexpr RecordShape kKeySlotShape{"struct KeySlot", kKeySlotKeys, "struct KeySlot with 2 elements", true};

constexpr RecordKey kDisplayKeys[] = {
    {"width", Presence::Optional}, {"height", Presence::Optional}, {"scale", Presence::Optional}};
constexpr RecordShape kDisplayShape{"struct DisplayConfig", kDisplayKeys, ""};

// Runs a shape over a value with readers that accept anything, reporting the failure text or
// the indices read.
std::string outcome(const RecordShape& shape, const char* value) {
  std::string read;
  auto result = toml_read::record(TomlValue(value), shape, [&read](std::size_t index, const toml::node&) {
    read += std::to_string(index);
    return ReadResult<void>{};
  });
  return result ? "read " + read : result.error().message;
}

TEST(TomlRecord, ArrayLengthCountsThePositionOfTheFirstMissingRequiredKey) {
  EXPECT_EQ(outcome(kClipboardShape, "[]"), "invalid length 1, expected struct ClipboardConfig with 3 elements")
      << "the defaulted first key is skipped";
  EXPECT_EQ(outcome(kClipboardShape, "[true, 400]"),
            "invalid length 2, expected struct ClipboardConfig with 3 elements");
  EXPECT_EQ(outcome(kClipboardShape, "[true, 400, 1]"), "read 012");
  EXPECT_EQ(outcome(kClipboardShape, "[true, 400, 1, 2]"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(outcome(kClipboardShape, "{ poll_interval = 1, max_bytes = 2 }"), "read 21") << "in byte order of keys";

  EXPECT_EQ(outcome(kKeySlotShape, R"(["F5"])"), "invalid length 1, expected struct KeySlot with 2 elements")
      << "a key slot's array needs its action too";
  EXPECT_EQ(outcome(kKeySlotShape, "[]"), "invalid length 0, expected struct KeySlot with 2 elements");
  EXPECT_EQ(outcome(kKeySlotShape, R"(["F5", "Mute"])"), "read 01");
  EXPECT_EQ(outcome(kKeySlotShape, R"({ trigger = "F5" })"), "read 0") << "the table form may leave the action out";
  EXPECT_EQ(outcome(kKeySlotShape, R"({ action = "Mute" })"), "missing field `trigger`");
  EXPECT_EQ(outcome(kKeySlotShape, R"({ trigger = "F5", actions = 1 })"),
            "unknown field `actions`, expected `trigger` or `action`");
  EXPECT_EQ(outcome(kKeySlotShape, "true"), "invalid type: boolean `true`, expected struct KeySlot");

  EXPECT_EQ(outcome(kDisplayShape, "[]"), "read ");
  EXPECT_EQ(outcome(kDisplayShape, "[1920.0]"), "read 0");
  EXPECT_EQ(outcome(kDisplayShape, "[1, 2, 3, 4]"), "invalid length 4, expected fewer elements in array");
  EXPECT_EQ(outcome(kDisplayShape, "{}"), "read ");
}

TEST(TomlRecord, ArrayOfTablesElementsAreRecordsToo) {
  const toml::table doc = parse_toml("[[slots]]\ntrigger = \"F5\"\n[[slots]]\ntrigger = 1\n");
  const toml::array& slots = *doc.get("slots")->as_array();
  std::vector<std::string> triggers;
  for (const toml::node& slot : slots) {
    auto result = toml_read::record(slot, kKeySlotShape, [&triggers](std::size_t, const toml::node& value) {
      auto name = toml_read::text(value);
      if (!name) return ReadResult<void>(std::unexpected(std::move(name).error()));
      triggers.push_back(*name);
      return ReadResult<void>{};
    });
    if (!result) {
      EXPECT_EQ(std::move(result).error().within("slots").keyed_text(),
                "invalid type: integer `1`, expected a string\nin `slots.trigger`\n");
    }
  }
  EXPECT_EQ(triggers, std::vector<std::string>{"F5"});
}

}  // namespace
}  // namespace brindlepot::core
