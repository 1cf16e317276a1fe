#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "net/net_error.h"

namespace brindlepot::net {

// Guards the private key stored in identity.json. On Windows the application supplies an
// adapter over the user's data protection (brindlepot_windows' protect_for_current_user and
// unprotect_for_current_user); elsewhere the key is stored as it is in an owner-only file.
class SecretProtector {
 public:
  virtual ~SecretProtector() = default;

  // True when protect() really wraps the key. A key found unwrapped on disk is then rewritten
  // in wrapped form at once instead of waiting for the next change of the file.
  virtual bool protects() const = 0;
  // The stored form of a secret. A wrapped form must be longer than 32 bytes, since 32 stored
  // bytes are taken as a bare key.
  virtual std::expected<std::vector<std::uint8_t>, NetError> protect(std::span<const std::uint8_t> secret) const = 0;
  // The secret back from a stored form longer than 32 bytes.
  virtual std::expected<std::vector<std::uint8_t>, NetError> unprotect(std::span<const std::uint8_t> stored) const = 0;
};

// How a secret wrapped by Windows' data protection begins: the blob's version 1 and the GUID of
// its default provider. A stored key without it was never wrapped there.
inline constexpr std::array<std::uint8_t, 20> kDataProtectionHeader = {0x01, 0x00, 0x00, 0x00, 0xd0, 0x8c, 0x9d,
                                                                        0xdf, 0x01, 0x15, 0xd1, 0x11, 0x8c, 0x7a,
                                                                        0x00, 0xc0, 0x4f, 0xc2, 0x97, 0xeb};

bool has_data_protection_header(std::span<const std::uint8_t> stored);

// The protector of systems without a per-user secret store: the key is stored bare and the
// file's permissions (owner-only from creation) keep it private, as ssh keeps its keys. A
// wrapped key from another system cannot be opened.
const SecretProtector& owner_only_file_protector();

}  // namespace brindlepot::net
