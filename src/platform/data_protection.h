#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <system_error>
#include <vector>

namespace brindlepot::platform {

// The system's per-user data protection: secrets wrapped so that only the same user can open
// them. Systems without one have none (the identity key is then kept in an owner-only file).
class DataProtection {
 public:
  virtual ~DataProtection() = default;

  // Wraps `secret` for the current user; the result is opaque and far longer than 32 bytes.
  virtual std::expected<std::vector<std::uint8_t>, std::error_code> protect(
      std::span<const std::uint8_t> secret) const = 0;
  // Opens a blob made by protect for the same user.
  virtual std::expected<std::vector<std::uint8_t>, std::error_code> unprotect(
      std::span<const std::uint8_t> blob) const = 0;
};

}  // namespace brindlepot::platform
