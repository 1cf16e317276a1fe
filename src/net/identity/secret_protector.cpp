/*
 * Supplies the protector that stores keys unchanged, and the test that tells a wrapped key from
 * one of the wrong size.
 */
#include "net/identity/secret_protector.h"

#include <algorithm>

namespace brindlepot::net {
namespace {

class OwnerOnlyFileProtector final : public SecretProtector {
 public:
  bool protects() const override { return false; }

  std::expected<std::vector<std::uint8_t>, NetError> protect(std::span<const std::uint8_t> secret) const override {
    return std::vector<std::uint8_t>(secret.begin(), secret.end());
  }

  // Reached only for stored forms longer than 32 bytes, which protect() here does not make from a
  // 32-byte key.
  std::expected<std::vector<std::uint8_t>, NetError> unprotect(std::span<const std::uint8_t>) const override {
    return std::unexpected(NetError::io(std::make_error_code(std::errc::not_supported),
                                        "the private key is protected by another system's data protection"));
  }
};

}  // namespace

// The size test also keeps std::equal within `stored`; the header alone, without a body, does not
// count.
bool has_data_protection_header(std::span<const std::uint8_t> stored) {
  return stored.size() > kDataProtectionHeader.size() &&
         std::equal(kDataProtectionHeader.begin(), kDataProtectionHeader.end(), stored.begin());
}

const SecretProtector& owner_only_file_protector() {
  static const OwnerOnlyFileProtector protector;
  return protector;
}

}  // namespace brindlepot::net
