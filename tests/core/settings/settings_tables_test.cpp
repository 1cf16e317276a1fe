/*
 * Checks how the tables of the settings document are read: which keys may be left out, which types
 * and spellings are refused, and the exact message with the path to the fault. Most tests are
 * lists of a text and its expected outcome, run through read_outcome, which gives "<loaded>" for
 * accepted text. Small builders supply the required top-level lines, a network table or a slot
 * array around the piece under test, so that the rest of the document is complete. The remaining
 * checks load a record or read a single key code and compare the values.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/settings/config.h"
#include "core/settings/keyboard_profile_toml.h"
#include "support/settings_text.h"
#include "support/toml_doc.h"

namespace brindlepot::core {
namespace {

using test::kRequiredLines;
using test::read_outcome;

struct Case {
  std::string text;
  std::string outcome;
};

// A failed case does not stop the loop, so one run shows every case that differs, labelled with
// its text.
void expect_outcomes(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(read_outcome(c.text), c.outcome) << c.text;
}

// The required lines are top-level keys and have to come first; after a table header they would be
// read as keys of that table.
std::string with_required(std::string_view tables) {
  return std::string(kRequiredLines) + std::string(tables);
}

// Only the first slot can be chosen; the others have the triggers F2, F3 and so on. Beyond twelve
// the name F12 is repeated, so that with a count of 13 the last slot is at fault only for being
// one too many.
std::string slot_array(int count, std::string_view first_slot = "{ trigger = \"F1\" }") {
  std::string out = "[keyboard]\nslots = [" + std::string(first_slot);
  for (int n = 2; n <= count; ++n) out += ", { trigger = \"F" + std::to_string(n > 12 ? 12 : n) + "\" }";
  return out + "]\n";
}

// peer_addr and enable_discovery are absent because a network table is complete without them.
const std::string kNetworkLines =
    "listen_addr = \"0.0.0.0\"\nport = 47921\ndiscovery_port = 47922\nheartbeat_interval = 1000\n"
    "heartbeat_timeout = 4000\nreconnect_initial_delay = 500\nreconnect_max_delay = 30000\n"
    "outbound_queue_capacity = 4096\n";

// The network section with every required key, less `drop`, plus `extra` lines.
std::string network_with(std::initializer_list<std::string_view> drop, std::string_view extra = {}) {
  std::string out = "[network]\n";
  std::string_view lines = kNetworkLines;
  while (!lines.empty()) {
    // The line keeps its line break, so the kept lines can be joined as they are. Every line of
    // the constant must end with one: otherwise npos + 1 would wrap to 0, the line would be empty
    // and the loop would never advance.
    const std::string_view line = lines.substr(0, lines.find('\n') + 1);
    lines.remove_prefix(line.size());
    bool dropped = false;
    // The added blank makes the whole key match: dropping "port" would not take out a line that
    // begins with "port_x".
    for (std::string_view key : drop) dropped = dropped || line.starts_with(std::string(key) + " ");
    if (!dropped) out += line;
  }
  // To replace a value, a case drops the key and gives it again in `extra`; TOML refuses a key
  // that is defined twice.
  return out + std::string(extra);
}

const std::string kTopLevelList =
    "one of `device_name`, `role`, `source_revision`, `layout`, `layout_revision`, `shared_revision`, `network`, "
    "`display`, `behaviour`, `clipboard`, `logging`, `keyboard`, `dictation`";

// An enum may also be written as a table with its name as the only key and an empty table or array
// as the value, as the last case shows. An empty table names no variant, and a number in place of
// the empty value is refused.
TEST(SettingsDocument, TopLevelFailures) {
  // Missing keys are looked for only after the present ones are read, so `zone` alone is reported
  // as unknown although three required keys are lacking. Present keys are taken in sorted order,
  // not in text order: adding `abc` as the last line turns the type error of device_name into an
  // unknown field error.
  expect_outcomes({
      {"", "missing field `device_name`\n"},
      {"device_name = \"D\"\n", "missing field `role`\n"},
      {"device_name = \"D\"\nrole = \"receiver\"\n", "missing field `layout`\n"},
      {"layout = \"mac-left\"\n", "missing field `device_name`\n"},
      {"zone = 1\n", "unknown field `zone`, expected " + kTopLevelList + "\n"},
      {with_required("Role = \"receiver\"\n"), "unknown field `Role`, expected " + kTopLevelList + "\n"},
      {"device_name = \"D\"\nrole = \"Receiver\"\nlayout = \"mac-left\"\n",
       "unknown variant `Receiver`, expected `controller` or `receiver`\nin `role`\n"},
      {"device_name = 5\nrole = \"x\"\n", "invalid type: integer `5`, expected a string\nin `device_name`\n"},
      {"device_name = 5\nrole = \"x\"\nabc = 1\n", "unknown field `abc`, expected " + kTopLevelList + "\n"},
      {"device_name = \"D\"\nrole = \"controller\"\nlayout = \"up\"\n",
       "unknown variant `up`, expected `mac-left` or `windows-left`\nin `layout`\n"},
      {with_required("source_revision = -1\n"), "invalid value: integer `-1`, expected u64\nin `source_revision`\n"},
      {with_required("layout_revision = 1.5\n"),
       "invalid type: floating point `1.5`, expected u64\nin `layout_revision`\n"},
      {"device_name = \"D\"\nrole = {}\nlayout = \"mac-left\"\n",
       "wanted exactly 1 element, found 0 elements\nin `role`\n"},
      {"device_name = \"D\"\nrole = 1\nlayout = \"mac-left\"\n",
       "invalid type: unit variant, expected string only\nin `role`\n"},
      {"device_name = \"D\"\nrole = { controller = 1 }\nlayout = \"mac-left\"\n",
       "expected table, found integer\nin `role`\n"},
      {"device_name = \"D\"\nrole = { receiver = {} }\nlayout = { windows-left = [] }\n", "<loaded>"},
  });
}

// listen_addr takes a bare address, without brackets, port or host name. Ports are 16-bit, so
// 70000 is over the limit of 65535 and is refused as a value, whereas 1500.0 for an interval is
// refused as a type although it is a whole number.
TEST(SettingsDocument, NetworkTable) {
  const std::string ten_keys =
      "one of `listen_addr`, `port`, `peer_addr`, `enable_discovery`, `discovery_port`, `heartbeat_interval`, "
      "`heartbeat_timeout`, `reconnect_initial_delay`, `reconnect_max_delay`, `outbound_queue_capacity`";
  // A table may also be an array with its values in the order of ten_keys. With two elements the
  // message says length 4: peer_addr and enable_discovery, at positions 2 and 3 from zero, may be
  // left out, so discovery_port at position 4 is the first that is really lacking. Of two missing
  // keys, the one declared first is named.
  expect_outcomes({
      {with_required(network_with({"port"})), "missing field `port`\nin `network`\n"},
      {with_required(network_with({"port", "heartbeat_timeout"})), "missing field `port`\nin `network`\n"},
      {with_required(network_with({"port"}, "port = 70000\n")),
       "invalid value: integer `70000`, expected u16\nin `network.port`\n"},
      {with_required(network_with({"port"}, "port = -1\n")),
       "invalid value: integer `-1`, expected u16\nin `network.port`\n"},
      // Of two faulty keys the one that sorts first is reported.
      {with_required(network_with({"port", "discovery_port"}, "port = -1\ndiscovery_port = -1\n")),
       "invalid value: integer `-1`, expected u16\nin `network.discovery_port`\n"},
      {with_required(network_with({"listen_addr"}, "listen_addr = \"localhost\"\n")),
       "invalid IP address syntax\nin `network.listen_addr`\n"},
      {with_required(network_with({"listen_addr"}, "listen_addr = \"[::1]\"\n")),
       "invalid IP address syntax\nin `network.listen_addr`\n"},
      {with_required(network_with({"listen_addr"}, "listen_addr = \"10.0.0.1:47921\"\n")),
       "invalid IP address syntax\nin `network.listen_addr`\n"},
      {with_required(network_with({"listen_addr"}, "listen_addr = 1\n")),
       "invalid type: integer `1`, expected IP address\nin `network.listen_addr`\n"},
      {with_required(network_with({"heartbeat_interval"}, "heartbeat_interval = 1500.0\n")),
       "invalid type: floating point `1500.0`, expected u64\nin `network.heartbeat_interval`\n"},
      {with_required(network_with({"outbound_queue_capacity"}, "outbound_queue_capacity = -1\n")),
       "invalid value: integer `-1`, expected usize\nin `network.outbound_queue_capacity`\n"},
      {with_required(network_with({}, "listen_port = 1\n")),
       "unknown field `listen_port`, expected " + ten_keys + "\nin `network`\n"},
      {with_required("network = [\"0.0.0.0\", 47921]\n"),
       "invalid length 4, expected struct NetworkConfig with 10 elements\nin `network`\n"},
      {with_required("network = [\"0.0.0.0\", 47921, \"p\", true, 47922, 1000, 4000, 500, 30000, 4096, 1]\n"),
       "invalid length 11, expected fewer elements in array\nin `network`\n"},
      {with_required("network = [\"0.0.0.0\", 47921, \"p\", true, 47922, 1000, 4000, 500, 30000, 4096]\n"), "<loaded>"},
  });
}

TEST(SettingsDocument, DisplayBehaviourClipboardLoggingTables) {
  // Whole numbers are accepted for f64 keys, so 12 passes and the complaint is about the missing
  // key. Array lengths follow the same count as in the network table: an empty clipboard passes
  // over `enabled` and fails at position 1, an empty logging fails at position 0 for `level`, and
  // an empty display loads because none of its three values is required.
  expect_outcomes({
      {with_required("[behaviour]\nedge_push_threshold_px = 12\nentry_inset_px = 1\nemergency_hotkey = \"\"\n"),
       "missing field `motion_scale`\nin `behaviour`\n"},
      {with_required("[behaviour]\nedge_push_threshold_px = 12\nemergency_hotkey = \"\"\n"),
       "missing field `entry_inset_px`\nin `behaviour`\n"},
      {with_required("[behaviour]\nedge_push_threshold_px = \"12\"\n"),
       "invalid type: string \"12\", expected f64\nin `behaviour.edge_push_threshold_px`\n"},
      {with_required("behaviour = [12.0, 1.0, \"x\"]\n"),
       "invalid length 3, expected struct BehaviourConfig with 4 elements\nin `behaviour`\n"},
      {with_required("behaviour = 1\n"),
       "invalid type: integer `1`, expected struct BehaviourConfig\nin `behaviour`\n"},
      {with_required("[clipboard]\nenabled = true\nmax_bytes = 10\n"),
       "missing field `poll_interval`\nin `clipboard`\n"},
      {with_required("[clipboard]\npoll_interval = 1\nmax_bytes = -1\n"),
       "invalid value: integer `-1`, expected usize\nin `clipboard.max_bytes`\n"},
      {with_required("[clipboard]\ndelay = 1\n"),
       "unknown field `delay`, expected one of `enabled`, `poll_interval`, `max_bytes`\nin `clipboard`\n"},
      {with_required("clipboard = []\n"),
       "invalid length 1, expected struct ClipboardConfig with 3 elements\nin `clipboard`\n"},
      {with_required("[logging]\njson = true\n"), "missing field `level`\nin `logging`\n"},
      {with_required("logging = []\n"),
       "invalid length 0, expected struct LoggingConfig with 3 elements\nin `logging`\n"},
      {with_required("[logging]\nlevel = \"info\"\nfile = 5\n"),
       "invalid type: integer `5`, expected path string\nin `logging.file`\n"},
      {with_required("display = [1, 2, 3, 4]\n"), "invalid length 4, expected fewer elements in array\nin `display`\n"},
      {with_required("[display]\ndepth = 1\n"),
       "unknown field `depth`, expected one of `width`, `height`, `scale`\nin `display`\n"},
      {with_required("display = []\n"), "<loaded>"},
  });
}

TEST(SettingsDocument, PresentTablesFillOnlyTheKeysThatMayBeLeftOut) {
  // The numbers for the f64 keys are written as integers on purpose. Zeros and the empty hotkey
  // are given values and must not be replaced by defaults.
  const auto config = Config::from_toml_str(
      with_required(network_with({}) +
                    "[display]\nwidth = 2560\n[clipboard]\npoll_interval = 0\nmax_bytes = 0\n"
                    "[logging]\nlevel = \"debug\"\n[behaviour]\nedge_push_threshold_px = 12\nentry_inset_px = 0\n"
                    "emergency_hotkey = \"\"\nmotion_scale = 2\n[dictation]\nmodel = \"Accurate\"\n"));
  ASSERT_TRUE(config) << config.error().message();
  EXPECT_FALSE(config->network.peer_addr);
  EXPECT_TRUE(config->network.enable_discovery);
  EXPECT_EQ(config->display, (DisplayConfig{2560.0, std::nullopt, std::nullopt}));
  EXPECT_TRUE(config->clipboard.enabled);
  EXPECT_EQ(config->clipboard.poll_interval, std::chrono::milliseconds(0));
  EXPECT_EQ(config->logging, (LoggingConfig{"debug", false, std::nullopt}));
  EXPECT_EQ(config->behaviour, (BehaviourConfig{12.0, 0.0, "", 2.0}));
  EXPECT_EQ(config->dictation, (DictationConfig{std::nullopt, DictationQuality::Accurate}));
  const auto text = config->to_toml_string();
  ASSERT_TRUE(text);
  // The integers come back with ".0", so the written file holds real floats. Height and scale were
  // never set and get no line.
  EXPECT_NE(text->find("outbound_queue_capacity = 4096\n\n[display]\nwidth = 2560.0\n\n[behaviour]\n"
                       "edge_push_threshold_px = 12.0\nentry_inset_px = 0.0\nemergency_hotkey = \"\"\n"
                       "motion_scale = 2.0\n"),
            std::string::npos)
      << *text;
  EXPECT_TRUE(text->ends_with("[dictation]\nmodel = \"Accurate\"\n")) << *text;
}

TEST(SettingsDocument, DictationTable) {
  // A microphone needs both its computer and its name, but the name may be empty. The model may be
  // left out, as the case with only a microphone section loads. In the last case the outer array
  // holds microphone and model, and the inner one computer and name.
  expect_outcomes({
      {with_required("[dictation.microphone]\ncomputer = \"Other\"\n"),
       "missing field `name`\nin `dictation.microphone`\n"},
      {with_required("[dictation]\nmicrophone = {}\n"), "missing field `computer`\nin `dictation.microphone`\n"},
      {with_required("[dictation]\nlanguage = \"en\"\n"),
       "unknown field `language`, expected `microphone` or `model`\nin `dictation`\n"},
      {with_required("[dictation]\nmodel = \"balanced\"\n"),
       "unknown variant `balanced`, expected `Balanced` or `Accurate`\nin `dictation.model`\n"},
      {with_required("[dictation.microphone]\ncomputer = \"this\"\nname = \"\"\n"),
       "unknown variant `this`, expected `This` or `Other`\nin `dictation.microphone.computer`\n"},
      {with_required("[dictation]\nmicrophone = [\"This\"]\n"),
       "invalid length 1, expected struct MicrophoneChoice with 2 elements\nin `dictation.microphone`\n"},
      {with_required("dictation = 5\n"),
       "invalid type: integer `5`, expected struct DictationConfig\nin `dictation`\n"},
      {with_required("[dictation.microphone]\ncomputer = \"Other\"\nname = \"\"\n"), "<loaded>"},
      {with_required("dictation = [[\"Other\", \"Mic\"], \"Accurate\"]\n"), "<loaded>"},
  });
}

// The slots array must hold exactly twelve entries, and an error in one of them names the path
// without the slot's position. A keyboard array of one element sets `enabled` and leaves the slots
// at their defaults.
TEST(SettingsDocument, KeyboardTable) {
  const std::string any_key_name = "unknown variant `f5`, expected one of `A`, `B`, ";
  // `Unknown` is the trigger that carries a number, so the bare string is refused for lacking it,
  // while a bare 5 names no variant at all. The number has 32 bits, and 4294967296 is one too
  // many. As an action, `Unknown` is not a name. The trigger "A" is a readable key, and so it
  // fails only in the later check of the whole profile.
  expect_outcomes({
      {with_required("[keyboard]\ncolour = 1\n"),
       "unknown field `colour`, expected `enabled` or `slots`\nin `keyboard`\n"},
      {with_required("keyboard = 5\n"), "invalid type: integer `5`, expected struct KeyboardProfile\nin `keyboard`\n"},
      {with_required("[keyboard]\nslots = 5\n"),
       "invalid type: integer `5`, expected an array of length 12\nin `keyboard.slots`\n"},
      {with_required(slot_array(11)), "invalid length 11, expected an array of length 12\nin `keyboard.slots`\n"},
      {with_required(slot_array(13)), "invalid length 13, expected fewer elements in array\nin `keyboard.slots`\n"},
      // A faulty slot before the end of a short array is reported before the missing slots.
      {with_required(slot_array(3, "{ trigger = \"A\", colour = 1 }")),
       "unknown field `colour`, expected `trigger` or `action`\nin `keyboard.slots`\n"},
      {with_required(slot_array(12, "{ action = \"Mute\" }")), "missing field `trigger`\nin `keyboard.slots`\n"},
      {with_required(slot_array(12, "5")), "invalid type: integer `5`, expected struct KeySlot\nin `keyboard.slots`\n"},
      {with_required(slot_array(12, "[\"F1\"]")),
       "invalid length 1, expected struct KeySlot with 2 elements\nin `keyboard.slots`\n"},
      {with_required(slot_array(12, "{ trigger = \"Unknown\" }")),
       "invalid type: unit variant, expected newtype variant\nin `keyboard.slots.trigger`\n"},
      {with_required(slot_array(12, "{ trigger = 5 }")),
       "invalid type: unit variant, expected string only\nin `keyboard.slots.trigger`\n"},
      {with_required(slot_array(12, "{ trigger = { F1 = 1 } }")),
       "expected table, found integer\nin `keyboard.slots.trigger`\n"},
      {with_required(slot_array(12, "{ trigger = {} }")),
       "wanted exactly 1 element, found 0 elements\nin `keyboard.slots.trigger`\n"},
      {with_required(slot_array(12, "{ trigger = { Unknown = 4294967296 } }")),
       "invalid value: integer `4294967296`, expected u32\nin `keyboard.slots.trigger`\n"},
      {with_required(slot_array(12, "{ trigger = \"F1\", action = \"Unknown\" }")),
       "unknown variant `Unknown`, expected one of `VolumeUp`, `VolumeDown`, `Mute`, `PlayPause`, `NextTrack`, "
       "`PreviousTrack`, `ScreenshotArea`, `ScreenshotFull`, `Calculator`, `BrowserBack`, `BrowserForward`, "
       "`ShowDesktop`, `BrightnessUp`, `BrightnessDown`, `WindowOverview`, `AppLauncher`, `QuickSettings`, "
       "`Dictate`\nin `keyboard.slots.action`\n"},
      {with_required(slot_array(12, "{ trigger = { F1 = {} }, action = { Mute = [] } }")), "<loaded>"},
      {with_required(slot_array(12, "[\"F1\", \"Mute\"]")), "<loaded>"},
      {with_required("keyboard = [true]\n"), "<loaded>"},
      // Read, then refused by the profile's rule.
      {with_required(slot_array(12, "{ trigger = \"A\" }")), std::string(kTriggerNotAllowedMessage)},
  });
  // Names are case-sensitive, so "f5" is not F5. Only the start and the end of the message are
  // compared, which keeps the long list of key names out of this test.
  const std::string lower = read_outcome(with_required(slot_array(12, "{ trigger = \"f5\" }")));
  EXPECT_TRUE(lower.starts_with(any_key_name)) << lower;
  EXPECT_TRUE(lower.ends_with("`MetaRight`, `Unknown`\nin `keyboard.slots.trigger`\n")) << lower;
}

TEST(SettingsDocument, KeyboardTableDefaultsAndForms) {
  const auto enabled_only = Config::from_toml_str(with_required("[keyboard]\nenabled = true\n"));
  ASSERT_TRUE(enabled_only);
  EXPECT_TRUE(enabled_only->keyboard.enabled);
  EXPECT_EQ(enabled_only->keyboard.slots, KeyboardProfile::default_slots());

  // The key code is read directly here, without the profile check that would refuse an unknown key
  // as a trigger. 70000 does not fit in 16 bits, so a narrower number would show.
  const auto code = toml_read::key_code(test::TomlValue("{ Unknown = 70000 }"));
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, KeyCode::unknown(70000));
  EXPECT_EQ(toml_read::key_code(test::TomlValue("{ F5 = [] }")), KeyCode(KeyCode::F5));
  // Reading a lone value gives the message without an "in" line, since there is no table path to
  // name.
  EXPECT_EQ(toml_read::key_code(test::TomlValue("{ F5 = [1] }")).error().message, "expected empty array");
  EXPECT_EQ(toml_read::key_code(test::TomlValue("{ F5 = {}, F6 = {} }")).error().message,
            "wanted exactly 1 element, more than 1 element");
  EXPECT_EQ(toml_read::key_code(test::TomlValue("{ Unknown = \"x\" }")).error().message,
            "invalid type: string \"x\", expected u32");
}

}  // namespace
}  // namespace brindlepot::core
