#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/base/secret_bytes.h"
#include "net/net_error.h"
#include "net/identity/secret_protector.h"
#include "net/noise/x25519_key.h"

namespace brindlepot::net {

inline constexpr std::string_view kIdentityFileName = "identity.json";

// The device id of a public key: the first 8 bytes of SHA-256 over the device-id label and the
// key, as 16 lower-case hexadecimal characters.
std::string device_id_from_public_key(std::span<const std::uint8_t> public_key);

// This computer's long-lived Noise static key pair, its name and the id derived from the key.
struct DeviceIdentity {
  X25519Key public_key{};
  noise::SecretKey private_key{};
  std::string device_name;
  std::string device_id;

  static DeviceIdentity from_keys(const X25519Key& public_key, noise::SecretKey private_key,
                                  std::string device_name);
};

// The record of identity.json, fields in file order.
struct StoredIdentity {
  std::uint8_t version = 1;
  std::string public_key;   // 64 hexadecimal digits
  std::string private_key;  // hexadecimal of the key, or of its protected form
  std::string device_name;

  ~StoredIdentity() { core::wipe_secret(private_key.data(), private_key.size()); }
};

// Strict reading of the record (Io for text that is not UTF-8, Serialization for the rest).
// Error texts never repeat values from the file: it holds key material.
std::expected<StoredIdentity, NetError> parse_stored_identity(std::string_view text);
std::expected<std::string, NetError> render_stored_identity(const StoredIdentity& stored);

// Reads identity.json. A stored public key that does not belong to the private key is refused.
std::expected<DeviceIdentity, NetError> parse_identity(const std::filesystem::path& path,
                                                       const SecretProtector& protector);
// Writes identity.json (owner-only), the private key in the protector's stored form.
std::expected<void, NetError> write_identity(const std::filesystem::path& path, const DeviceIdentity& identity,
                                             const SecretProtector& protector);
std::expected<DeviceIdentity, NetError> generate_identity(std::string device_name);

// The one entry point: reads `folder`/identity.json, or makes and writes a new key pair when the
// file does not exist. A file that exists but cannot be read is an error, never replaced. A
// changed device name is written back; so is a bare private key when the protector protects.
// Calls within one process are serialised, so a first start that reaches this from two threads
// makes one key pair.
std::expected<DeviceIdentity, NetError> load_or_create_identity(const std::filesystem::path& folder,
                                                                std::string_view device_name,
                                                                const SecretProtector& protector);

}  // namespace brindlepot::net
