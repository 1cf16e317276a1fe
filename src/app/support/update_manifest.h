#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/http/http_client.h"
#include "app/support/update_error.h"

namespace brindlepot::app {

// A published installer: where it is and its SHA-256 as 64 hexadecimal digits of either case.
struct Asset {
  std::string url;
  std::string sha256;
  bool operator==(const Asset&) const = default;
};

// What the update server says about the newest build.
struct Manifest {
  std::string version;
  std::string notes;
  std::optional<Asset> macos;
  std::optional<Asset> windows;
  bool operator==(const Manifest&) const = default;
};

// The Ed25519 public key the maker signs manifests with.
using UpdateSigningKey = std::array<std::uint8_t, 32>;

inline constexpr std::uint64_t kManifestLimit = 65'536;
inline constexpr std::uint64_t kSignatureLimit = 1'024;

// The key from its 64 hexadecimal digits; none for anything else (an empty deployment value).
std::optional<UpdateSigningKey> parse_signing_key(std::string_view hex);

// The manifest read strictly: unknown keys skipped, a repeated key, a missing required key or a
// wrong type refused; "macos" and "windows" may be null.
std::expected<Manifest, UpdateError> parse_manifest(std::string_view bytes);

// Checks the signature file's text (hexadecimal, white space around it allowed) as an Ed25519
// signature by `key` over `manifest` exactly as received.
std::expected<void, UpdateError> verify_manifest_signature(std::string_view manifest, std::string_view signature_text,
                                                           const UpdateSigningKey& key);

// GET of at most `limit` bytes, over HTTPS only.
std::expected<std::string, UpdateError> https_get_limited(HttpClient& client, std::string_view url,
                                                          std::uint64_t limit);

// The manifest at `url` and its signature at `url` + ".sig", verified before anything of the
// manifest is parsed.
std::expected<Manifest, UpdateError> fetch_signed_manifest(HttpClient& client, std::string_view url,
                                                           const UpdateSigningKey& key);

}  // namespace brindlepot::app
