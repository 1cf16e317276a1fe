#include "net/discovery/beacon.h"

#include "core/settings/device_name.h"
#include "net/protocol_constants.h"
#include "net/identity/state_json.h"

namespace brindlepot::net {

Beacon Beacon::create(std::string_view device_id, std::string_view device_name, std::uint16_t port) {
  return Beacon{std::string(kBeaconMagic), std::string(device_id), std::string(device_name), port, kProtocolVersion};
}

std::expected<std::string, NetError> Beacon::to_json() const {
  StateJsonWriter writer(StateJsonWriter::Layout::Compact);
  writer.begin_object();
  writer.key("magic");
  writer.value(magic);
  writer.key("device_id");
  writer.value(device_id);
  writer.key("device_name");
  writer.value(device_name);
  writer.key("port");
  writer.value(std::uint64_t{port});
  writer.key("protocol_version");
  writer.value(std::uint64_t{protocol_version});
  writer.end_object();
  auto json = std::move(writer).finish();
  if (!json) return std::unexpected(NetError(json.error()));
  if (json->size() > kMaxBeaconBytes) return std::unexpected(NetError::config("beacon is too large"));
  return std::move(*json);
}

std::expected<Beacon, NetError> Beacon::parse(std::span<const std::uint8_t> datagram) {
  return parse(std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()));
}

std::expected<Beacon, NetError> Beacon::parse(std::string_view datagram) {
  if (datagram.size() > kMaxBeaconBytes) return std::unexpected(NetError::config("beacon is too large"));

  Beacon beacon;
  StateJsonReader reader(datagram, /*quote_values=*/true);
  const StateJsonReader::Field fields[] = {
      {"magic", true, [&](StateJsonReader& r) { return r.read_string(beacon.magic); }},
      {"device_id", true, [&](StateJsonReader& r) { return r.read_string(beacon.device_id); }},
      {"device_name", true, [&](StateJsonReader& r) { return r.read_string(beacon.device_name); }},
      {"port", true, [&](StateJsonReader& r) { return r.read_u16(beacon.port); }},
      {"protocol_version", true, [&](StateJsonReader& r) { return r.read_u16(beacon.protocol_version); }},
  };
  if (auto read = reader.read_record("struct Beacon", fields); !read) return std::unexpected(NetError(read.error()));
  if (auto end = reader.finish(); !end) return std::unexpected(NetError(end.error()));

  if (beacon.magic != kBeaconMagic) return std::unexpected(NetError::config("not a Velnor beacon"));
  if (beacon.device_id.size() > kMaxBeaconDeviceIdBytes || !core::validate_device_name(beacon.device_name)) {
    return std::unexpected(NetError::config("beacon fields are over-long"));
  }
  if (beacon.port == 0) return std::unexpected(NetError::config("beacon advertises port 0"));
  return beacon;
}

}  // namespace brindlepot::net
