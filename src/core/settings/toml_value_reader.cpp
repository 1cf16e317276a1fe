#include "core/settings/toml_value_reader.h"

#include <fmt/format.h>

#include <limits>

#include "core/base/utf8.h"

namespace brindlepot::core::toml_read {
namespace {

constexpr std::string_view kExpectedString = "a string";
constexpr std::string_view kExpectedBoolean = "a boolean";
constexpr std::string_view kExpectedFloat = "f64";
constexpr std::string_view kExpectedIpAddress = "IP address";
constexpr std::string_view kExpectedPath = "path string";
constexpr std::string_view kInvalidIpAddress = "invalid IP address syntax";
constexpr std::string_view kNoElement = "wanted exactly 1 element, found 0 elements";
constexpr std::string_view kManyElements = "wanted exactly 1 element, more than 1 element";
constexpr std::string_view kStringOnly = "string only";
constexpr std::string_view kExpectedEmptyTable = "expected empty table";
constexpr std::string_view kExpectedEmptyArray = "expected empty array";

std::string date_text(const toml::date& date) {
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string time_text(const toml::time& time) {
  std::string out = fmt::format("{:02}:{:02}:{:02}", time.hour, time.minute, time.second);
  if (time.nanosecond != 0) {
    std::string fraction = fmt::format("{:09}", time.nanosecond);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += "." + fraction;
  }
  return out;
}

std::string offset_text(const toml::time_offset& offset) {
  if (offset.minutes == 0) return "Z";
  const int minutes = offset.minutes;
  const int magnitude = minutes < 0 ? -minutes : minutes;
  return fmt::format("{}{:02}:{:02}", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

std::string_view payload_kind(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "string";
    case toml::node_type::integer:
      return "integer";
    case toml::node_type::floating_point:
      return "float";
    case toml::node_type::boolean:
      return "boolean";
    default:
      return "datetime";
  }
}

}  // namespace

std::optional<std::string> datetime_text(const toml::node& node) {
  if (const auto* date = node.as_date()) return date_text(date->get());
  if (const auto* time = node.as_time()) return time_text(time->get());
  if (const auto* stamp = node.as_date_time()) {
    const toml::date_time& value = stamp->get();
    std::string out = date_text(value.date) + "T" + time_text(value.time);
    if (value.offset) out += offset_text(*value.offset);
    return out;
  }
  return std::nullopt;
}

std::string describe(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return found::string(node.as_string()->get());
    case toml::node_type::integer:
      return found::integer(node.as_integer()->get());
    case toml::node_type::floating_point:
      return found::floating_point(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return found::boolean(node.as_boolean()->get());
    case toml::node_type::array:
      return std::string(found::kSequence);
    case toml::node_type::table:
      return std::string(found::kMap);
    default:
      break;
  }
  if (auto stamp = datetime_text(node)) return found::string(*stamp);
  return std::string(found::kUnitValue);
}

ReadResult<std::string> text(const toml::node& node) {
  if (const auto* value = node.as_string()) return value->get();
  if (auto stamp = datetime_text(node)) return std::move(*stamp);
  return read_failure(invalid_type_text(describe(node), kExpectedString));
}

ReadResult<bool> flag(const toml::node& node) {
  if (const auto* value = node.as_boolean()) return value->get();
  return read_failure(invalid_type_text(describe(node), kExpectedBoolean));
}

ReadResult<std::uint64_t> unsigned_integer(const toml::node& node, std::uint64_t max, std::string_view word) {
  const auto* value = node.as_integer();
  if (value == nullptr) return read_failure(invalid_type_text(describe(node), word));
  const std::int64_t n = value->get();
  if (n < 0 || static_cast<std::uint64_t>(n) > max) return read_failure(invalid_value_text(found::integer(n), word));
  return static_cast<std::uint64_t>(n);
}

ReadResult<std::uint16_t> u16(const toml::node& node) {
  auto n = unsigned_integer(node, std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!n) return std::unexpected(std::move(n).error());
  return static_cast<std::uint16_t>(*n);
}

ReadResult<std::uint32_t> u32(const toml::node& node) {
  auto n = unsigned_integer(node, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!n) return std::unexpected(std::move(n).error());
  return static_cast<std::uint32_t>(*n);
}

ReadResult<std::uint64_t> u64(const toml::node& node) {
  return unsigned_integer(node, std::numeric_limits<std::uint64_t>::max(), "u64");
}

ReadResult<std::uint64_t> usize(const toml::node& node) {
  return unsigned_integer(node, std::numeric_limits<std::uint64_t>::max(), "usize");
}

ReadResult<std::chrono::milliseconds> duration_ms(const toml::node& node) {
  // The TOML reader holds integers as signed 64-bit values, so every count it gives fits.
  auto n = u64(node);
  if (!n) return std::unexpected(std::move(n).error());
  return std::chrono::milliseconds(static_cast<std::int64_t>(*n));
}

ReadResult<double> f64(const toml::node& node) {
  if (const auto* value = node.as_floating_point()) return value->get();
  if (const auto* value = node.as_integer()) return static_cast<double>(value->get());
  return read_failure(invalid_type_text(describe(node), kExpectedFloat));
}

ReadResult<IpAddress> ip_address(const toml::node& node) {
  std::optional<std::string> stamp;
  std::string_view candidate;
  if (const auto* value = node.as_string()) {
    candidate = value->get();
  } else if ((stamp = datetime_text(node))) {
    candidate = *stamp;
  } else {
    return read_failure(invalid_type_text(describe(node), kExpectedIpAddress));
  }
  if (auto address = IpAddress::parse(candidate)) return *address;
  return read_failure(std::string(kInvalidIpAddress));
}

std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

ReadResult<std::filesystem::path> path(const toml::node& node) {
  if (const auto* value = node.as_string()) return path_from_utf8(value->get());
  if (auto stamp = datetime_text(node)) return path_from_utf8(*stamp);
  return read_failure(invalid_type_text(describe(node), kExpectedPath));
}

ReadResult<ChoiceParts> split_choice(const toml::node& node) {
  if (const auto* value = node.as_string()) return ChoiceParts{value->get(), nullptr};
  const auto* table = node.as_table();
  if (table == nullptr) return read_failure(invalid_type_text(found::kUnitVariant, kStringOnly));
  if (table->empty()) return read_failure(std::string(kNoElement));
  if (table->size() > 1) return read_failure(std::string(kManyElements));
  const auto entry = table->begin();
  return ChoiceParts{entry->first.str(), &entry->second};
}

ReadResult<void> unit_payload(const toml::node* payload) {
  if (payload == nullptr) return {};
  if (const auto* table = payload->as_table()) {
    if (table->empty()) return {};
    return read_failure(std::string(kExpectedEmptyTable));
  }
  if (const auto* array = payload->as_array()) {
    if (array->empty()) return {};
    return read_failure(std::string(kExpectedEmptyArray));
  }
  return read_failure(fmt::format("expected table, found {}", payload_kind(*payload)));
}

ReadResult<std::size_t> named_choice(const toml::node& node, std::span<const std::string_view> names) {
  auto parts = split_choice(node);
  if (!parts) return std::unexpected(std::move(parts).error());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == parts->name) {
      if (auto payload = unit_payload(parts->payload); !payload) return std::unexpected(std::move(payload).error());
      return i;
    }
  }
  return read_failure(unknown_variant_text(parts->name, names));
}

}  // namespace brindlepot::core::toml_read
