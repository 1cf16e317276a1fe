#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/net_error.h"

namespace brindlepot::net {

inline constexpr std::string_view kTrustedPeersFileName = "trusted_peers.json";

// A computer this device has paired with. Fields in file order.
struct TrustedPeer {
  std::string device_id;
  std::string public_key;  // 64 lower-case hexadecimal digits
  std::string device_name;
  std::uint64_t paired_at = 0;  // Unix seconds

  friend bool operator==(const TrustedPeer&, const TrustedPeer&) = default;
};

// The trusted peers by device id, in ascending byte order of the ids. A value belongs to one
// thread at a time; threads share only the file (see update_trusted_peers).
class TrustStore {
 public:
  using Peers = std::map<std::string, TrustedPeer, std::less<>>;

  std::optional<TrustedPeer> get(std::string_view device_id) const;
  void remove(std::string_view device_id);
  // Files `peer` under `device_id`, replacing an entry of that id. Entries read from the file
  // are filed under their key there, which need not equal their device_id field.
  void insert(std::string device_id, TrustedPeer peer);

  const Peers& peers() const { return peers_; }
  bool empty() const { return peers_.empty(); }
  std::size_t size() const { return peers_.size(); }

 private:
  Peers peers_;
};

// The record of trusted_peers.json.
struct StoredTrust {
  std::uint8_t version = 1;
  TrustStore peers;
};

// Strict reading of the record (Io for text that is not UTF-8, Serialization for the rest); a
// missing `version` is 1, missing `peers` empty, and of a peer id given twice the later wins.
std::expected<StoredTrust, NetError> parse_stored_trust(std::string_view text);
std::expected<std::string, NetError> render_stored_trust(const StoredTrust& stored);

// A missing file is an empty store; nothing is created. A version other than 1, or an entry whose
// public key is not 64 hexadecimal digits, is Config naming the version or the entry.
std::expected<TrustStore, NetError> load_trusted_peers(const std::filesystem::path& path);
std::expected<void, NetError> save_trusted_peers(const TrustStore& store, const std::filesystem::path& path);

// The entry pinned for the key's device id; none when the id is unknown; PinnedKeyMismatch with
// the derived id when the entry pins another key. The keys are compared in constant time.
std::expected<std::optional<TrustedPeer>, NetError> lookup_trusted_peer(const TrustStore& store,
                                                                        std::span<const std::uint8_t> public_key);

// Files a new entry for the key under its device id (replacing one of that id) and returns a copy.
// Only the store in memory changes.
TrustedPeer add_trusted_peer(TrustStore& store, std::span<const std::uint8_t> public_key, std::string device_name,
                             std::uint64_t paired_at);

// Loads the file, applies `change` and saves the result, holding a process-wide lock from load
// to save, so that a pairing saved by the link and a computer forgotten in the interface at the
// same moment both last. Returns the store as saved. Every change of the file within the
// process goes through here.
std::expected<TrustStore, NetError> update_trusted_peers(const std::filesystem::path& path,
                                                         const std::function<void(TrustStore&)>& change);

}  // namespace brindlepot::net
