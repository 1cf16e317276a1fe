/*
 * Turns a parsed TOML tree into a Config, pairing each record's key table with a field function
 * that switches on a key's position in that table. The public readers pass the pair to
 * read_record, which starts from the record's defaults and lets record() walk the node. Nested
 * tables recurse: config_field calls the readers of the inner tables, and dictation_field calls
 * microphone_choice. The first failure ends the read, and its path gains the keys of the outer
 * tables on the way out. A key table and its field function are tied by position alone, so they
 * must change together.
 */
#include "core/settings/settings_toml_reader.h"

#include "core/settings/keyboard_profile_toml.h"
#include "core/settings/toml_record_reader.h"
#include "core/settings/toml_value_reader.h"

namespace brindlepot::core::toml_read {
namespace {

// The position found in variant_names becomes the enumerator by a plain cast, so the names must be
// listed in the order of the enumerators' values, counted from 0. A name out of place would select
// the wrong enumerator without any error.
template <NamedChoice E>
ReadResult<E> choice(const toml::node& node) {
  auto index = named_choice(node, variant_names<E>());
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<E>(*index);
}

// Reads a record of type T into a fresh value that starts from T's defaults; the keys that a
// present table may leave out keep them (or stay absent), and the record reader refuses the
// required ones.
template <typename T, typename Read>
ReadResult<T> read_record(const toml::node& node, const RecordShape& shape, Read read) {
  T out{};
  // The lambda ties the typed record to a callback that knows only positions. Capturing by
  // reference is enough because record() uses the callback only during this call. After a failure
  // the half-filled record is dropped, so a caller gets a complete record or an error.
  auto result = record(node, shape,
                       [&out, &read](std::size_t index, const toml::node& value) { return read(out, index, value); });
  if (!result) return std::unexpected(std::move(result).error());
  return out;
}

// An entry's position is the index that network_field switches on, and also the place of its value
// in the array form. Inserting a key in the middle moves every later case and changes what
// existing arrays mean.
constexpr RecordKey kNetworkKeys[] = {
    {"listen_addr", Presence::Required},         {"port", Presence::Required},
    {"peer_addr", Presence::Optional},           {"enable_discovery", Presence::Defaulted},
    {"discovery_port", Presence::Required},      {"heartbeat_interval", Presence::Required},
    {"heartbeat_timeout", Presence::Required},   {"reconnect_initial_delay", Presence::Required},
    {"reconnect_max_delay", Presence::Required}, {"outbound_queue_capacity", Presence::Required},
};
// The count in the last text is written by hand and must follow the key table. An array of two
// values skips peer_addr and enable_discovery, then fails at discovery_port with "invalid length
// 4, expected struct NetworkConfig with 10 elements".
constexpr RecordShape kNetworkShape{"struct NetworkConfig", kNetworkKeys, "struct NetworkConfig with 10 elements"};

constexpr RecordKey kDisplayKeys[] = {
    {"width", Presence::Optional}, {"height", Presence::Optional}, {"scale", Presence::Optional}};
// The length text can stay empty: all three keys are optional, so a short array just leaves the
// remaining values absent.
constexpr RecordShape kDisplayShape{"struct DisplayConfig", kDisplayKeys, {}};

// A behaviour table that is present must give all four keys: one holding only motion_scale fails
// with "missing field `edge_push_threshold_px`". The member defaults do not fill such gaps; they
// serve when the whole table is absent.
constexpr RecordKey kBehaviourKeys[] = {{"edge_push_threshold_px", Presence::Required},
                                        {"entry_inset_px", Presence::Required},
                                        {"emergency_hotkey", Presence::Required},
                                        {"motion_scale", Presence::Required}};
constexpr RecordShape kBehaviourShape{"struct BehaviourConfig", kBehaviourKeys,
                                      "struct BehaviourConfig with 4 elements"};

constexpr RecordKey kClipboardKeys[] = {
    {"enabled", Presence::Defaulted}, {"poll_interval", Presence::Required}, {"max_bytes", Presence::Required}};
constexpr RecordShape kClipboardShape{"struct ClipboardConfig", kClipboardKeys,
                                      "struct ClipboardConfig with 3 elements"};

constexpr RecordKey kLoggingKeys[] = {
    {"level", Presence::Required}, {"json", Presence::Defaulted}, {"file", Presence::Optional}};
constexpr RecordShape kLoggingShape{"struct LoggingConfig", kLoggingKeys, "struct LoggingConfig with 3 elements"};

constexpr RecordKey kMicrophoneKeys[] = {{"computer", Presence::Required}, {"name", Presence::Required}};
constexpr RecordShape kMicrophoneShape{"struct MicrophoneChoice", kMicrophoneKeys,
                                       "struct MicrophoneChoice with 2 elements"};

constexpr RecordKey kDictationKeys[] = {{"microphone", Presence::Optional}, {"model", Presence::Defaulted}};
constexpr RecordShape kDictationShape{"struct DictationConfig", kDictationKeys, {}};

constexpr RecordKey kConfigKeys[] = {
    {"device_name", Presence::Required},      {"role", Presence::Required},
    {"source_revision", Presence::Defaulted}, {"layout", Presence::Required},
    {"layout_revision", Presence::Defaulted}, {"shared_revision", Presence::Defaulted},
    {"network", Presence::Defaulted},         {"display", Presence::Defaulted},
    {"behaviour", Presence::Defaulted},       {"clipboard", Presence::Defaulted},
    {"logging", Presence::Defaulted},         {"keyboard", Presence::Defaulted},
    {"dictation", Presence::Defaulted},
};
constexpr RecordShape kConfigShape{"struct Config", kConfigKeys, {}};

// record() passes only positions inside the key table, so `default` stands for position 9,
// outbound_queue_capacity. A key added at the end needs its own case, or its value would be read
// into that last member.
ReadResult<void> network_field(NetworkConfig& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.listen_addr, ip_address(value));
    case 1:
      return store(out.port, u16(value));
    case 2:
      return store(out.peer_addr, text(value));
    case 3:
      return store(out.enable_discovery, flag(value));
    case 4:
      return store(out.discovery_port, u16(value));
    case 5:
      return store(out.heartbeat_interval, duration_ms(value));
    case 6:
      return store(out.heartbeat_timeout, duration_ms(value));
    case 7:
      return store(out.reconnect_initial_delay, duration_ms(value));
    case 8:
      return store(out.reconnect_max_delay, duration_ms(value));
    default:
      return store(out.outbound_queue_capacity, usize(value));
  }
}

ReadResult<void> display_field(DisplayConfig& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.width, f64(value));
    case 1:
      return store(out.height, f64(value));
    default:
      return store(out.scale, f64(value));
  }
}

ReadResult<void> behaviour_field(BehaviourConfig& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.edge_push_threshold_px, f64(value));
    case 1:
      return store(out.entry_inset_px, f64(value));
    case 2:
      return store(out.emergency_hotkey, text(value));
    default:
      return store(out.motion_scale, f64(value));
  }
}

ReadResult<void> clipboard_field(ClipboardConfig& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.enabled, flag(value));
    case 1:
      return store(out.poll_interval, duration_ms(value));
    default:
      return store(out.max_bytes, usize(value));
  }
}

ReadResult<void> logging_field(LoggingConfig& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.level, text(value));
    case 1:
      return store(out.json, flag(value));
    default:
      return store(out.file, path(value));
  }
}

ReadResult<void> microphone_field(MicrophoneChoice& out, std::size_t index, const toml::node& value) {
  if (index == 0) return store(out.computer, choice<MicrophoneComputer>(value));
  return store(out.name, text(value));
}

// A microphone that is given must be complete, since microphone_choice requires both computer and
// name. Without the key the optional stays empty, and a missing model stays Balanced.
ReadResult<void> dictation_field(DictationConfig& out, std::size_t index, const toml::node& value) {
  if (index == 0) return store(out.microphone, microphone_choice(value));
  return store(out.model, choice<DictationQuality>(value));
}

// Positions 6 to 12 hand the node to another reader. For a bad `port`, the loop inside
// network_config adds "port" to the failure's path, and the same loop one level up then adds
// "network".
ReadResult<void> config_field(Config& out, std::size_t index, const toml::node& value) {
  switch (index) {
    case 0:
      return store(out.device_name, text(value));
    case 1:
      return store(out.role, choice<Role>(value));
    case 2:
      return store(out.source_revision, u64(value));
    case 3:
      return store(out.layout, choice<ScreenArrangement>(value));
    case 4:
      return store(out.layout_revision, u64(value));
    case 5:
      return store(out.shared_revision, u64(value));
    case 6:
      return store(out.network, network_config(value));
    case 7:
      return store(out.display, display_config(value));
    case 8:
      return store(out.behaviour, behaviour_config(value));
    case 9:
      return store(out.clipboard, clipboard_config(value));
    case 10:
      return store(out.logging, logging_config(value));
    case 11:
      return store(out.keyboard, keyboard_profile(value));
    default:
      return store(out.dictation, dictation_config(value));
  }
}

}  // namespace

ReadResult<NetworkConfig> network_config(const toml::node& node) {
  return read_record<NetworkConfig>(node, kNetworkShape, network_field);
}

ReadResult<DisplayConfig> display_config(const toml::node& node) {
  return read_record<DisplayConfig>(node, kDisplayShape, display_field);
}

ReadResult<BehaviourConfig> behaviour_config(const toml::node& node) {
  return read_record<BehaviourConfig>(node, kBehaviourShape, behaviour_field);
}

ReadResult<ClipboardConfig> clipboard_config(const toml::node& node) {
  return read_record<ClipboardConfig>(node, kClipboardShape, clipboard_field);
}

ReadResult<LoggingConfig> logging_config(const toml::node& node) {
  return read_record<LoggingConfig>(node, kLoggingShape, logging_field);
}

ReadResult<MicrophoneChoice> microphone_choice(const toml::node& node) {
  return read_record<MicrophoneChoice>(node, kMicrophoneShape, microphone_field);
}

ReadResult<DictationConfig> dictation_config(const toml::node& node) {
  return read_record<DictationConfig>(node, kDictationShape, dictation_field);
}

// Keys that the records no longer declare must be removed before this call: a leftover
// `route_mode` would fail in network_config as an unknown field.
ReadResult<Config> config(const toml::table& top) {
  return read_record<Config>(top, kConfigShape, config_field);
}

}  // namespace brindlepot::core::toml_read
