#include "core/settings/config.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/base/utf8.h"
#include "core/settings/device_name.h"

namespace brindlepot::core {
namespace {

std::unexpected<CoreError> config_error(std::string text) {
  return std::unexpected(CoreError(CoreError::Config{std::move(text)}));
}

std::optional<std::string> duration_too_long(std::string_view key, std::chrono::milliseconds value) {
  if (value <= kMaxSettingsDuration) return std::nullopt;
  return fmt::format("{} must not exceed {} ms", key, kMaxSettingsDuration.count());
}

std::optional<std::string> too_short(std::string_view key, std::chrono::milliseconds value,
                                     std::chrono::milliseconds minimum) {
  if (value >= minimum) return std::nullopt;
  return fmt::format("{} must be at least {} ms", key, minimum.count());
}

std::optional<std::string> not_finite(std::string_view key, double value) {
  if (std::isfinite(value)) return std::nullopt;
  return fmt::format("{} must be a finite number", key);
}

}  // namespace

Config Config::create(std::string device_name, Role role, ScreenArrangement layout) {
  Config config;
  config.device_name = std::move(device_name);
  config.role = role;
  config.layout = layout;
  return config;
}

bool is_local_listen_address(const IpAddress& address) {
  const auto& b = address.bytes();
  if (address.is_v4()) {
    return (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) ||  // unspecified
           b[0] == 10 ||                                          // 10/8
           b[0] == 127 ||                                         // 127/8
           (b[0] == 172 && (b[1] & 0xf0) == 16) ||                // 172.16/12
           (b[0] == 192 && b[1] == 168) ||                        // 192.168/16
           (b[0] == 169 && b[1] == 254) ||                        // 169.254/16
           (b[0] == 100 && (b[1] & 0xc0) == 64);                  // 100.64/10
  }
  bool leading_zero = true;
  for (std::size_t i = 0; i < 15 && leading_zero; ++i) leading_zero = b[i] == 0;
  return (leading_zero && (b[15] == 0 || b[15] == 1)) ||  // :: and ::1
         (b[0] & 0xfe) == 0xfc ||                         // fc00::/7
         (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);         // fe80::/10
}

bool is_known_log_level(std::string_view level) {
  static constexpr std::array<std::string_view, 5> kLevels{"error", "warn", "info", "debug", "trace"};
  for (std::string_view known : kLevels) {
    if (level == known) return true;
  }
  return false;
}

std::expected<void, CoreError> Config::validate() const {
  if (auto profile = keyboard.validate(); !profile) return config_error(profile.error().message());
  if (auto name = validate_device_name(device_name); !name) return config_error(name.error().message());
  if (network.port == 0) return config_error("port must not be 0");
  if (!is_local_listen_address(network.listen_addr)) {
    return config_error(fmt::format("listen_addr {} is a public address; Velnor only listens on the local network",
                                    network.listen_addr.to_string()));
  }
  if (network.heartbeat_timeout <= network.heartbeat_interval) {
    return config_error("heartbeat_timeout must be greater than heartbeat_interval");
  }
  if (network.outbound_queue_capacity == 0) return config_error("outbound_queue_capacity must be positive");
  if (auto usable = validate_usable(); !usable) return usable;
  if (clipboard.max_bytes > ClipboardConfig::kMaxBytesCeiling) {
    return config_error("clipboard.max_bytes must not exceed 1048576 (1 MiB)");
  }
  if (!is_known_log_level(logging.level)) {
    return config_error("unknown log level " + cut_utf8_chars(logging.level, kQuotedTextChars));
  }
  return {};
}

std::expected<void, CoreError> Config::validate_usable() const {
  for (const auto& [key, value] : {std::pair{"heartbeat_interval", network.heartbeat_interval},
                                   std::pair{"heartbeat_timeout", network.heartbeat_timeout},
                                   std::pair{"reconnect_initial_delay", network.reconnect_initial_delay},
                                   std::pair{"reconnect_max_delay", network.reconnect_max_delay}}) {
    if (auto refused = duration_too_long(key, value)) return config_error(std::move(*refused));
  }
  for (const auto& [key, value, minimum] :
       {std::tuple{"heartbeat_interval", network.heartbeat_interval, kMinHeartbeatInterval},
        std::tuple{"reconnect_initial_delay", network.reconnect_initial_delay, kMinReconnectDelay},
        std::tuple{"reconnect_max_delay", network.reconnect_max_delay, kMinReconnectDelay}}) {
    if (auto refused = too_short(key, value, minimum)) return config_error(std::move(*refused));
  }
  if (network.reconnect_initial_delay > network.reconnect_max_delay) {
    return config_error("reconnect_initial_delay must not exceed reconnect_max_delay");
  }
  for (const auto& [key, value] : {std::pair{"display.width", display.width},
                                   std::pair{"display.height", display.height},
                                   std::pair{"display.scale", display.scale}}) {
    if (auto refused = value ? not_finite(key, *value) : std::nullopt) return config_error(std::move(*refused));
  }
  // Written as "not greater than zero" so that NaN, which compares false with everything, is
  // refused along with zero and negatives. Infinity passes that test but turns 0 × scale into NaN.
  if (!(behaviour.edge_push_threshold_px > 0.0)) return config_error("edge_push_threshold_px must be positive");
  if (auto refused = not_finite("edge_push_threshold_px", behaviour.edge_push_threshold_px)) {
    return config_error(std::move(*refused));
  }
  if (auto refused = not_finite("entry_inset_px", behaviour.entry_inset_px)) return config_error(std::move(*refused));
  if (!(behaviour.motion_scale > 0.0)) return config_error("motion_scale must be positive");
  if (auto refused = not_finite("motion_scale", behaviour.motion_scale)) return config_error(std::move(*refused));
  if (auto refused = duration_too_long("clipboard.poll_interval", clipboard.poll_interval)) {
    return config_error(std::move(*refused));
  }
  return {};
}

}  // namespace brindlepot::core
