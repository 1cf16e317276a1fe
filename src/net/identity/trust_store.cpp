/*
 * Keeps the public keys of paired computers, in memory and in a JSON file, and tells whether a
 * presented key is the one pinned for its device id. Loading passes the text through
 * parse_stored_trust and then checks version and key form; saving passes the store through
 * render_stored_trust and replaces the file only once the text is complete. lookup_trusted_peer
 * and add_trusted_peer derive the id from the key in the same way, so an entry added by one is
 * found by the other. Neither touches the file. A change meant to last runs inside
 * update_trusted_peers, which does load, change and save under one mutex.
 */
#include "net/identity/trust_store.h"

#include <algorithm>
#include <array>
#include <mutex>

#include <openssl/crypto.h>

#include "core/base/debug_text.h"
#include "core/base/hex.h"
#include "core/base/utf8.h"
#include "net/identity/device_identity.h"
#include "net/identity/state_file.h"
#include "net/identity/state_json.h"

namespace brindlepot::net {
namespace {

// 64 hexadecimal digits of either case: an upper-case key loads (and never matches, as the
// lookup compares the lower-case text).
bool is_pinned_key_text(std::string_view text) {
  return text.size() == 64 && std::ranges::all_of(text, [](char c) { return core::hex_digit_value(c) >= 0; });
}

// A function-local static is built on first use, safely even if two threads arrive together. The
// mutex guards the file's load-to-save sequence, not any TrustStore object.
std::mutex& trust_file_mutex() {
  static std::mutex mutex;
  return mutex;
}

// All four fields are required, so an entry lacking one fails the whole parse. The lambdas write
// straight into `peer`, which may be partly filled when an error is returned; the caller then
// drops it.
StateJsonReader::Result read_trusted_peer(StateJsonReader& reader, TrustedPeer& peer) {
  const std::array<StateJsonReader::Field, 4> fields = {{
      {"device_id", true, [&](StateJsonReader& r) { return r.read_string(peer.device_id); }},
      {"public_key", true, [&](StateJsonReader& r) { return r.read_string(peer.public_key); }},
      {"device_name", true, [&](StateJsonReader& r) { return r.read_string(peer.device_name); }},
      {"paired_at", true, [&](StateJsonReader& r) { return r.read_u64(peer.paired_at); }},
  }};
  return reader.read_record("struct TrustedPeer", fields);
}

}  // namespace

std::optional<TrustedPeer> TrustStore::get(std::string_view device_id) const {
  const auto found = peers_.find(device_id);
  if (found == peers_.end()) return std::nullopt;
  return found->second;
}

void TrustStore::remove(std::string_view device_id) {
  if (const auto found = peers_.find(device_id); found != peers_.end()) peers_.erase(found);
}

void TrustStore::insert(std::string device_id, TrustedPeer peer) {
  // insert_or_assign overwrites an existing entry, where a plain map insert would keep the old
  // one. Re-pairing and the rule that a repeated id takes the later entry both rest on this.
  peers_.insert_or_assign(std::move(device_id), std::move(peer));
}

std::expected<StoredTrust, NetError> parse_stored_trust(std::string_view text) {
  // The whole text is checked first, so bad encoding is reported as an Io error before the reader
  // starts, whichever field it sits in.
  if (!core::is_valid_utf8(text)) {
    return std::unexpected(NetError::io(std::make_error_code(std::errc::illegal_byte_sequence),
                                        "stream did not contain valid UTF-8"));
  }
  StoredTrust stored;
  StateJsonReader reader(text, /*quote_values=*/true);
  // Neither field is required, so `{}` parses to version 1 with no peers. The order matters as
  // well, since a record given as an array is read by position.
  const std::array<StateJsonReader::Field, 2> fields = {{
      {"version", false, [&](StateJsonReader& r) { return r.read_u8(stored.version); }},
      {"peers", false,
       [&](StateJsonReader& r) {
         // Each entry starts from a fresh TrustedPeer, so nothing carries over from the one
         // before. It is filed under the map key, and the device_id field inside is not compared
         // with it.
         return r.read_map([&](std::string id, StateJsonReader& entry) -> StateJsonReader::Result {
           TrustedPeer peer;
           if (auto read = read_trusted_peer(entry, peer); !read) return read;
           stored.peers.insert(std::move(id), std::move(peer));
           return {};
         });
       }},
  }};
  if (auto read = reader.read_record("struct StoredTrust", fields); !read) return std::unexpected(NetError(read.error()));
  // Without this check, text after the record, as in `{} x`, would be accepted unnoticed.
  if (auto end = reader.finish(); !end) return std::unexpected(NetError(end.error()));
  return stored;
}

std::expected<std::string, NetError> render_stored_trust(const StoredTrust& stored) {
  StateJsonWriter writer;
  writer.begin_object();
  writer.key("version");
  writer.value(std::uint64_t{stored.version});
  writer.key("peers");
  writer.begin_object();
  // The map iterates in ascending id order, which gives the key order the file format asks for, so
  // equal stores render to equal text.
  for (const auto& [id, peer] : stored.peers.peers()) {
    writer.key(id);
    writer.begin_object();
    writer.key("device_id");
    writer.value(peer.device_id);
    writer.key("public_key");
    writer.value(peer.public_key);
    writer.key("device_name");
    writer.value(peer.device_name);
    writer.key("paired_at");
    writer.value(peer.paired_at);
    writer.end_object();
  }
  writer.end_object();
  writer.end_object();
  // A string that is not valid UTF-8, such as a device name, comes to light only here, because the
  // value calls report nothing.
  auto text = std::move(writer).finish();
  if (!text) return std::unexpected(NetError(text.error()));
  return std::move(*text);
}

std::expected<TrustStore, NetError> load_trusted_peers(const std::filesystem::path& path) {
  // A missing file and a failed check are kept apart: only the first yields an empty store. Taking
  // a failure for empty would let update_trusted_peers save over the existing pins.
  auto exists = state_file_exists(path);
  if (!exists) return std::unexpected(exists.error());
  if (!*exists) return TrustStore{};
  auto text = read_state_file(path);
  if (!text) return std::unexpected(text.error());
  auto stored = parse_stored_trust(*text);
  if (!stored) return std::unexpected(stored.error());
  // The parser takes whatever fits in eight bits, so version 2 parses and is refused here, while
  // 300 already fails in read_u8.
  if (stored->version != 1) {
    return std::unexpected(
        NetError::config("trust store version " + std::to_string(stored->version) + " is not supported"));
  }
  // A pinned key of another form could never match and would show as a changed key at the next
  // connection, far from its cause.
  for (const auto& [id, peer] : stored->peers.peers()) {
    // One malformed key refuses the whole store, not just its entry. The id in the message is cut
    // to a bounded length and quoted, as it comes from the file.
    if (!is_pinned_key_text(peer.public_key)) {
      return std::unexpected(NetError::config("trusted peer " +
                                              core::debug_quoted(core::cut_utf8_chars(id, core::kQuotedTextChars)) +
                                              " has a public key that is not 64 hexadecimal digits"));
    }
  }
  return std::move(stored->peers);
}

std::expected<void, NetError> save_trusted_peers(const TrustStore& store, const std::filesystem::path& path) {
  // A bare file name has an empty parent path, and there is then no folder to create. A folder
  // that already exists is not an error for create_directories.
  if (const auto folder = path.parent_path(); !folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(NetError(error));
  }
  // Rendering finishes before the file is touched, so a store that cannot be rendered leaves the
  // old file as it was.
  auto text = render_stored_trust(StoredTrust{1, store});
  if (!text) return std::unexpected(text.error());
  return atomic_write_file(path, *text);
}

std::expected<std::optional<TrustedPeer>, NetError> lookup_trusted_peer(const TrustStore& store,
                                                                        std::span<const std::uint8_t> public_key) {
  std::string device_id = device_id_from_public_key(public_key);
  const auto found = store.peers().find(device_id);
  // An unknown id is a success holding no entry, distinct from the error returned below when the
  // id is known but its key differs.
  if (found == store.peers().end()) return std::optional<TrustedPeer>{};
  // Both sides are compared as hexadecimal text; a 32-byte key gives 64 characters. The sizes must
  // be compared first, because CRYPTO_memcmp reads the same count from both buffers and insert
  // accepts a key text of any length.
  const std::string presented = core::to_hex(public_key);
  const std::string& pinned = found->second.public_key;
  // Runs over every byte, so the time taken does not tell where the keys differ.
  if (presented.size() == pinned.size() && CRYPTO_memcmp(presented.data(), pinned.data(), presented.size()) == 0) {
    return std::optional<TrustedPeer>(found->second);
  }
  return std::unexpected(NetError::pinned_key_mismatch(std::move(device_id)));
}

TrustedPeer add_trusted_peer(TrustStore& store, std::span<const std::uint8_t> public_key, std::string device_name,
                             std::uint64_t paired_at) {
  TrustedPeer peer{device_id_from_public_key(public_key), core::to_hex(public_key), std::move(device_name), paired_at};
  // The map key and the entry's device_id are the same here. The store gets copies, so `peer` is
  // still whole to return.
  store.insert(peer.device_id, peer);
  return peer;
}

std::expected<TrustStore, NetError> update_trusted_peers(const std::filesystem::path& path,
                                                         const std::function<void(TrustStore&)>& change) {
  // `change` runs with this lock held and must not call update_trusted_peers itself, as std::mutex
  // cannot be locked again by its owner.
  const std::lock_guard lock(trust_file_mutex());
  auto store = load_trusted_peers(path);
  // Stopping here keeps a file that could not be loaded from being overwritten by a store built
  // from nothing.
  if (!store) return store;
  change(*store);
  if (auto saved = save_trusted_peers(*store, path); !saved) return std::unexpected(saved.error());
  return store;
}

}  // namespace brindlepot::net
