/*
 * Fetches the update manifest and its detached signature, verifies the one against the other and
 * only then parses the JSON. fetch_signed_manifest sets that order and stops at the first error;
 * https_get_limited bounds both downloads and translates HTTP errors into update errors. The same
 * received bytes are verified and parsed, so nothing may alter them in between.
 */
#include "app/support/update_manifest.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "core/base/hex.h"
#include "core/base/utf8.h"
#include "net/identity/state_json.h"

namespace brindlepot::app {
namespace {

constexpr std::size_t kSignatureSize = 64;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// True only for a valid signature. A wrong length and a failure inside OpenSSL both give false, so
// the caller reports them as not signed.
bool ed25519_verifies(std::span<const std::uint8_t> signature, std::string_view message, const UpdateSigningKey& key) {
  if (signature.size() != kSignatureSize) return false;
  std::unique_ptr<EVP_PKEY, PkeyFree> public_key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!public_key || !context) return false;
  // The digest argument stays null because Ed25519 does its own hashing; OpenSSL then takes the
  // whole message in one EVP_DigestVerify call, without separate updates.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, public_key.get()) != 1) return false;
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

using Reader = net::StateJsonReader;

// A JSON null leaves `out` empty and counts as success. Otherwise the fields go into a local Asset
// that is moved out only after the whole record has been read, so an error never leaves a
// half-filled asset behind.
Reader::Result read_asset(Reader& reader, std::optional<Asset>& out) {
  auto null = reader.read_null();
  if (!null) return std::unexpected(null.error());
  if (*null) return {};
  Asset asset;
  const std::array<Reader::Field, 2> fields = {{
      {"url", true, [&](Reader& r) { return r.read_string(asset.url); }},
      {"sha256", true, [&](Reader& r) { return r.read_string(asset.sha256); }},
  }};
  if (auto read = reader.read_record("struct Asset", fields); !read) return read;
  out = std::move(asset);
  return {};
}

}  // namespace

std::optional<UpdateSigningKey> parse_signing_key(std::string_view hex) {
  const auto bytes = core::decode_hex(hex);
  UpdateSigningKey key{};
  // The size test must precede the copy, because the key array has a fixed 32 bytes and std::copy
  // does not check the room.
  if (!bytes || bytes->size() != key.size()) return std::nullopt;
  std::copy(bytes->begin(), bytes->end(), key.begin());
  return key;
}

std::expected<Manifest, UpdateError> parse_manifest(std::string_view bytes) {
  Manifest manifest;
  Reader reader(bytes, /*quote_values=*/true);
  // The flag after each name says whether the key is required: a manifest without "windows" still
  // parses, one without "notes" does not. The lambdas write straight into `manifest`, which is
  // returned only if everything succeeds.
  const std::array<Reader::Field, 4> fields = {{
      {"version", true, [&](Reader& r) { return r.read_string(manifest.version); }},
      {"notes", true, [&](Reader& r) { return r.read_string(manifest.notes); }},
      {"macos", false, [&](Reader& r) { return read_asset(r, manifest.macos); }},
      {"windows", false, [&](Reader& r) { return read_asset(r, manifest.windows); }},
  }};
  auto read = reader.read_record("struct Manifest", fields);
  // Runs only after a record that was read well, so the first error is the one reported.
  if (read) read = reader.finish();
  if (!read) return std::unexpected(UpdateError(UpdateError::Kind::ManifestUnreadable, read.error().description));
  return manifest;
}

std::expected<void, UpdateError> verify_manifest_signature(std::string_view manifest, std::string_view signature_text,
                                                           const UpdateSigningKey& key) {
  // Bytes that are not UTF-8 become replacement characters, which are no hexadecimal digits, so
  // such text ends as SignatureUnreadable. Well-formed digits of the wrong number get further: 126
  // digits decode to 63 bytes and give NotSigned.
  const std::string text = core::utf8_lossy(signature_text);
  const auto signature = core::decode_hex(core::trim_white_space(text));
  if (!signature) return std::unexpected(UpdateError(UpdateError::Kind::SignatureUnreadable));
  if (!ed25519_verifies(*signature, manifest, key)) return std::unexpected(UpdateError(UpdateError::Kind::NotSigned));
  return {};
}

std::expected<std::string, UpdateError> https_get_limited(HttpClient& client, std::string_view url,
                                                          std::uint64_t limit) {
  if (!url.starts_with("https://")) return std::unexpected(UpdateError(UpdateError::Kind::NotHttps));
  auto response = client.get_body(url, limit);
  if (response) return std::move(response->body);
  switch (response.error().kind()) {
    case HttpError::Kind::TooLarge: return std::unexpected(UpdateError(UpdateError::Kind::FetchTooLarge));
    case HttpError::Kind::Interrupted:
      return std::unexpected(UpdateError(UpdateError::Kind::FetchStopped, response.error().message()));
    default: return std::unexpected(UpdateError(UpdateError::Kind::Unreachable, response.error().message()));
  }
}

std::expected<Manifest, UpdateError> fetch_signed_manifest(HttpClient& client, std::string_view url,
                                                           const UpdateSigningKey& key) {
  auto manifest = https_get_limited(client, url, kManifestLimit);
  if (!manifest) return std::unexpected(manifest.error());
  // The suffix goes on the end of the whole URL, so "/beta.json" is paired with "/beta.json.sig".
  auto signature = https_get_limited(client, std::string(url) + ".sig", kSignatureLimit);
  if (!signature) return std::unexpected(signature.error());
  if (auto verified = verify_manifest_signature(*manifest, *signature, key); !verified) {
    return std::unexpected(verified.error());
  }
  return parse_manifest(*manifest);
}

}  // namespace brindlepot::app
