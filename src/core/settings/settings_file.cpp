// Loading and saving the settings file: Config's file operations and the settings-file lock.

#include <toml++/toml.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include "core/base/atomic_file.h"
#include "core/settings/config.h"
#include "core/base/io_error.h"
#include "core/base/read_whole_file.h"
#include "core/settings/settings_toml_reader.h"
#include "core/settings/settings_toml_writer.h"
#include "core/settings/toml_syntax_error.h"
#include "core/base/utf8.h"

namespace brindlepot::core {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::recursive_mutex& settings_file_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::unexpected<CoreError> config_error(std::string text) {
  return std::unexpected(CoreError(CoreError::Config{std::move(text)}));
}

std::unexpected<CoreError> io_error(std::error_code error) {
  return std::unexpected(CoreError(error));
}

// Files of earlier versions carry network keys that the record no longer declares. A route mode
// of "auto" meant the stored peer address was not the user's choice, so it goes as well.
void remove_legacy_network_keys(toml::table& top) {
  if (top.empty()) return;
  auto* network = top.get_as<toml::table>("network");
  if (network == nullptr) return;
  const auto* mode = network->get_as<std::string>("route_mode");
  const bool automatic = mode != nullptr && mode->get() == "auto";
  network->erase("peer_device_id");
  network->erase("route_mode");
  if (automatic) network->erase("peer_addr");
}

std::expected<toml::table, CoreError> parse_document(std::string_view text) {
#if TOML_EXCEPTIONS
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    return config_error(
        toml_syntax_error_text(text, error.source().begin.line, error.source().begin.column, error.description()));
  }
#else
  toml::parse_result result = toml::parse(text);
  if (!result) {
    const toml::parse_error& error = result.error();
    return config_error(
        toml_syntax_error_text(text, error.source().begin.line, error.source().begin.column, error.description()));
  }
  return std::move(result).table();
#endif
}

}  // namespace

SettingsFileGuard::SettingsFileGuard() : lock_(settings_file_mutex()) {}

std::expected<Config, CoreError> Config::load(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return io_error(bytes.error());
  return from_toml_str(*bytes);
}

std::expected<Config, CoreError> Config::from_toml_str(std::string_view text) {
  // The callers hand over a file's bytes; anything but UTF-8 is refused as such before the TOML
  // reader sees it.
  if (!is_valid_utf8(text)) return io_error(make_error_code(IoErrc::InvalidUtf8));
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  auto top = parse_document(text);
  if (!top) return std::unexpected(std::move(top).error());
  remove_legacy_network_keys(*top);
  auto config = toml_read::config(*top);
  if (!config) return config_error(config.error().keyed_text());
  if (auto valid = config->validate(); !valid) return std::unexpected(std::move(valid).error());
  return std::move(*config);
}

std::expected<std::string, CoreError> Config::to_toml_string() const {
  return toml_write::config(*this);
}

std::expected<void, CoreError> Config::save(const std::filesystem::path& path) const {
  const SettingsFileGuard guard;
  return save(path, guard);
}

std::expected<void, CoreError> Config::save(const std::filesystem::path& path, const SettingsFileGuard&) const {
  if (const std::filesystem::path folder = path.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return io_error(error);
  }
  auto text = to_toml_string();
  if (!text) return std::unexpected(std::move(text).error());
  // Replaced whole: a crash or a full disk mid-write leaves the previous settings in place.
  if (auto replaced = atomic_replace_file(path, *text); !replaced) return io_error(replaced.error());
  return {};
}

}  // namespace brindlepot::core
