#include "net/sockets/ip_address.h"

#include <cassert>

#include "core/base/ip_address.h"

namespace brindlepot::net {

namespace {

constexpr std::string_view kInvalidIp = "invalid IP address syntax";

}  // namespace

// Text forms are the settings model's, so an address reads and prints the same everywhere.
std::expected<IpAddress, SocketError> IpAddress::parse(std::string_view text) {
  const auto parsed = core::parse_ip_address(text);
  if (!parsed) return std::unexpected(SocketError::own(SocketError::Kind::InvalidAddress, std::string(kInvalidIp)));
  return parsed->is_v4() ? v4(parsed->v4_octets()) : v6(parsed->bytes());
}

std::array<std::uint8_t, 4> IpAddress::v4_octets() const {
  assert(is_v4());
  return {bytes_[0], bytes_[1], bytes_[2], bytes_[3]};
}

const std::array<std::uint8_t, 16>& IpAddress::v6_octets() const {
  assert(is_v6());
  return bytes_;
}

bool IpAddress::is_unspecified() const {
  for (const auto b : bytes_)
    if (b != 0) return false;
  return true;
}

bool IpAddress::is_loopback() const {
  return is_v4() ? bytes_[0] == 127 : *this == v6_loopback();
}

std::string IpAddress::to_string() const {
  return core::to_string(is_v4() ? core::IpAddress::v4(bytes_[0], bytes_[1], bytes_[2], bytes_[3])
                                 : core::IpAddress::v6(bytes_));
}

}  // namespace brindlepot::net
