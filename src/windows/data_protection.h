#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <system_error>
#include <vector>

#include "platform/data_protection.h"

// The user's data protection (DPAPI): secrets wrapped so that only the same Windows user can
// open them. The identity key in identity.json is kept this way: the application's OS services
// hand Win32DataProtection to the peer link's SecretProtector on Windows (this library does not
// see the link).
namespace brindlepot::windows {

// Wraps `secret` for the current user (CryptProtectData, no UI). The result is an opaque blob,
// always far longer than 32 bytes.
std::expected<std::vector<std::uint8_t>, std::error_code> protect_for_current_user(
    std::span<const std::uint8_t> secret);

// Opens a blob made by protect_for_current_user for the same user (CryptUnprotectData, no UI).
std::expected<std::vector<std::uint8_t>, std::error_code> unprotect_for_current_user(
    std::span<const std::uint8_t> blob);

// The two functions above as the platform's DataProtection.
class Win32DataProtection final : public platform::DataProtection {
 public:
  std::expected<std::vector<std::uint8_t>, std::error_code> protect(
      std::span<const std::uint8_t> secret) const override {
    return protect_for_current_user(secret);
  }
  std::expected<std::vector<std::uint8_t>, std::error_code> unprotect(
      std::span<const std::uint8_t> blob) const override {
    return unprotect_for_current_user(blob);
  }
};

}  // namespace brindlepot::windows
