/*
 * Keeps this computer's Noise key pair in a JSON file and hands it out as a DeviceIdentity.
 * load_or_create_identity runs the whole path under one process-wide mutex: it looks for the file,
 * then either generates and writes a pair or parses what is there. Reading goes from text to
 * StoredIdentity to checked keys, and writing goes the other way through the SecretProtector. The
 * device id is never stored; from_keys derives it from the public key each time. Buffers that hold
 * the private key as text are wiped as soon as they have been used.
 */
#include "net/identity/device_identity.h"

#include <array>
#include <mutex>
#include <vector>

#include <openssl/crypto.h>

#include <fmt/format.h>

#include "core/base/hex.h"
#include "core/base/log.h"
#include "core/base/sha256.h"
#include "core/base/utf8.h"
#include "net/protocol_constants.h"
#include "net/identity/state_file.h"
#include "net/identity/state_json.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kLogTarget = "brindlepot_net::link";
constexpr unsigned kOwnerOnly = 0600;

// Carries, next to the identity, how the key lay on disk. Only load_or_create_identity uses the
// flag, to decide on a rewrite; parse_identity drops it.
struct ParsedIdentity {
  DeviceIdentity identity;
  bool stored_bare = false;  // the private key was in the file unprotected
};

// A function-local static is built on the first call, and the language makes that thread-safe, so
// the lock does not depend on the order in which globals are initialised.
std::mutex& identity_mutex() {
  static std::mutex mutex;
  return mutex;
}

NetError wrong_key_size(std::string_view which, std::size_t size) {
  return NetError::config(fmt::format("identity keys must be 32 bytes; the {} key has {} bytes", which, size));
}

std::expected<ParsedIdentity, NetError> parse_identity_file(const std::filesystem::path& path,
                                                            const SecretProtector& protector) {
  auto text = read_state_file(path);
  if (!text) return std::unexpected(text.error());
  auto stored = parse_stored_identity(*text);
  // Wiped before the result is looked at, so the text with the private key is cleared on the
  // failure path as well.
  core::wipe_secret(text->data(), text->size());
  if (!stored) return std::unexpected(stored.error());
  if (stored->version != 1) {
    return std::unexpected(
        NetError::config("identity file version " + std::to_string(stored->version) + " is not supported"));
  }
  auto public_key = core::decode_hex(stored->public_key);
  if (!public_key) {
    return std::unexpected(
        NetError::config("identity public key is not hex: " + public_key.error().message_without_character()));
  }
  auto decoded_private = core::decode_hex(stored->private_key);
  // The hex form is not needed once decoded. Clearing it here covers the long stretch of checks
  // below, before the destructor of `stored` would do it.
  core::wipe_secret(stored->private_key.data(), stored->private_key.size());
  if (!decoded_private) {
    return std::unexpected(NetError::config("identity private key is not hex: " +
                                            decoded_private.error().message_without_character()));
  }
  core::SecretBytes<> private_key(std::move(*decoded_private));
  // Judged on the stored bytes, because after unprotect the key has its bare length again. A key
  // shorter than 32 bytes also counts as bare: it skips unprotect and is left for from_bytes to
  // refuse, with its real size in the error.
  const bool stored_bare = private_key.size() <= 32;
  if (!stored_bare) {
    auto opened = protector.unprotect(private_key.bytes());
    // Without the header of data protection's form, it is a key of the wrong size, not one
    // wrapped by another system.
    if (!opened && !has_data_protection_header(private_key.bytes())) {
      return std::unexpected(wrong_key_size("private", private_key.size()));
    }
    // With the header present the protector's own error is passed on, so a file copied from
    // Windows says that the key is wrapped by another system instead of naming a wrong size.
    if (!opened) return std::unexpected(opened.error());
    private_key = core::SecretBytes<>(std::move(*opened));
  }
  auto private_bytes = noise::SecretKey::from_bytes(private_key.bytes());
  if (!private_bytes) return std::unexpected(wrong_key_size("private", private_key.size()));
  // Must come before the copy, which writes as many bytes as were decoded into an array of fixed
  // size.
  if (public_key->size() != 32) return std::unexpected(wrong_key_size("public", public_key->size()));
  X25519Key public_bytes{};
  std::copy(public_key->begin(), public_key->end(), public_bytes.begin());

  // A public key that does not belong to the private key would make every peer refuse us.
  auto derived = x25519_public_key(*private_bytes);
  if (!derived) return std::unexpected(NetError::handshake("key derivation failed: " + std::string(derived.error().message())));
  // CRYPTO_memcmp takes the same time wherever the first difference lies, and gives 0 only for
  // equal bytes.
  if (CRYPTO_memcmp(derived->data(), public_bytes.data(), public_bytes.size()) != 0) {
    return std::unexpected(
        NetError::config("identity public key does not match its private key: " + path.string()));
  }
  return ParsedIdentity{
      DeviceIdentity::from_keys(public_bytes, std::move(*private_bytes), std::move(stored->device_name)), stored_bare};
}

}  // namespace

// The label goes in before the key, so the id is not a plain hash prefix of the key. Label, order
// and length are all part of the id: changing one gives every device a new id. A digest starting
// 0a ff yields an id starting "0aff".
std::string device_id_from_public_key(std::span<const std::uint8_t> public_key) {
  core::Sha256 hash;
  hash.update(kDeviceIdLabel);
  hash.update(public_key);
  const core::Sha256Digest digest = hash.finish();
  return core::to_hex(std::span<const std::uint8_t>(digest.data(), 8));
}

// Does not check that the two keys belong together. parse_identity_file has compared them before
// it calls this, and generate_identity passes a pair made in one step.
DeviceIdentity DeviceIdentity::from_keys(const X25519Key& public_key, noise::SecretKey private_key,
                                         std::string device_name) {
  DeviceIdentity identity;
  identity.public_key = public_key;
  identity.private_key = std::move(private_key);
  identity.device_name = std::move(device_name);
  identity.device_id = device_id_from_public_key(public_key);
  return identity;
}

std::expected<StoredIdentity, NetError> parse_stored_identity(std::string_view text) {
  // read_state_file makes the same check, but this function also takes text that did not come
  // through it.
  if (!core::is_valid_utf8(text)) {
    return std::unexpected(NetError::io(std::make_error_code(std::errc::illegal_byte_sequence),
                                        "stream did not contain valid UTF-8"));
  }
  StoredIdentity stored;
  // With quote_values off, type errors name only the kind found, such as a string, and not its
  // content, which could be the private key.
  StateJsonReader reader(text, /*quote_values=*/false);
  // The order counts as well as the names: a record written as a JSON array is matched by
  // position, so version must come first and device_name last. All four are required.
  const std::array<StateJsonReader::Field, 4> fields = {{
      {"version", true, [&](StateJsonReader& r) { return r.read_u8(stored.version); }},
      {"public_key", true, [&](StateJsonReader& r) { return r.read_string(stored.public_key); }},
      {"private_key", true, [&](StateJsonReader& r) { return r.read_string(stored.private_key); }},
      {"device_name", true, [&](StateJsonReader& r) { return r.read_string(stored.device_name); }},
  }};
  if (auto read = reader.read_record("struct StoredIdentity", fields); !read) return std::unexpected(NetError(read.error()));
  if (auto end = reader.finish(); !end) return std::unexpected(NetError(end.error()));
  return stored;
}

// Writes the keys in the order of the reader's field list. The writer's only fault is a string
// that is not UTF-8; as the keys are hex when write_identity calls this, that means the device
// name.
std::expected<std::string, NetError> render_stored_identity(const StoredIdentity& stored) {
  StateJsonWriter writer;
  writer.begin_object();
  writer.key("version");
  writer.value(std::uint64_t{stored.version});
  writer.key("public_key");
  writer.value(stored.public_key);
  writer.key("private_key");
  writer.value(stored.private_key);
  writer.key("device_name");
  writer.value(stored.device_name);
  writer.end_object();
  auto text = std::move(writer).finish();
  if (!text) return std::unexpected(NetError(text.error()));
  return std::move(*text);
}

std::expected<DeviceIdentity, NetError> parse_identity(const std::filesystem::path& path,
                                                       const SecretProtector& protector) {
  auto parsed = parse_identity_file(path, protector);
  if (!parsed) return std::unexpected(parsed.error());
  return std::move(parsed->identity);
}

std::expected<void, NetError> write_identity(const std::filesystem::path& path, const DeviceIdentity& identity,
                                             const SecretProtector& protector) {
  // A path without a folder passes here, since there is nothing to create, and is refused later by
  // atomic_write_file.
  if (const auto folder = path.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(NetError(error));
  }
  auto protected_key = protector.protect(identity.private_key.bytes());
  if (!protected_key) return std::unexpected(protected_key.error());
  const core::SecretBytes<> stored_key(std::move(*protected_key));
  // Version 1 is the one version parse_identity_file accepts, so the two must change together.
  const StoredIdentity stored{1, core::to_hex(identity.public_key), core::to_hex(stored_key.bytes()),
                              identity.device_name};
  auto text = render_stored_identity(stored);
  if (!text) return std::unexpected(text.error());
  auto written = atomic_write_file(path, *text, {.posix_mode = kOwnerOnly});
  // Runs whether or not the write succeeded; the outcome is returned only afterwards.
  core::wipe_secret(text->data(), text->size());
  return written;
}

// The pair exists in memory only. Until write_identity has stored it, a restart would bring a
// different device id.
std::expected<DeviceIdentity, NetError> generate_identity(std::string device_name) {
  auto pair = generate_x25519_key_pair();
  if (!pair) return std::unexpected(NetError::handshake("key generation failed: " + std::string(pair.error().message())));
  return DeviceIdentity::from_keys(pair->public_key, std::move(pair->private_key), std::move(device_name));
}

std::expected<DeviceIdentity, NetError> load_or_create_identity(const std::filesystem::path& folder,
                                                                std::string_view device_name,
                                                                const SecretProtector& protector) {
  // Held from the existence check to the end of the write. Otherwise two threads could both find
  // no file, and the later write would replace a key the first caller is already using.
  const std::lock_guard lock(identity_mutex());
  const std::filesystem::path path = folder / kIdentityFileName;
  auto exists = state_file_exists(path);
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) {
    auto identity = generate_identity(std::string(device_name));
    if (!identity) return identity;
    // The new identity is returned only once it is on disk, so no caller works under an id that
    // the next start could not load.
    if (auto written = write_identity(path, *identity, protector); !written) return std::unexpected(written.error());
    return identity;
  }

  auto parsed = parse_identity_file(path, protector);
  if (!parsed) return std::unexpected(parsed.error());
  DeviceIdentity& identity = parsed->identity;
  // Compared before the name is overwritten below, as the flag also decides how a failed write is
  // treated.
  const bool renamed = identity.device_name != device_name;
  // A bare key is accepted, but not left bare on disk until some later change rewrites the file.
  const bool reprotect = parsed->stored_bare && protector.protects();
  if (reprotect) {
    core::log::warn(kLogTarget, "identity private key was stored unprotected; storing it protected",
                    {{"path", path.string()}});
  }
  if (renamed) identity.device_name = std::string(device_name);
  if (renamed || reprotect) {
    if (auto written = write_identity(path, identity, protector); !written) {
      // A new name that cannot be saved is an error. If only the protection was due, the loaded
      // key still works, so the failure is logged and the next load tries again.
      if (renamed) return std::unexpected(written.error());
      core::log::warn(kLogTarget, "could not store the identity private key protected",
                      {{"path", path.string()}, {"error", written.error().message()}});
    }
  }
  // `identity` is a reference into `parsed`, so without the explicit move the return would ask for
  // a copy.
  return std::move(identity);
}

}  // namespace brindlepot::net
