#pragma once

// The records that the settings record `Config` holds as its tables. Plain values with their
// defaults; the settings file's forms are in core/settings_toml_reader.h and
// core/settings_toml_writer.h.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/settings/dictation_quality.h"
#include "core/base/ip_address.h"
#include "core/settings/microphone_computer.h"

namespace brindlepot::core {

// The `network` table: the peer link's and discovery's settings. Default-constructed, it is
// the default record.
struct NetworkConfig {
  // The link's own defaults too (net/link/link_config.h), so a link started without a settings
  // file behaves as one started with the default file.
  static constexpr std::uint16_t kDefaultPort = 47921;
  static constexpr std::uint16_t kDefaultDiscoveryPort = 47922;
  static constexpr std::chrono::milliseconds kDefaultHeartbeatInterval{1000};
  static constexpr std::chrono::milliseconds kDefaultHeartbeatTimeout{4000};
  static constexpr std::chrono::milliseconds kDefaultReconnectInitialDelay{500};
  static constexpr std::chrono::milliseconds kDefaultReconnectMaxDelay{30000};
  static constexpr std::uint64_t kDefaultOutboundQueueCapacity = 4096;

  IpAddress listen_addr;  // 0.0.0.0
  std::uint16_t port = kDefaultPort;
  // Kept exactly as written; the link judges it when it dials.
  std::optional<std::string> peer_addr;
  // Stored and written back; discovery does not consult it.
  bool enable_discovery = true;
  std::uint16_t discovery_port = kDefaultDiscoveryPort;
  // Whole milliseconds in the file, and nothing finer reaches the record, so milliseconds hold
  // every value exactly.
  std::chrono::milliseconds heartbeat_interval = kDefaultHeartbeatInterval;
  std::chrono::milliseconds heartbeat_timeout = kDefaultHeartbeatTimeout;
  std::chrono::milliseconds reconnect_initial_delay = kDefaultReconnectInitialDelay;
  std::chrono::milliseconds reconnect_max_delay = kDefaultReconnectMaxDelay;
  std::uint64_t outbound_queue_capacity = kDefaultOutboundQueueCapacity;

  bool operator==(const NetworkConfig&) const = default;
};

// The `display` table: three numbers that are kept and written back but used by nothing.
struct DisplayConfig {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> scale;

  bool operator==(const DisplayConfig&) const = default;
};

// The `behaviour` table: the engine's tuning of the edge crossing and forwarded motion.
struct BehaviourConfig {
  double edge_push_threshold_px = 12.0;
  double entry_inset_px = 1.0;
  // Stored and written back, never parsed: the emergency chord is fixed.
  std::string emergency_hotkey = "ctrl+alt+shift+escape";
  double motion_scale = 1.0;

  bool operator==(const BehaviourConfig&) const = default;
};

// The `clipboard` table.
struct ClipboardConfig {
  static constexpr std::uint64_t kMaxBytesCeiling = 1048576;

  bool enabled = true;
  std::chrono::milliseconds poll_interval{400};
  // A ceiling that only validation reads; the clipboard exchange keeps its own fixed limit.
  std::uint64_t max_bytes = kMaxBytesCeiling;

  bool operator==(const ClipboardConfig&) const = default;
};

// The `logging` table, read once at program start.
struct LoggingConfig {
  std::string level = "info";
  bool json = false;
  // Absent: standard error.
  std::optional<std::filesystem::path> file;

  bool operator==(const LoggingConfig&) const = default;
};

// The microphone that dictation listens to: whose, and the device's name as that computer's
// audio layer lists it (kept unchanged, any length).
struct MicrophoneChoice {
  MicrophoneComputer computer = MicrophoneComputer::This;
  std::string name;

  bool operator==(const MicrophoneChoice&) const = default;
};

// The `dictation` table. No microphone means no explicit choice.
struct DictationConfig {
  std::optional<MicrophoneChoice> microphone;
  DictationQuality model = DictationQuality::Balanced;

  bool operator==(const DictationConfig&) const = default;
};

}  // namespace brindlepot::core
