#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/core_error.h"
#include "core/input/keyboard_profile.h"
#include "core/settings/role.h"
#include "core/settings/screen_arrangement.h"
#include "core/settings/settings_file_lock.h"
#include "core/settings/settings_records.h"

namespace brindlepot::core {

// The longest duration the settings may hold (about 31 years). The program turns durations into
// nanoseconds and adds them to clock readings; this bound keeps both far inside 64 bits.
inline constexpr std::chrono::milliseconds kMaxSettingsDuration{1'000'000'000'000};
// The shortest values of the durations that pace a loop of the link: below them it dials or beats
// as fast as it can (a tenth and a fiftieth of the defaults). The clipboard poll needs none: it
// rides on the runtime's tick.
inline constexpr std::chrono::milliseconds kMinReconnectDelay{10};
inline constexpr std::chrono::milliseconds kMinHeartbeatInterval{100};

// The settings record: everything the user chooses that outlives a run, stored as the TOML file
// brindlepot.toml. A plain value: each thread works on its own copy.
//
// The members are in declared order, the order in which they are written.
struct Config {
  std::string device_name;
  Role role = Role::Controller;
  // The revisions are wall-clock milliseconds since the Unix epoch at which the guarded values
  // were last set on either computer; 0 means never set.
  std::uint64_t source_revision = 0;  // guards `role`
  ScreenArrangement layout = ScreenArrangement::MacLeft;
  std::uint64_t layout_revision = 0;  // guards `layout`
  std::uint64_t shared_revision = 0;  // guards clipboard.enabled, dictation.microphone, dictation.model
  NetworkConfig network;
  DisplayConfig display;
  BehaviourConfig behaviour;
  ClipboardConfig clipboard;
  LoggingConfig logging;
  KeyboardProfile keyboard;
  DictationConfig dictation;

  // A new record: the name exactly as given, the two choices, revisions 0 and every table at its
  // default. Cannot fail; the caller validates.
  static Config create(std::string device_name, Role role, ScreenArrangement layout);

  // A deep copy: the record holds no shared state, so a copy changes independently.
  Config clone() const { return *this; }

  // The checks, in order, stopping at the first failure (CoreError::Config with its message):
  // the keyboard profile's own rule; the device-name rule; port not 0; listen address on the
  // local network; heartbeat timeout longer than the interval; queue capacity not 0;
  // validate_usable(); clipboard ceiling at most 1 MiB; a known log level.
  std::expected<void, CoreError> validate() const;
  // The part of validate() that keeps values the program cannot use from reaching it: no duration
  // over kMaxSettingsDuration, none that paces a loop under its minimum (heartbeat interval,
  // both reconnection delays), the initial reconnection delay not over the maximum, display
  // values finite, edge push threshold and motion scale positive (NaN refused) and finite, the
  // entry inset finite. The runtime checks its record with it, since a record built in memory
  // has not passed through the file's reader.
  std::expected<void, CoreError> validate_usable() const;

  // Reads and validates the settings file. A missing or unreadable file is Io with the system's
  // error; bytes that are not UTF-8 are Io with IoErrc::InvalidUtf8.
  static std::expected<Config, CoreError> load(const std::filesystem::path& path);

  // Parses the text of a settings file, drops the legacy network keys, reads every table and
  // validates the result. A syntax error is Config with the positioned text ("TOML parse error
  // at line …"); a value the tables refuse is Config with the message and "in `network.port`";
  // a failed check is validate()'s error.
  static std::expected<Config, CoreError> from_toml_str(std::string_view text);

  // Renders the fixed layout of the settings file. Fails with Config for a log-file path that is
  // not valid Unicode and for an unsigned value above 9223372036854775807, which the file format
  // cannot hold back (the message names the key).
  std::expected<std::string, CoreError> to_toml_string() const;

  // Takes the process's settings-file lock (see SettingsFileGuard).
  static SettingsFileGuard lock_settings_file() { return {}; }

  // Writes the record (without validating it) to `path`, creating missing folders, replacing the
  // file whole so that a failure or crash leaves the previous content. Takes the settings-file
  // lock for the write.
  std::expected<void, CoreError> save(const std::filesystem::path& path) const;
  // The same, under a lock the caller already holds.
  std::expected<void, CoreError> save(const std::filesystem::path& path, const SettingsFileGuard& held) const;

  bool operator==(const Config&) const = default;
};

// The addresses that the peer link may listen on: the unspecified addresses (0.0.0.0, ::),
// IPv4 private, loopback, link-local and shared (100.64/10) ranges, IPv6 loopback, unique-local
// and link-local. IPv4-mapped IPv6 addresses are refused.
bool is_local_listen_address(const IpAddress& address);

// The five log levels, the only values that `logging.level` may take.
bool is_known_log_level(std::string_view level);

}  // namespace brindlepot::core
